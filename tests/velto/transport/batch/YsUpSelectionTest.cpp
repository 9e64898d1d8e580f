// The batch window's selection statements (text, bound dates, and the rows they list on a real
// database) and its grid texts.
#include <gtest/gtest.h>

#include "tests/velto/transport/batch/BatchInvoices.h"
#include "velto/transport/batch/YsUpSelection.h"

namespace velto::transport {
namespace {

using batchtest::Ymd;

struct StatementCase {
    const char* name;
    int mode;
    YsUpClass invoiceClass;
    // Whether the start and the end date box is ticked; an unticked box must add neither a
    // condition nor a parameter.
    bool from, to;
    const char* sql;
    std::vector<std::string> params;
};

// The statement is compared character by character, including the double blank that appears when
// only the end date is ticked. Mode 1 filters and sorts by LRSJ, mode 2 by RZSJ with a fixed
// result of 100, whatever class is chosen.
TEST(YsUpSelection, StatementsPerModeClassAndTickedBoxes) {
    const StatementCase cases[] = {
        {"pending, both dates", 1, YsUpClass::NotCommitted, true, true,
         "select * from RZ_YSFP_MX where RZJG = 255 AND LRSJ >= ? AND LRSJ < ? order by LRSJ",
         {"2019-08-01", "2019-08-28"}},
        {"all, end date only (two blanks)", 1, YsUpClass::All, false, true,
         "select * from RZ_YSFP_MX where (RZJG <> 0) AND  LRSJ < ? order by LRSJ", {"2019-08-28"}},
        {"all, no box", 1, YsUpClass::All, false, false,
         "select * from RZ_YSFP_MX where (RZJG <> 0) order by LRSJ", {}},
        {"failed, start only", 1, YsUpClass::Failed, true, false,
         "select * from RZ_YSFP_MX where ((RZJG > 0 AND RZJG < 6) AND (TJCS > 0 AND TJCS < 1000)) AND LRSJ >= ? "
         "order by LRSJ",
         {"2019-08-01"}},
        {"receipt ignores the class", 2, YsUpClass::NotCommitted, true, true,
         "select * from RZ_YSFP_MX where RZJG = 100 AND RZSJ >= ? AND RZSJ < ? order by RZSJ",
         {"2019-08-01", "2019-08-28"}},
        {"receipt, no box", 2, YsUpClass::All, false, false,
         "select * from RZ_YSFP_MX where RZJG = 100 order by RZSJ", {}},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both dates are filled in even where a box is unticked, so a date that slipped into the
        // parameters would be noticed. The end date, 27 August, is inclusive for the user and is
        // bound as "< 2019-08-28", which takes in that whole day whatever the time of an entry.
        YsUpCriteria criteria{c.invoiceClass, c.from, c.to, Ymd(2019, 8, 1), Ymd(2019, 8, 27)};
        YsSelection s = BuildYsUpSelection(c.mode, criteria);
        EXPECT_EQ(s.sql, c.sql);
        std::vector<platform::db::DbValue> expected(c.params.begin(), c.params.end());
        EXPECT_EQ(s.params, expected);
    }
}

// The day after the end date has to carry over into the next month and year: 2019-12-31 is bound
// as 2020-01-01, and the leap day 2020-02-29 as 2020-03-01. The start box is unticked, so this is
// the single parameter.
TEST(YsUpSelection, EndOfDecemberBoundsByTheNextYear) {
    YsUpCriteria criteria{YsUpClass::All, false, true, Ymd(2019, 1, 1), Ymd(2019, 12, 31)};
    EXPECT_EQ(BuildUploadSelection(criteria).params, std::vector<platform::db::DbValue>{"2020-01-01"});
    criteria.to = Ymd(2020, 2, 29);
    EXPECT_EQ(BuildUploadSelection(criteria).params, std::vector<platform::db::DbValue>{"2020-03-01"});
}

TEST(YsUpSelection, RowsListedOnTheDatabase) {
    batchtest::BatchDatabase b;
    struct Row {
        const char* fphm;
        int rzjg, tjcs;
        const char* lrsj;
        const char* rzsj;
    };
    // The rows sit on the edges of the conditions. 2 is the last second of the year and 3 the
    // first of the next; 6 lies just outside the failed range 1 to 5, and 7 is inside it but has
    // no submission. 8 and 9 were entered early in December and differ in their certification
    // time.
    const Row rows[] = {
        {"1", 255, 0, "2019-12-30 08:00:00", ""},         {"2", 255, 0, "2019-12-31 23:59:59", ""},
        {"3", 255, 0, "2020-01-01 00:00:00", ""},         {"4", 0, 1, "2019-12-31 10:00:00", "2019-12-31 10:00:00"},
        {"5", 3, 2, "2019-12-31 11:00:00", ""},           {"6", 6, 2, "2019-12-31 11:00:00", ""},
        {"7", 1, 0, "2019-12-31 12:00:00", ""},           {"8", 100, 1, "2019-12-01 12:00:00", "2019-12-31 18:00:00"},
        {"9", 100, 1, "2019-12-01 12:00:00", "2020-01-01 08:00:00"},
    };
    for (const Row& r : rows) {
        batchtest::StoredInvoice i;
        i.fplx = "01";
        i.fpdm = "1370";
        i.fphm = r.fphm;
        i.rzjg = r.rzjg;
        i.tjcs = r.tjcs;
        i.lrsj = r.lrsj;
        i.rzsj = r.rzsj;
        b.Insert(i);
    }
    // There is no field for the end box because it is ticked in each case.
    struct Case {
        const char* name;
        int mode;
        YsUpClass invoiceClass;
        bool from;
        std::vector<std::string> listed;
    };
    // With 31 December as both dates the range is that single day. The class of all invoices
    // leaves out 4, which has passed, and also 1 and 8, which were entered earlier. In mode 2 the
    // entry time does not count, so 8 is found by its certification on the last day, while 9 falls
    // into the new year.
    const Case cases[] = {
        {"pending up to the last day of the year", 1, YsUpClass::NotCommitted, true, {"2"}},
        {"failed with submissions", 1, YsUpClass::Failed, true, {"5"}},
        {"all but passed, by entry time", 1, YsUpClass::All, true, {"5", "6", "7", "2"}},
        {"end date only", 1, YsUpClass::NotCommitted, false, {"1", "2"}},
        {"uploaded by certification time", 2, YsUpClass::All, true, {"8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YsUpCriteria criteria{c.invoiceClass, c.from, true, Ymd(2019, 12, 31), Ymd(2019, 12, 31)};
        // The list is compared in order, so this also checks the sorting: 2, entered at 23:59:59,
        // comes last among the day's invoices.
        EXPECT_EQ(b.Listed(BuildYsUpSelection(c.mode, criteria)), c.listed);
    }
}

TEST(YsUpSelection, GridTexts) {
    struct ResultCase {
        const char* rzjg;
        const char* text;
        YsRgb colour;
    };
    // The batch window has its own texts, which differ from those of the query grid: 100 is shown
    // as uploaded here but as not passed there, and 6 as not passed here but as pending there. An
    // empty value gives empty text in black.
    const ResultCase results[] = {
        {"0", "认证通过", {0, 128, 0}},   {"255", "待认证", {128, 128, 0}}, {"100", "已上传", {0, 0, 255}},
        {"1", "认证未通过", {255, 0, 0}}, {"3", "认证未通过", {255, 0, 0}}, {"4", "认证未通过", {255, 0, 0}},
        {"6", "认证未通过", {255, 0, 0}}, {"", "", {0, 0, 0}},
    };
    for (const ResultCase& c : results) {
        SCOPED_TRACE(c.rzjg);
        YsResultLook look = BatchResultLook(c.rzjg);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.colour, c.colour);
    }
    // An empty kind is shown like 02, so the grid has a text even for an invoice stored without
    // one.
    const std::pair<const char*, const char*> kinds[] = {
        {"01", "自开"}, {"02", "代开"}, {"08", "增值税自开"}, {"09", "增值税代开"}, {"04", "机动车"}, {"", "代开"}};
    for (const auto& [fplx, text] : kinds) EXPECT_EQ(FplxText(fplx), text) << fplx;
    // A count of zero gets a sentence of its own instead of a message with the number 0.
    EXPECT_EQ(YsUpStatusText(0), "没有查询到符合提交条件的发票。");
    EXPECT_EQ(YsUpStatusText(12), "共查询到 12 条符合提交条件的发票。");
}

}  // namespace
}  // namespace velto::transport
