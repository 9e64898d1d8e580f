// The certification-result store and the goods-line import on a real encrypted database: inserting or
// updating by key or cipher text with the submission count, the certification month in real-time and
// batch mode, a result without time, goods lines and image of passed and failed results, and errors.
#include <fstream>

#include "tests/velto/core/StoreFixture.h"

using namespace platform::db;

using namespace storetest;
using velto::scan::FieldText;
using velto::scan::SetFieldText;

namespace {

// Drives the store through one path: NewResult fills the session's record, Save hands it to
// SaveCertificationResult, and SQL queries then show what reached the invoice row, the goods lines
// and the image file. The record is also an output, since the store writes the final key and
// submission count back into it. The goods-line test calls SaveGoodsLines directly. Both calls
// return 1 when saved and 0 when the database refuses. Table-driven tests run their cases on one
// database, so the invoice tests empty the tables they check before each case.
class ResultStoreTest : public StoreTest {
protected:
    // A result as the importers hand it over: the invoice's fields, its result and whether it carries
    // names and goods lines.
    void NewResult(const std::string& cipher, int rzjg, bool goodsList) {
        // The sheet must exist before the result and goods-list flag are set, since both go into
        // that session's record.
        NewSheet(session, cipher);
        session.record.rzjg = rzjg;
        SetFieldText(session.record.qdBz, goodsList ? "Y" : "N");
        if (goodsList) GiveGoodsList(session, 9);
    }
    // The two defaults disagree on purpose-relevant ground: the time falls in month 1908 while the
    // month text says 1911, so a test can tell which of them the store used.
    int Save(const std::string& time = "2019-08-27 10:11:12", const std::string& month = "1911") {
        return module.SaveCertificationResult(&session.record, time, month);
    }
    // Seeds a stored invoice with an operator and entry time that no save in these tests would
    // produce, so a check can tell kept columns from rewritten ones. It carries the fixture's code
    // and number, which means a result with a different cipher text can still find it by those
    // two.
    void InsertInvoice(const std::string& key, const std::string& cipher, int tjcs) {
        Db().Execute("INSERT INTO RZ_FPDKL_MX (FPID, FPMW, TJCS, RZJG, YHID, LRSJ, FPDM, FPHM) "
                     "VALUES (?, ?, ?, 4, 'old', '2019-01-01 00:00:00', ?, ?)",
                     {key, cipher, std::int64_t{tjcs}, std::string(kCode), std::string(kNumber)});
    }
};

}  // namespace

