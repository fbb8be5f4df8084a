# fg_add_test(NAME name SOURCES a_test.cc ... LIBS lib ...)
# One test program per module: under Wine each program start costs about a second.
if(FINGRAIL_BUILD_TESTS)
  enable_testing()
  # Every test program parses GoogleTest, GoogleMock and the standard headers: they are parsed once,
  # into one precompiled header that every test program reuses.
  add_library(fg_test_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/test_pch.cc")
  target_link_libraries(fg_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(fg_test_pch PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_precompile_headers(fg_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set> <string>
    <string_view> <utility> <vector>)
endif()

function(fg_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT FINGRAIL_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_precompile_headers(${T_NAME} REUSE_FROM fg_test_pch)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
endfunction()
