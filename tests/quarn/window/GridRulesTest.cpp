// The invoice grid's SELECT run against a taxpayer database with rows made for each filter, the row
// rules and the unsaved-selection writes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/db/DataSet.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/window/rules/GridRules.h"
#include "quarn/window/rules/InvoiceQuery.h"
#include "tests/quarn/window/InvoiceRows.h"

using namespace quarn;
using quarntest::InvoiceRow;

namespace {

// Runs the grid's query on real rows and checks filters, order, computed texts and the writes of
// unsaved ticks. Put stores a row and remembers its name by id; Select builds the query from an
// InvoiceFilter, opens it in a DataSet and turns the ids back into names. Base gives a filter for
// August 2019 that cases alter field by field. The pending test follows another path: it writes
// selections by id, discards them and compares the columns with their state before.
class GridRows : public quarntest::TaxpayerRows {
protected:
    // The ids (by the name each row was given) that the filter selects, in the grid's order.
    std::vector<std::string> Select(const InvoiceFilter& filter) {
        // The SQL and its parameters travel separately, and both must reach the data set before
        // Open.
        BoundQuery q = BuildInvoiceQuery(filter);
        platform::db::DataSet ds(q.sql);
        ds.SetDatabase(db);
        ds.SetParams(q.params);
        ds.Open();
        std::vector<std::string> names;
        for (int row = 0; row < ds.RecordCount(); ++row)
            names.push_back(byId[platform::db::DbValueInteger(ds.ValueAt(row, ds.FieldIndex("ID")))]);
        return names;
    }
    // An id that was not stored through Put would come out of Select as an empty name and so fail
    // the comparison.
    void Put(const std::string& name, InvoiceRow row) { byId[Add(row)] = name; }
    // Covers the whole of August with no limit on selection; the month 201908 matters only for
    // confirmed invoices.
    InvoiceFilter Base() const {
        InvoiceFilter f;
        f.kprqq = "2019-08-01";
        f.kprqz = "2019-08-31";
        f.select = SelectFilter::All;
        f.skssq = "201908";
        return f;
    }
    std::map<std::int64_t, std::string> byId;
};

// Drops the order, which the filter cases do not compare; it has a test of its own.
std::set<std::string> AsSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST_F(GridRows, FiltersSelectTheRightRows) {
    // The row as built passes the base filter. Assigning {} later returns to this state, so each
    // following row differs only in the fields set after it.
    InvoiceRow r;
    Put("plain", r);
    r.fpdm = "440019111100";
    r.fphm = "12345678";
    Put("code1100", r);
    r = {};
    r.fphm = "87654321";
    // The quote would end an SQL literal if the name were pasted in unescaped.
    r.xfmc = "O'Neil 外贸服务有限公司";
    r.xfsh = "91440300MA5DDDDD4W";
    Put("oneil", r);
    r = {};
    // The percent sign is a LIKE wildcard. Searching for "%" must find this row alone and not
    // every seller.
    r.xfmc = "百分之百%贸易";
    r.fphm = "00000100";
    Put("percent", r);
    r = {};
    // One day before the range starts, while the next row lies on its last day and must be
    // included.
    r.kprq = "2019-07-31";
    Put("july", r);
    r = {};
    r.kprq = "2019-08-31";
    Put("lastday", r);
    r = {};
    r.fpzt = "02";
    Put("abnormal", r);
    r = {};
    r.dkgxbz = -1;
    Put("deduction", r);
    r = {};
    r.quarnbz = -1;
    Put("selected", r);
    r = {};
    r.rzzt = "01";
    r.quarnbz = -1;
    r.skssq = "201908";
    Put("confirmed", r);
    // The row is not reset, so it stays confirmed and selected; only the month sets it apart from
    // the one before.
    r.skssq = "201907";
    Put("confirmedJuly", r);
    r = {};
    r.spbz = "1";
    r.spsj = "2019-08-20 00:00:00";
    Put("received0", r);
    // These rows keep the receipt mark of the previous one and differ in time only: the last
    // second of 20 August and the first of 21 August.
    r.spsj = "2019-08-20 23:59:59";
    Put("received2359", r);
    r.spsj = "2019-08-21 00:00:00";
    Put("received21", r);

    // What the base filter gives. Missing are the July row, the abnormal one, the one for
    // deduction and both confirmed ones.
    const std::set<std::string> open = {"plain", "code1100", "oneil", "percent", "lastday", "selected",
                                        "received0", "received2359", "received21"};
    struct Case {
        const char* name;
        std::function<void(InvoiceFilter&)> set;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"all unconfirmed in range (inclusive ends; abnormal, deduction, confirmed out)", [](InvoiceFilter&) {}, open},
        {"code right match of four digits", [](InvoiceFilter& f) { f.fpdm = "1100"; }, {"code1100"}},
        {"code of twelve digits is exact", [](InvoiceFilter& f) { f.fpdm = "440019111100"; }, {"code1100"}},
        {"code right match of nine digits", [](InvoiceFilter& f) { f.fpdm = "019111100"; }, {"code1100"}},
        {"number right match", [](InvoiceFilter& f) { f.fphm = "321"; }, {"oneil"}},
        {"number of eight digits exact", [](InvoiceFilter& f) { f.fphm = "12345678"; }, {"code1100"}},
        {"seller name with a quote", [](InvoiceFilter& f) { f.xfmc = "O'Neil"; }, {"oneil"}},
        {"seller name with a percent sign is literal", [](InvoiceFilter& f) { f.xfmc = "%"; }, {"percent"}},
        {"seller name underscore is literal", [](InvoiceFilter& f) { f.xfmc = "_"; }, {}},
        {"seller name injection-shaped", [](InvoiceFilter& f) { f.xfmc = "' or '1'='1"; }, {}},
        {"seller tax number right match", [](InvoiceFilter& f) { f.xfsh = "DDDD4W"; }, {"oneil"}},
        {"seller tax number is a right match only", [](InvoiceFilter& f) { f.xfsh = "91440300"; }, {}},
        {"unselected", [](InvoiceFilter& f) { f.select = SelectFilter::Unselected; },
         {"plain", "code1100", "oneil", "percent", "lastday", "received0", "received2359", "received21"}},
        {"selected", [](InvoiceFilter& f) { f.select = SelectFilter::Selected; }, {"selected"}},
        {"confirmed in this month whatever the triple says",
         [](InvoiceFilter& f) {
             // The confirmed row has its selection flag set, yet asking for unselected ones still
             // returns it: for confirmed invoices the month decides, not the selection.
             f.cert = CertFilter::Confirmed;
             f.select = SelectFilter::Unselected;
         },
         {"confirmed"}},
        {"confirmed with an injection-shaped month",
         [](InvoiceFilter& f) {
             f.cert = CertFilter::Confirmed;
             // Pasted into the SQL, the OR would let other rows through; as a value it equals no
             // month, so nothing is found.
             f.skssq = "201908' or '1'='1";
         },
         {}},
        {"received", [](InvoiceFilter& f) { f.receipt = ReceiptFilter::Received; }, {"received0", "received2359", "received21"}},
        {"not received", [](InvoiceFilter& f) { f.receipt = ReceiptFilter::NotReceived; },
         {"plain", "code1100", "oneil", "percent", "lastday", "selected"}},
        {"receipt dates the same day: the whole day",
         [](InvoiceFilter& f) {
             // The end day has to reach up to 23:59:59. Compared as text, "2019-08-20 23:59:59" is
             // greater than "2019-08-20", so a plain comparison with the end date would lose that
             // row.
             f.sprqq = "2019-08-20";
             f.sprqz = "2019-08-20";
         },
         {"received0", "received2359"}},
        {"receipt from a day on", [](InvoiceFilter& f) { f.sprqq = "2019-08-21"; }, {"received21"}},
    };
    for (const Case& c : cases) {
        // A fresh base for each case keeps one case's settings out of the next.
        InvoiceFilter f = Base();
        c.set(f);
        EXPECT_EQ(AsSet(Select(f)), c.expected) << c.name;
    }
}

