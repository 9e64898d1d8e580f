# Restoring the cipher area of invoice pages, with the attempts on a few threads.
add_executable(bench_cipher_restore ${CMAKE_CURRENT_LIST_DIR}/bench_cipher_restore.cpp)
target_link_libraries(bench_cipher_restore PRIVATE velto_scan_restore benchmark::benchmark_main)
