// The result list: its statement over a fixture database, RZ_Data.XML against a golden file and
// xmllint, the HTML of our style sheet equal to xsltproc's, and a PDF printed offscreen read by
// pdfinfo and pdftotext.
#include <QString>
#include <filesystem>

#include "platform/xml/Xslt.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/Oracle.h"
#include "tests/velto/results/BatchFixture.h"
#include "platform/ui/ResultListPrint.h"
#include "velto/results/rules/ResultList.h"

using namespace velto::results;
using platform::db::DbDateTime;
using testsupport::RunCommand;

namespace {

// Two rows whose amounts add up to 1334.50, the total looked for in the PDF. The angle brackets in
// the second buyer or seller number test the escaping. The rows are part of the golden file, so a
// change here needs the same change there.
std::vector<ResultListRow> GoldenRows() {
    return {{"4400191130", "00000001", "91440300MA5ABCDE1X", "91110108MA0000000K", "2019-08-27", 100, 13, 1},
            {"4400191130", "00000002", "91440300MA5ABCDE1X", "9111<X>", "2019-08-28", 1234.5, 160.49, 2}};
}

// The ampersand in the company name must be escaped in the XML. The print date is fixed, since
// today's date would break the comparison with the golden file.
ResultListHead GoldenHead() {
    ResultListHead head;
    head.nsr = "91440300MA5ABCDE1X";
    head.qymc = "深圳市测试&有限公司";
    head.period = "2019年08月01日至2019年08月31日";
    head.printDate = "2026-12-14";
    return head;
}

class ResultListTest : public batchtest::BatchTest {};

}  // namespace

TEST_F(ResultListTest, StatementSelectsThePeriodAndKinds) {
    // The entry times are equal, so the last column, the certification time, decides. k2 lies in
    // the last second of August and k3 at the first midnight of September. k4 is inside the period
    // but has result 2, which keeps it off the list.
    Add({"k1", "00000001", 0, 1, "2019-08-01 09:00:00", "2019-08-01 00:00:00"});
    Add({"k2", "00000002", 0, 1, "2019-08-01 09:00:00", "2019-08-31 23:59:59"});
    Add({"k3", "00000003", 0, 1, "2019-08-01 09:00:00", "2019-09-01 00:00:00"});
    Add({"k4", "00000004", 2, 1, "2019-08-01 09:00:00", "2019-08-15 00:00:00"});
    // One invoice gets another kind than the rest, so that specialOnly has something to leave out:
    // k2 drops away and k1 remains.
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPLX = 'Z'");
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPLX = 'P' WHERE FPID = 'k2'");
    // Runs the statement and reads it through ResultListRows, so the mapping of columns to fields
    // is tested as well. The vector keeps the order of the rows.
    auto keys = [this](const ResultListCriteria& c) {
        SqlQuery q = BuildResultListQuery(c);
        module.fpQuery.SetSql(q.sql);
        module.fpQuery.SetParams(q.params);
        module.fpQuery.Open();
        std::vector<std::string> out;
        for (auto& row : ResultListRows(module.fpQuery)) out.push_back(row.hm);
        return out;
    };
    ResultListCriteria august{false, DbDateTime{2019, 8, 1}, DbDateTime{2019, 8, 31}, 0, 0, false};
    EXPECT_EQ(keys(august), (std::vector<std::string>{"00000001", "00000002"}));
    august.specialOnly = true;
    EXPECT_EQ(keys(august), std::vector<std::string>{"00000001"});
    EXPECT_EQ(ResultListPeriod(august), "2019年08月01日至2019年08月31日");
    // A month is given by year and number, with the dates left empty. Its period text is written
    // with spaces, unlike that of a date range.
    ResultListCriteria month{true, {}, {}, 2019, 9, false};
    EXPECT_EQ(ResultListPeriod(month), "2019 年 09 月");
}

