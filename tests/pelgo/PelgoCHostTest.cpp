// libPelgo.so as a host written in C sees it: every function and value found by name, each function
// called, and the workbook it wrote as Python's openpyxl reads it.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

TEST(PelgoCHost, EveryExportFoundAndCalled) {
    testsupport::TempDir work;
    auto host = RunCommand(std::string(PELGO_C_HOST) + " " + ShellQuote(PELGO_LIBRARY_PATH) + " " +
                           ShellQuote(work.Path()) + " 2>&1");
    ASSERT_EQ(host.exitCode, 0) << host.out;

    const std::string script = "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(work.Path() + "/out.xlsx") +
                               ").active\nfor row in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in row))\n";
    auto read = RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " 2>&1");
    ASSERT_EQ(read.exitCode, 0) << read.out;
    EXPECT_EQ(read.out,
              "是否勾选(是/否)|发票代码|发票号码|开票日期|销方名称|销方税号|金额|税额\n"
              "是|110022413011|00000001|2024-03-05|北京|91110105MA00AAAA1X|100.50|13.07\n"
              "否|110022413011|00000002|2024-03-06|O'Neil|None|200.00|26.00\n");  // an empty cell
}

}  // namespace
