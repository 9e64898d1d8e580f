// Reading the four reply layouts (checked whole before anything changes), the two code tables, and
// the import into RZ_YSFP_MX: certification date and month, submission counts, duplicates, unknown
// invoices never created, a failing write rolled back.
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/text/TextCodec.h"
#include "tests/velto/transport/batch/BatchInvoices.h"
#include "velto/transport/batch/YsBatchReplies.h"

namespace velto::transport {
namespace {

using batchtest::Ymd;
using platform::db::DbValueText;

// Takes replies from raw bytes to changed rows in two stages that are tested apart and then
// together. ParseYsReply turns bytes into rows, or refuses the whole reply and gives none;
// ImportYsReply then applies each row to a stored invoice and returns counts and a selection of
// the invoices concerned. The small code and date functions in between are checked with tables.
// Row and Platform build the platform replies, in which each fpmx element is one invoice; posting
// replies are written out in the tests.
std::string Row(const std::string& children) { return "<fpmx>" + children + "</fpmx>"; }
std::string Platform(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"GBK\"?><fpmxs>" + rows + "</fpmxs>";
}

TEST(YsCodes, UploadCodes) {
    struct Case {
        // The effect holds the new rzjg and then the new tjcs, and an empty member means that the
        // stored value stays.
        int rkjg;
        YsCodeEffect effect;
    };
    // A positive code is itself the submission count, so 3 gives result 100 and count 3. The
    // negative codes set at most the result, and 0, -8 and -10 change neither.
    const Case cases[] = {
        {3, {100, 3}},          {1, {100, 1}},          {-1, {255, {}}}, {-2, {0, {}}},   {-3, {0, {}}},
        {-4, {255, {}}},        {-5, {0, {}}},          {-6, {100, {}}}, {-7, {255, {}}}, {-9, {255, {}}},
        {0, {}},                {-8, {}},               {-10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyUploadCode(c.rkjg), c.effect) << c.rkjg;
}

TEST(YsCodes, ResultCodes) {
    // Several codes share a stored result: 0, 3 and 4 become 4, while 1, 2 and 5 become 0. Code 9
    // gives 100, and codes outside the table give no value.
    const std::pair<int, std::optional<int>> cases[] = {{0, 4}, {1, 0}, {2, 0}, {3, 4}, {4, 4}, {5, 0},
                                                        {9, 100}, {6, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [code, rzjg] : cases) {
        EXPECT_EQ(ApplyResultCode(code).rzjg, rzjg) << code;
        // Only upload codes may change the submission count.
        EXPECT_FALSE(ApplyResultCode(code).tjcs.has_value());
    }
}

TEST(YsReplyDates, FixedPositions) {
    EXPECT_EQ(ReadReplyDate("2019-08-27"), Ymd(2019, 8, 27));
    EXPECT_EQ(ReadReplyDate("2019-08-27 10:15:00"), Ymd(2019, 8, 27));
    // The separators are not compared, only the positions of the digits matter, and text after the
    // tenth character is ignored.
    EXPECT_EQ(ReadReplyDate("2019/08/27"), Ymd(2019, 8, 27));
    // A one-digit month shifts the positions, and eight digits without separators are too short.
    // The 30th of February has good digits but is no calendar date.
    for (const char* bad : {"", "2019-8-27", "2019-13-01", "2019-02-30", "abcd-ef-gh", "20190827"})
        EXPECT_FALSE(ReadReplyDate(bad).has_value()) << bad;
    // Years since 1900 times 16 plus the month: 119 * 16 + 8 = 1912.
    EXPECT_EQ(YsMonthCode(Ymd(2019, 8, 27)), 1912);
}

// For a refused reply rows stays empty, because the parser must not hand out the rows it read
// before the error.
struct ParseCase {
    const char* name;
    YsReplyLayout layout;
    std::string bytes;
    bool ok;
    std::vector<std::pair<std::string, int>> rows;  // fphm, code
};

TEST(YsReplyParse, Layouts) {
    YsUploadedLists lists;
    // Replies to a platform upload carry no invoice numbers, so row one takes A1 and 1, row two A2
    // and 2. A third row has no invoice to belong to and fails the reply.
    lists.hyFpdm = {"A1", "A2"};
    lists.hyFphm = {"1", "2"};
    // Children with other names do not count as positions, and element names are case-sensitive,
    // so FPMX is not a row. In the posting layouts any child of the container is a row, whatever
    // its name. An empty date is accepted in a platform upload only.
    const ParseCase cases[] = {
        {"platform upload by position, another child first", YsReplyLayout::PlatformUpload,
         Platform("<head>x</head>" + Row("<rkjg>3</rkjg><rzsj>2019-08-27</rzsj><rkjgsm>ok</rkjgsm>") +
                  Row("<rkjg>-1</rkjg><rzsj></rzsj>")),
         true, {{"1", 3}, {"2", -1}}},
        {"platform upload row beyond the uploaded invoices", YsReplyLayout::PlatformUpload,
         Platform(Row("<rkjg>1</rkjg><rzsj>2019-08-27</rzsj>") + Row("<rkjg>1</rkjg><rzsj>2019-08-27</rzsj>") +
                  Row("<rkjg>1</rkjg><rzsj>2019-08-27</rzsj>")),
         false, {}},
        {"code not an integer", YsReplyLayout::PlatformUpload, Platform(Row("<rkjg>x1</rkjg><rzsj>2019-08-27</rzsj>")),
         false, {}},
        {"code missing", YsReplyLayout::PlatformResult, Platform(Row("<fpdm>A</fpdm><fphm>7</fphm><rzsj>2019-08-27</rzsj>")),
         false, {}},
        {"platform result", YsReplyLayout::PlatformResult,
         Platform(Row("<fpdm>A</fpdm><fphm>7</fphm><rzjgdm>1</rzjgdm><rzjgsm>通过</rzjgsm><rzsj>2019-08-27 10:00:00</rzsj>") +
                  "<FPMX><fphm>8</fphm></FPMX>"),
         true, {{"7", 1}}},
        {"empty date outside the platform upload", YsReplyLayout::PlatformResult,
         Platform(Row("<fpdm>A</fpdm><fphm>7</fphm><rzjgdm>1</rzjgdm><rzsj></rzsj>")), false, {}},
        {"posting upload, any row name", YsReplyLayout::PostingUpload,
         "<invoice><fpxx><row><fpdm>A</fpdm><fphm>7</fphm><cyr>C</cyr><yfxj>1.5</yfxj><rkjg>2</rkjg><rzsj>2019-08-27</rzsj>"
         "</row><x><fpdm>A</fpdm><fphm>8</fphm><rkjg>-6</rkjg><rzsj>2019-08-27</rzsj></x></fpxx><fpxx/></invoice>",
         true, {{"7", 2}, {"8", -6}}},
        {"posting result", YsReplyLayout::PostingResult,
         "<invoice><cxxx><row><fpdm>A</fpdm><fphm>9</fphm><rzjgdm>9</rzjgdm><rzcs>1</rzcs><rzsj>2019-08-27</rzsj></row>"
         "</cxxx></invoice>",
         true, {{"9", 9}}},
        {"not well-formed", YsReplyLayout::PostingResult, "<invoice><cxxx>", false, {}},
        {"entities refused", YsReplyLayout::PostingResult,
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><invoice><cxxx/></invoice>", false, {}},
        {"no rows", YsReplyLayout::PlatformResult, Platform(""), true, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<YsReplyRow> rows;
        std::string error;
        // The lists and the kind are passed for every layout, though only the platform upload
        // needs them to find its numbers.
        EXPECT_EQ(ParseYsReply(c.bytes, c.layout, rows, &error, &lists, YsKind::Hy), c.ok) << error;
        // Stops the test before the loop below could index past the expected rows.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].fphm, c.rows[i].first);
            EXPECT_EQ(rows[i].code, c.rows[i].second);
        }
    }
}

TEST(YsReplyParse, GbkAndUtf8RepliesReadAlike) {
    std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><cxxx><row><fpdm>A</fpdm><fphm>1</fphm>"
                       "<cyr>承运人</cyr><rzjgdm>1</rzjgdm><rzsj>2019-08-27</rzsj></row></cxxx></r>";
    // The whole text becomes GBK but its declaration still says UTF-8, so the parser cannot rely
    // on the label alone.
    std::string gbkUnderUtf8Label = platform::text::Utf8ToGbk(utf8);
    for (const std::string& bytes : {utf8, gbkUnderUtf8Label}) {
        std::vector<YsReplyRow> rows;
        ASSERT_TRUE(ParseYsReply(bytes, YsReplyLayout::PostingResult, rows, nullptr));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cyr, "承运人");
    }
}

class YsImportTest : public ::testing::Test {
protected:
    // Each test starts from a new database with the four golden invoices, so changes do not carry
    // over from one test to the next.
    void SetUp() override { b.InsertGolden(); }
    // Expects the parse to succeed, so tests of the import need not check it again. The lists may
    // stay null for layouts whose rows carry their own numbers.
    std::vector<YsReplyRow> Parse(const std::string& bytes, YsReplyLayout layout, const YsUploadedLists* lists = nullptr,
                                  YsKind kind = YsKind::Hy) {
        std::vector<YsReplyRow> rows;
        std::string error;
        EXPECT_TRUE(ParseYsReply(bytes, layout, rows, &error, lists, kind)) << error;
        return rows;
    }
    batchtest::BatchDatabase b;
};

TEST_F(YsImportTest, PlatformUploadByPosition) {
    YsUploadedLists lists;
    // The numbers are in the opposite order to the table, so matching by stored order instead of
    // list order would swap the results.
    lists.jdcFpdm = {"137001920001", "137001920001"};
    lists.jdcFphm = {"00000004", "00000003"};
    auto rows = Parse(Platform(Row("<rkjg>3</rkjg><rzsj>2019-08-27</rzsj>") + Row("<rkjg>0</rkjg><rzsj></rzsj>")),
                      YsReplyLayout::PlatformUpload, &lists, YsKind::Jdc);
    // The last argument serves as today's date and is used where a reply row has none. Passing it
    // in keeps the test independent of the clock.
    YsImportResult r = ImportYsReply(*b.db, YsReplyLayout::PlatformUpload, rows, Ymd(2024, 5, 17));
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(b.Int("00000004", "rzjg"), 100);
    // Code 3 replaces the stored count, which was 3 already; the change that shows is the result
    // going from 255 to 100.
    EXPECT_EQ(b.Int("00000004", "tjcs"), 3);
    EXPECT_EQ(DbValueText(b.Field("00000004", "rzsj")), "2019-08-27 00:00:00");
    EXPECT_EQ(b.Int("00000004", "rzyf"), 1912);
    // Code 0 changes neither result nor count but still dates the invoice (today for an empty date).
    EXPECT_EQ(b.Int("00000003", "rzjg"), 4);
    // Result 4 and count 1 are the values this invoice was inserted with.
    EXPECT_EQ(b.Int("00000003", "tjcs"), 1);
    EXPECT_EQ(DbValueText(b.Field("00000003", "rzsj")), "2024-05-17 00:00:00");
    // 124 * 16 + 5 = 1989, taken from the date passed in because the reply's was empty.
    EXPECT_EQ(b.Int("00000003", "rzyf"), (2024 - 1900) * 16 + 5);
    // The selection keeps the order of the reply, not that of the table.
    EXPECT_EQ(b.Listed(r.listed), (std::vector<std::string>{"00000004", "00000003"}));
}

TEST_F(YsImportTest, CodesOnStoredInvoices) {
    struct Case {
        const char* code;
        YsReplyLayout layout;
        int rzjg, tjcs;
    };
    // The freight VAT invoice starts with rzjg 1 and tjcs 2.
    const Case cases[] = {
        {"-8", YsReplyLayout::PostingUpload, 1, 2},   {"-6", YsReplyLayout::PostingUpload, 100, 2},
        {"5", YsReplyLayout::PostingUpload, 100, 5},  {"0", YsReplyLayout::PostingResult, 4, 5},
        {"1", YsReplyLayout::PostingResult, 0, 5},    {"9", YsReplyLayout::PostingResult, 100, 5},
        {"6", YsReplyLayout::PostingResult, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The two posting layouts differ here in the container and in the name of the code
        // element, so one row template serves both.
        bool upload = c.layout == YsReplyLayout::PostingUpload;
        std::string row = std::string("<row><fpdm>3700171130</fpdm><fphm>00000002</fphm><cyr>370211000000002</cyr>"
                                      "<yfxj>1110.00</yfxj><") + (upload ? "rkjg>" : "rzjgdm>") + c.code + "</" +
                          (upload ? "rkjg>" : "rzjgdm>") + "<rzsj>2019-09-02 08:00:00</rzsj></row>";
        std::string bytes = std::string("<invoice><") + (upload ? "fpxx>" : "cxxx>") + row + "</" +
                            (upload ? "fpxx>" : "cxxx>") + "</invoice>";
        YsImportResult r = ImportYsReply(*b.db, c.layout, Parse(bytes, c.layout), Ymd(2024, 1, 1));
        // A row counts as updated even when its code changes nothing, because the date and month
        // are still written.
        EXPECT_EQ(r.updated, 1);
        EXPECT_EQ(b.Int("00000002", "rzjg"), c.rzjg);
        EXPECT_EQ(b.Int("00000002", "tjcs"), c.tjcs);
        // September 2019 gives 119 * 16 + 9 = 1913.
        EXPECT_EQ(b.Int("00000002", "rzyf"), 1913);
    }
}

TEST_F(YsImportTest, PostingRowsMatchCarrierAndTotalToo) {
    // Code, number and total fit the stored invoice, but the carrier ends in 99 instead of 02.
    // That alone must be enough to miss it.
    std::string bytes = "<invoice><cxxx><row><fpdm>3700171130</fpdm><fphm>00000002</fphm><cyr>370211000000099</cyr>"
                        "<yfxj>1110</yfxj><rzjgdm>1</rzjgdm><rzsj>2019-09-02</rzsj></row></cxxx></invoice>";
    YsImportResult r = ImportYsReply(*b.db, YsReplyLayout::PostingResult, Parse(bytes, YsReplyLayout::PostingResult),
                                     Ymd(2024, 1, 1));
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(r.notFound, 1);
    // Still the result it was inserted with.
    EXPECT_EQ(b.Int("00000002", "rzjg"), 1);
}

TEST_F(YsImportTest, UnknownInvoicesAreNeverCreated) {
    const int before = b.Count();
    // The first row's number is SQL text and must be looked up as a plain value, so the table is
    // still there for the checks that follow. The second row names a stored invoice and shows that
    // an unknown one does not stop the import.
    std::string bytes = Platform(Row("<fpdm>999</fpdm><fphm>'; drop table RZ_YSFP_MX; --</fphm><rzjgdm>1</rzjgdm>"
                                     "<rzsj>2019-08-27</rzsj>") +
                                 Row("<fpdm>137021620001</fpdm><fphm>00000001</fphm><rzjgdm>1</rzjgdm>"
                                     "<rzsj>2019-08-27</rzsj>"));
    YsImportResult r = ImportYsReply(*b.db, YsReplyLayout::PlatformResult, Parse(bytes, YsReplyLayout::PlatformResult),
                                     Ymd(2024, 1, 1));
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.notFound, 1);
    // An invoice that is not found is only counted, never inserted.
    EXPECT_EQ(b.Count(), before);
    EXPECT_EQ(b.Int("00000001", "rzjg"), 0);
}

TEST_F(YsImportTest, OnlyTheFirstOfTwoEqualInvoicesChangesBothAreListed) {
    // A copy with the same code, number and key, entered later, so both rows fit the reply equally
    // well.
    batchtest::StoredInvoice twin = batchtest::GoldenInvoices()[0];
    twin.lrsj = "2019-08-20 09:00:00";
    b.Insert(twin);
    std::string bytes = Platform(Row("<fpdm>137021620001</fpdm><fphm>00000001</fphm><rzjgdm>1</rzjgdm>"
                                     "<rzsj>2019-08-27</rzsj>"));
    YsImportResult r = ImportYsReply(*b.db, YsReplyLayout::PlatformResult, Parse(bytes, YsReplyLayout::PlatformResult),
                                     Ymd(2024, 1, 1));
    EXPECT_EQ(r.updated, 1);
    // The last argument chooses by rowid: 0 is the golden row, which takes the result, and 1 is
    // the twin, which keeps 255.
    EXPECT_EQ(b.Int("00000001", "rzjg", 0), 0);
    EXPECT_EQ(b.Int("00000001", "rzjg", 1), 255);
    // The reply has one row, but the selection goes by code and number and so finds both.
    EXPECT_EQ(b.Listed(r.listed), (std::vector<std::string>{"00000001", "00000001"}));
}

TEST_F(YsImportTest, AFailingWriteRollsTheWholeReplyBack) {
    // The trigger makes SQLite refuse any update of the second invoice, a failure that comes only
    // after the first has been written.
    b.db->Execute(
        "create trigger refuse_second before update on RZ_YSFP_MX when old.fphm = '00000002' "
        "begin select raise(abort, 'refused'); end");
    // The order matters: the invoice that can be written comes first, so there is a change to roll
    // back.
    std::string bytes = Platform(Row("<fpdm>137021620001</fpdm><fphm>00000001</fphm><rzjgdm>1</rzjgdm><rzsj>2019-08-27</rzsj>") +
                                 Row("<fpdm>3700171130</fpdm><fphm>00000002</fphm><rzjgdm>1</rzjgdm><rzsj>2019-08-27</rzsj>"));
    // Parsed outside the expectation below, so only the import can be what throws.
    auto rows = Parse(bytes, YsReplyLayout::PlatformResult);
    EXPECT_THROW(ImportYsReply(*b.db, YsReplyLayout::PlatformResult, rows, Ymd(2024, 1, 1)), platform::db::DbError);
    EXPECT_EQ(b.Int("00000001", "rzjg"), 255);
    // The date must be null again as inserted, not merely empty, which shows that the whole first
    // update was undone.
    EXPECT_TRUE(platform::db::DbIsNull(b.Field("00000001", "rzsj")));
}

TEST_F(YsImportTest, UploadedListsSelectHyPairsFirst) {
    YsUploadedLists lists;
    // One pair of each kind. The freight pair must come first in the selection, followed by the
    // motor vehicle.
    lists.hyFpdm = {"3700171130"};
    lists.hyFphm = {"00000002"};
    lists.jdcFpdm = {"137001920001"};
    lists.jdcFphm = {"00000003"};
    EXPECT_EQ(b.Listed(UploadedInvoicesSelection(*b.db, lists)), (std::vector<std::string>{"00000002", "00000003"}));
    // Empty lists must select no invoices, not the whole table.
    EXPECT_TRUE(b.Listed(UploadedInvoicesSelection(*b.db, {})).empty());
}

}  // namespace
}  // namespace velto::transport
