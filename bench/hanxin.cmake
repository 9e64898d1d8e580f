# Han Xin decoding speed: module matrices and binarised windows.
add_executable(bench_hanxin ${CMAKE_CURRENT_LIST_DIR}/bench_hanxin.cpp)
target_link_libraries(bench_hanxin PRIVATE hanxin benchmark::benchmark_main)
