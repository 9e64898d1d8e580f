# bench_db: storing invoices in an enterprise database (open, look-up by key, insert).
add_executable(bench_db ${CMAKE_CURRENT_SOURCE_DIR}/bench_db.cpp)
target_link_libraries(bench_db PRIVATE velto_core benchmark::benchmark_main)
