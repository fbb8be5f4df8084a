fg_add_benchmark(bench_practice ${CMAKE_CURRENT_LIST_DIR}/corpus_bench.cc)
target_link_libraries(bench_practice PRIVATE fg_practice_text)
target_compile_definitions(bench_practice PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
