fg_add_benchmark(bench_keyboard ${CMAKE_CURRENT_LIST_DIR}/keymap_bench.cc)
target_link_libraries(bench_keyboard PRIVATE fg_keyboard)
target_compile_definitions(bench_keyboard PRIVATE FINGRAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_sources(bench_keyboard PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jis_plan_bench.cc)

# Not a benchmark: how the reader fares on a folder of users' own keymaps (kept outside the
# repository; see the tool's comment).
add_executable(keymap_survey ${CMAKE_CURRENT_LIST_DIR}/keymap_survey.cc)
target_link_libraries(keymap_survey PRIVATE fg_keyboard)
