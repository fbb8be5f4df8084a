fg_add_fuzzer(fuzz_parse_corpus ${CMAKE_CURRENT_LIST_DIR}/parse_corpus_fuzz.cc fg_practice)
fg_add_fuzzer(fuzz_split_segments ${CMAKE_CURRENT_LIST_DIR}/split_segments_fuzz.cc fg_practice fg_platform)
fg_add_fuzzer(fuzz_romaji ${CMAKE_CURRENT_LIST_DIR}/romaji_fuzz.cc fg_practice)
fg_add_fuzzer(fuzz_practice_engine ${CMAKE_CURRENT_LIST_DIR}/practice_engine_fuzz.cc fg_practice)
