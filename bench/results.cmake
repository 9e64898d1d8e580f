# bench_batch_file: the batch transfer of 10,000 stored invoices (goal: under 1 s).
add_executable(bench_batch_file ${CMAKE_CURRENT_SOURCE_DIR}/bench_batch_file.cpp)
target_link_libraries(bench_batch_file PRIVATE velto_results_rules benchmark::benchmark_main)
# bench_backup: the exit backup at 10,000 to 300,000 invoices and the restore of 20,000 backed-up rows.
add_executable(bench_backup ${CMAKE_CURRENT_SOURCE_DIR}/bench_backup.cpp)
target_link_libraries(bench_backup PRIVATE velto_results_rules benchmark::benchmark_main)
