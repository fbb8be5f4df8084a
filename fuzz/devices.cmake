fg_add_fuzzer(fuzz_device_texts ${CMAKE_CURRENT_LIST_DIR}/device_texts_fuzz.cc fg_devices)
