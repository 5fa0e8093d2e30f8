# Finds the libraries the project builds against. tree-sitter comes from the
# system when it is >= 0.26, otherwise from the prefix scripts/setup-deps.sh
# unpacks into .deps/tree-sitter.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(tl-expected REQUIRED)
find_package(GTest REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
if(LIRN_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(SYSTEM_TREE_SITTER QUIET IMPORTED_TARGET tree-sitter>=0.26)
if(SYSTEM_TREE_SITTER_FOUND)
  add_library(tree_sitter INTERFACE)
  target_link_libraries(tree_sitter INTERFACE PkgConfig::SYSTEM_TREE_SITTER)
  message(STATUS "tree-sitter: system ${SYSTEM_TREE_SITTER_VERSION}")
else()
  set(TS_ROOT ${CMAKE_SOURCE_DIR}/.deps/tree-sitter/root/usr)
  find_path(TS_INCLUDE_DIR tree_sitter/api.h PATHS ${TS_ROOT}/include NO_DEFAULT_PATH)
  find_library(TS_STATIC_LIB libtree-sitter.a PATHS ${TS_ROOT}/lib/x86_64-linux-gnu ${TS_ROOT}/lib NO_DEFAULT_PATH)
  if(NOT TS_INCLUDE_DIR OR NOT TS_STATIC_LIB)
    message(FATAL_ERROR "tree-sitter >= 0.26 not found: run scripts/setup-deps.sh (make does it for you)")
  endif()
  add_library(tree_sitter STATIC IMPORTED GLOBAL)
  set_target_properties(tree_sitter PROPERTIES
    IMPORTED_LOCATION ${TS_STATIC_LIB}
    INTERFACE_INCLUDE_DIRECTORIES ${TS_INCLUDE_DIR})
  message(STATUS "tree-sitter: ${TS_STATIC_LIB}")
endif()
