# Writes OUTPUT: the definition of vornix::data::config::ConfigHash::HashValue, the MD5 of INPUT
# (empty when INPUT does not exist).
if(EXISTS "${INPUT}")
  file(MD5 "${INPUT}" _hash)
else()
  set(_hash "")
endif()
set(_text "// Generated from Core/config.json; do not edit.\n#include \"framework/core/ConfigHash.h\"\n\nnamespace vornix::data::config {\nconst char* const ConfigHash::HashValue = \"${_hash}\";\n}  // namespace vornix::data::config\n")
file(WRITE "${OUTPUT}" "${_text}")
