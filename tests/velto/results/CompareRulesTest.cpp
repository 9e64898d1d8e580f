// The comparison of a result list with the server's records: the decision table for the server's
// count against the local count, the period of the requests, the operator's texts, and the compare
// box's rules.
#include <gtest/gtest.h>

#include "velto/results/rules/ResultList.h"

using namespace velto::results;
using platform::db::DbDateTime;

namespace {

// The members are filled by position, so both helpers depend on the member order of
// ResultListCriteria. The leading flag picks the form of the period: here it is false and the two
// dates carry it, with year and month left at 0. Month sets it to true and leaves both dates at
// their default.
ResultListCriteria Range(DbDateTime from, DbDateTime to) { return {false, from, to, 0, 0, false}; }
ResultListCriteria Month(int year, int month) { return {true, {}, {}, year, month, false}; }

}  // namespace

// The cases fix an order of checks. 5001 against 0 local rows is refused although the server has
// more, so the limit comes before the comparison. 0 against 7 lists the local rows, while 11
// against 12 asks about lost records, so a server count of zero is treated apart from a merely
// smaller one.
TEST(CompareRules, ServerCountAgainstLocalCount) {
    // The advice depends on how the period was chosen: by month the operator is sent to the search
    // by time, by range he is told to shorten it. A single day cannot be shortened, so its refusal
    // carries an empty message.
    const std::string monthRefusal = "当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。";
    const std::string rangeRefusal = "当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。";
    struct Case {
        const char* name;
        const char* server;
        long local;
        bool byMonth, singleDay;
        CompareDecision::Action action;
        long serverCount;
        std::string message;
    } cases[] = {
        {"server none, rows here", "0", 7, false, false, CompareDecision::ListLocal, 0, ""},
        {"equal", "12", 12, false, false, CompareDecision::ListLocal, 12, ""},
        {"server more", "13", 12, true, false, CompareDecision::Update, 13, ""},
        {"server fewer", "11", 12, false, true, CompareDecision::AskLostQuery, 11, ""},
        {"limit itself passes", "5000", 4999, true, false, CompareDecision::Update, 5000, ""},
        {"limit equal", "5000", 5000, false, true, CompareDecision::ListLocal, 5000, ""},
        {"over limit by month", "5001", 0, true, false, CompareDecision::Refuse, 5001, monthRefusal},
        {"over limit by range", "5001", 0, false, false, CompareDecision::Refuse, 5001, rangeRefusal},
        {"over limit in one day is silent", "5001", 0, false, true, CompareDecision::Refuse, 5001, ""},
        {"blanks around the count", " 3 ", 2, false, false, CompareDecision::Update, 3, ""},
        {"no count", "", 2, false, false, CompareDecision::NotANumber, 0, "服务器返回的认证记录数“”不是有效的整数。"},
        {"letters", "1a", 2, false, false, CompareDecision::NotANumber, 0, "服务器返回的认证记录数“1a”不是有效的整数。"},
        {"negative", "-4", 2, false, false, CompareDecision::NotANumber, 0, "服务器返回的认证记录数“-4”不是有效的整数。"},
        {"too long", "99999999999999999999999", 2, false, false, CompareDecision::NotANumber, 0,
         "服务器返回的认证记录数“99999999999999999999999”不是有效的整数。"},
    };
    for (const Case& c : cases) {
        const CompareDecision d = DecideComparison(c.server, c.local, c.byMonth, c.singleDay);
        EXPECT_EQ(d.action, c.action) << c.name;
        // Checked for the unreadable counts too: these must leave 0 here, so that neither the 1 of
        // "1a" nor the -4 gets through as a partial result.
        EXPECT_EQ(d.serverCount, c.serverCount) << c.name;
        EXPECT_EQ(d.message, c.message) << c.name;
    }
}

