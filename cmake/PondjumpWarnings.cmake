# Warnings are errors in our own code; third-party headers come in as SYSTEM includes.
function(pondjump_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
endfunction()

# Adds a GoogleTest executable from the given sources, registered with CTest.
# Usage: pondjump_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
function(pondjump_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  pondjump_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    PONDJUMP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PONDJUMP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
