fg_add_fuzzer(fuzz_utf8 ${CMAKE_CURRENT_LIST_DIR}/utf8_fuzz.cc fg_platform)
fg_add_fuzzer(fuzz_log_names ${CMAKE_CURRENT_LIST_DIR}/log_names_fuzz.cc fg_platform)
