fg_add_fuzzer(fuzz_parse_keycode ${CMAKE_CURRENT_LIST_DIR}/parse_keycode_fuzz.cc fg_keyboard)
fg_add_fuzzer(fuzz_parse_mods ${CMAKE_CURRENT_LIST_DIR}/parse_mods_fuzz.cc fg_keyboard)
fg_add_fuzzer(fuzz_parse_keymap ${CMAKE_CURRENT_LIST_DIR}/parse_keymap_fuzz.cc fg_keyboard)
fg_add_fuzzer(fuzz_jis_profile ${CMAKE_CURRENT_LIST_DIR}/jis_profile_fuzz.cc fg_keyboard)