TEST_F(GridRows, OrderAndDeadlineText) {
    InvoiceRow r;
    r.kprq = "2019-08-01";
    r.rzqx = 5;
    Put("old5", r);
    // The row is carried on without a reset, so the three rows from here on share the date
    // 2019-08-20.
    r.kprq = "2019-08-20";
    r.rzqx = -1;
    r.fpdm = "110019113012";
    Put("newOverdue", r);
    r.fpdm = "110019113011";
    r.spbz = "1";
    r.rzqx = 0;
    Put("newReceived", r);
    r.spbz = "0";
    Put("newA", r);
    // The rows went in as old5, newOverdue, newReceived, newA. The expected order differs, so it
    // must come from the query; the oldest date stands last although it was added first.
    EXPECT_EQ(Select(Base()), (std::vector<std::string>{"newReceived", "newA", "newOverdue", "old5"}));

    // The deadline text: days left for an unconfirmed invoice, "超期" past it; for a confirmed one
    // nothing, or "超期认证" past it.
    struct Case {
        const char* rzzt;
        long long rzqx;
        const char* text;
    };
    for (const Case& c : {Case{"00", 5, " 5天"}, Case{"00", 0, " 0天"}, Case{"00", -1, "超期"}, Case{"01", 5, ""},
                          Case{"01", -3, "超期认证"}}) {
        // Each case needs the table to itself, because the text is read from the only record.
        db->Execute("DELETE FROM dzdz_fpxxb");
        InvoiceRow one;
        one.rzzt = c.rzzt;
        one.rzqx = c.rzqx;
        // Set for unconfirmed rows too, which does no harm because the base filter accepts either
        // selection.
        one.quarnbz = -1;
        one.skssq = "201908";
        Add(one);
        InvoiceFilter f = Base();
        // The base filter leaves confirmed rows out; without this the 01 cases would find no
        // record.
        if (std::string(c.rzzt) == "01") f.cert = CertFilter::Confirmed;
        BoundQuery q = BuildInvoiceQuery(f);
        platform::db::DataSet ds(q.sql);
        ds.SetDatabase(db);
        ds.SetParams(q.params);
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), 1) << c.rzzt << c.rzqx;
        // Zero days left still counts as in time and gives " 0天"; -1 is the first value past the
        // deadline. The text with days starts with a blank.
        EXPECT_EQ(ds.AsString("RZQX1"), c.text) << c.rzzt << " " << c.rzqx;
    }
}

