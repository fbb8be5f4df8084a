fg_add_benchmark(bench_storage ${CMAKE_CURRENT_LIST_DIR}/database_bench.cc)
target_link_libraries(bench_storage PRIVATE fg_storage)
