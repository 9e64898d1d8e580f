// The grid export workbook read back by openpyxl (Debian's python3-openpyxl): titles, every cell a
// text in the grid's font, leading zeros kept, row heights, widths that fit, and failures that leave
// an existing file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sheet/ExcelExport.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

namespace {

using platform::sheet::ExportStatus;
using platform::sheet::ExportToExcel;
using platform::sheet::TextSheet;
using testsupport::RunCommand;
using testsupport::ShellQuote;

// One line per cell "row|column|type|number format|font|size|value", then "height|row|points" and
// "width|letter|whole width" lines, as openpyxl reads the file.
std::string ReadBack(const std::string& path) {
    // The workbook is opened as a stream because openpyxl judges a path by its extension and would
    // turn down the .xls name used below. Cells without a value are skipped, so an empty cell
    // shows as a missing line. Widths are cut to whole numbers, which keeps fractions of a width
    // out of the comparisons.
    static const char kScript[] = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
print("sheets|%d" % len(wb.worksheets))
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None: continue
        print("%d|%d|%s|%s|%s|%g|%s" % (c.row, c.column, c.data_type, c.number_format, c.font.name, c.font.sz, c.value))
for r, d in sorted(ws.row_dimensions.items()):
    if d.height is not None: print("height|%d|%g" % (r, d.height))
for k, d in sorted(ws.column_dimensions.items()):
    if d.width: print("width|%s|%d" % (k, int(d.width)))
)";
    // Both the script and the path are quoted, since the script holds quotes and line breaks that
    // the shell would otherwise interpret.
    auto result = RunCommand("/usr/bin/python3 -c " + ShellQuote(kScript) + " " + ShellQuote(path));
    EXPECT_EQ(result.exitCode, 0) << "python3-openpyxl must be installed (scripts/install-deps)";
    return result.out;
}

// The number of titles gives the columns, so three titles and two rows must stay within the bounds
// of the cell array below. The array is static, which lets the cell function be used after this
// function has returned.
TextSheet Sample() {
    TextSheet sheet;
    sheet.titles = {"发票代码", "发票号码", "销方名称"};
    sheet.rowCount = 2;
    sheet.fontName = "宋体";
    sheet.fontSize = 9;
    sheet.cell = [](std::size_t r, std::size_t c) -> std::string {
        static const char* const kCells[2][3] = {{"0440019113", "00001234", "深圳市某某科技有限公司"},
                                                 {"4400191130", "0", ""}};
        return kCells[r][c];
    };
    return sheet;
}

TEST(ExcelExport, EveryCellIsTextInTheGridFontWithLeadingZerosKept) {
    testsupport::TempDir dir;
    std::vector<std::size_t> progress;
    TextSheet sheet = Sample();
    sheet.progress = [&](std::size_t done) { progress.push_back(done); };
    auto result = ExportToExcel(dir.Path() + "/结果.xlsx", sheet);
    ASSERT_EQ(result.status, ExportStatus::Saved) << result.message;
    EXPECT_EQ(result.path, dir.Path() + "/结果.xlsx");
    // Progress comes once for each data row with the number done so far; the title row is not
    // counted.
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));

    const std::string out = ReadBack(result.path);
    // Titles take row 1 and openpyxl counts from 1, so the cell at 0,1 of the sample is found at
    // 2|2. Type s with format @ marks it as text, which is what keeps 00001234 from becoming 1234.
    for (const char* line : {"sheets|1",
                             "1|1|s|@|宋体|9|发票代码", "1|2|s|@|宋体|9|发票号码", "1|3|s|@|宋体|9|销方名称",
                             "2|1|s|@|宋体|9|0440019113", "2|2|s|@|宋体|9|00001234",
                             "2|3|s|@|宋体|9|深圳市某某科技有限公司",
                             "3|1|s|@|宋体|9|4400191130", "3|2|s|@|宋体|9|0",
                             "height|1|20", "height|2|16", "height|3|16"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
    // An empty text writes no value: the cell stays empty.
    EXPECT_EQ(out.find("3|3|"), std::string::npos) << out;
    // Widths fit the widest text of each column: 10 digits, and 11 Chinese characters (22 widths).
    EXPECT_NE(out.find("width|A|12\n"), std::string::npos) << out;
    // The whole part of each width is two more than the text needs: 10 becomes 12 and 22 becomes
    // 24.
    EXPECT_NE(out.find("width|C|24\n"), std::string::npos) << out;
}

// Any extension already typed is kept, even .xls, and the content is still a workbook openpyxl can
// read. The leading dot of ".hidden" does not begin an extension, so that name gets .xlsx added.
TEST(ExcelExport, ANameWithoutExtensionGetsXlsx) {
    testsupport::TempDir dir;
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {{"report", "report.xlsx"}, {"report.xlsx", "report.xlsx"}, {"a.b.xls", "a.b.xls"}, {".hidden", ".hidden.xlsx"}};
    for (const Case& c : cases) {
        auto result = ExportToExcel(dir.Path() + "/" + c.typed, Sample());
        ASSERT_EQ(result.status, ExportStatus::Saved) << c.typed;
        EXPECT_EQ(result.path, dir.Path() + "/" + c.written) << c.typed;
        EXPECT_TRUE(std::filesystem::exists(result.path)) << c.typed;
        EXPECT_NE(ReadBack(result.path).find("1|1|s|@|宋体|9|发票代码"), std::string::npos) << c.typed;
    }
}

TEST(ExcelExport, AnExistingFileIsReplacedWholeAndNoTemporaryIsLeft) {
    testsupport::TempDir dir;
    // The old content is no workbook, so reading the target back successfully proves that it was
    // replaced and not added to.
    const std::string target = dir.Write("old.xlsx", "not a workbook");
    auto result = ExportToExcel(target, Sample());
    ASSERT_EQ(result.status, ExportStatus::Saved);
    EXPECT_NE(ReadBack(target).find("2|1|s|@|宋体|9|0440019113"), std::string::npos);
    // Counting every entry in the folder catches a leftover temporary file under any name.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files, (void)entry;
    EXPECT_EQ(files, 1);
}

TEST(ExcelExport, AFolderThatCannotHoldTheFileIsReported) {
    testsupport::TempDir dir;
    // A plain file in place of the folder makes the write fail for every user, root included,
    // which a folder without write permission would not.
    const std::string notAFolder = dir.Write("plain", "x");
    auto result = ExportToExcel(notAFolder + "/out.xlsx", Sample());
    EXPECT_EQ(result.status, ExportStatus::CannotWrite);
    EXPECT_FALSE(result.message.empty());
    // The file standing in the way must keep its content after the failed export.
    EXPECT_EQ(testsupport::ReadFileBytes(notAFolder), "x");

    // A sheet with no titles has no columns to write; it gets its own status, and no file is
    // created.
    TextSheet empty;
    EXPECT_EQ(ExportToExcel(dir.Path() + "/none.xlsx", empty).status, ExportStatus::NoTitles);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/none.xlsx"));
}

}  // namespace
