fg_add_benchmark(bench_devices ${CMAKE_CURRENT_LIST_DIR}/devices_bench.cc)
target_link_libraries(bench_devices PRIVATE fg_devices fg_practice_round)
target_compile_definitions(bench_devices PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
