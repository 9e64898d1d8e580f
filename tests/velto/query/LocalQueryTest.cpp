// The local query statement run against a database the test fills: every criteria combination of the
// window selects exactly the expected invoices, typed texts never change the statement, and the
// department restriction holds for operators without the right to all data.
#include "tests/velto/query/QueryFixture.h"
#include "velto/query/rules/LocalQuery.h"

namespace {

using namespace velto::query;
using querytest::QueryDatabaseTest;
using querytest::Row;
using platform::db::DbValue;

// Seven invoices, most of them differing from the standard one in the fields a case needs. The
// expected lists and the row counts of 7 in the tests below depend on this set, so a new row means
// checking them all.
class LocalQueryTest : public QueryDatabaseTest {
protected:
    void SetUp() override {
        QueryDatabaseTest::SetUp();
        Insert(Invoice("00000001"));  // passed 2019-08-01 09:00, department 0101, 13%
        Row r2 = Invoice("00000002");  // passed at midnight of 2 August (outside 1 August), 17%, 0102
        // The month RZYF stays that of the standard invoice, so this row is found by month August
        // and by a range that includes 2 August, but not by 1 August alone.
        r2["RZSJ"] = std::string("2019-08-02 00:00:00"), r2["FPSL"] = std::int64_t{17}, r2["RZBM"] = std::string("0102");
        Insert(r2);
        Row r3 = Invoice("00000003");  // pending, entered 1 August
        // Without a certification time or month this row can be found by date only through its
        // entry time LRSJ.
        r3["RZJG"] = std::int64_t{255}, r3["TJCS"] = std::int64_t{0}, r3["RZSJ"] = DbValue{}, r3["RZYF"] = DbValue{};
        r3["LRSJ"] = std::string("2019-08-01 12:00:00");
        Insert(r3);
        Row r4 = Invoice("00000004");  // failed "其它不符", certified 1 August
        r4["RZJG"] = std::int64_t{3}, r4["TJCS"] = std::int64_t{2}, r4["RZSJ"] = std::string("2019-08-01 10:00:00");
        Insert(r4);
        Row r5 = Invoice("00000005");  // a scrap-material invoice: never listed
        r5["FPLX"] = std::string("F");
        Insert(r5);
        Row r6 = Invoice("00000006");  // another code and a seller number with a wildcard in it
        // September's month code is 1913, following 1912 for August; the row lies outside August
        // both by time and by month.
        r6["FPDM"] = std::string("4400191131"), r6["FPXF"] = std::string("9111%ABC"), r6["RZSJ"] = std::string("2019-09-01 08:00:00");
        r6["RZYF"] = std::int64_t{1913};
        Insert(r6);
        Row r7 = Invoice("00000007");  // a seller number with an underscore where the others have "1"
        // One second before 1 August, so it tests the lower bound as row 2 tests the upper one.
        // Its seller number tells a literal underscore from the LIKE wildcard, which would also
        // match the other rows.
        r7["FPXF"] = std::string("9111_108MA0000000K"), r7["RZSJ"] = std::string("2019-07-31 23:59:59"), r7["RZYF"] = std::int64_t{1911};
        Insert(r7);
    }
    static QueryCriteria AugustFirst() {
        QueryCriteria c;
        // Both dates are inclusive: equal ones mean that whole day, from 00:00:00 up to but not
        // including the next midnight.
        c.from = c.to = {2019, 8, 1};
        return c;
    }
    std::vector<std::string> Run(const QueryCriteria& c, const OperatorScope& scope) {
        // The third argument switches the deletion mode, off here; the date is the current day,
        // passed in so that results do not depend on the clock.
        LocalQuery q = BuildLocalQuery(c, scope, false, {2019, 8, 20});
        // Sorted by number, so the expected lists say which invoices are found and leave their
        // order to the title sort test.
        return Sorted(Numbers(q.sql, q.params));
    }
};

// The first member is the right to all data. With it the department is ignored, which is why row 2
// of department 0102 appears in the lists below.
const OperatorScope kAllData{true, "0101"};

TEST_F(LocalQueryTest, EachCriteriaCombinationSelectsItsInvoices) {
    struct Case {
        const char* name;
        QueryCriteria criteria;
        OperatorScope scope;
        std::vector<std::string> expected;
    };
    // Each case starts from 1 August with no result ticked and changes just what it is about.
    auto with = [](auto change) {
        QueryCriteria c;
        c.from = c.to = {2019, 8, 1};
        change(c);
        return c;
    };
    // With no result ticked the dates apply to the certification time alone: row 4 is found
    // although it failed, row 3 is not. Ticking pending brings in the entry time, which finds row
    // 3. With only the end date ticked there is no lower bound, so row 7 of 31 July joins in,
    // while row 2 at midnight of 2 August stays out.
    const std::vector<Case> cases = {
        {"one day by certification time", with([](QueryCriteria&) {}), kAllData, {"00000001", "00000004"}},
        {"passed and pending also match the entry time",
         with([](QueryCriteria& c) { c.passed = c.pending = true; }), kAllData, {"00000001", "00000003"}},
        {"failed only", with([](QueryCriteria& c) { c.failed = true; }), kAllData, {"00000004"}},
        {"passed and pending in a month (found by the time indexes)",
         with([](QueryCriteria& c) { c.passed = c.pending = true, c.from = {2019, 8, 1}, c.to = {2019, 8, 31}; }), kAllData,
         {"00000001", "00000002", "00000003"}},
        {"passed and pending in a quarter (found in the result index)",
         with([](QueryCriteria& c) { c.passed = c.pending = true, c.from = {2019, 7, 1}, c.to = {2019, 9, 30}; }), kAllData,
         {"00000001", "00000002", "00000003", "00000006", "00000007"}},
        {"every result in a quarter", with([](QueryCriteria& c) {
             // The quarter covers all certification and entry times used, so row 5 is the only one
             // missing, because of its type F.
             c.passed = c.failed = c.pending = true, c.from = {2019, 7, 1}, c.to = {2019, 9, 30};
         }),
         kAllData, {"00000001", "00000002", "00000003", "00000004", "00000006", "00000007"}},
        {"no date ticked: every special invoice", with([](QueryCriteria& c) { c.fromTicked = c.toTicked = false; }), kAllData,
         {"00000001", "00000002", "00000003", "00000004", "00000006", "00000007"}},
        {"only the end date ticked", with([](QueryCriteria& c) { c.fromTicked = false; }), kAllData,
         {"00000001", "00000004", "00000007"}},
        {"by month August 2019", with([](QueryCriteria& c) { c.byMonth = true, c.year = 2019, c.month = 8; }), kAllData,
         {"00000001", "00000002", "00000004"}},
        {"by month with 17%", with([](QueryCriteria& c) { c.byMonth = true, c.year = 2019, c.month = 8, c.rateItem = 2; }),
         kAllData, {"00000002"}},
        {"a code switches the result and time criteria off",
         with([](QueryCriteria& c) { c.page = CriteriaPage::CodeNumber, c.code = "4400191131"; }), kAllData, {"00000006"}},
        {"number range inclusive",
         with([](QueryCriteria& c) { c.page = CriteriaPage::CodeNumber, c.number = "00000002", c.numberTo = "00000004"; }),
         kAllData, {"00000002", "00000003", "00000004"}},
        {"one number", with([](QueryCriteria& c) { c.page = CriteriaPage::CodeNumber, c.number = "00000004"; }), kAllData,
         {"00000004"}},
        {"seller prefix", with([](QueryCriteria& c) { c.page = CriteriaPage::Seller, c.seller = "91110108"; }), kAllData,
         {"00000001", "00000002", "00000003", "00000004"}},
        {"a typed % matches only itself",
         with([](QueryCriteria& c) { c.page = CriteriaPage::Seller, c.seller = "9111%"; }), kAllData, {"00000006"}},
        {"a typed _ matches only itself",
         with([](QueryCriteria& c) { c.page = CriteriaPage::Seller, c.seller = "9111_"; }), kAllData, {"00000007"}},
        {"a quote in a typed code selects nothing",
         with([](QueryCriteria& c) { c.page = CriteriaPage::CodeNumber, c.code = "' OR '1'='1"; }), kAllData, {}},
        {"an operator of department 0101 without the right",
         with([](QueryCriteria& c) { c.fromTicked = c.toTicked = false; }), OperatorScope{false, "0101"},
         {"00000001", "00000003", "00000004", "00000006", "00000007"}},
        {"an operator of department 0102 without the right", with([](QueryCriteria&) {}), OperatorScope{false, "0102"}, {}},
        {"a department text shaped like SQL selects nothing",
         with([](QueryCriteria& c) { c.fromTicked = c.toTicked = false; }), OperatorScope{false, "x' OR 'a'='a"}, {}},
        {"the empty rate item selects rate 0", with([](QueryCriteria& c) { c.rateItem = 1; }), kAllData, {}},
    };
    for (const Case& c : cases) {
        // Works on a copy, because the cases are const and ClearUnselectedPages edits its argument
        // in place.
        QueryCriteria criteria = c.criteria;
        ClearUnselectedPages(criteria);
        EXPECT_EQ(Run(criteria, c.scope), c.expected) << c.name;
    }
}

// The window's statements are read through an index, never through the whole invoice table (whose
// pages are many times the index's and must all be decrypted): the count of the rows, the first
// screen's rows, for every title sort too, and the footer's sums from entries that hold every column
// they need. A whole year's first screen comes from the result index in its order (no sort of every
// match); a month's rows are found by its time or month, not after every later month's entries.
TEST_F(LocalQueryTest, TheWindowsCriteriaAreServedByAnIndex) {
    const char* const kResult = "IDX_RZ_FPDKL_MX_RESULT";
    // Unlike the helper of the previous test, this one starts from passed invoices in the whole of
    // 2019, so a case without that result has to switch it off.
    auto with = [](auto change) {
        QueryCriteria c;
        c.passed = true, c.from = {2019, 1, 1}, c.to = {2019, 12, 31};
        change(c);
        return c;
    };
    auto august = [](QueryCriteria& c) { c.from = {2019, 8, 1}, c.to = {2019, 8, 31}; };
    struct Case {
        const char* name;
        QueryCriteria criteria;
        OperatorScope scope;
        std::vector<const char*> indexes;  // the indexes the first screen's rows come from (none named: any)
        bool sorted;                       // whether the rows found are sorted (not read in the window's order)
        bool sums;                         // whether the footer's sums come from the same indexes alone
    };
    // One result read through the result index already comes in the window's order, so sorted is
    // false. Passed and pending in a month come from two time indexes, whose rows must be merged
    // by a sort. An empty index list skips the check of names but not the check against reading
    // the whole table.
    const Case cases[] = {
        {"passed in a year", with([](QueryCriteria&) {}), kAllData, {kResult}, false, true},
        {"passed in a month", with([&](QueryCriteria& c) { august(c); }), kAllData, {kResult}, false, true},
        {"passed and pending in a month", with([&](QueryCriteria& c) { c.passed = c.pending = true, august(c); }), kAllData,
         {"IDX_RZ_FPDKL_MX_RZSJ", "IDX_RZ_FPDKL_MX_LRSJ"}, true, true},
        {"failed in a month with a rate, without the right",
         with([&](QueryCriteria& c) { c.passed = false, c.failed = true, c.rateItem = 4, august(c); }),
         OperatorScope{false, "0101"}, {}, true, true},
        {"no result type in two months",
         with([](QueryCriteria& c) { c.passed = false, c.from = {2019, 7, 1}, c.to = {2019, 8, 31}; }), kAllData,
         {"IDX_RZ_FPDKL_MX_RZSJ"}, true, true},
        {"passed and pending in a year", with([](QueryCriteria& c) { c.passed = c.pending = true; }), kAllData, {kResult}, false, false},
        {"passed and failed in a quarter", with([](QueryCriteria& c) { c.passed = c.failed = true, c.from = {2019, 7, 1}, c.to = {2019, 9, 30}; }),
         kAllData, {kResult}, false, false},
        {"every result, no date", with([](QueryCriteria& c) { c.passed = c.failed = c.pending = true, c.fromTicked = c.toTicked = false; }),
         kAllData, {kResult}, false, false},
        {"from a date on", with([](QueryCriteria& c) { c.pending = true, c.toTicked = false, c.from = {2019, 8, 1}; }), kAllData,
         {kResult}, false, false},
        {"by month", with([](QueryCriteria& c) { c.byMonth = true, c.year = 2019, c.month = 8; }), kAllData,
         {"IDX_RZ_FPDKL_MX_RZYF"}, false, true},
        {"by month with a rate, nothing ticked",
         with([](QueryCriteria& c) { c.passed = false, c.byMonth = true, c.year = 2019, c.month = 8, c.rateItem = 2; }), kAllData,
         {"IDX_RZ_FPDKL_MX_RZYF"}, false, true},
        {"failed, an operator without the right", with([](QueryCriteria& c) { c.passed = false, c.failed = true; }),
         OperatorScope{false, "0101"}, {}, false, false},
        {"a seller with a rate, without the right",
         with([](QueryCriteria& c) { c.page = CriteriaPage::Seller, c.seller = "9111", c.rateItem = 4; }),
         OperatorScope{false, "0101"}, {"IDX_RZ_FPDKL_MX_SELLER"}, false, false},
        {"a code and number", with([](QueryCriteria& c) { c.page = CriteriaPage::CodeNumber, c.code = "4400191130", c.number = "00000001"; }),
         kAllData, {}, true, false},
    };
    // SQLite describes each step of a plan in column 3, for example a SEARCH with the index it
    // uses. Every step ends with a line break here, which the line counting and splitting below
    // rely on.
    auto plan = [this](const std::string& sql, const std::vector<DbValue>& params) {
        platform::db::Statement explain = Db().Prepare("EXPLAIN QUERY PLAN " + sql);
        explain.BindAll(params);
        std::string lines;
        while (explain.Step()) lines += platform::db::DbValueText(explain.Column(3)) + "\n";
        return lines;
    };
    // SQLite words a full pass as SCAN TABLE and adds USING INDEX or USING COVERING INDEX when it
    // goes through one, so a scan line without INDEX means the table itself is read. The test
    // follows this wording and must change with it.
    auto readsTheTable = [](const std::string& lines) {
        std::size_t start = 0;
        for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = lines.substr(start, end - start);
            if (line.rfind("SCAN TABLE", 0) == 0 && line.find("INDEX") == std::string::npos) return true;
        }
        return false;
    };
    const std::string order = " order by RZJG DESC";
    for (const Case& c : cases) {
        QueryCriteria criteria = c.criteria;
        ClearUnselectedPages(criteria);
        const LocalQuery q = BuildLocalQuery(criteria, c.scope, false, {2019, 12, 31});
        // Each statement selects what it did before the engine was told where to look.
        const std::string head = "select * from ";
        // The statements below are cut out of this one by length, so its beginning and end must be
        // exactly these texts; ASSERT stops the test before a wrong cut could give misleading
        // plans.
        ASSERT_EQ(q.sql.rfind(head, 0), 0u) << c.name;
        ASSERT_EQ(q.sql.substr(q.sql.size() - order.size()), order) << c.name;
        const std::string from = q.sql.substr(head.size());
        // The count needs no order, so that clause is cut off. The same parameters still fit,
        // because their placeholders are all in the part that is kept.
        const std::string count = plan("select count(*) from " + from.substr(0, from.size() - order.size()), q.params);
        EXPECT_NE(count.find("INDEX"), std::string::npos) << c.name << ": " << count;
        const std::string screen = plan("select _rowid_ from " + from + " limit 256", q.params);
        EXPECT_FALSE(readsTheTable(screen)) << c.name << ": " << screen;
        for (const char* index : c.indexes) EXPECT_NE(screen.find(index), std::string::npos) << c.name << ": " << screen;
        if (!c.sorted) {
            // TEMP B-TREE is how SQLite reports a sort of its own. Without one the index delivers
            // the rows in order and reading can stop after 256 of them.
            EXPECT_EQ(screen.find("TEMP B-TREE"), std::string::npos) << c.name << ": " << screen;
        }
        // A title sort finds its rows through an index too; where the rows come in the window's
        // order, only its second key is sorted, within each result.
        for (const char* field : {"FPDM", "FPHM", "FPRQ", "FPXF", "FPJE", "FPSL", "FPSE", "RZSJ", "RZYF", "LRSJ", "TJCS", "FPGF"}) {
            const LocalQuery sorted = SortedQuery(q, field, true);
            const std::string sortedPlan = plan("select _rowid_ from " + sorted.sql.substr(head.size()) + " limit 256", sorted.params);
            EXPECT_FALSE(readsTheTable(sortedPlan)) << c.name << " by " << field << ": " << sortedPlan;
            if (!c.sorted) {
                // This looks for a narrower text than the check above. When only the trailing keys
                // need sorting, SQLite writes FOR RIGHT PART OF ORDER BY, which is allowed here;
                // FOR ORDER BY alone would mean that all matches are sorted.
                EXPECT_EQ(sortedPlan.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << c.name << " by " << field << ": " << sortedPlan;
            }
        }
        // The footer's sums read index entries that hold every column they need, never the table's rows.
        if (c.sums) {
            const LocalQuery sums = FooterSumsQuery(q);
            const std::string summed = plan(sums.sql, sums.params);
            for (const char* index : c.indexes)
                EXPECT_NE(summed.find(std::string("COVERING INDEX ") + index), std::string::npos) << c.name << ": " << summed;
            // Compares the number of steps with the number of covering reads. Two covering
            // searches give 2 and 2; one more step of another kind would give 3 and 2 and fail.
            // This also covers the case that names no index.
            std::size_t lines = 0, covering = 0;
            for (std::size_t at = 0; (at = summed.find('\n', at)) != std::string::npos; ++at) ++lines;
            for (std::size_t at = 0; (at = summed.find("COVERING INDEX", at)) != std::string::npos; ++at) ++covering;
            EXPECT_EQ(covering, lines) << c.name << ": " << summed;
        }
    }
}

// A database of the previous layout (its one list index led by the result, then the entry type)
// gets the time and month indexes when it is opened, loses the index they replace, keeps its rows,
// and its month's first screen is then found through them.
TEST_F(LocalQueryTest, AnOlderDatabaseGetsTheMonthIndexesWhenOpened) {
    // The order matters: the leading columns read further down are compared with RZJG, RZSJ, LRSJ,
    // RZYF position by position.
    const char* const added[] = {"IDX_RZ_FPDKL_MX_RESULT", "IDX_RZ_FPDKL_MX_RZSJ", "IDX_RZ_FPDKL_MX_LRSJ", "IDX_RZ_FPDKL_MX_RZYF"};
    // Turns the current database back into the previous layout: new indexes out, the old list
    // index in, and the version number set to 3. All of it must happen before closing, so that the
    // next opening finds the old state.
    for (const char* index : added) Db().Execute(std::string("DROP INDEX ") + index);
    Db().Execute("CREATE INDEX IDX_RZ_FPDKL_MX_LIST ON RZ_FPDKL_MX (RZJG, FPLX, TJCS, RZSJ, LRSJ, RZYF, FPSL, RZBM, FPJE, FPSE)");
    Db().SetUserVersion(3);
    module.CloseDatabase();

    ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    auto indexed = [this](const char* index) {
        return Count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(index)}) == 1;
    };
    for (const char* index : added) EXPECT_TRUE(indexed(index)) << index;
    EXPECT_FALSE(indexed("IDX_RZ_FPDKL_MX_LIST"));
    // All seven rows, the scrap-material invoice included, since this counts the table and not a
    // query of the window.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 7);
    std::vector<std::string> leading;
    for (const char* index : added) {
        platform::db::Statement columns = Db().Prepare(std::string("PRAGMA index_info(") + index + ")");
        if (columns.Step()) leading.push_back(platform::db::DbValueText(columns.Column(2)));
    }
    EXPECT_EQ(leading, (std::vector<std::string>{"RZJG", "RZSJ", "LRSJ", "RZYF"}));

    auto firstScreenPlan = [this](const QueryCriteria& c) {
        const LocalQuery q = BuildLocalQuery(c, kAllData, false, {2019, 12, 31});
        // 14 is the length of \"select * from \", so what remains starts at the table name, as in
        // the test above.
        platform::db::Statement explain = Db().Prepare("EXPLAIN QUERY PLAN select _rowid_ from " + q.sql.substr(14) + " limit 256");
        explain.BindAll(q.params);
        std::string lines;
        while (explain.Step()) lines += platform::db::DbValueText(explain.Column(3)) + "\n";
        return lines;
    };
    QueryCriteria month;
    month.passed = month.pending = true, month.from = {2019, 8, 1}, month.to = {2019, 8, 31};
    const std::string byTime = firstScreenPlan(month);
    // Both bounds must appear in the search: with the lower one alone the index would be read on
    // through all later months. SQLite writes > and < in a plan for >= and <= too.
    EXPECT_NE(byTime.find("IDX_RZ_FPDKL_MX_RZSJ (RZSJ>? AND RZSJ<?)"), std::string::npos) << byTime;
    EXPECT_NE(byTime.find("IDX_RZ_FPDKL_MX_LRSJ (LRSJ>? AND LRSJ<?)"), std::string::npos) << byTime;
    QueryCriteria byMonth;
    byMonth.byMonth = true, byMonth.year = 2019, byMonth.month = 8;
    const std::string monthPlan = firstScreenPlan(byMonth);
    // The closing bracket is left out on purpose of the comparison, so further columns of the
    // index may follow the month.
    EXPECT_NE(monthPlan.find("IDX_RZ_FPDKL_MX_RZYF (RZYF=?"), std::string::npos) << monthPlan;
    EXPECT_EQ(Run(month, kAllData), (std::vector<std::string>{"00000001", "00000002", "00000003"}));
}

