// Statistics groups over saved and unsaved selections, the warning query, and the warning list's ticks.
#include <gtest/gtest.h>

#include <set>

#include "quarn/app/PendingSelection.h"
#include "quarn/stats/StatisticsRules.h"
#include "quarn/stats/WarningList.h"
#include "tests/quarn/TaxpayerFixture.h"

namespace {

using quarntest::InvoiceFixture;

// Runs the statistics groups and the warning list against a taxpayer database filled row by row
// with Add. The group tests set the global month F_Skssq, then compare totals, listing order and
// filters, and move one invoice between groups with a pending selection. The warning tests build
// SQL with BuildWarningSql, hand it to a WarningList, call Show and then click cells or the title.
// Ticks live in the list until StopMonitoring writes them to TPBZ, so a second list or a direct
// query shows what was really stored.
class Statistics : public quarntest::TaxpayerDb {
protected:
    std::array<std::string, 3> Totals(int group) { return quarn::GroupTotalsOrZero(group); }
};

TEST_F(Statistics, GroupsFollowTheSelectionFromPendingToSaved) {
    // Group 2 is tied to this global month, so it must be set before totals are read. Below, the
    // confirmed invoice of 202405 counts and the one of 202404 does not.
    quarn::F_Skssq = "202405";
    // With no invoices a group still answers with printable zeros, not with empty strings.
    for (int group = 0; group < quarn::kGroupCount; ++group)
        EXPECT_EQ(Totals(group), (std::array<std::string, 3>{"0", "0.00", "0.00"})) << group;

    // The id is kept because the pending selection further down addresses the invoice by it.
    std::int64_t ticked = Add({.fpdm = "1", .fphm = "1", .je = 1234567.5, .se = 0.25});
    Add({.fpdm = "1", .fphm = "2", .je = 10, .se = 1});
    Add({.fpdm = "1", .fphm = "3", .je = 20, .se = 2, .quarnbz = -1});                            // saved
    Add({.fpdm = "1", .fphm = "4", .je = 30, .se = 3, .quarnbz = -1, .rzzt = "01", .skssq = "202405"});
    Add({.fpdm = "1", .fphm = "5", .je = 40, .se = 4, .quarnbz = -1, .rzzt = "01", .skssq = "202404"});
    Add({.fpdm = "1", .fphm = "6", .je = 50, .se = 5, .dkgxbz = -1});  // selected for deduction: nowhere
    Add({.fpdm = "1", .fphm = "7", .je = 60, .se = 6, .fpzt = "02"});  // not normal: nowhere

    // The three texts are the count, the sum of je and the sum of se. Invoices 1 and 2 are
    // unselected: 1234567.5 + 10 = 1234577.50 and 0.25 + 1 = 1.25, with two decimals and no
    // thousands separator.
    EXPECT_EQ(Totals(0), (std::array<std::string, 3>{"2", "1234577.50", "1.25"}));
    EXPECT_EQ(Totals(1), (std::array<std::string, 3>{"1", "20.00", "2.00"}));
    EXPECT_EQ(Totals(2), (std::array<std::string, 3>{"1", "30.00", "3.00"}));
    EXPECT_EQ(Totals(3), (std::array<std::string, 3>{"0", "0.00", "0.00"}));

    // Ticking an unselected invoice moves it from group 0 to group 3 at once; group 1 takes it only
    // when the save has stamped it "1".
    quarn::SetPendingSelection(*db_, ticked, -1);
    // Only invoice 2 is left here, so the totals fall to its own 10 and 1.
    EXPECT_EQ(Totals(0), (std::array<std::string, 3>{"1", "10.00", "1.00"}));
    EXPECT_EQ(Totals(3), (std::array<std::string, 3>{"1", "1234567.50", "0.25"}));
    EXPECT_EQ(Totals(1)[0], "1");
    // Unticking it before the save: back in group 0 and now in group 4 (its SCBZ stays "0").
    quarn::SetPendingSelection(*db_, ticked, 0);
    EXPECT_EQ(Totals(0)[0], "2");
    EXPECT_EQ(Totals(3)[0], "0");
    EXPECT_EQ(Totals(4), (std::array<std::string, 3>{"1", "1234567.50", "0.25"}));
    // Declined: the invoice is as it was.
    quarn::DiscardPendingChanges(*db_);
    EXPECT_EQ(Totals(4)[0], "0");

    // A month that looks like SQL selects nothing.
    quarn::F_Skssq = "202405' OR '1'='1";
    // Spliced into the SQL as it stands, the quote would end the literal and the OR would hold for
    // any row. A count of 0 shows that the month is compared as a plain value.
    EXPECT_EQ(Totals(2)[0], "0");
}

TEST_F(Statistics, GroupListingSelectsTheGroupsRowsNewestFirst) {
    quarn::F_Skssq = "202405";
    Add({.fpdm = "1", .fphm = "1", .kprq = "2024-01-01"});
    Add({.fpdm = "1", .fphm = "2", .kprq = "2024-03-01"});
    // This row is selected with SCBZ "0", so it belongs to group 3 and must be missing from the
    // listing of group 0.
    Add({.fpdm = "1", .fphm = "3", .quarnbz = -1, .scbz = "0"});
    auto query = quarn::BuildGroupSql(0);
    platform::db::Statement statement = db_->Prepare(query.sql);
    statement.BindAll(query.params);
    std::vector<std::string> numbers;
    // Columns 1 and 2 hold code and number, so "1/2" is the invoice of March. It was added after
    // "1/1" but is listed first because its date is later.
    while (statement.Step()) numbers.push_back(platform::db::DbValueText(statement.Column(1)) + "/" +
                                               platform::db::DbValueText(statement.Column(2)));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1/2", "1/1"}));
    // The filters are coarser than the groups: 1 and 3 share one set, as do 0 and 4. For group 2
    // the selection is not known, so the loop leaves the selected flag unchecked there.
    struct Case {
        int group;
        bool certified, known, selected;
    } cases[] = {{0, false, true, false}, {1, false, true, true}, {2, true, false, false},
                 {3, false, true, true},  {4, false, true, false}};
    for (const Case& c : cases) {
        auto f = quarn::GroupFilters(c.group);
        EXPECT_EQ(f.certified, c.certified) << c.group;
        EXPECT_EQ(f.selectionKnown, c.known) << c.group;
        if (c.known) {
            EXPECT_EQ(f.selected, c.selected) << c.group;
        }
    }
}

TEST_F(Statistics, WarningConditionFollowsTheBoxesInTheirFixedOrder) {
    using B = quarn::WarningBoxes;
    // The abnormal box stands for four codes. They carry their own parentheses, so the term can
    // sit alone or among the other OR terms.
    const std::string abnormal = "(FPZT = '03' OR FPZT = '06' OR FPZT = '08' OR FPZT = '07')";
    struct Case {
        const char* name;
        // Mode 0 reads the boxes. Mode 1 gives status 09 even with no box set, and mode 2 gives
        // the abnormal codes even though the default boxes are on.
        int mode;
        // B{} does not mean all off: the defaults select 04, 01 and 09. The order of the terms in
        // the SQL is fixed as 02, 04, abnormal, 01, 09 and differs from the order of the flags.
        B boxes;
        std::string condition;  // between the watched-rows filter and the order
    } cases[] = {
        {"defaults", 0, B{}, " AND (FPZT = '04' OR FPZT = '01' OR FPZT = '09')"},
        {"out of control and overdue", 0, B{false, false, true, true, false}, " AND (FPZT = '02' OR FPZT = '09')"},
        {"abnormal alone", 0, B{false, false, false, false, true}, " AND (" + abnormal + ")"},
        {"all five", 0, B{true, true, true, true, true},
         " AND (FPZT = '02' OR FPZT = '04' OR " + abnormal + " OR FPZT = '01' OR FPZT = '09')"},
        {"none", 0, B{false, false, false, false, false}, ""},
        {"overdue mode", 1, B{false, false, false, false, false}, " AND (FPZT = '09')"},
        {"abnormal mode ignores the boxes", 2, B{}, " AND (" + abnormal + ")"},
    };
    const std::string head = "WHERE TPBZ = 0 AND DKGXBZ = 0";
    const std::string tail = " ORDER BY";
    for (const Case& c : cases) {
        std::string sql;
        quarn::BuildWarningSql(c.mode, c.boxes, sql);
        // Cuts out what stands between the fixed filter and the ORDER BY. With no box set that is
        // an empty string, so no empty "AND ()" may be left behind.
        std::size_t from = sql.find(head) + head.size();
        EXPECT_EQ(sql.substr(from, sql.find(tail) - from), c.condition) << c.name;
    }

    // What the defaults select: every status of their boxes, only watched rows not selected for deduction.
    for (std::string fpzt : {"00", "01", "02", "03", "04", "07", "09"}) Add({.fpdm = "1", .fphm = fpzt, .fpzt = fpzt});
    // Both extra rows have status 09, which the defaults accept. Only the fixed TPBZ = 0 and
    // DKGXBZ = 0 filter can keep them out.
    Add({.fpdm = "2", .fphm = "x", .fpzt = "09", .tpbz = -1});
    Add({.fpdm = "2", .fphm = "y", .fpzt = "09", .dkgxbz = -1});
    quarn::WarningList list(quarn::BuildWarningSql(0, {}));
    list.Show();
    std::set<std::string> shown;
    for (const auto& row : list.Rows()) shown.insert(row.fpzt);
    EXPECT_EQ(shown, (std::set<std::string>{"01", "04", "09"}));
    // The set above would swallow a second row of status 09; the count of 3 catches it.
    EXPECT_EQ(list.ShownCount(), 3);
}

class Warnings : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        for (std::string n : {"1", "2", "3"}) Add({.fpdm = "9", .fphm = n, .fpzt = "09"});
    }
    // Mode 1 asks for status 09, which all rows from SetUp carry, so the list starts with three
    // rows.
    std::string Sql() const { return quarn::BuildWarningSql(1, {}); }
};

