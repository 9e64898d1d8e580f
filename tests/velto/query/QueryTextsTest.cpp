// Tables of the query window's pure rules: grid texts and colours, Excel cell texts, the amount and
// tax guard, criterion trimming, the mode table and the remote-query decisions.
#include <gtest/gtest.h>

#include "velto/query/rules/GridTexts.h"
#include "velto/query/rules/QueryModes.h"
#include "velto/query/rules/RemoteQuery.h"

namespace {

using namespace velto::query;

// Several codes share one look: 255 and 6 are both the olive pending text. Red marks the refusals,
// while grey marks codes 7, 8 and 9, so text and colour are checked separately for each code.
TEST(QueryGridTexts, ResultCellsHaveTheirTextAndColour) {
    struct Case {
        long long code;
        const char* text;
        CellColour colour;
    } cases[] = {{255, "待认证", CellColour::Olive},   {101, "认证不符", CellColour::Red},   {8, "认定前发票", CellColour::Grey},
                 {0, "认证通过", CellColour::Green},   {3, "其它不符", CellColour::Red},     {6, "待认证", CellColour::Olive},
                 {7, "当月已认证", CellColour::Grey},  {9, "过认证期限", CellColour::Grey},  {102, "认证未通过", CellColour::Red},
                 {103, "认证时失控", CellColour::Red}, {104, "认证后失控", CellColour::Red}, {105, "密文有误", CellColour::Red},
                 {106, "无法认证", CellColour::Red},   {1, "无法解密", CellColour::Red}};
    for (const Case& c : cases) {
        CellLook look = ResultCell(c.code);
        EXPECT_EQ(look.text, c.text) << c.code;
        EXPECT_EQ(look.colour, c.colour) << c.code;
    }
}

TEST(QueryGridTexts, MonthRateTypeAndGoodsCells) {
    // The code counts sixteen steps to a year from 1600, which stands for the year 2000. For 1912
    // the rest is 312 = 19 * 16 + 8, so August 2019; for 1921 it is 321 = 20 * 16 + 1, so January
    // 2020. A code below 1600 gives an empty cell, and month 0 is shown as it comes.
    EXPECT_EQ(MonthCellText(1912), "2019年08月");
    EXPECT_EQ(MonthCellText(1600), "2000年00月");
    EXPECT_EQ(MonthCellText(1599), "");
    EXPECT_EQ(MonthCellText(1921), "2020年01月");
    EXPECT_EQ(RateCellText(17), "17%");
    // Zero and negative rates leave the cell empty instead of showing "0%" or "-3%".
    EXPECT_EQ(RateCellText(0), "");
    EXPECT_EQ(RateCellText(-3), "");
    EXPECT_EQ(TypeCell("F").text, "废旧物资");
    EXPECT_EQ(TypeCell("P").text, "普通发票");
    EXPECT_EQ(TypeCell("Z").text, "专用发票");
    // An empty type falls back to the special invoice in the grid, unlike in the Excel texts
    // below.
    EXPECT_EQ(TypeCell("").text, "专用发票");
    EXPECT_EQ(TypeCell("X").colour, CellColour::Green);
    EXPECT_EQ(GoodsCellText("Y"), "查看清单");
    EXPECT_EQ(GoodsCellText("N"), "");
    // The flag is compared with its case, so a small "y" does not offer the goods list.
    EXPECT_EQ(GoodsCellText("y"), "");
}

// The Excel texts have rules of their own: an unknown or empty type stays empty here, where the
// grid's type cell falls back to a text.
TEST(QueryExcelTexts, TypeResultAndMonthRules) {
    EXPECT_EQ(ExcelTypeText("Z"), "专用发票");
    EXPECT_EQ(ExcelTypeText("X"), "");
    EXPECT_EQ(ExcelTypeText(""), "");
    // Code 107 is not in the grid's table and still reads as failed, while -1 gives no text at
    // all.
    const std::pair<long long, const char*> results[] = {{255, "待认证"}, {102, "认证未通过"}, {105, "密文有误"}, {0, "认证通过"},
                                                         {-1, ""},       {107, "认证未通过"}, {9, "过认证期限"}, {101, "认证不符"}};
    for (auto [code, text] : results) EXPECT_EQ(ExcelResultText(code), text) << code;
    // The year is what stands before the first dash and the month what stands between the first
    // and the second, taken without padding. So "2019-8-5" keeps its single 8, "2019-08" has no
    // second dash and loses its month, and "20190815" has no dash and loses both.
    const std::pair<const char*, const char*> months[] = {{"2019-08-15 10:00:00", "2019年08月"}, {"", "年月"},
                                                        {"2019-8-5", "2019年8月"}, {"20190815", "年月"},
                                                        {"2019-08", "2019年月"}};
    for (auto [time, text] : months) EXPECT_EQ(ExcelMonthText(time), text) << time;
    // Making one side a std::string compares the characters and not two pointers.
    EXPECT_EQ(ExcelColumnTitles.front(), std::string("发票类型"));
    EXPECT_EQ(ExcelColumnTitles.back(), std::string("密文"));
}

// The part before the point must stay the same, sign included: "-100.5" to "100.5" counts as a
// changed whole part. Dropping the fraction is accepted, as in "1234.50" to "1234". Both texts
// must be numbers with digits before the point, so ".5" and an empty old value are refused as not
// a number.
TEST(AmountCorrectionGuard, OnlyJiaoAndFenMayChange) {
    struct Case {
        const char* before;
        const char* after;
        AmountEdit expected;
    } cases[] = {{"1234.5", "1234.56", AmountEdit::Accepted},     {"1234.5", "1235.5", AmountEdit::WholePartChanged},
                 {"100", "100.25", AmountEdit::Accepted},         {"100", "101", AmountEdit::WholePartChanged},
                 {"100.00", ".5", AmountEdit::NotANumber},        {"-100.5", "-100.75", AmountEdit::Accepted},
                 {"-100.5", "100.5", AmountEdit::WholePartChanged}, {"1234.50", "12a4.50", AmountEdit::NotANumber},
                 {"", "1.5", AmountEdit::NotANumber},             {"1234.50", "1234", AmountEdit::Accepted}};
    for (const Case& c : cases) EXPECT_EQ(CheckAmountEdit(c.before, c.after), c.expected) << c.before << " -> " << c.after;
}

// Tabs and line ends are cut from both ends like blanks, and a blank inside the text stays.
// Multi-byte characters must come through whole, which the last case checks.
TEST(QueryCriteriaTrim, BlanksAndControlsGoInnerBlanksStay) {
    EXPECT_EQ(TrimCriterion("  00001234 "), "00001234");
    EXPECT_EQ(TrimCriterion("\t0000 1234\r\n"), "0000 1234");
    EXPECT_EQ(TrimCriterion("   "), "");
    EXPECT_EQ(TrimCriterion("深圳"), "深圳");
}

TEST(QueryModes, EachModeAppliesItsWholeSetting) {
    auto m0 = ComputeQueryMode(kModeQuery, false);
    // The result is empty for an unknown mode, so it is checked before the first use.
    ASSERT_TRUE(m0);
    EXPECT_EQ(m0->title, "认证结果查询统计");
    EXPECT_TRUE(m0->localQueryShown && !m0->remoteQueryShown);
    EXPECT_TRUE(m0->resultTimePage && m0->codeNumberPage && m0->sellerPage && m0->numberToShown);
    EXPECT_TRUE(m0->passed.enabled && m0->passed.ticked && !m0->failed.ticked && m0->pending.enabled);
    EXPECT_EQ(m0->grid, GridEditing::FixedAssetOnly);
    // With the second argument true, the same mode differs in its pending box, which can no longer
    // be ticked.
    EXPECT_FALSE(ComputeQueryMode(kModeQuery, true)->pending.enabled);

    auto m2 = ComputeQueryMode(kModeCorrection, false);
    EXPECT_EQ(m2->title, "增值税通过发票金额税额修正");
    EXPECT_TRUE(m2->passed.ticked && !m2->passed.enabled && !m2->failed.enabled && !m2->pending.enabled);
    // The correction runs its query as part of applying the mode, so a caller has to set the time
    // criteria before that.
    EXPECT_TRUE(m2->amountCorrection && m2->runQueryAtOnce);
    EXPECT_EQ(m2->grid, GridEditing::AmountAndTax);
    EXPECT_FALSE(m2->codeNumberPage || m2->sellerPage);

    auto m3 = ComputeQueryMode(kModeDeletion, false);
    EXPECT_EQ(m3->title, "通过发票删除");
    EXPECT_TRUE(m3->codeNumberPage && !m3->resultTimePage && !m3->sellerPage && !m3->numberToShown && m3->deletionMode);
    EXPECT_EQ(m3->grid, GridEditing::ReadOnly);

    auto m8 = ComputeQueryMode(kModeRemote, false);
    EXPECT_EQ(m8->title, "发票认证结果远程查询");
    EXPECT_TRUE(m8->remoteQueryShown && !m8->localQueryShown && !m8->rateShown && !m8->rateEnabled);
    EXPECT_TRUE(m8->passed.ticked && !m8->passed.enabled);
    EXPECT_FALSE(m8->amountCorrection || m8->deletionMode);
    // The mode numbers have gaps, so a number between two valid modes must give no setting rather
    // than the nearest one.
    for (int other : {-1, 1, 4, 9, 10}) EXPECT_FALSE(ComputeQueryMode(other, false)) << other;
}

TEST(RemoteQueryRules, PeriodMustLieInOneMonthWithBothDates) {
    QueryCriteria c;
    // The two dates are one day apart but cross a month end, so it is the calendar month that
    // decides and not the length of the period.
    c.from = {2019, 6, 30}, c.to = {2019, 7, 1};
    EXPECT_EQ(CheckRemotePeriod(c), PeriodCheck::DifferentMonths);
    EXPECT_EQ(PeriodCheckMessage(CheckRemotePeriod(c)), "请设置查询认证起始结束时间在相同认证年月内。");
    c.from = {2019, 7, 1}, c.to = {2019, 7, 31};
    EXPECT_EQ(CheckRemotePeriod(c), PeriodCheck::Ok);
    c.toTicked = false;
    EXPECT_EQ(PeriodCheckMessage(CheckRemotePeriod(c)), "请设置查询的起始或结束时间。");
    // By month the two dates are not consulted, so the missing end date no longer matters.
    c.byMonth = true;
    EXPECT_EQ(CheckRemotePeriod(c), PeriodCheck::Ok);

    QueryCriteria time;
    time.from = {2019, 8, 5}, time.to = {2019, 8, 31};
    RemoteRequest byTime = MakeRemoteRequest(time);
    EXPECT_EQ(byTime.kind, 21);
    EXPECT_EQ(byTime.from, "2019-08-05");
    // The end date is sent as the day after the chosen one, so that the last day is included. Here
    // 31 August becomes 1 September, which also checks the step over the month end.
    EXPECT_EQ(byTime.to, "2019-09-01");
    time.byMonth = true, time.year = 2019, time.month = 8;
    RemoteRequest byMonth = MakeRemoteRequest(time);
    EXPECT_EQ(byMonth.kind, 20);
    // Year and month are packed as 2019 * 100 + 8.
    EXPECT_EQ(byMonth.month, 201908);
    // The text has four fixed places, with "-" for a class that is not asked for. The second place
    // holds 1 in both forms.
    EXPECT_EQ(ResultClassText(true, false), "01--");
    EXPECT_EQ(ResultClassText(false, true), "-123");
}

// The limit sits between 5000, which still downloads, and 5001, which does not. A count of zero is
// decided before the comparison with the local count: with 3 local rows it reports no records and
// does not warn that the server has fewer.
TEST(RemoteQueryRules, ServerCountDecidesWhatHappens) {
    struct Case {
        const char* name;
        const char* hs;
        int local;
        bool byMonth, singleDay;
        SummaryDecision::Action action;
        std::vector<std::string> boxes;
    } cases[] = {
        {"none at the server", "0", 3, true, false, SummaryDecision::NoRecords, {"认证服务器上该时间段无认证记录。"}},
        {"5000 passes", "5000", 4990, true, false, SummaryDecision::Download,
         {"本地有认证记录4990条,\n服务器有认证记录5000条,\n现在进行远程数据查询并更新本地数据。\n请稍候....\n"}},
        {"5001 by month", "5001", 0, true, false, SummaryDecision::TooMany,
         {"当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。"}},
        {"5001 over several days", "5001", 0, false, false, SummaryDecision::TooMany,
         {"当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。"}},
        {"5001 on one day", "5001", 0, false, true, SummaryDecision::TooMany, {}},
        {"equal counts", "12", 12, true, false, SummaryDecision::SameCount, {"本地与服务器上的认证记录数相同，\n均为12条。\n"}},
        {"fewer at the server", "2", 3, false, false, SummaryDecision::Download,
         {"本地有认证记录3条,\n服务器有认证记录2条,\n现在进行远程数据查询并更新本地数据。\n请稍候....\n",
          "本地认证记录多于服务器认证记录\n部分认证记录有可能未在服务器端储存(丢失),\n"}},
        {"not a number", "1x", 0, true, false, SummaryDecision::Unreadable, {}},
        {"missing", "", 0, true, false, SummaryDecision::Unreadable, {}},
    };
    // The boxes are compared as whole vectors, so their number and order count too. The server's
    // count arrives as text and must be a number to its end, which is why "1x" is unreadable and
    // not 1.
    for (const Case& c : cases) {
        SummaryDecision d = DecideSummary(c.hs, c.local, c.byMonth, c.singleDay);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.boxes, c.boxes) << c.name;
    }
    EXPECT_EQ(RemoteStatusText(3, 5), "从服务器查询到 3条记录，更新到本地数据库后，在本地查询到 5条符合条件的数据。");
    // 400201 is not shown as a count: the text says 0 records, yet keeps the long wording that two
    // plain zeros do not get.
    EXPECT_EQ(RemoteStatusText(400201, 0), "从服务器查询到 0条记录，更新到本地数据库后，在本地查询到 0条符合条件的数据。");
    EXPECT_EQ(RemoteStatusText(0, 0), "没有查询到符合查询条件的发票数据。");
}

}  // namespace
