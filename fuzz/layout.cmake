fg_add_fuzzer(fuzz_layout_json ${CMAKE_CURRENT_LIST_DIR}/layout_json_fuzz.cc fg_keyboard)