TEST_F(Warnings, StopMonitoringWritesTheTicksAndTheyNeverComeBack) {
    quarn::WarningList list(Sql());
    list.Show();
    ASSERT_EQ(list.Rows().size(), 3u);
    list.ClickCell(0);
    list.ClickCell(2);
    EXPECT_TRUE(list.TicksChanged());
    // The ticked rows leave the list at once, without another Show: 3 - 2 = 1. What remains counts
    // as unchanged, hence TicksChanged is false again.
    EXPECT_EQ(list.StopMonitoring(), quarn::WarningList::StopResult::Removed);
    EXPECT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.ShownCount(), 1);
    EXPECT_FALSE(list.TicksChanged());
    // A fresh list reads the database again, so this proves that the removal was stored and not
    // just hidden in the first list.
    quarn::WarningList later(Sql());
    later.Show();
    EXPECT_EQ(later.Rows().size(), 1u);
    EXPECT_EQ(Column("TPBZ", later.Rows()[0].fphm), "0");
}

TEST_F(Warnings, TickAndUntickGivesTheNoticeAndChangesNothing) {
    quarn::WarningList list(Sql());
    list.Show();
    EXPECT_EQ(list.StopMonitoring(), quarn::WarningList::StopResult::NothingTicked);
    list.ClickCell(1);
    list.ClickCell(1);
    // The result tells apart a list that was never ticked (NothingTicked) and one whose cell was
    // ticked and unticked again (Unchanged).
    EXPECT_EQ(list.StopMonitoring(), quarn::WarningList::StopResult::Unchanged);
    EXPECT_EQ(list.Rows().size(), 3u);
}