// The footer's aggregate statement sums and counts exactly the rows the grid's statement lists, in any order.
TEST_F(LocalQueryTest, FooterSumsAreThoseOfTheListedRows) {
    // Gives each row its own amounts, 1000.25 and 13.03 for rowid 1 and twice that for rowid 2, so
    // a row left out or counted twice shows in the totals.
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPJE = rowid * 1000.25, FPSE = rowid * 13.03");
    struct Case {
        const char* name;
        QueryCriteria criteria;
        OperatorScope scope;
        const char* sortField;  // a title sort's second key, or null
    };
    QueryCriteria year;
    year.from = {2019, 1, 1}, year.to = {2019, 12, 31};
    QueryCriteria everything = year;
    everything.passed = everything.failed = everything.pending = true, everything.fromTicked = everything.toTicked = false;
    QueryCriteria seller = year;
    seller.page = CriteriaPage::Seller, seller.seller = "9111";
    // No row has this code, which gives the empty result its own case.
    QueryCriteria none = year;
    none.page = CriteriaPage::CodeNumber, none.code = "0000000000";
    const Case cases[] = {
        {"every result", everything, kAllData, nullptr},
        {"every result sorted by number", everything, kAllData, "FPHM"},
        {"passed in a year for department 0101", year, OperatorScope{false, "0101"}, "FPJE"},
        {"a seller prefix", seller, kAllData, nullptr},
        {"nothing found", none, kAllData, nullptr},
    };
    for (const Case& c : cases) {
        QueryCriteria criteria = c.criteria;
        ClearUnselectedPages(criteria);
        LocalQuery q = BuildLocalQuery(criteria, c.scope, false, {2019, 8, 20});
        // The footer has to cope with a statement that already carries a title sort, so the sums
        // are derived from the sorted one.
        if (c.sortField) q = SortedQuery(q, c.sortField, true);
        double amount = 0, tax = 0;
        platform::db::Statement rows = Db().Prepare(q.sql);
        rows.BindAll(q.params);
        int listed = 0;
        while (rows.Step()) {
            // The statement selects every column, so the two amounts are found by name and do not
            // depend on the table's column order.
            for (int column = 0; column < rows.ColumnCount(); ++column) {
                if (rows.ColumnName(column) == "FPJE") amount += platform::db::DbValueNumber(rows.Column(column));
                if (rows.ColumnName(column) == "FPSE") tax += platform::db::DbValueNumber(rows.Column(column));
            }
            ++listed;
        }
        const LocalQuery sums = FooterSumsQuery(q);
        ASSERT_FALSE(sums.empty()) << c.name;
        platform::db::Statement summed = Db().Prepare(sums.sql);
        summed.BindAll(sums.params);
        // An aggregate without grouping returns one row even when nothing matches, so this step
        // must succeed for the empty case too, with sums that read as 0 and a count of 0.
        ASSERT_TRUE(summed.Step()) << c.name;
        // The database may add the rows in another order than this loop, so the floating-point
        // sums are compared within a tenth of a cent.
        EXPECT_NEAR(platform::db::DbValueNumber(summed.Column(0)), amount, 0.001) << c.name << " (" << listed << " rows)";
        EXPECT_NEAR(platform::db::DbValueNumber(summed.Column(1)), tax, 0.001) << c.name;
        EXPECT_EQ(platform::db::DbValueInteger(summed.Column(2)), listed) << c.name;
        // Without this a case that finds nothing by mistake would pass, 0 being equal to 0.
        if (std::string(c.name) != "nothing found") {
            EXPECT_GT(listed, 0) << c.name << ": the case lists rows";
        }
    }
    EXPECT_TRUE(FooterSumsQuery(LocalQuery{}).empty());
}

