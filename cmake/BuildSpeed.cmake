# How fast the build goes, not what it builds: a faster linker where one is installed, third-party
# headers parsed once per target, and the test binaries compiled in unity batches (tests/CMakeLists.txt).
# Each can be switched off, e.g. to check that every file still includes what it uses.
option(ZUMBRA_MOLD "Link with mold when it is installed" ON)
option(ZUMBRA_PCH "Precompile the heavy third-party headers" ON)
option(ZUMBRA_UNITY_TESTS "Compile the test binaries in unity batches" ON)
option(ZUMBRA_LINE_TABLES "Debug info as line tables and function names only" ON)

# Stacks, sanitizer reports and profiles need only line tables and function names; full variable
# info roughly doubles the compile time of the template-heavy sources. OFF for a debugger session.
if(ZUMBRA_LINE_TABLES)
  foreach(_lang C CXX)
    foreach(_config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${_lang}_FLAGS_${_config} "${CMAKE_${_lang}_FLAGS_${_config}}")
    endforeach()
  endforeach()
endif()

if(ZUMBRA_MOLD)
  find_program(ZUMBRA_MOLD_PROGRAM NAMES ld.mold mold)
  if(ZUMBRA_MOLD_PROGRAM)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=mold" ZUMBRA_LINKS_WITH_MOLD)
    if(ZUMBRA_LINKS_WITH_MOLD)
      add_link_options(-fuse-ld=mold)
    endif()
  endif()
endif()

# Standard headers that most sources include one way or another.
set(ZUMBRA_PCH_STD <string> <string_view> <vector> <map> <unordered_map> <memory> <functional>
  <optional> <algorithm> <cmath>)

# zumbra_precompile(<target> <header>...): the headers (and ZUMBRA_PCH_STD) go into one
# precompiled header that every source of the target is compiled with.
function(zumbra_precompile target)
  if(ZUMBRA_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN} ${ZUMBRA_PCH_STD})
  endif()
endfunction()
