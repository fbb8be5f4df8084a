fg_add_benchmark(bench_insights ${CMAKE_CURRENT_LIST_DIR}/insights_bench.cc)
target_link_libraries(bench_insights PRIVATE fg_insights fg_practice_history SQLite::SQLite3)
target_compile_definitions(bench_insights PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