TEST_F(LocalQueryTest, StatementsKeepTheirFormWhateverIsTyped) {
    QueryCriteria c;
    c.fromTicked = c.toTicked = false;
    // With no date ticked, no rate and the right to all data, the invoice type is the one
    // condition left.
    EXPECT_EQ(BuildLocalQuery(c, kAllData, false, {2019, 8, 1}).sql,
              "select * from RZ_FPDKL_MX where (FPLX = 'Z') order by RZJG DESC");
    // Rate item 2 stands for 17%. The statement holds a placeholder and the number travels in
    // params.
    c.rateItem = 2;
    LocalQuery rate = BuildLocalQuery(c, kAllData, false, {2019, 8, 1});
    EXPECT_EQ(rate.sql, "select * from RZ_FPDKL_MX where (FPLX = 'Z') AND (FPSL = ?) order by RZJG DESC");
    EXPECT_EQ(rate.params, (std::vector<DbValue>{std::int64_t{17}}));
    // The department condition comes first, so its value must also come before the rate's in the
    // parameters: the question marks are filled by position.
    LocalQuery restricted = BuildLocalQuery(c, OperatorScope{false, "0101"}, false, {2019, 8, 1});
    EXPECT_EQ(restricted.sql,
              "select * from RZ_FPDKL_MX where RZBM = ? AND (FPLX = 'Z') AND (FPSL = ?) order by RZJG DESC");

    QueryCriteria typed = AugustFirst();
    typed.page = CriteriaPage::CodeNumber;
    // The typed texts contain quotes and a second command, yet the statement is the same as for an
    // ordinary code and number. They are compared as plain values and match nothing, and the count
    // of 7 shows the table is intact. The dates of 1 August are ignored on this page.
    typed.code = "44'; DROP TABLE RZ_FPDKL_MX; --";
    typed.number = "1' OR '1'='1";
    LocalQuery q = BuildLocalQuery(typed, kAllData, false, {2019, 8, 1});
    EXPECT_EQ(q.sql, "select * from RZ_FPDKL_MX where FPDM = ? AND FPHM = ? AND (FPLX = 'Z') order by RZJG DESC");
    EXPECT_TRUE(Numbers(q.sql, q.params).empty());
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 7);

    QueryCriteria month = AugustFirst();
    // Choosing by month replaces the date range that AugustFirst has set: the statement has the
    // month column alone, with 1912 for August 2019.
    month.byMonth = true, month.year = 2019, month.month = 8;
    LocalQuery m = BuildLocalQuery(month, kAllData, false, {2019, 8, 1});
    EXPECT_EQ(m.sql, "select * from RZ_FPDKL_MX where ( RZYF = ?) AND (FPLX = 'Z') order by RZJG DESC");
    EXPECT_EQ(m.params, (std::vector<DbValue>{std::int64_t{1912}}));
}

