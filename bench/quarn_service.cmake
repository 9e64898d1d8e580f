# The deduction-service download: 5,000 invoice records parsed and stored (goal: under 2 s).
add_executable(bench_fp_records bench_fp_records.cpp)
target_link_libraries(bench_fp_records PRIVATE quarn_service benchmark::benchmark_main)