TEST_F(GridRows, TitleSortAlternatesAndOrdersTheRows) {
    InvoiceRow r;
    for (double je : {300.0, 100.0, 200.0}) {
        r.je = je;
        Put(std::to_string(static_cast<int>(je)), r);
    }
    // Remembers the last column and its direction. Column 8 was left descending when column 4 was
    // clicked, and it starts descending again on return, so a column's direction is forgotten once
    // another is clicked.
    TitleSort sort;
    struct Click {
        int column;
        bool descending;
    };
    // Two clicks on 金额: descending, then ascending; another column starts descending again.
    for (const Click& c : {Click{8, true}, Click{8, false}, Click{8, true}, Click{4, true}, Click{8, true}})
        EXPECT_EQ(sort.Click(c.column), c.descending) << c.column;

    BoundQuery base = BuildInvoiceQuery(Base());
    for (bool descending : {true, false}) {
        // The sorted query is made from the finished base query and brings its own parameters,
        // which are the ones to bind.
        BoundQuery sorted = SortedQuery(base, "JE", descending);
        platform::db::DataSet ds(sorted.sql);
        ds.SetDatabase(db);
        ds.SetParams(sorted.params);
        ds.Open();
        std::vector<double> amounts;
        for (int row = 0; row < ds.RecordCount(); ++row) amounts.push_back(platform::db::DbValueNumber(ds.ValueAt(row, ds.FieldIndex("JE"))));
        // The amounts were stored as 300, 100, 200, so neither expected order can arise from the
        // order of insertion.
        EXPECT_EQ(amounts, descending ? (std::vector<double>{300, 200, 100}) : (std::vector<double>{100, 200, 300}));
    }
}

