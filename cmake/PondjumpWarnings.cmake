# Warnings on our own code; third-party headers come in as SYSTEM includes.
# PONDJUMP_WERROR turns them into errors: on in scripts/run-tests.sh and CI, off for a plain
# user build, so a newer compiler's new warning never stops someone from building the game.
option(PONDJUMP_WERROR "Treat compiler warnings in our own code as errors" OFF)

function(pondjump_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${PONDJUMP_WERROR}>:-Werror>
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>
    # GCC 12 at -O3 (Release) reports impossible overlaps inside libstdc++'s char_traits for
    # plain `"text" + std::string` (GCC bug 105651; `"x" + std::to_string(n)` alone triggers
    # it). Only that compiler and that optimisation level are exempt.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>)
endfunction()

# Adds a GoogleTest executable from the given sources, registered with CTest.
# Usage: pondjump_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
function(pondjump_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  pondjump_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pj_test_tree GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    PONDJUMP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PONDJUMP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
