fg_add_benchmark(bench_drills ${CMAKE_CURRENT_LIST_DIR}/drills_bench.cc)
target_link_libraries(bench_drills PRIVATE fg_practice_round)
target_compile_definitions(bench_drills PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