// Whichever way the row is found, the table must end with exactly one row. The stored key wins
// over an empty or too short key in the record, and only an invoice that is not stored gets a key
// computed from taxpayer and cipher text.
TEST_F(ResultStoreTest, InsertsOrUpdatesAndTakesOverTheSubmissionCount) {
    const std::string storedKey = "0123456789abcdef";
    struct Case {
        const char* name;
        bool stored;
        std::string recordKey;
        std::string cipher;
        std::int64_t tjcs;
        std::string key;  // the row's key afterwards
        bool cipherKept = false;  // the row keeps the cipher text it was stored with
    } cases[] = {
        {"not stored", false, "", Cipher(1), 1, MakeInvoiceId(kTaxpayer, Cipher(1))},
        {"stored, found by key", true, storedKey, Cipher(2), 3, storedKey},
        {"stored, found by cipher, key unknown", true, "", Cipher(1), 3, storedKey},
        {"stored, found by cipher, short key", true, "abc", Cipher(1), 3, storedKey},
        {"stored, found by code and number (another cipher form)", true, "", Cipher(3), 3, storedKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        // The seeded row always holds Cipher(1). The second case therefore matches by key alone
        // and has its cipher text replaced by Cipher(2), while the last case matches by code and
        // number and keeps Cipher(1).
        if (c.stored) InsertInvoice(storedKey, Cipher(1), 3);
        NewResult(c.cipher, 0, false);
        SetFieldText(session.record.fpid, c.recordKey);
        session.record.rgjz = 1;
        session.record.wxyy = 2;
        ASSERT_EQ(Save(), 1);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), 1);
        // Saving a result does not raise the count: a stored 3 comes back as 3, and a new invoice
        // starts at 1.
        EXPECT_EQ(session.record.tjcs, c.tjcs);
        // The key is written back into the record, so a caller that passed "" or "abc" holds the
        // row's real key afterwards.
        EXPECT_EQ(FieldText(session.record.fpid), c.key);
        EXPECT_EQ(Text("SELECT FPID FROM RZ_FPDKL_MX"), c.key);
        EXPECT_EQ(DbValueInteger(Query("SELECT TJCS FROM RZ_FPDKL_MX")), c.tjcs);
        // In SQL, joining with NULL gives NULL, so a single column left unset makes the whole
        // comparison fail rather than just its own part.
        EXPECT_EQ(Text("SELECT RZJG || '|' || RZSJ || '|' || RGJZ || '|' || WXYY || '|' || RZBM || '|' || FPMW || '|' || "
                       "FPRQ || '|' || JMBB || '|' || BDJG || '|' || QD_BZ || '|' || FPLX FROM RZ_FPDKL_MX"),
                  "0|2019-08-27 10:11:12|1|2|0101|" + (c.cipherKept ? Cipher(1) : c.cipher) +
                      "|2019-08-27 00:00:00|01|000000000|N|Z");
        // Formatting in SQL fixes the number of decimals, so the check does not depend on how
        // floating-point values turn into text.
        EXPECT_EQ(Text("SELECT printf('%.2f|%.2f|%d', FPJE, FPSE, FPSL) FROM RZ_FPDKL_MX"), "100.00|13.00|13");
        // Who entered the invoice and when stays with the row once stored.
        EXPECT_EQ(Text("SELECT YHID FROM RZ_FPDKL_MX"), c.stored ? "old" : "czy01");
        EXPECT_EQ(Text("SELECT LRSJ FROM RZ_FPDKL_MX"), c.stored ? "2019-01-01 00:00:00" : "2019-08-27 10:11:12");
    }
}

