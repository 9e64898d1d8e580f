// The transport query's text and XML exports against golden files: the bytes are read back by iconv
// from GBK, every line must end in CR LF (the XML's last line in none), xmllint must accept the XML
// with "&" and "<" in its values, and the rows come from a dataset in its order.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/query/YsExcel.h"
#include "velto/transport/query/YsExports.h"

namespace {

using namespace velto::transport;
using testsupport::RunCommand;
using testsupport::ShellQuote;

// The golden files are compared with text that has been converted back, so they must be kept in
// UTF-8 with plain LF line ends, not in the GBK and CR LF of the export itself.
std::string Golden(const std::string& name) {
    return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/velto/transport/query/golden/" + name);
}

// Checks the line ends in both directions while removing them: a CR must be followed by LF and an
// LF preceded by CR, so "a", CR, LF, "b" comes back as "a", LF, "b". EXPECT is used because the
// ASSERT macros cannot be used in a function that returns a value.
std::string FromGbkLines(const std::string& bytes) {
    testsupport::TempDir dir;
    auto result = RunCommand("iconv -f GBK -t UTF-8 " + ShellQuote(dir.Write("export", bytes)));
    EXPECT_EQ(result.exitCode, 0);
    std::string lines;
    for (std::size_t i = 0; i < result.out.size(); ++i) {
        if (result.out[i] == '\r') {
            EXPECT_TRUE(i + 1 < result.out.size() && result.out[i + 1] == '\n') << "CR without LF at " << i;
            continue;
        }
        if (result.out[i] == '\n') {
            EXPECT_TRUE(i > 0 && result.out[i - 1] == '\r') << "LF without CR at " << i;
        }
        lines += result.out[i];
    }
    return lines;
}

// The first row puts "&", "<" and ">" into the shipper to exercise the XML escaping. The second
// has no certification date and an amount without decimals.
std::vector<YsExportRow> Rows() {
    return {{"144001900111", "10000001", "A&B<运>", "91110108MA0000000K", 2019, 3, 5, "1234.5", "2019-08-15"},
            {"144001900111", "10000002", "发货人", "承运人", 2019, 7, 2, "100", ""}};
}

TEST(YsExports, XmlMatchesTheGoldenFileAndIsWellFormed) {
    const std::string bytes = YsXmlExport({"91440300MA5ABCDE1X", "深圳市甲&乙贸易有限公司", 2019, 8, 20}, Rows());
    EXPECT_EQ(FromGbkLines(bytes), Golden("ys-export.xml"));
    // The closing tag is seven characters long, so comparing the last seven bytes shows that no
    // line end follows it.
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "</body>");
    testsupport::TempDir dir;
    // xmllint reports on the error stream; the redirection brings its complaint into the failure
    // message.
    auto lint = RunCommand("xmllint --noout " + ShellQuote(dir.Write("a.xml", bytes)) + " 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << lint.out;
    // Reads the file written for the check above. XPath counts from 1, so row[1] is the first row,
    // and its shipper must come back unescaped. The final line feed is added by xmllint.
    auto shipper = RunCommand("xmllint --xpath 'string(/body/data/row[1]/fh)' " + ShellQuote(dir.Path() + "/a.xml"));
    EXPECT_EQ(shipper.out, "A&B<运>\n");
}

TEST(YsExports, TextMatchesTheGoldenFile) {
    const std::string bytes = YsTextExport(Rows());
    EXPECT_EQ(FromGbkLines(bytes), Golden("ys-export.txt"));
}

TEST(YsExports, EmptyResultAndNames) {
    const std::string xml = FromGbkLines(YsXmlExport({"1", "企业", 2020, 1, 2}, {}));
    // Without rows the XML keeps its head, a row count of 0 and an empty data element, whereas the
    // text export is completely empty, with no title line.
    EXPECT_NE(xml.find("  <rows>0</rows>\n</head>\n<data>\n</data>\n</body>"), std::string::npos);
    EXPECT_EQ(YsTextExport({}), "");
    // The extension is appended without looking at the name, so a path that already ends in .txt
    // gets a second one. The flag chooses between .xml and .txt.
    EXPECT_EQ(YsExportPath("/tmp/out.txt", false), "/tmp/out.txt.txt");
    EXPECT_EQ(YsExportPath("/tmp/out", true), "/tmp/out.xml");
    EXPECT_EQ(YsExportDoneMessage("/tmp/a.xml", 0), "认证数据已传出到文件/tmp/a.xml，\n共传出相符的机动车发票认证数据 0 条。");
    EXPECT_EQ(YsAmountText(1234.5), "1234.5");
    EXPECT_EQ(YsAmountText(100), "100");
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3; the amount text must not show
    // that remainder.
    EXPECT_EQ(YsAmountText(0.1 + 0.2), "0.3");
}

class YsExportRowsTest : public querytest::QueryDatabaseTest {};

TEST_F(YsExportRowsTest, RowsComeFromTheDatasetInItsOrder) {
    Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, fpdm, fphm, fhr, cyr, kprq, rzsj, yfxj) VALUES "
                 "('a', '1', '2', 'f', 'c', '2019-03-05 00:00:00', '2019-08-15 10:00:00', 12.5),"
                 "('b', '1', '1', 'f', 'c', '2019-03-06 00:00:00', NULL, 3)");
    // The sort order is the reverse of the insertion order: the second inserted row has fphm 1 and
    // therefore becomes rows[0]. An export that ignored the dataset's order would fail here.
    module.YSTab.SetSql("SELECT * FROM RZ_YSFP_MX order by fphm");
    module.YSTab.Open();
    auto rows = YsExportRows(module.YSTab);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, "1");
    // A NULL rzsj becomes an empty text, while a stored one loses its time of day.
    EXPECT_EQ(rows[0].certificationDate, "");
    EXPECT_EQ(rows[0].amount, "3");
    EXPECT_EQ(rows[1].certificationDate, "2019-08-15");
    EXPECT_EQ(rows[1].amount, "12.5");
    // Packs the three parts into one number, 2019 * 10000 + 3 * 100 + 5 = 20190305, to compare
    // them at once.
    EXPECT_EQ(rows[1].year * 10000 + rows[1].month * 100 + rows[1].day, 20190305);
}

