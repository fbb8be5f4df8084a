fg_add_fuzzer(fuzz_uf2 ${CMAKE_CURRENT_LIST_DIR}/uf2_fuzz.cc fg_uf2)
fg_add_fuzzer(fuzz_manifest ${CMAKE_CURRENT_LIST_DIR}/manifest_fuzz.cc fg_firmware fg_firmware_fixtures)
fg_add_fuzzer(fuzz_fingerprint ${CMAKE_CURRENT_LIST_DIR}/fingerprint_fuzz.cc fg_firmware)