// In real-time mode the month text is stored as read. In batch mode the month comes from the time,
// and the expected values are its year and month plus 4: 1903 gives 1907, 1908 gives 1912. There
// is no carry into the next year, so 1912 gives 1916. Without a time the month text is ignored in
// batch mode, and no month is stored.
TEST_F(ResultStoreTest, CertificationMonthInRealTimeAndBatchMode) {
    struct Case {
        const char* name;
        int intime;
        std::string time, month;
        const char* rzsj;  // empty: no time
        std::int64_t rzyf;  // 0: none
    } cases[] = {
        {"batch, date and time", 0, "2019-08-27 10:11:12", "1911", "2019-08-27 10:11:12", 1912},
        {"real time, month as read", 1, "2019-08-27 10:11:12", "1911", "2019-08-27 10:11:12", 1911},
        {"batch, date of eight digits", 0, "20191231", "", "2019-12-31 00:00:00", 1916},
        {"batch, date of six digits", 0, "190301", "", "2019-03-01 00:00:00", 1907},
        {"batch, no time", 0, "", "1911", "", 0},
        {"real time, no time, no month", 1, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        // The mode must be set before Save, because the store chooses the source of the month from
        // it.
        Sys().IntimeMode = c.intime;
        NewResult(Cipher(3), 0, false);
        ASSERT_EQ(Save(c.time, c.month), 1);
        EXPECT_EQ(Text("SELECT RZSJ FROM RZ_FPDKL_MX"), c.rzsj);
        EXPECT_EQ(DbValueInteger(Query("SELECT RZYF FROM RZ_FPDKL_MX")), c.rzyf);
        if (!*c.rzsj) {
            // No time is stored as none, not as a made-up date; the row still says when it was entered.
            EXPECT_TRUE(DbIsNull(Query("SELECT RZSJ FROM RZ_FPDKL_MX")));
            // The checks above accept an empty text and a 0, which a NULL also reads as, so only
            // this tells a missing month from a stored zero.
            EXPECT_TRUE(DbIsNull(Query("SELECT RZYF FROM RZ_FPDKL_MX")));
            EXPECT_FALSE(DbIsNull(Query("SELECT LRSJ FROM RZ_FPDKL_MX")));
        }
    }
}

// Goods lines are replaced only when the result passed and carries a list. A passed result without
// one leaves the two old lines alone, yet still removes the image. A failed result keeps both,
// although its list is present.
TEST_F(ResultStoreTest, PassedResultReplacesGoodsLinesAndDeletesTheImage) {
    struct Case {
        const char* name;
        int rzjg;
        bool goodsList;
        std::int64_t lines;  // goods lines of the invoice afterwards
        bool imageKept;
        const char* buyer;
    } cases[] = {
        {"passed with goods list", 0, true, 7, false, "购方有限公司"},
        {"passed without goods list", 0, false, 2, false, ""},
        {"failed with goods list", 4, true, 2, true, "购方有限公司"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        Db().Execute("DELETE FROM RZ_FPDKL_MX_QD");
        // The invoice is not stored yet and the record brings no key, so the store will compute
        // this one. The old lines and the image have to be filed under it beforehand, or the save
        // would not meet them.
        const std::string key = MakeInvoiceId(kTaxpayer, Cipher(4));
        for (int id : {1, 2})
            Db().Execute("INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, FPID) VALUES (?, ?, ?, 'old', ?)",
                         {std::string(kCode), std::string(kNumber), std::int64_t{id}, key});
        WriteImage(key, "image");
        NewResult(Cipher(4), c.rzjg, c.goodsList);
        ASSERT_EQ(Save(), 1);
        auto ids = Db().Prepare("SELECT count(*), group_concat(ID) FROM RZ_FPDKL_MX_QD WHERE FPID = ?");
        ids.Bind(1, key);
        ASSERT_TRUE(ids.Step());
        EXPECT_EQ(DbValueInteger(ids.Column(0)), c.lines);
        EXPECT_EQ(std::filesystem::exists(ImageFile(key)), c.imageKept);
        EXPECT_EQ(Text("SELECT GF_QYMC FROM RZ_FPDKL_MX"), c.buyer);
        // Buyer and seller names go together. They depend on the goods-list flag and not on the
        // result, so the failed case stores them too.
        EXPECT_EQ(Text("SELECT XF_QYMC FROM RZ_FPDKL_MX"), *c.buyer ? "销方有限公司" : "");
    }
}

TEST_F(ResultStoreTest, TextsThatLookLikeSqlSelectNothingElse) {
    InsertInvoice("0123456789abcdef", Cipher(5), 2);
    int invoice = 0;
    // The first text has 11 characters and the second 18. As keys they take different routes: the
    // first is replaced by a computed key, the second is stored as it stands.
    for (const std::string& text : {std::string("' OR '1'='1"), std::string("x' OR FPID LIKE '%")}) {
        SCOPED_TRACE(text);
        NewResult(text, 4, false);
        // Another invoice (code and number name one), so that only the texts could select the stored row.
        session.recognition.SetNumber("9999999" + std::to_string(++invoice));
        SetFieldText(session.record.fpid, text);
        ASSERT_EQ(Save(), 1);
        // A count of 3 or 2 taken over from the stored row would show that the text had been read
        // as a condition instead of a value.
        EXPECT_EQ(session.record.tjcs, 1) << "a new invoice, not the stored one";
        EXPECT_EQ(DbValueInteger(Query("SELECT TJCS FROM RZ_FPDKL_MX WHERE FPID = '0123456789abcdef'")), 2);
        // A key of 16 characters or more is taken as it is; a shorter one is computed.
        const std::string key = text.size() >= 16 ? text : MakeInvoiceId(kTaxpayer, text);
        EXPECT_EQ(FieldText(session.record.fpid), key);
        EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX WHERE FPID = ?", {key}), text);
    }
    // One seeded invoice plus one new row for each of the two texts.
    EXPECT_EQ(Count("RZ_FPDKL_MX"), 3);
}

TEST_F(ResultStoreTest, AnErrorIsReportedAndWritesNothing) {
    InsertInvoice("0123456789abcdef", Cipher(6), 2);
    const std::string key = "0123456789abcdef";
    WriteImage(key, "image");
    const std::string before = Dump();
    // The record finds the seeded row by its cipher text, so the store goes on to update it and
    // the trigger aborts that statement. An insert would pass the trigger untouched.
    Db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON RZ_FPDKL_MX BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    NewResult(Cipher(6), 0, true);
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Dump(), before) << "the goods lines replaced before the refusal are rolled back too";
    // A passed result normally deletes the image. Since files are outside the database's rollback,
    // the deletion must not happen before the row is safely stored.
    EXPECT_TRUE(std::filesystem::exists(ImageFile(key)));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "保存数据出错");
    EXPECT_EQ(boxes.back().icon, MessageIcon::Exclamation);
    EXPECT_NE(boxes.back().text.find("disk full"), std::string::npos);
    // The status line repeats the text of the message box behind a fixed prefix.
    EXPECT_EQ(statuses.back(), "错误: " + boxes.back().text);
}

