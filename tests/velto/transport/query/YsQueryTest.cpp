// The transport local query run against a fresh enterprise database: each criteria combination selects
// exactly its invoices (month codes, the inclusive to-date, the entry-time alternative of failed
// invoices, typed numbers matched literally), the title sort, and the grid's texts, colours and the
// jiao/fen guard.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/DataSet.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/query/YsQuery.h"

namespace {

using namespace velto::transport;
using platform::db::DbValue;
using querytest::Row;

class YsQueryTest : public querytest::QueryDatabaseTest {
protected:
    void SetUp() override {
        QueryDatabaseTest::SetUp();
        // A fatal failure in the base set-up leaves only that function, so without this check the
        // rows would be inserted into a database that may not be ready.
        if (HasFatalFailure()) return;
        Add("10000001", {});  // passed 2019-08-01 09:00, freight
        Add("10000002", {{"rzsj", std::string("2019-08-31 23:59:59")}});  // last second of the month
        Add("10000003", {{"rzsj", std::string("2019-09-01 00:00:00")}, {"rzyf", std::int64_t{1913}}});
        // Certified in July but entered in August, so an August query can find it only through its
        // entry time.
        Add("10000004", {{"rzjg", std::int64_t{3}}, {"rzsj", std::string("2019-07-20 10:00:00")},
                         {"lrsj", std::string("2019-08-02 10:00:00")}, {"rzyf", std::int64_t{1911}}});  // failed, entered in August
        Add("10000005", {{"rzjg", std::int64_t{255}}, {"rzsj", DbValue{}}, {"rzyf", DbValue{}},
                         {"lrsj", std::string("2019-06-01 10:00:00")}});  // pending, entered in June
        Add("10000006", {{"fplx", std::string("04")}});  // motor vehicle, passed in August
        Add("9%_'[7", {{"fplx", std::string("01")}});     // a number full of LIKE and quote characters
        Add("10000008", {{"rzjg", std::int64_t{100}}, {"rzsj", DbValue{}}, {"rzyf", DbValue{}},
                         {"lrsj", std::string("2019-08-31 18:00:00")}});  // uploaded, entered on the last day
    }
    // The default row is a passed freight invoice certified on 1 August 2019; a test names just
    // what differs. An empty DbValue stores NULL.
    void Add(const std::string& number, Row changes) {
        Row row = {{"FPID", "ys" + number}, {"fpdm", std::string("144001900111")}, {"fphm", number},
                   {"fplx", std::string("02")}, {"rzjg", std::int64_t{0}}, {"tjcs", std::int64_t{1}},
                   {"rzsj", std::string("2019-08-01 09:00:00")}, {"rzyf", std::int64_t{1912}},
                   {"lrsj", std::string("2019-07-30 08:00:00")}, {"kprq", std::string("2019-07-15 00:00:00")},
                   {"yfxj", 100.5}, {"kjse", 11.05}};
        for (auto& [k, v] : changes) row[k] = v;
        std::string columns, marks;
        std::vector<DbValue> values;
        // Column, mark and value are added in the same step, so the n-th mark always belongs to
        // the n-th column. The values are bound, which is why a number containing a quote can be
        // stored as it is.
        for (auto& [name, value] : row) {
            columns += (columns.empty() ? "" : ",") + name;
            marks += marks.empty() ? "?" : ",?";
            values.push_back(value);
        }
        Db().Execute("INSERT INTO RZ_YSFP_MX (" + columns + ") VALUES (" + marks + ")", values);
    }
    // By default the numbers are sorted, so a case checks which invoices are found and not their
    // order. Tests of the title sort pass false to keep the order of the query.
    std::vector<std::string> Run(const YsQuery& q, bool sort = true) {
        platform::db::DataSet& rows = module.YSTab;
        rows.SetSql(q.sql);
        rows.SetParams(q.params);
        rows.Open();
        std::vector<std::string> numbers;
        for (rows.First(); !rows.Eof(); rows.Next()) numbers.push_back(rows.AsString("FPHM"));
        if (sort) std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
};

// The two date boxes are left at their defaults. The cases rely on these being ticked and untick
// them where they need to.
YsCriteria ByTime(YsDate from, YsDate to) {
    YsCriteria c;
    c.from = from, c.to = to;
    return c;
}

TEST_F(YsQueryTest, EachCriteriaCombinationSelectsItsInvoices) {
    struct Case {
        const char* name;
        YsCriteria criteria;
        std::vector<std::string> expected;
    };
    // The criteria are taken by value, so each case changes its own copy and the shared August
    // criteria stay as they are.
    auto with = [](YsCriteria c, auto change) { change(c); return c; };
    const YsCriteria august = ByTime({2019, 8, 1}, {2019, 8, 31});
    // The failed box also finds 10000008, stored with 100 and no certification time, through its
    // entry on 31 August. A month query does not apply the dates: September finds 10000003
    // although the range is still August. The number page ignores them too, since "0000" finds
    // 10000005, which was entered in June.
    const Case cases[] = {
        {"no result box and no date box: every freight row",
         with(august, [](YsCriteria& c) { c.fromTicked = c.toTicked = false; }),
         {"10000001", "10000002", "10000003", "10000004", "10000005", "10000008", "9%_'[7"}},
        {"passed in August, the last second of the to-date included", with(august, [](YsCriteria& c) { c.passed = true; }),
         {"10000001", "10000002", "9%_'[7"}},
        {"only the to-date: everything certified up to its end",
         with(august, [](YsCriteria& c) { c.passed = true; c.fromTicked = false; }), {"10000001", "10000002", "9%_'[7"}},
        {"only the from-date", with(august, [](YsCriteria& c) { c.passed = true; c.toTicked = false; }),
         {"10000001", "10000002", "10000003", "9%_'[7"}},
        {"failed in August also by entry time",
         with(august, [](YsCriteria& c) { c.failed = true; }), {"10000004", "10000008"}},
        {"both result boxes: no result criterion, entry-time alternative applies",
         with(august, [](YsCriteria& c) { c.passed = c.failed = true; }),
         {"10000001", "10000002", "10000004", "10000008", "9%_'[7"}},
        {"month code of August 2019", with(august, [](YsCriteria& c) { c.byMonth = true, c.year = 2019, c.month = 8; }),
         {"10000001", "10000002", "9%_'[7"}},
        {"month code of September 2019 passed",
         with(august, [](YsCriteria& c) { c.byMonth = true, c.passed = true, c.year = 2019, c.month = 9; }), {"10000003"}},
        {"motor vehicles only", with(august, [](YsCriteria& c) { c.motorVehicle = true; }), {"10000006"}},
        {"number anywhere", with(august, [](YsCriteria& c) { c.numberPage = true, c.number = "0000"; }),
         {"10000001", "10000002", "10000003", "10000004", "10000005", "10000008"}},
        {"percent matched literally", with(august, [](YsCriteria& c) { c.numberPage = true, c.number = "%"; }), {"9%_'[7"}},
        {"underscore matched literally", with(august, [](YsCriteria& c) { c.numberPage = true, c.number = "_"; }), {"9%_'[7"}},
        {"quote and bracket matched literally", with(august, [](YsCriteria& c) { c.numberPage = true, c.number = "'["; }),
         {"9%_'[7"}},
        {"a quote that would end the literal", with(august, [](YsCriteria& c) { c.numberPage = true, c.number = "' OR '1'='1"; }),
         {}},
        {"empty number: every row of the type", with(august, [](YsCriteria& c) { c.numberPage = true, c.motorVehicle = true; }),
         {"10000006"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(BuildYsQuery(c.criteria)), c.expected) << c.name;
}

TEST_F(YsQueryTest, MonthCodesAndDays) {
    // The code is the two-digit year followed by the month plus four: August gives 8 + 4 = 12,
    // hence 1912. December gives 1916, so the last two digits must not be read as a calendar
    // month.
    EXPECT_EQ(YsMonthCode(2019, 8), 1912);
    EXPECT_EQ(YsMonthCode(2019, 12), 1916);
    EXPECT_EQ(DateText(NextDay({2019, 8, 31})), "2019-09-01");
    EXPECT_EQ(DateText(NextDay({2019, 12, 31})), "2020-01-01");
    EXPECT_EQ(DateText(NextDay({2020, 2, 28})), "2020-02-29");
}

// A sort is built from the last query and a column name. Since a column name cannot be bound as a
// parameter, a name that is not one of the sortable titles yields an empty query instead of
// entering the statement.
TEST_F(YsQueryTest, TitleSortOrdersTheLastQueryOnly) {
    YsCriteria c;
    c.fromTicked = c.toTicked = false;
    YsQuery q = BuildYsQuery(c);
    EXPECT_TRUE(SortedYsQuery({}, "fphm", true).empty()) << "a sort before any query does nothing";
    EXPECT_TRUE(SortedYsQuery(q, "rzjg", true).empty()) << "no title button";
    EXPECT_TRUE(SortedYsQuery(q, "fphm; DROP TABLE RZ_YSFP_MX", true).empty());
    EXPECT_EQ(Run(SortedYsQuery(q, "fphm", false), false),
              (std::vector<std::string>{"9%_'[7", "10000008", "10000005", "10000004", "10000003", "10000002", "10000001"}));
    // In ascending order the invoices without a certification time come ahead of the dated ones,
    // so the last row is the latest certification, 1 September.
    EXPECT_EQ(Run(SortedYsQuery(q, "rzsj", true), false).back(), "10000003");
}

// Codes that look alike need care: 6 is shown as pending just like 255, 9 has its own grey text,
// and 100 is shown as not passed. An unknown code such as -1 gives an empty text.
TEST(YsGridTexts, ResultTextsAndColours) {
    struct Case {
        int rzjg;
        const char* text;
        Rgb colour;
    } cases[] = {{0, "认证通过", {0, 128, 0}},     {1, "无法解密", {255, 0, 0}},     {3, "其它不符", {255, 0, 0}},
                 {5, "认证未通过", {255, 0, 0}},   {6, "待认证", {128, 128, 0}},     {9, "过认证期限", {128, 128, 128}},
                 {100, "认证未通过", {255, 0, 0}}, {255, "待认证", {128, 128, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CertResultLook(c.rzjg).text, c.text) << c.rzjg;
        EXPECT_EQ(CertResultLook(c.rzjg).colour, c.colour) << c.rzjg;
    }
    EXPECT_EQ(CertResultLook(-1).text, "");
    EXPECT_EQ(FplxDisplayText("01"), "自开");
    EXPECT_EQ(FplxDisplayText("08"), "增值税自开");
    EXPECT_EQ(FplxDisplayText("09"), "增值税代开");
    EXPECT_EQ(FplxDisplayText("04"), "机动车");
    EXPECT_EQ(FplxDisplayText("02"), "代开");
}

TEST(YsGridTexts, LayoutsTitleAndHideTheirColumns) {
    auto freight = YsColumnTitles(false), motor = YsColumnTitles(true);
    // Fatal on purpose, because the titles are read by index below.
    ASSERT_EQ(freight.size(), 17u);
    ASSERT_EQ(motor.size(), 17u);
    EXPECT_EQ(freight[6], "运费小计");
    EXPECT_EQ(motor[6], "价税合计");
    EXPECT_EQ(motor[11], "车辆识别代号");
    // Both layouts have 17 columns, so an index means the same position in each. The motor-vehicle
    // layout hides 5 and 14 instead of dropping them, which keeps the later indexes from shifting.
    for (int i = 0; i < 17; ++i) {
        EXPECT_FALSE(YsColumnHidden(false, i)) << i;
        EXPECT_EQ(YsColumnHidden(true, i), i == 5 || i == 14) << i;
    }
}

// The text is first checked to be a number and then its integer part is compared. ".5" is
// therefore refused as no number although its integer part differs as well. "12" is accepted for
// "12.50", and an empty old text has no integer part that could match 12.
TEST(YsGridTexts, OnlyJiaoAndFenMayBeCorrected) {
    struct Case {
        const char* oldText;
        const char* newText;
        CorrectionCheck expected;
    } cases[] = {
        {"12.50", "12.05", CorrectionCheck::Accept},         {"12.50", "12", CorrectionCheck::Accept},
        {"12.50", "13.50", CorrectionCheck::IntegerChanged}, {"12.50", ".5", CorrectionCheck::NotANumber},
        {"12.50", "", CorrectionCheck::NotANumber},          {"12.50", "12.5x", CorrectionCheck::NotANumber},
        {"12.50", "1.2.3", CorrectionCheck::NotANumber},     {"", "12.05", CorrectionCheck::IntegerChanged},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDecimalCorrection(c.oldText, c.newText), c.expected) << c.oldText << " -> " << c.newText;
    // The flag chooses the wording for the tax instead of the amount.
    EXPECT_EQ(CorrectionRefusal(false), "金额修正只允许修改小数部分。");
    EXPECT_EQ(CorrectionRefusal(true), "税额修正只允许修改小数部分。");
}

TEST(YsGridTexts, StatusLine) {
    // With no invoices the sentence leaves out both the count and the total.
    EXPECT_EQ(YsQueryStatusText(0, 0), "没有查询到符合查询条件的发票数据。");
    EXPECT_EQ(YsQueryStatusText(3, 301.5), "共查询到 3 条符合查询条件的发票数据。价税合计:301.5");
}

}  // namespace
