// The submission window's statement over a fixture database (choices, date bounds, departments,
// values that look like SQL), and its grid texts and deletion rule.
#include <set>

#include "tests/velto/results/BatchFixture.h"

using namespace velto::results;
using platform::db::DbDateTime;

namespace {

class PilaxQueryTest : public batchtest::BatchTest {
protected:
    // The rows sit on the edges of 1 December 2026: its first and last second and the midnight
    // after. The rows with result 255 are told apart by their entry time. The others were entered
    // on 1 November, so only their certification time can bring them into that day.
    void SetUp() override {
        BatchTest::SetUp();
        Add({"p-day-start", "1", 255, 0, "2026-12-01 00:00:00"});
        Add({"p-day-end", "2", 255, 0, "2026-12-01 23:59:59"});
        Add({"p-next-day", "3", 255, 0, "2026-12-02 00:00:00"});
        Add({"p-other-dept", "4", 255, 0, "2026-12-01 10:00:00", "", "0202"});
        Add({"p-resent", "5", 255, 2, "2026-11-01 10:00:00"});
        Add({"f-failed", "6", 2, 1, "2026-11-01 10:00:00", "2026-12-01 08:00:00"});
        Add({"f-six", "7", 6, 1, "2026-11-01 10:00:00", "2026-12-01 08:00:00"});
        Add({"passed", "8", 0, 1, "2026-11-01 10:00:00", "2026-12-01 08:00:00"});
        Add({"f-failed-early", "9", 3, 2, "2026-11-01 10:00:00", "2026-11-20 08:00:00"});
    }

    // Runs the built statement and returns the keys found. A set makes the comparison independent
    // of row order, but also hides a row returned twice.
    std::set<std::string> Select(const PilaxCriteria& criteria) {
        SqlQuery query = BuildPilaxQuery(criteria);
        module.fpQuery.SetSql(query.sql);
        module.fpQuery.SetParams(query.params);
        module.fpQuery.Open();
        std::set<std::string> keys;
        for (module.fpQuery.First(); !module.fpQuery.Eof(); module.fpQuery.Next()) keys.insert(module.fpQuery.AsString("FPID"));
        return keys;
    }
};

}  // namespace

TEST_F(PilaxQueryTest, ChoicesDatesAndDepartments) {
    // A bound is a plain day. As an upper bound it takes in the whole day: 23:59:59 is selected
    // and the next midnight is not.
    const DbDateTime day{2026, 12, 1};
    // The flag after the dates lifts the department filter, which brings in p-other-dept. Pending
    // rows are bounded by entry time and failed ones by certification time, also when both are
    // asked for together. Result 6 comes with the combined choice but not with Failed alone, and
    // the passed row comes with none. The department holding quotes must be compared as one value;
    // if it were pasted into the statement, its OR would select rows.
    struct Case {
        const char* name;
        PilaxCriteria criteria;
        std::set<std::string> expected;
    } cases[] = {
        {"pending, one day, own department", {PilaxChoice::Pending, day, day, false, "0101"}, {"p-day-start", "p-day-end"}},
        {"pending, one day, all data", {PilaxChoice::Pending, day, day, true, "0101"}, {"p-day-start", "p-day-end", "p-other-dept"}},
        {"pending, no dates", {PilaxChoice::Pending, std::nullopt, std::nullopt, false, "0101"},
         {"p-day-start", "p-day-end", "p-next-day", "p-resent"}},
        {"pending, lower bound only", {PilaxChoice::Pending, DbDateTime{2026, 12, 2}, std::nullopt, false, "0101"}, {"p-next-day"}},
        {"pending, upper bound only", {PilaxChoice::Pending, std::nullopt, DbDateTime{2026, 11, 30}, false, "0101"}, {"p-resent"}},
        {"failed, by certification time", {PilaxChoice::Failed, day, day, false, "0101"}, {"f-failed"}},
        {"both, from a day on", {PilaxChoice::PendingAndFailed, day, std::nullopt, false, "0101"},
         {"f-failed", "f-six", "p-day-start", "p-day-end", "p-next-day"}},
        {"a department that looks like SQL selects nothing", {PilaxChoice::Pending, std::nullopt, std::nullopt, false, "0101' OR '1'='1"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Select(c.criteria), c.expected) << c.name;
}

// Deletion does not follow from the text or colour shown: 1 and 9 look the same, yet only 9 may be
// deleted, and 6 and 255 share their text while only 255 may go. Code 101 has no meaning of its
// own here and shows as undecipherable.
TEST(PilaxRules, GridTextsAndDeletion) {
    struct Case {
        std::int64_t rzjg;
        const char* text;
        ResultColour colour;
        bool deletable;
    } cases[] = {
        {0, "认证通过", ResultColour::Green, false},   {1, "无法解密", ResultColour::Red, false},
        {5, "认证未通过", ResultColour::Red, false},   {6, "待认证", ResultColour::Olive, false},
        {7, "当月已认证", ResultColour::Olive, false}, {8, "认定前发票", ResultColour::Olive, false},
        {9, "无法解密", ResultColour::Red, true},      {255, "待认证", ResultColour::Olive, true},
        {101, "无法解密", ResultColour::Red, false},
    };
    for (const Case& c : cases) {
        ResultCell cell = PilaxResultCell(c.rzjg);
        EXPECT_EQ(cell.text, c.text) << c.rzjg;
        EXPECT_EQ(cell.colour, c.colour) << c.rzjg;
        EXPECT_EQ(CanDeletePilaxRow(c.rzjg), c.deletable) << c.rzjg;
    }
    // The code is not a plain year and month: 1912 stands for August 2019. A code outside the
    // range, such as 1599, gives an empty text.
    EXPECT_EQ(MonthCodeText(1912), "2019年08月");
    EXPECT_EQ(MonthCodeText(1599), "");
    // The label names the date that the bounds apply to, so it has to change with the choice just
    // as the statement does.
    EXPECT_EQ(PilaxDateLabel(PilaxChoice::Pending), "发票录入时间：");
    EXPECT_EQ(PilaxDateLabel(PilaxChoice::Failed), "上次认证时间：");
    // Zero has a sentence of its own instead of a count of 0.
    EXPECT_EQ(PilaxCountText(0), "没有查询到符合提交条件的发票。");
    EXPECT_EQ(PilaxCountText(3), "共查询到 3 条符合提交条件的发票。");
    EXPECT_EQ(PilaxDeleteQuestion("4400", "0123"), "请确认您真要删除 (发票代码：4400, 发票号码：0123) 的认证数据记录?\n如果确认，请按“是”。");
}
