fg_add_benchmark(bench_recording ${CMAKE_CURRENT_LIST_DIR}/recording_bench.cc)
target_link_libraries(bench_recording PRIVATE fg_practice_history fg_shell SQLite::SQLite3)
target_compile_definitions(bench_recording PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
