# bench_query: the certification query window's local query over 10,000 to 300,000 stored invoices,
# to the first screen of grid rows (in a freshly started program and repeated), and its footer sums.
add_executable(bench_query ${CMAKE_CURRENT_SOURCE_DIR}/bench_query.cpp)
target_link_libraries(bench_query PRIVATE velto_query benchmark::benchmark_main)