TEST_F(LocalQueryTest, DeletionModeFindsThePassedInvoiceOfThisMonth) {
    QueryCriteria c = AugustFirst();
    c.page = CriteriaPage::CodeNumber;
    c.code = "4400191130", c.number = "00000001";
    // The operator belongs to department 0102 without the right to all data, but the invoice of
    // department 0101 is found: the deletion mode does not apply the department restriction.
    LocalQuery q = BuildLocalQuery(c, OperatorScope{false, "0102"}, true, {2019, 8, 20});
    // deletion is filled in this mode; ASSERT keeps the lines below from reading it when it is
    // absent.
    ASSERT_TRUE(q.deletion);
    EXPECT_EQ(q.deletion->monthCode, 1912);
    EXPECT_EQ(Numbers(q.sql, q.params), (std::vector<std::string>{"00000001"}));
    // Next month the same invoice is no longer this month's.
    EXPECT_TRUE(Numbers(BuildLocalQuery(c, kAllData, true, {2019, 9, 2}).sql,
                        BuildLocalQuery(c, kAllData, true, {2019, 9, 2}).params).empty());
    // Empty boxes look for code 0000000000 and number 00000000.
    LocalQuery none = BuildLocalQuery(QueryCriteria{}, kAllData, true, {2019, 8, 20});
    EXPECT_EQ(none.deletion->code, "0000000000");
    EXPECT_EQ(none.deletion->number, "00000000");
    EXPECT_TRUE(Numbers(none.sql, none.params).empty());
}