TEST_F(ResultStoreTest, GoodsLineImportKeepsEveryLineInOrder) {
    const std::string key = "fedcba9876543210";
    // Lines of this key are replaced; another invoice's lines stay.
    for (const char* owner : {"fedcba9876543210", "1111111111111111"})
        for (int id : {1, 2, 3})
            Db().Execute("INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, FPID) VALUES ('c', 'n', ?, 'old', ?)",
                         {std::int64_t{id}, std::string(owner)});

    // The count text decides how many lines are stored, up to the 20 that the record holds, so
    // "25" stores 20. The cases build on each other without clearing the table: going from 20
    // lines to 4 and then to 0 shows that surplus lines of the earlier import are removed.
    struct Case {
        const char* count;
        int stored;
    } cases[] = {{"20", 20}, {"25", 20}, {"4", 4}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        velto::scan::InvoiceDetailRecord detail;
        for (std::size_t i = 0; i < 20; ++i) {
            // Index 2 becomes the line with ID 3. Skipping it must leave a row with an empty name,
            // and must not move later lines up.
            if (i == 2) continue;  // an empty line is kept too
            detail.SetLineName(i, platform::text::Utf8ToUtf16("商品" + std::to_string(i + 1)));
            detail.SetLineUnit(i, u"件");
            detail.SetLineQuantity(i, std::to_string(i + 1) + ".5");
        }
        detail.SetLineCountText(c.count);
        ASSERT_EQ(module.SaveGoodsLines(&detail, kCode, key, kNumber), 1);

        auto lines = Db().Prepare("SELECT ID, WP_MC, SL, FPDM, FPHM FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID");
        lines.Bind(1, key);
        int n = 0;
        while (lines.Step()) {
            ++n;
            // IDs start at 1 and have no gaps, so the running count is also the expected ID.
            EXPECT_EQ(DbValueInteger(lines.Column(0)), n);
            EXPECT_EQ(DbValueText(lines.Column(1)), n == 3 ? "" : "商品" + std::to_string(n));
            if (n != 3) {
                EXPECT_EQ(DbValueNumber(lines.Column(2)), n + 0.5);
            }
            EXPECT_EQ(DbValueText(lines.Column(3)), kCode);
            EXPECT_EQ(DbValueText(lines.Column(4)), kNumber);
        }
        EXPECT_EQ(n, c.stored);
        EXPECT_EQ(DbValueInteger(Query("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE FPID = '1111111111111111'")), 3);
    }

    // A refused line ends the import and leaves the lines as they were.
    const std::string before = Dump();
    Db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON RZ_FPDKL_MX_QD WHEN NEW.ID = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    velto::scan::InvoiceDetailRecord detail;
    detail.SetLineCountText("5");
    EXPECT_EQ(module.SaveGoodsLines(&detail, kCode, key, kNumber), 0);
    EXPECT_EQ(Dump(), before);
    ASSERT_FALSE(boxes.empty());
    // This caption differs from the one used when saving a certification result, so the two
    // failures can be told apart on screen.
    EXPECT_EQ(boxes.back().caption, "保存出错提示");
}
