# Restoring the cipher area of invoice pages, with the attempts on a few threads.
add_executable(bench_cipher_restore ${CMAKE_CURRENT_LIST_DIR}/bench_cipher_restore.cpp)
target_link_libraries(bench_cipher_restore PRIVATE velto_scan_restore benchmark::benchmark_main)

# A file scan run over invoice pages, stored and certified by the loopback service.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_scan_run bench_scan_run.cpp)
target_link_libraries(bench_scan_run PRIVATE velto_scan_run velto_invoice_pages velto_test_peers velto_test_support
                      Qt6::Widgets benchmark::benchmark)

# The recognition engine reading ordinary and anti-counterfeit invoice pages, clean and spoiled.
add_executable(bench_recognise bench_recognise.cpp)
target_link_libraries(bench_recognise PRIVATE platform_recognition velto_scan_run velto_invoice_pages velto_page_score velto_test_support
                      benchmark::benchmark)
