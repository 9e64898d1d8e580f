# Han Xin decoding speed: module matrices and binarised windows.
add_executable(bench_hanxin ${CMAKE_CURRENT_LIST_DIR}/bench_hanxin.cpp)
target_link_libraries(bench_hanxin PRIVATE hanxin benchmark::benchmark_main)

# Reading the cipher area of whole invoice pages.
add_executable(bench_cipher_area ${CMAKE_CURRENT_LIST_DIR}/bench_cipher_area.cpp)
target_link_libraries(bench_cipher_area PRIVATE hanxin benchmark::benchmark_main)