TEST_F(ResultListTest, DocumentStyleSheetAndPdf) {
    // A missing program fails the test instead of skipping it, so the comparison cannot silently
    // drop out.
    ASSERT_TRUE(testsupport::HaveProgram("xsltproc"));
    ASSERT_TRUE(testsupport::HaveProgram("pdfinfo"));
    const std::string document = WriteRzData(GoldenHead(), GoldenRows());
    // Compared byte for byte, so encoding, line ends and number formats count too.
    EXPECT_EQ(document, testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/fixtures/results/rz_data_golden.xml"));
    const std::string xml = home.Write("list/RZ_Data.XML", document);
    const std::string sheet = home.Write("list/RZ_Data.xslt",
                                         testsupport::ReadFileBytes(testsupport::SourceDir() + "/velto/results/RZ_Data.xslt"));
    // An outside parser confirms that the document is well formed, which equality with our own
    // golden file would not prove.
    EXPECT_EQ(RunCommand("xmllint --noout " + xml).exitCode, 0);

    std::string error;
    auto html = platform::xml::ApplyXsltFile(xml, sheet, &error);
    ASSERT_TRUE(html) << error;
    auto oracle = RunCommand("xsltproc " + sheet + " " + xml);
    ASSERT_EQ(oracle.exitCode, 0);
    // The same sheet and document go through both processors, and the output must match to the
    // byte.
    EXPECT_EQ(*html, oracle.out);
    // The brackets must still be escaped in the HTML, or the value would be read as a tag and
    // vanish from the page.
    EXPECT_NE(html->find("9111&lt;X&gt;"), std::string::npos);

    const std::string pdf = home.Folder() + "list/result.pdf";
    ASSERT_TRUE(platform::ui::PrintResultListToPdf(QString::fromStdString(*html), QString::fromStdString(pdf)));
    auto info = RunCommand("pdfinfo " + pdf);
    // The spaces are those pdfinfo prints between label and value, and the line end keeps 1 from
    // matching 10.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    auto text = RunCommand("pdftotext " + pdf + " -");
    EXPECT_NE(text.out.find("00000002"), std::string::npos);
    // The total of the two golden rows: 100 + 1234.5, shown with two decimals.
    EXPECT_NE(text.out.find("1334.50"), std::string::npos);
}

// Long values of real invoices (twenty-character taxpayer numbers, twelve-digit codes, large amounts)
// are printed whole: pdftotext's layout shows every value on one line of its own row, whatever the
// page's orientation.
TEST_F(ResultListTest, LongValuesArePrintedWhole) {
    ASSERT_TRUE(testsupport::HaveProgram("pdftotext"));
    std::vector<ResultListRow> rows;
    // Each row gets its own invoice number, 12345671 to 12345673, by which its line is found again
    // in the text of the PDF.
    for (int i = 1; i <= 3; ++i)
        rows.push_back({"044001900111", "1234567" + std::to_string(i), "91440300MA5ABCDE1X12", "91110108MA0000000K3" + std::to_string(i),
                        "2019-08-27", 98765432.1 + i, 12839506.17, 123});
    ResultListHead head = GoldenHead();
    const std::string xml = home.Write("long/RZ_Data.XML", WriteRzData(head, rows));
    std::string error;
    auto html = platform::xml::ApplyXsltFile(xml, testsupport::SourceDir() + "/velto/results/RZ_Data.xslt", &error);
    ASSERT_TRUE(html) << error;
    const std::string pdf = home.Folder() + "long/result.pdf";
    ASSERT_TRUE(platform::ui::PrintResultListToPdf(QString::fromStdString(*html), QString::fromStdString(pdf)));
    // The layout option keeps text that stands side by side on one line. A value wrapped inside
    // its cell would be split over two lines and not be found whole.
    const auto text = RunCommand("pdftotext -layout " + testsupport::ShellQuote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0);
    for (int i = 1; i <= 3; ++i) {
        const std::string number = "1234567" + std::to_string(i);
        const std::size_t at = text.out.find(number);
        ASSERT_NE(at, std::string::npos) << number << "\n" << text.out;
        // Cuts out the line around the number. If no line break precedes it, rfind gives npos, and
        // adding 1 wraps to 0, the start of the text.
        const std::size_t begin = text.out.rfind('\n', at) + 1;
        const std::string line = text.out.substr(begin, text.out.find('\n', at) - begin);
        for (const std::string& value : {std::string("044001900111"), std::string("91440300MA5ABCDE1X12"),
                                         "91110108MA0000000K3" + std::to_string(i), std::string("2019-08-27"),
                                         std::string("12839506.17")})
            EXPECT_NE(line.find(value), std::string::npos) << value << " in\n" << line << "\n" << text.out;
    }
}