TEST_F(Warnings, SelectAllThenClearAllLeavesNothingTicked) {
    quarn::WarningList list(Sql());
    list.Show();
    list.ClickTickTitle();
    // The title names what the next click will do, so it reads "全清" once everything is ticked.
    EXPECT_EQ(list.TickTitle(), "全清");
    for (const auto& row : list.Rows()) EXPECT_TRUE(row.ticked);
    list.ClickTickTitle();
    EXPECT_EQ(list.TickTitle(), "全选");
    for (const auto& row : list.Rows()) EXPECT_FALSE(row.ticked);
    // Clearing through the title gives NothingTicked, whereas clearing the same tick through its
    // cell gives Unchanged.
    EXPECT_EQ(list.StopMonitoring(), quarn::WarningList::StopResult::NothingTicked);
}

TEST_F(Warnings, TicksOfAClosedWindowAreNeverWritten) {
    {
        quarn::WarningList list(Sql());
        list.Show();
        list.ClickTickTitle();
    }
    // All three rows were ticked when the list was destroyed. Leaving the scope must not write
    // them, so no row may have TPBZ set.
    EXPECT_EQ(db_->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb WHERE TPBZ <> 0"), platform::db::DbValue{std::int64_t{0}});
    // Mode 2 asks for the abnormal codes, but the fixture holds only status 09, so this list is
    // empty.
    quarn::WarningList empty(quarn::BuildWarningSql(2, {}));
    empty.Show();
    // Row 0 does not exist here; the click must be ignored and leave no change behind.
    empty.ClickCell(0);
    EXPECT_FALSE(empty.TicksChanged());
    empty.ClickTickTitle();
    // The title flips even without rows, but that alone does not count as a changed tick.
    EXPECT_EQ(empty.TickTitle(), "全清");
    EXPECT_FALSE(empty.TicksChanged());
}

TEST(WarningTexts, StatusSelectionAndReceipt) {
    struct Case {
        std::string code, text;
    } cases[] = {{"00", "正常"},     {"01", "已作废"},     {"02", "失控发票"}, {"03", "异常发票"},
                 {"04", "红冲"},     {"05", "出口退税"},   {"06", "本地异常"}, {"07", "平台\"--\""},
                 {"08", "认证异常"}, {"09", "逾期发票"},   {"10", "10"}};
    // A code without a text of its own, such as "10", comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(quarn::WarningStatusText(c.code), c.text) << c.code;
    // The selection flag uses "-1" for yes, while the receipt flag below uses "1".
    EXPECT_EQ(quarn::SelectionText("-1"), "是");
    EXPECT_EQ(quarn::SelectionText("0"), "否");
    EXPECT_EQ(quarn::ReceiptText("1"), "已收票");
    EXPECT_EQ(quarn::ReceiptText("0"), "未收票");
}

}  // namespace
