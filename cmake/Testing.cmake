# In the sanitizer build the tests' own code is built for compile speed: its expanded assertions
# cost more to optimise than they ever run, while the code under test keeps the build's level and
# the sanitizers. The MinGW build keeps one level throughout: test programs built at another level
# than the libraries they link have crashed under Wine.
set(FINGRAIL_TEST_CODE_OPTIONS "")
if(FINGRAIL_SANITIZE)
  set(FINGRAIL_TEST_CODE_OPTIONS -O0)
endif()

if(FINGRAIL_BUILD_TESTS)
  enable_testing()
  foreach(_fg_gtest_target gtest gtest_main gmock)
    target_compile_options(${_fg_gtest_target} PRIVATE ${FINGRAIL_TEST_CODE_OPTIONS})
  endforeach()
  # Every test program parses GoogleTest, GoogleMock and the standard headers: they are parsed once,
  # into one precompiled header that every test program reuses.
  add_library(fg_test_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/test_pch.cc")
  target_link_libraries(fg_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(fg_test_pch PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_compile_options(fg_test_pch PRIVATE ${FINGRAIL_TEST_CODE_OPTIONS})
  target_precompile_headers(fg_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set> <string>
    <string_view> <utility> <vector>)
endif()

# fg_add_test(NAME name SOURCES a_test.cc ... LIBS lib ...)
# One test program per module: under Wine each program start costs about a second.
function(fg_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT FINGRAIL_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_compile_options(${T_NAME} PRIVATE ${FINGRAIL_TEST_CODE_OPTIONS})
  target_precompile_headers(${T_NAME} REUSE_FROM fg_test_pch)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
endfunction()
