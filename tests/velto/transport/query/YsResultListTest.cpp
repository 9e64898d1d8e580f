// The transport result list: its statement over a database the test fills (only passed rows of the
// period, the whole last day), the period texts, each kind's amount and tax, and the list document
// against a golden file, read by xmllint and rendered by xsltproc with the program's style sheet.
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/query/YsResultList.h"

namespace {

using namespace velto::transport;
using testsupport::RunCommand;
using testsupport::ShellQuote;

// Fills amount and amountText from the same number, the text with two decimals, since the figures
// use both. The tax is kept unrounded so that a value such as 0.004 reaches the code under test.
YsListRow Row(const std::string& number, const std::string& kind, double amount, double tax, const std::string& date,
              const std::string& carrier = "91110108MA0000000K") {
    YsListRow r;
    r.code = "144001900111", r.number = number, r.carrier = carrier, r.issueDate = date, r.kind = kind;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    r.amountText = text, r.amount = amount, r.tax = tax;
    return r;
}

// Three rules by kind. 01, 02 and the empty kind take 7 % of the amount and ignore a stored tax:
// 200 gives 14.00 although 5 is stored. 08 shows its own tax, and 09 does so unless that tax
// rounds to 0.00, when 7 % applies. 04 shows the amount less the tax, 1170 - 170 = 1000.
TEST(YsResultListFigures, EachKindShowsItsAmountAndTax) {
    struct Case {
        const char* name;
        YsListRow row;
        const char* amount;
        const char* tax;
        // Numbers beside the texts, because the list adds these up for its totals; they must
        // follow the same rule as the text shown in the row.
        double amountTotal, taxTotal;
        const char* kindText;
    } cases[] = {
        {"01: 7 % of the amount", Row("1", "01", 1000, 0, ""), "1000.00", "70.00", 1000, 70, "货运自开"},
        {"09 without tax: 7 %", Row("2", "09", 500, 0, ""), "500.00", "35.00", 500, 35, "货运增值税代开"},
        {"09 with tax: its own", Row("3", "09", 500, 33.33, ""), "500.00", "33.33", 500, 33.33, "货运增值税代开"},
        {"09 with a tax that rounds to 0", Row("4", "09", 100, 0.004, ""), "100.00", "7.00", 100, 7, "货运增值税代开"},
        {"04: amount less tax", Row("5", "04", 1170, 170, ""), "1000.00", "170.00", 1000, 170, "机动车"},
        {"08: its own tax", Row("6", "08", 300, 27, ""), "300.00", "27.00", 300, 27, "货运增值税自开"},
        {"02: 7 % whatever is stored", Row("7", "02", 200, 5, ""), "200.00", "14.00", 200, 14, "货运代开"},
        {"empty kind", Row("8", "", 10, 0, ""), "10.00", "0.70", 10, 0.7, "货运代开"},
    };
    for (const Case& c : cases) {
        const YsListFigures f = YsListRowFigures(c.row);
        EXPECT_EQ(f.amountText, c.amount) << c.name;
        EXPECT_EQ(f.taxText, c.tax) << c.name;
        // Compared with a tolerance, since products such as 10 * 0.07 have no exact binary value.
        EXPECT_NEAR(f.amount, c.amountTotal, 1e-9) << c.name;
        EXPECT_NEAR(f.tax, c.taxTotal, 1e-9) << c.name;
        EXPECT_EQ(YsListKindText(c.row.kind), c.kindText) << c.name;
    }
}

// The seven rows give known totals. Amounts: 1000 + 500 + 500 + 1000 + 200 + 100 + 300 = 3600.00,
// with the 04 row counted as 1000 and not 1170. Taxes: 70 + 35 + 33.33 + 170 + 14 + 7 + 27 =
// 356.33. Both sums are looked for in the rendered page.
TEST(YsResultListDocument, MatchesTheGoldenFileAndRendersThroughTheStyleSheet) {
    const std::vector<YsListRow> rows = {
        Row("00000001", "01", 1000, 0, "2019-07-15", "A&B<C>"), Row("00000002", "09", 500, 0, "2019-07-16"),
        Row("00000003", "09", 500, 33.33, "2019-07-17"),          Row("00000004", "04", 1170, 170, "2019-07-18"),
        Row("00000005", "02", 200, 5, "2019-07-19"),              Row("00000006", "09", 100, 0.004, "2019-07-20"),
        Row("00000007", "08", 300, 27, "2019-07-21")};
    YsListHead head;
    head.taxpayer = "91440300MA5ABCDE1X";
    // The ampersand here and the carrier "A&B<C>" are given raw; YsResultListDocument has to
    // escape them or xmllint would reject the document.
    head.name = "深圳市测试&运输有限公司";
    head.period = "认证日期：2019-08-01至2019-08-31";
    const std::string document = YsResultListDocument(head, rows);
    // Compared byte for byte, so any change of spacing, order or encoding in the document needs
    // the golden file changed along with it.
    EXPECT_EQ(document, testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/velto/transport/query/golden/ysfp-data.xml"));

    testsupport::TempDir dir;
    const std::string xml = dir.Write("YSFP_Data.XML", document);
    // xmllint here and xsltproc below are started as commands and have to be installed where the
    // tests run.
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(xml)).exitCode, 0);
    const std::string sheet = testsupport::SourceDir() + "/velto/transport/yscx/YSFP_Data.xslt";
    const auto html = RunCommand("xsltproc " + ShellQuote(sheet) + " " + ShellQuote(xml));
    ASSERT_EQ(html.exitCode, 0) << html.out;
    // The names are expected with entities because the page is markup too: the style sheet must
    // hand the characters on escaped.
    for (const char* text : {"企业网上认证结果通知书(机动车发票)", "深圳市测试&amp;运输有限公司", "A&amp;B&lt;C&gt;", "3600.00", "356.33",
                             "货运增值税自开", "合计：7份", "认证日期：2019-08-01至2019-08-31"})
        EXPECT_NE(html.out.find(text), std::string::npos) << text;
}