TEST_F(LocalQueryTest, TitleSortKeepsTheResultFirstAndReplacesTheSecondKey) {
    QueryCriteria c;
    c.fromTicked = c.toTicked = false;
    LocalQuery q = BuildLocalQuery(c, kAllData, false, {2019, 8, 1});
    LocalQuery up = SortedQuery(q, "FPHM", true);
    // The new key is appended after RZJG DESC, so the rows stay grouped by result and the title
    // sorts within each group.
    EXPECT_EQ(up.sql, q.sql + ",FPHM ASC");
    // Numbers keeps the order of the statement. Pending row 3 has result 255 and comes first,
    // failed row 4 has 3 and comes next, then the passed ones by number.
    EXPECT_EQ(Numbers(up.sql, up.params),
              (std::vector<std::string>{"00000003", "00000004", "00000001", "00000002", "00000006", "00000007"}));
    // Only the four passed invoices turn round; rows 3 and 4 are each alone in their result and
    // keep their places.
    LocalQuery down = SortedQuery(q, "FPHM", false);
    EXPECT_EQ(Numbers(down.sql, down.params),
              (std::vector<std::string>{"00000003", "00000004", "00000007", "00000006", "00000002", "00000001"}));
    // A column name cannot be bound as a parameter and ends up in the statement's text, so a field
    // that is not accepted gives an empty query and no statement at all.
    EXPECT_TRUE(SortedQuery(q, "FPMW", true).empty());
    EXPECT_TRUE(SortedQuery(q, "FPHM; DROP TABLE RZ_FPDKL_MX", true).empty());
    EXPECT_TRUE(SortedQuery(LocalQuery{}, "FPHM", true).empty());
}