TEST_F(YsExportRowsTest, ExcelSheetReadBackByOpenpyxl) {
    // skm is filled so that its value would show up if the sheet exported that column. fpdm starts
    // with a zero, which is lost if the cell is written as a number instead of text.
    Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, rzjg, fplx, fpdm, fphm, shr, kprq, skm) VALUES "
                 "('a', 100, '04', '0144', '1', '收货人', '2019-03-05', 'secret'),"
                 "('b', 255, '02', '0144', '2', NULL, NULL, 'secret')");
    module.YSTab.SetSql("SELECT * FROM RZ_YSFP_MX order by fphm");
    module.YSTab.Open();
    testsupport::TempDir dir;
    auto result = platform::sheet::ExportToExcel(dir.Path() + "/运输", YsExcelSheet(module.YSTab, true));
    ASSERT_EQ(result.status, platform::sheet::ExportStatus::Saved) << result.message;
    // The script opens the file itself and hands openpyxl a stream, so the file is judged by its
    // content and not by its extension. Empty cells are printed as empty text, which keeps the
    // separators in place.
    static const char kScript[] = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).worksheets[0]
print(ws.max_column, ws.max_row)
for row in ws.iter_rows(values_only=True):
    print("|".join("" if v is None else str(v) for v in row))
)";
    auto out = RunCommand("/usr/bin/python3 -c " + ShellQuote(kScript) + " " + ShellQuote(result.path));
    ASSERT_EQ(out.exitCode, 0) << "python3-openpyxl is needed";
    EXPECT_EQ(out.out,
              "16 3\n"
              "认证结果|发票类型|机打代码|机打号码|组织机构代码|收货人|价税合计|纳税人识别号|开票日期|认证时间|提交次数|车辆识别代号|税额|"
              "税务机关|代开单位|机器编号\n"
              "认证未通过|机动车|0144|1||收货人|||2019-03-05|||||||\n"
              "待认证|代开|0144|2||||||||||||\n");
}

}  // namespace
