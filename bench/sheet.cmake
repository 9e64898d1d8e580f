# The spreadsheet library: 50,000-row selection lists written and read back (goal: under 2 s each).
add_executable(bench_sheet bench_sheet.cpp)
target_link_libraries(bench_sheet PRIVATE quarn_stats quarn_app platform_db platform_sheet benchmark::benchmark_main)
target_compile_definitions(bench_sheet PRIVATE EXCEL_LIBRARY_PATH="$<TARGET_FILE:ExcelInterface_Quarn>")
add_dependencies(bench_sheet ExcelInterface_Quarn)