// The month is padded to two digits, 8 giving 08. A range is a single day when both dates are
// equal, but a month criteria is not, although its two dates were never set apart.
TEST(YsResultListPeriod, MonthAndRangeTexts) {
    YsListCriteria month;
    month.byMonth = true, month.year = 2019, month.month = 8;
    EXPECT_EQ(YsListPeriodText(month), "认证月份：2019 年 08 月");
    YsListCriteria range;
    range.first = {2019, 8, 1}, range.last = {2019, 8, 31};
    EXPECT_EQ(YsListPeriodText(range), "认证日期：2019-08-01至2019-08-31");
    EXPECT_FALSE(range.SingleDay());
    range.last = range.first;
    EXPECT_TRUE(range.SingleDay());
    EXPECT_FALSE(month.SingleDay());
}

class YsResultListQueryTest : public querytest::QueryDatabaseTest {
protected:
    // rzsj holds date and time as text while rzyf holds the month number, so a row can be placed
    // at the very first or last second of a period.
    void Add(const std::string& number, const std::string& kind, int rzjg, const std::string& time, int rzyf) {
        Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, fplx, fphm, fpdm, rzjg, rzsj, rzyf) VALUES (?,?,?,?,?,?,?)",
                     {"ys" + number, kind, number, std::string("144001900111"), std::int64_t{rzjg}, time, std::int64_t{rzyf}});
    }
    // Runs the query through the data module's YSTab, so the statement is tested together with its
    // parameters. The numbers come back in the order the statement gives.
    std::vector<std::string> Run(const YsQuery& q) {
        platform::db::DataSet& rows = module.YSTab;
        rows.SetSql(q.sql);
        rows.SetParams(q.params);
        rows.Open();
        std::vector<std::string> out;
        for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.AsString("FPHM"));
        return out;
    }
};

// A stands at the last second of the range and B at the first, and both are found; D, one second
// after A, and E, one second before B, are not. A was inserted first but certified last, so the
// order B, A comes from the statement.
TEST_F(YsResultListQueryTest, PassedRowsOfThePeriodInCertificationOrder) {
    Add("A", "04", 0, "2019-08-31 23:59:59", 1912);
    Add("B", "01", 0, "2019-08-01 00:00:00", 1912);
    Add("C", "09", 4, "2019-08-10 10:00:00", 1912);  // failed
    Add("D", "02", 0, "2019-09-01 00:00:00", 1913);
    Add("E", "04", 0, "2019-07-31 23:59:59", 1911);
    YsListCriteria range;
    range.first = {2019, 8, 1}, range.last = {2019, 8, 31};
    EXPECT_EQ(Run(BuildYsListQuery(range)), (std::vector<std::string>{"B", "A"}));
    // The second argument keeps kind 04 alone, which drops the freight row B.
    EXPECT_EQ(Run(BuildYsListQuery(range, true)), std::vector<std::string>{"A"});
    YsListCriteria month;
    month.byMonth = true, month.year = 2019, month.month = 9;
    EXPECT_EQ(Run(BuildYsListQuery(month)), std::vector<std::string>{"D"});
    YsListCriteria reversed;
    reversed.first = {2019, 8, 31}, reversed.last = {2019, 8, 1};
    EXPECT_TRUE(Run(BuildYsListQuery(reversed)).empty()) << "a first date after the last finds nothing";
}

}  // namespace
