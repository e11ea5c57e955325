# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

if(ZUMBRA_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZUMBRA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# A layer library: every source under its folder, one target.
function(zumbra_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    # A layer that has no code yet still links, so the graph stays the same as it fills in.
    set(_srcs "${CMAKE_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_srcs}" "namespace { [[maybe_unused]] int emptyLayer = 0; }\n")
  endif()
  add_library(${name} STATIC ${_srcs})
  zumbra_include_root(${name} "${dir}")
endfunction()

# Each layer exposes only its own folder: its include root holds one link, named as the folder is
# in the repository, so `#include "engine/..."` works below the layer that owns it and an include
# of a layer above fails to compile. Layers see the layers below through what they link.
function(zumbra_include_root name dir)
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${dir}")
  set(_root "${CMAKE_BINARY_DIR}/include/${name}")
  get_filename_component(_parent "${_root}/${_rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${_parent}")
  if(NOT EXISTS "${_root}/${_rel}")
    file(CREATE_LINK "${dir}" "${_root}/${_rel}" SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC "${_root}")
endfunction()