TEST(GridTexts, CodedColumns) {
    const std::pair<const char*, const char*> fpzt[] = {
        {"00", "正常"},     {"01", "已作废"},   {"02", "失控发票"},  {"03", "异常发票"}, {"04", "红冲"},
        {"05", "出口退税"}, {"06", "本地异常"}, {"07", "平台\"--\""}, {"08", "认证异常"}, {"09", "逾期发票"},
        {"10", "10"},       {"", ""}};
    // Codes without a text, here "10" and the empty one, come back unchanged.
    for (const auto& [code, text] : fpzt) EXPECT_EQ(FpztText(code), text) << code;
    EXPECT_EQ(ScbzText("0"), "否");
    EXPECT_EQ(ScbzText("1"), "是");
    EXPECT_EQ(ScbzText("x"), "x");
    EXPECT_EQ(SpbzText("0"), "未收票");
    EXPECT_EQ(SpbzText("1"), "已收票");
    // Only an unconfirmed normal invoice can be ticked.
    EXPECT_TRUE(CanToggleSelection("00", "00"));
    // The first argument is the confirmation state and the second the invoice status; either one
    // alone is enough to refuse the tick.
    EXPECT_FALSE(CanToggleSelection("01", "00"));
    EXPECT_FALSE(CanToggleSelection("00", "06"));
    EXPECT_EQ(ToggledSelection(-1), 0);
    EXPECT_EQ(ToggledSelection(0), -1);
    // The argument says whether everything is ticked, and the title then offers the opposite
    // action.
    EXPECT_EQ(SelectAllTitle(true), "全清");
    EXPECT_EQ(SelectAllTitle(false), "全选");
}

TEST_F(GridRows, PendingWritesAreUndoneByADeclinedSave) {
    InvoiceRow r;
    std::int64_t saved = Add(r);  // SCBZ "1", not selected
    r.quarnbz = -1;
    std::int64_t savedSelected = Add(r);  // SCBZ "1", selected
    r.scbz = "0";
    // The row still carries the selection of the one before, so it is taken back here.
    r.quarnbz = 0;
    std::int64_t local = Add(r);

    // Ticked and unticked again: "否" stays until the next save.
    WritePendingSelection(*db, {saved}, -1);
    WritePendingSelection(*db, {saved}, 0);
    EXPECT_EQ(Column(saved, "QuarnBZ"), "0");
    // The selection is back where it began, but SCBZ has gone from "1" to "0" and so still marks
    // the invoice as touched.
    EXPECT_EQ(Column(saved, "SCBZ"), "0");
    // Select all turns SCBZ "1" into "0" also where the value is already the new one.
    WritePendingSelection(*db, {saved, savedSelected, local}, -1);
    // This invoice was selected already, so only SCBZ changes.
    EXPECT_EQ(Column(savedSelected, "SCBZ"), "0");
    EXPECT_EQ(Column(local, "QuarnBZ"), "-1");
    EXPECT_TRUE(HasPendingChanges(*db));

    // At this point all three invoices read -1 and "0", yet each must return to a different state.
    // The old values therefore cannot be worked out from these two columns. The first invoice was
    // written three times and goes back to its value before the first write.
    DiscardPendingChanges(*db);
    EXPECT_EQ(Column(saved, "QuarnBZ"), "0");
    EXPECT_EQ(Column(saved, "SCBZ"), "1");
    EXPECT_EQ(Column(savedSelected, "QuarnBZ"), "-1");
    EXPECT_EQ(Column(savedSelected, "SCBZ"), "1");
    EXPECT_EQ(Column(local, "QuarnBZ"), "0");
    EXPECT_EQ(Column(local, "SCBZ"), "0");
    // The third invoice has SCBZ "0" again, as it had at the start, so that value alone must not
    // count as a pending change.
    EXPECT_FALSE(HasPendingChanges(*db));
}

}  // namespace