TEST(DeletionTexts, MonthTextHasNoLeadingZeroAndEachResultItsMessage) {
    EXPECT_EQ(DeletionMonthText(2019, 8), "20198");
    EXPECT_EQ(DeletionMonthText(2019, 12), "201912");
    EXPECT_EQ(DeletionMonthText(2020, 1), "20201");
    // The codes 1 to 4 have their own texts. -1 and the unlisted 5 share the connection message,
    // so an unexpected code still gets a text.
    const std::pair<int, const char*> results[] = {{1, "删除成功"}, {2, "发票不存在"}, {3, "发票不属于本月认证相符发票"},
                                                   {4, "其它异常"}, {-1, "连接服务器失败或此服务未开通"},
                                                   {5, "连接服务器失败或此服务未开通"}};
    for (auto [code, text] : results) EXPECT_EQ(DeletionResultMessage(code), text) << code;
}

TEST(QueryDates, NextDayCrossesMonthsAndLeapDays) {
    // February is tested in both kinds of year: 28 February leads to the 29th in 2020 and to 1
    // March in 2019. The texts are padded with zeros, so comparing them as text, as with the
    // stored times, gives the order of the dates.
    const std::pair<Date, const char*> cases[] = {{{2019, 8, 1}, "2019-08-02"}, {{2019, 8, 31}, "2019-09-01"},
                                                  {{2019, 12, 31}, "2020-01-01"}, {{2020, 2, 28}, "2020-02-29"},
                                                  {{2019, 2, 28}, "2019-03-01"}};
    for (auto [date, text] : cases) EXPECT_EQ(DateText(NextDay(date)), text);
}

}  // namespace