// The end of the period is exclusive: the last day chosen is moved on by one, so 2020-02-29 gives
// 2020-03-01 and 2019-12-31 gives 2020-01-01. A request by month leaves both dates empty and packs
// the month as year * 100 + month, 2019 * 100 + 9 = 201909.
TEST(CompareRules, RequestPeriod) {
    struct Case {
        const char* name;
        ResultListCriteria criteria;
        int kind, month;
        std::string from, to;
        bool singleDay;
    } cases[] = {
        {"September by time", Range({2019, 9, 1}, {2019, 9, 30}), 21, 0, "2019-09-01", "2019-10-01", false},
        {"one day", Range({2019, 9, 5}, {2019, 9, 5}), 21, 0, "2019-09-05", "2019-09-06", true},
        {"year end", Range({2019, 12, 31}, {2019, 12, 31}), 21, 0, "2019-12-31", "2020-01-01", true},
        {"leap day", Range({2020, 2, 28}, {2020, 2, 29}), 21, 0, "2020-02-28", "2020-03-01", false},
        {"by month", Month(2019, 9), 20, 201909, "", "", false},
        {"December", Month(2019, 12), 20, 201912, "", "", false},
    };
    for (const Case& c : cases) {
        const CompareRequest r = MakeCompareRequest(c.criteria);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.month, c.month) << c.name;
        EXPECT_EQ(r.from, c.from) << c.name;
        EXPECT_EQ(r.to, c.to) << c.name;
        // Month leaves from and to equal, both at their default, and still expects false, so
        // comparing the two dates alone would not be enough.
        EXPECT_EQ(IsSingleDay(c.criteria), c.singleDay) << c.name;
    }
}

TEST(CompareRules, OperatorTextsEndEachLine) {
    // The local count comes first and the server's second; swapped arguments would still compile
    // and give a wrong text.
    EXPECT_EQ(UpdateAnnouncement(3, 5),
              "本地有认证记录3条,\n服务器有认证记录5条,\n现在进行远程数据查询并更新本地数据。\n请稍候....\n");
    EXPECT_EQ(LostQueryQuestion(),
              "本地认证记录多于服务器认证记录,\n部分认证记录有可能未在服务器端储存(丢失),\n建议停止打印操作,进行丢票查询\n"
              "(远程查询-->丢票查询)\n现在是否进行丢票查询？\n");
    EXPECT_EQ(UpdateQuestion(), "为了保证数据的唯一性\n本系统将以服务器端的认证数据为标准更新本地数据库.\n是否继续打印？\n");
    EXPECT_EQ(CompareOffQuestion(), "打印比对功能是在打印前，\n将本地发票数据与服务器发票数据，\n进行比对，以保证发票数据的准确性。\n"
                                    "您确定不使用此功能？\n");
}

TEST(CompareRules, CompareBox) {
    // The first argument decides whether the box is usable: when false, the box is unchecked and
    // disabled even if the second is true. The second sets only the check mark, so (true, false)
    // stays enabled.
    EXPECT_EQ(CompareBoxAtCreation(true, true).checked, true);
    EXPECT_EQ(CompareBoxAtCreation(true, false).checked, false);
    EXPECT_EQ(CompareBoxAtCreation(true, false).enabled, true);
    EXPECT_EQ(CompareBoxAtCreation(false, true).checked, false);
    EXPECT_EQ(CompareBoxAtCreation(false, true).enabled, false);
    struct Case {
        bool reachable;
        const char* area;
        bool asks;
    } cases[] = {{true, "", true}, {true, "SC", true}, {true, "GDDT", false}, {true, "GDDTX", false},
                 {true, "GDD", true}, {false, "", false}};
    // The area is matched by its beginning: "GDDTX" is exempt like "GDDT", while the shorter "GDD"
    // still asks. Without a reachable server there is no question, even for the empty area that
    // asks otherwise.
    for (const Case& c : cases) EXPECT_EQ(AsksBeforeTurningCompareOff(c.reachable, c.area), c.asks) << c.area;
}
