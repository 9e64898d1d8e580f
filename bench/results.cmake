# bench_batch_file: the batch transfer of 10,000 stored invoices (goal: under 1 s).
add_executable(bench_batch_file ${CMAKE_CURRENT_SOURCE_DIR}/bench_batch_file.cpp)
target_link_libraries(bench_batch_file PRIVATE velto_results_rules benchmark::benchmark_main)
