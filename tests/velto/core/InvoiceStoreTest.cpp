// The scanned-invoice store on a real encrypted database: a second save of the same invoice, the
// cipher check of invoices sharing code and number, results out of range, goods lines, texts that
// look like SQL, reply times and amounts, the invoice image, and saves that fail or die half-way.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/db/Transaction.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/StoreFixture.h"
#include "velto/core/ScanStoreCalls.h"

using namespace velto;
using namespace platform::db;

using namespace storetest;
using velto::scan::FieldText;
using velto::scan::SetFieldText;

namespace {

// A file that can't be opened reads as "<missing>", so a case can expect an absent image with the
// same comparison it uses for content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small scanned page as a 1-bit BMP (white stored as 1): a frame and a diagonal.
std::string PageBmp() {
    // At one bit a pixel, 64 pixels fill 8 bytes. BMP rows must be a multiple of 4 bytes long, so
    // this width needs no padding.
    const int width = 64, height = 32, row = 8;
    // Appends the low n bytes of v in little-endian order, as BMP headers need whatever the
    // machine's own byte order is.
    auto put = [](std::string& out, unsigned v, int n) {
        for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    std::string out = "BM";
    // The pixels start at byte 62: 14 bytes of file header, 40 of info header and 8 for the two
    // palette entries. The whole file is 62 + 8 * 32 = 318 bytes.
    put(out, 62 + row * height, 4);
    put(out, 0, 4);
    put(out, 62, 4);
    for (unsigned v : {40u, 64u, 32u}) put(out, v, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    // No compression, the size of the pixel data, no resolution, two colours used, and then the
    // palette itself: entry 0 is black and entry 1 white, which is why a set bit means paper.
    for (unsigned v : {0u, unsigned(row * height), 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu}) put(out, v, 4);
    // A positive height in the header means the bottom row is stored first, so y runs downwards.
    for (int y = height - 1; y >= 0; --y)
        for (int b = 0; b < row; ++b) {
            unsigned bits = 0xFF;
            for (int i = 0; i < 8; ++i) {
                const int x = b * 8 + i;
                // The leftmost pixel of a byte is its top bit. For x = 10, y = 5 on the diagonal,
                // b is 1 and i is 2, so bit 0x20 of the second byte is cleared to black.
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == 2 * y) bits &= ~(0x80u >> i);
            }
            out += static_cast<char>(bits);
        }
    return out;
}

// True when ImageMagick sees the same pixels in both files.
bool SamePicture(const std::string& a, const std::string& b) {
    // ImageMagick writes the number of differing pixels to the error stream, so that is joined to
    // the output; "null:" drops the difference picture it would otherwise write.
    const auto r = testsupport::RunCommand("compare -metric AE " + testsupport::ShellQuote(a) + " " +
                                           testsupport::ShellQuote(b) + " null: 2>&1");
    // Depending on the ImageMagick version, equal pictures print as a bare 0 or as 0 followed by a
    // second figure in brackets. An error message matches neither form, so a file that can't be
    // read counts as different.
    return r.out == "0" || r.out.rfind("0 ", 0) == 0;
}

class InvoiceStoreTest : public StoreTest {
protected:
    // Stores the session's sheet as the first save of a real-time run would after a reply.
    void StoreFirst(int rzjg, const std::string& replyTime = "2019-08-27 10:11:12") {
        session.record.rzjg = rzjg;
        session.record.tjcs = 1;
        session.replyTimeText = replyTime;
        // An ASSERT in a helper leaves only the helper: a failed first save marks the test as
        // failed, but the calling test goes on.
        ASSERT_EQ(DbSaveScannedRecord(session), 0);
    }
};

}  // namespace

// The stored result decides what a second save may do. After 0, 7 or 8 the save returns 2 and
// changes nothing; after 4 it updates the row and returns 0. How the row was found matters too:
// result 0 found by its key is skipped silently, but found by its cipher it gives a warning and
// duplicate state 2. Results 7 and 8 warn with state 1 in the cases here, one by key and one by
// cipher.
TEST_F(InvoiceStoreTest, SecondSaveOfTheSameInvoice) {
    struct Case {
        const char* name;
        int storedResult;
        bool byKey;  // the second save knows the key (a stored invoice run) or not (a rescan)
        int expected;
        int duplicateState;
        const char* message;  // the warning shown, empty when none
    } cases[] = {
        {"passed, found by key", 0, true, 2, 0, ""},
        {"passed, found by cipher", 0, false, 2, 2,
         "发票（代码：4400191130, 号码：01234567）已于 2019-08-27 10:11:12 认证通过。"},
        {"failed, found by key", 4, true, 0, 0, ""},
        {"failed, found by cipher", 4, false, 0, 0, ""},
        {"当月已认证, found by key", 7, true, 2, 1,
         "发票（代码：4400191130, 号码：01234567）已于 2019-08-27 10:11:12 认证为'当月已认证'。"},
        {"认定前发票, found by cipher", 8, false, 2, 1,
         "发票（代码：4400191130, 号码：01234567）已于 2019-08-27 10:11:12 认证为'认定前发票'。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        NewSheet(session, Cipher(1));
        StoreFirst(c.storedResult);
        const std::string key = Key(session);
        ASSERT_EQ(key, MakeInvoiceId(kTaxpayer, Cipher(1)));
        // Taken after the first save and before the sheet is filled again, so that a skipped save
        // can be compared with the whole stored state and not just its row count.
        const std::string before = Dump();

        NewSheet(session, Cipher(1));
        if (c.byKey) SetFieldText(session.record.fpid, key);
        session.record.rzjg = 1;
        // The amount differs from the first save's, so the check below can tell an updated row
        // from one that was merely left in place.
        session.recognition.SetAmount("200.00");
        boxes.clear();
        EXPECT_EQ(DbSaveScannedRecord(session), c.expected);
        EXPECT_EQ(Sys().DuplicateState, c.duplicateState);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), 1);
        if (*c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
            EXPECT_EQ(boxes[0].caption, "");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.expected == 2) {
            EXPECT_EQ(Dump(), before) << "an invoice already certified is left as it is";
            continue;
        }
        EXPECT_EQ(Text("SELECT printf('%.2f', FPJE) FROM RZ_FPDKL_MX"), "200.00") << "the same row is updated";
        EXPECT_EQ(Text("SELECT FPID FROM RZ_FPDKL_MX"), key);
        // Found by key the new result is stored; found as a rescan the stored result stays and the
        // row is marked as corrected by hand.
        EXPECT_EQ(DbValueInteger(Query("SELECT RZJG FROM RZ_FPDKL_MX")), c.byKey ? 1 : c.storedResult);
        EXPECT_EQ(DbValueInteger(Query("SELECT RGJZ FROM RZ_FPDKL_MX")), c.byKey ? 0 : 1);
    }
}

// Invoices with the same code and number count as one when at least 75 cipher positions agree.
// With 84 positions, changing 9 leaves 75 and updates the stored row, while changing 10 leaves 74
// and adds a second row.
TEST_F(InvoiceStoreTest, SameCodeAndNumberIsTheSameInvoiceFrom75EqualCipherPositions) {
    struct Case {
        int equalPositions;
        std::int64_t rows;
    } cases[] = {{84, 1}, {75, 1}, {74, 2}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equalPositions);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        NewSheet(session, Cipher(7));
        session.record.wxyy = 0;
        StoreFirst(4);
        // The first save stored 1. With 3 in the row, the count found in the session after the
        // rescan can only have been loaded from the database.
        Db().Execute("UPDATE RZ_FPDKL_MX SET TJCS = 3");
        const std::string storedKey = Key(session);

        // A different cipher text (else the cipher look-up finds it) with the same code and number.
        std::string rescanned = Vary(Cipher(7), 84 - c.equalPositions);
        // With nothing varied the text would equal the stored one and be found by cipher. The
        // added character makes the texts differ while all 84 compared positions still agree.
        if (c.equalPositions == 84) rescanned += "+";
        NewSheet(session, rescanned);
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), c.rows);
        if (c.rows == 1) {
            // The row now holds the new cipher under the key made from the old one. From then on
            // the key can't be recomputed from the stored cipher and has to be read from the row.
            EXPECT_EQ(Key(session), storedKey) << "the stored key is kept";
            EXPECT_EQ(session.record.rzjg, 4);
            EXPECT_EQ(session.record.tjcs, 3);
            EXPECT_EQ(session.record.rgjz, 1);
            EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX"), rescanned);
            EXPECT_EQ(DbValueInteger(Query("SELECT RGJZ FROM RZ_FPDKL_MX")), 1);
        } else {
            EXPECT_EQ(Key(session), MakeInvoiceId(kTaxpayer, rescanned));
        }
    }
}

// The result code must lie within 0 to 255. A value outside is refused with return code 3 and one
// message before any row or goods line is stored; 256 and -1 are the nearest values on each side.
TEST_F(InvoiceStoreTest, ResultCodeOutOfRangeWritesNothing) {
    std::ofstream(home.Folder() + "page.tif") << "page";
    for (int rzjg : {256, -1, 1000}) {
        SCOPED_TRACE(rzjg);
        NewSheet(session, Cipher(2));
        session.recognition.SetSourceImagePath(home.Folder() + "page.tif");
        GiveGoodsList(session, 3);
        session.record.rzjg = rzjg;
        boxes.clear();
        EXPECT_EQ(DbSaveScannedRecord(session), 3);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), 0);
        EXPECT_EQ(Count("RZ_FPDKL_MX_QD"), 0);
        EXPECT_FALSE(std::filesystem::exists(ImageFile(Key(session))));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "认证结果字段超出范围(<0 or > 255)。");
        EXPECT_EQ(boxes[0].icon, MessageIcon::None);
    }
}

TEST_F(InvoiceStoreTest, StoresTheFirstSevenGoodsLinesUnderTheirOwnNumbers) {
    GiveGoodsList(session, 9);
    session.detail.SetLineName(2, u"");
    session.detail.SetLineUnit(2, u"");
    session.detail.SetLineQuantity(2, "");
    session.detail.SetLineQuantity(4, "  ");
    ASSERT_EQ(DbSaveScannedRecord(session), 0);

    auto lines = Db().Prepare("SELECT ID, WP_MC, WP_DW, SL, FPDM, FPHM FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID");
    lines.Bind(1, Key(session));
    std::vector<std::string> stored;
    while (lines.Step()) {
        std::string line;
        for (int c = 0; c < 6; ++c) line += DbValueText(lines.Column(c)) + (c < 5 ? "," : "");
        stored.push_back(line);
    }
    const std::vector<std::string> expected = {
        "1,货物1,个,1,4400191130,01234567", "2,货物2,个,2,4400191130,01234567",
        "4,货物4,个,4,4400191130,01234567", "5,货物5,个,,4400191130,01234567",
        "6,货物6,个,6,4400191130,01234567", "7,货物7,个,7,4400191130,01234567",
    };
    EXPECT_EQ(stored, expected) << "an empty line is skipped, a blank quantity is no value, lines 8 and 9 are not kept";
    EXPECT_EQ(Text("SELECT QD_BZ FROM RZ_FPDKL_MX"), "Y");
    EXPECT_EQ(Text("SELECT HZMW FROM RZ_FPDKL_MX"), std::string(672, 'A'));
    EXPECT_EQ(Text("SELECT GF_QYMC FROM RZ_FPDKL_MX"), "购方有限公司");
    EXPECT_EQ(Text("SELECT XF_QYMC FROM RZ_FPDKL_MX"), "销方有限公司");

    // A rescan with fewer lines replaces them all.
    const std::string key = Key(session);
    NewSheet(session, Cipher(1));
    SetFieldText(session.record.fpid, key);
    GiveGoodsList(session, 2);
    ASSERT_EQ(DbSaveScannedRecord(session), 0);
    // The count covers the whole table: had the six lines of the first save stayed, or only those
    // with equal numbers been overwritten, it would be higher than 2.
    EXPECT_EQ(Count("RZ_FPDKL_MX_QD"), 2);
}

// Quotes, a comment mark and a statement end go through the insert and through each look-up that
// takes user text. A value joined into the SQL instead of bound would break the statement or
// change what it matches.
TEST_F(InvoiceStoreTest, TextsThatLookLikeSqlAreStoredAsTheyAre) {
    const std::vector<std::string> texts = {
        "12'3", "' OR '1'='1", "x'); DROP TABLE RZ_FPDKL_MX; --", "\"quoted\"", "back\\slash'",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        Db().Execute("DELETE FROM RZ_FPDKL_MX_QD");
        // The text replaces the first characters of a normal cipher, so the length stays that of a
        // real one and the position count still works.
        std::string cipher = text + Cipher(3).substr(text.size());
        // Code and number hold 15 characters.
        const std::string code = text.substr(0, 15);
        NewSheet(session, cipher);
        session.recognition.SetCode(code);
        session.recognition.SetNumber(code);
        GiveGoodsList(session, 1);
        session.detail.SetSellerName(platform::text::Utf8ToUtf16(text));
        session.detail.SetLineName(0, platform::text::Utf8ToUtf16(text));
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX"), cipher);
        EXPECT_EQ(Text("SELECT FPDM FROM RZ_FPDKL_MX"), code);
        EXPECT_EQ(Text("SELECT FPHM FROM RZ_FPDKL_MX_QD"), code);
        EXPECT_EQ(Text("SELECT XF_QYMC FROM RZ_FPDKL_MX"), text);
        EXPECT_EQ(Text("SELECT WP_MC FROM RZ_FPDKL_MX_QD"), text);

        // The look-ups by cipher and by code and number find it again.
        NewSheet(session, cipher);
        session.recognition.SetCode(code);
        session.recognition.SetNumber(code);
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        // The second save is found by its equal cipher. This third one differs in 5 of 84
        // positions, so the cipher look-up misses it and the one by code and number must match,
        // with 79 positions equal, well above the 75 needed.
        NewSheet(session, Vary(cipher, 5));
        session.recognition.SetCode(code);
        session.recognition.SetNumber(code);
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), 1);
    }
    // One of the texts would drop the table if it were run as SQL.
    EXPECT_TRUE(Db().HasTable("RZ_FPDKL_MX"));
}

TEST_F(InvoiceStoreTest, ReplyTimeGivesTheCertificationTimeAndMayCarryAmountAndTax) {
    struct Case {
        const char* name;
        const char* reply;
        int submissions;
        const char* rzsj;  // empty: no time
        std::int64_t rzyf;  // 0: none
        const char* amount;
        const char* tax;
        std::int64_t rate;
        bool enteredAtReplyTime;
    } cases[] = {
        {"time with amount and tax", "2019-08-27 10:11:12 100.00 16.00", 1, "2019-08-27 10:11:12", 1912, "100.00", "16.00", 16, true},
        {"negative first word", "2019-08-27 10:11:12 -100.00 16.00", 1, "2019-08-27 10:11:12", 1912, "90.00", "11.70", 13, true},
        {"one word only", "2019-08-27 10:11:12 100.00", 1, "2019-08-27 10:11:12", 1912, "90.00", "11.70", 13, true},
        {"three decimals", "2019-08-27 10:11:12 100.000 16.00", 1, "2019-08-27 10:11:12", 1912, "90.00", "11.70", 13, true},
        {"date of eight digits", "20191231", 1, "2019-12-31 00:00:00", 1916, "90.00", "11.70", 13, false},
        {"date of six digits", "190301", 1, "2019-03-01 00:00:00", 1907, "90.00", "11.70", 13, false},
        {"no reply time", "", 1, "", 0, "90.00", "11.70", 13, false},
        {"unreadable reply time", "abc", 1, "", 0, "90.00", "11.70", 13, false},
        {"never submitted", "2019-08-27 10:11:12", 0, "", 0, "90.00", "11.70", 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        NewSheet(session, Cipher(4));
        session.recognition.SetAmount("90.00");
        session.recognition.SetTax("11.70");
        session.record.rzjg = 4;
        session.record.tjcs = c.submissions;
        session.replyTimeText = c.reply;
        ASSERT_EQ(DbSaveScannedRecord(session), 0);
        EXPECT_EQ(Text("SELECT RZSJ FROM RZ_FPDKL_MX"), c.rzsj);
        EXPECT_EQ(DbValueInteger(Query("SELECT RZYF FROM RZ_FPDKL_MX")), c.rzyf);
        if (!*c.rzsj) {
            // A null and an empty text both read as "" above, so the null is checked separately.
            EXPECT_TRUE(DbIsNull(Query("SELECT RZSJ FROM RZ_FPDKL_MX"))) << "no time is stored as none";
        }
        EXPECT_EQ(Text("SELECT printf('%.2f', FPJE) FROM RZ_FPDKL_MX"), c.amount);
        EXPECT_EQ(Text("SELECT printf('%.2f', FPSE) FROM RZ_FPDKL_MX"), c.tax);
        EXPECT_EQ(DbValueInteger(Query("SELECT FPSL FROM RZ_FPDKL_MX")), c.rate);
        // A full reply time is also stored as the entry time, but a date alone isn't. In SQL a
        // comparison with null gives null, which reads as "", so the rows without a certification
        // time expect an empty text.
        EXPECT_EQ(Text("SELECT RZSJ = LRSJ FROM RZ_FPDKL_MX"), c.enteredAtReplyTime ? "1" : (*c.rzsj ? "0" : ""));
        EXPECT_FALSE(DbIsNull(Query("SELECT LRSJ FROM RZ_FPDKL_MX")));
    }
}

// The invoice kind is stored as a letter, 0 as Z, 1 as F and 2 as P, and an unknown kind such as 5
// as an empty text. The run settings are global and are copied into the row by the save, so they
// must be set before it.
TEST_F(InvoiceStoreTest, WritesTheRecognisedFieldsAndTheRunSettings) {
    struct Case {
        int kind;
        int fixedAsset;
        const char* fplx;
        const char* gdzc;
    } cases[] = {{0, 0, "Z", ""}, {1, 1, "F", "是"}, {2, 0, "P", ""}, {5, 0, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        Sys().InvoiceKind = c.kind;
        Sys().FixedAssetMode = static_cast<std::uint8_t>(c.fixedAsset);
        Sys().MYTX = "02";
        NewSheet(session, Cipher(5));
        session.recognition.SetMachineNumber("499099123456");
        session.record.wxyy = 3;
        SetFieldText(session.record.bdjg, "010000000");
        ASSERT_EQ(DbSaveScannedRecord(session), 0);
        EXPECT_EQ(Text("SELECT FPLX FROM RZ_FPDKL_MX"), c.fplx);
        EXPECT_EQ(Text("SELECT GDZC FROM RZ_FPDKL_MX"), c.gdzc);
        // Joining with || gives null as soon as one column is null, so this single comparison also
        // proves that each of the thirteen columns has a value. A fresh sheet is stored with
        // result 255, no submissions and N for no goods list.
        EXPECT_EQ(Text("SELECT MYTX || '|' || RZBM || '|' || JMBB || '|' || YHID || '|' || BDJG || '|' || FPRQ || '|' || "
                       "FPGF || '|' || FPXF || '|' || JQBH || '|' || WXYY || '|' || RZJG || '|' || TJCS || '|' || "
                       "QD_BZ FROM RZ_FPDKL_MX"),
                  "02|0101|01|czy01|010000000|2019-08-27 00:00:00|91440300MA5ABCDE1X|91110108MA0000000K|"
                  "499099123456|3|255|0|N");
    }
}

// What happens to the image depends on the result and on whether the invoice was saved by its key.
// Result 0 removes the image. A new invoice with another result gets its page converted, and a
// page that is absent or can't be converted leaves the old image without failing the save. An
// invoice saved again by its key keeps its image even though a readable page is given.
TEST_F(InvoiceStoreTest, KeepsOrDeletesTheInvoiceImage) {
    // The stored image is the page converted to TIFF: "<page>" below means it shows the same pixels.
    const std::string bitmap = home.Write("scan/page.bmp", PageBmp());
    const std::string page = home.Folder() + "scan/page.tif";
    ASSERT_EQ(testsupport::RunCommand("convert " + testsupport::ShellQuote(bitmap) + " " + testsupport::ShellQuote(page)).exitCode, 0);
    const std::string photo = home.Write("scan/page.jpg", "new photo");
    const std::string damaged = home.Write("scan/damaged.tif", "new page");
    struct Case {
        const char* name;
        bool storedBefore;  // saved again with its key
        int rzjg;
        std::string source;
        const char* expected;  // content of the image afterwards
    } cases[] = {
        {"new, waiting, tif page", false, 255, page, "<page>"},
        {"new, failed, bitmap page", false, 4, bitmap, "<page>"},
        {"new, page the converter cannot read", false, 4, photo, "old image"},
        {"new, damaged tif page", false, 4, damaged, "old image"},
        {"new, no page", false, 4, "", "old image"},
        {"new, passed", false, 0, page, "<missing>"},
        {"stored, failed", true, 4, page, "old image"},
        {"stored, passed", true, 0, page, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        NewSheet(session, Cipher(6));
        // The key is worked out beforehand because the old image must lie under its name before
        // the save runs.
        const std::string key = MakeInvoiceId(kTaxpayer, Cipher(6));
        if (c.storedBefore) {
            StoreFirst(4);
            SetFieldText(session.record.fpid, key);
        }
        // Written after the first save, which could otherwise replace or remove it before the save
        // under test.
        WriteImage(key, "old image");
        session.record.rzjg = c.rzjg;
        session.recognition.SetSourceImagePath(c.source);
        ASSERT_EQ(DbSaveScannedRecord(session), 0);
        if (std::string(c.expected) == "<page>") {
            EXPECT_TRUE(SamePicture(ImageFile(key), bitmap));
            // These four bytes open a little-endian TIFF. The length is given because the last one
            // is a zero, at which a plain C string would end.
            EXPECT_EQ(ReadFile(ImageFile(key)).substr(0, 4), std::string("II*\0", 4)) << "kept as TIFF";
        } else {
            EXPECT_EQ(ReadFile(ImageFile(key)), c.expected);
        }
        EXPECT_TRUE(StrayImageFiles().empty());
    }

    // The page is named as the records carry it: a Windows path under the mapped drive.
    Db().Execute("DELETE FROM RZ_FPDKL_MX");
    home.Write("drives/d/SCAN/A0001.bmp", PageBmp());
    NewSheet(session, Cipher(6));
    session.recognition.SetSourceImagePath("D:\\SCAN\\A0001.bmp");
    ASSERT_EQ(DbSaveScannedRecord(session), 0);
    // The last case above left no image under this key, so the picture found here must come from
    // this save.
    EXPECT_TRUE(SamePicture(ImageFile(Key(session)), bitmap));
}

// A save that fails half-way leaves the database and the invoice image as they were: no new row, no
// half-replaced goods lines, the previous image in place and no converted page left behind.
TEST_F(InvoiceStoreTest, FailureHalfWayLeavesNothingHalfWritten) {
    const std::string page = home.Write("scan/page.bmp", PageBmp());
    struct Case {
        const char* name;
        bool storedBefore;
        const char* trigger;  // SQL creating a trigger that fails the save, or empty
        bool failingBeforePost;
    } cases[] = {
        {"insert refused by the database", false,
         "CREATE TRIGGER refuse BEFORE INSERT ON RZ_FPDKL_MX BEGIN SELECT RAISE(ABORT, 'disk full'); END", false},
        {"update refused by the database", true,
         "CREATE TRIGGER refuse BEFORE UPDATE ON RZ_FPDKL_MX BEGIN SELECT RAISE(ABORT, 'disk full'); END", false},
        {"update failing before its post", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        Db().Execute("DELETE FROM RZ_FPDKL_MX_QD");
        NewSheet(session, Cipher(8));
        const std::string key = MakeInvoiceId(kTaxpayer, Cipher(8));
        if (c.storedBefore) {
            GiveGoodsList(session, 2);
            // Result 4 is one that a later save may update, so the save under test gets as far as
            // writing instead of being skipped as already certified.
            StoreFirst(4);
        }
        WriteImage(key, "old image");
        const std::string before = Dump();

        // A rescan (key unknown) of a failed invoice: its page is converted and its lines replaced.
        NewSheet(session, Cipher(8));
        GiveGoodsList(session, 5);
        session.record.rzjg = 1;
        session.recognition.SetSourceImagePath(page);
        // The trigger and the hook are put in place only after the first save and the dump, so
        // they hit just the save under test.
        if (*c.trigger) Db().Execute(c.trigger);
        if (c.failingBeforePost)
            module.fpTab.BeforePost = [](DataSet&) { throw DbError(DbError::Kind::Engine, "disk full"); };
        boxes.clear();
        statuses.clear();
        EXPECT_EQ(DbSaveScannedRecord(session), 4);
        // Both are removed before the comparison and before the next case, whose first save would
        // fail otherwise. IF EXISTS covers the case that creates no trigger.
        module.fpTab.BeforePost = nullptr;
        Db().Execute("DROP TRIGGER IF EXISTS refuse");

        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(ReadFile(ImageFile(key)), "old image");
        EXPECT_TRUE(StrayImageFiles().empty());
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().text.find("disk full"), std::string::npos);
        EXPECT_EQ(boxes.back().icon, MessageIcon::Exclamation);
        ASSERT_FALSE(statuses.empty());
        // The user sees the error twice, in a box and in the status line, and the engine's own
        // text must be part of it.
        EXPECT_EQ(statuses.back(), "错误: " + boxes.back().text);
        EXPECT_FALSE(module.fpTab.Active()) << "no rolled-back row stays in the dataset";
    }
}

// The program killed in the middle of a save: the file holds the state before the save.
TEST_F(InvoiceStoreTest, KilledHalfWayLeavesTheStoredInvoice) {
    const std::string page = home.Write("scan/page.bmp", PageBmp());
    const std::string key = MakeInvoiceId(kTaxpayer, Cipher(9));
    NewSheet(session, Cipher(9));
    GiveGoodsList(session, 2);
    StoreFirst(4);
    WriteImage(key, "old image");
    const std::string before = Dump();

    NewSheet(session, Cipher(9));
    GiveGoodsList(session, 6);
    session.recognition.SetSourceImagePath(page);
    // The child inherits the open database, the prepared session and the fixture, so it can go
    // straight into the save while the parent's copies in memory stay as they are.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The goods lines are replaced and the page converted by now; the row is about to be written.
        module.fpTab.BeforePost = [](DataSet&) { _exit(42); };
        DbSaveScannedRecord(session);
        // Exit code 1 means the save returned without reaching the hook. Only 42 proves that the
        // process ended inside the save; _exit runs no destructors, so no rollback code of the
        // program can tidy up first.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42);

    // The file is opened again so that the dump shows what the next start of the program would
    // find, with the unfinished transaction undone by the engine.
    module.CloseDatabase();
    ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(ReadFile(ImageFile(key)), "old image");
}

// Mode 3 picks results 255 and 6, mode 4 picks result 4, and the row with result 1 is in both
// runs; 0 and 7 are in neither. The row with 10 submissions is left out although its result fits,
// while 2 submissions are still accepted. Both runs go by entry time, not by the order of
// insertion: k6 was entered on the 1st and comes before k255 of the 3rd.
TEST_F(InvoiceStoreTest, SelectsTheInvoicesOfASubmissionRun) {
    EXPECT_EQ(DbSelectForSubmit(3), 0);
    EXPECT_EQ(DbSelectForSubmit(4), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "没有待认证，且可以提交的发票数据。");
    EXPECT_EQ(boxes[1].text, "没有认证未通过，且可以提交的发票数据。");
    EXPECT_EQ(boxes[1].icon, MessageIcon::Warning);

    struct Row {
        const char* key;
        int rzjg, tjcs;
        const char* lrsj;
    } rows[] = {
        {"k255", 255, 0, "2019-08-03 00:00:00"}, {"k6", 6, 1, "2019-08-01 00:00:00"}, {"k4", 4, 2, "2019-08-02 00:00:00"},
        {"k4max", 4, 10, "2019-08-04 00:00:00"}, {"k0", 0, 1, "2019-08-05 00:00:00"}, {"k1new", 1, 0, "2019-08-06 00:00:00"},
        {"k7", 7, 1, "2019-08-07 00:00:00"},
    };
    for (const Row& r : rows)
        Db().Execute("INSERT INTO RZ_FPDKL_MX (FPID, RZJG, TJCS, LRSJ, FPDM, FPHM) VALUES (?, ?, ?, ?, '1', '2')",
                     {std::string(r.key), std::int64_t{r.rzjg}, std::int64_t{r.tjcs}, std::string(r.lrsj)});

    struct Case {
        int mode;
        std::vector<std::string> keys;
    } cases[] = {{3, {"k6", "k255", "k1new"}}, {4, {"k4", "k1new"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(DbSelectForSubmit(c.mode), static_cast<int>(c.keys.size()));
        // Selecting only counts and opens the rows; the walk starts here. The first DbNextRecord
        // after it delivers the first row rather than skipping to the second, and saveResult 2
        // tells that the rows are used up.
        DbFirstInvoice();
        std::vector<std::string> visited;
        // The bound ends the loop if the end is never reported; it is well above the seven rows
        // inserted.
        for (int guard = 0; guard < 20; ++guard) {
            DbNextRecord(session);
            if (session.record.saveResult == 2) break;
            EXPECT_EQ(session.record.saveResult, 0);
            visited.push_back(Key(session));
        }
        EXPECT_EQ(visited, c.keys);
    }
}

TEST_F(InvoiceStoreTest, RebuildsTheRecordsOfAStoredInvoice) {
    GiveGoodsList(session, 3);
    session.detail.SetLineQuantity(1, "0.0002");
    // So small a number would turn into exponent form with general number formatting; it must come
    // back in the digits that were entered.
    session.detail.SetLineQuantity(2, "0.00002");
    Sys().MYTX = "02";
    Sys().FixedAssetMode = 1;
    SetFieldText(session.record.bdjg, "001000000");
    ASSERT_EQ(DbSaveScannedRecord(session), 0);
    const std::string withList = Key(session);
    NewSheet(session, Cipher(2));
    session.recognition.SetAmount("-5.5");
    Sys().FixedAssetMode = 0;
    ASSERT_EQ(DbSaveScannedRecord(session), 0);
    // The settings are changed after saving, so the values seen after loading the first invoice
    // can only come from its row.
    Sys().MYTX = "01";
    Sys().FixedAssetMode = 0;
    // Both rows were saved moments apart and the run goes by entry time, so the times are set to
    // make the order certain.
    Db().Execute("UPDATE RZ_FPDKL_MX SET LRSJ = CASE FPID WHEN ? THEN '2019-08-01 00:00:00' ELSE '2019-08-02 00:00:00' END",
                 {withList});

    // A new run's records, left over from another invoice.
    velto::scan::ScanSession run;
    // Nine lines against the three stored: any the load doesn't clear would show up at index 3.
    GiveGoodsList(run, 9);
    ASSERT_EQ(DbSelectForSubmit(3), 2);
    DbFirstInvoice();
    DbNextRecord(run);
    ASSERT_EQ(run.record.saveResult, 0);
    EXPECT_EQ(FieldText(run.record.fpid), withList);
    EXPECT_EQ(run.record.rzjg, 255);
    EXPECT_EQ(FieldText(run.record.bdjg), "001000000");
    EXPECT_EQ(run.recognition.Cipher(), Cipher(1));
    EXPECT_EQ(run.recognition.Code(), kCode);
    EXPECT_EQ(run.recognition.Number(), kNumber);
    // The date is stored with century and time, as 2019-08-27 00:00:00, and is turned back into
    // the six digits the recognition delivers.
    EXPECT_EQ(run.recognition.Date(), "190827");
    EXPECT_EQ(run.recognition.Amount(), "100.00");
    EXPECT_EQ(run.recognition.Tax(), "13.00");
    EXPECT_EQ(run.recognition.BuyerId(), kTaxpayer);
    // The source becomes the stored image under the invoice's key, in the Windows form the records
    // use, not the page that was scanned.
    EXPECT_EQ(run.recognition.SourceImagePath(), "C:\\VUDIZI\\FPIMG\\" + withList + ".tif");
    EXPECT_EQ(run.recognition.Flags(), 1);
    EXPECT_EQ(FieldText(run.record.hzmw), std::string(672, 'A'));
    EXPECT_EQ(Sys().MYTX.get(), "02");
    EXPECT_EQ(Sys().FixedAssetMode, 1);
    EXPECT_EQ(run.detail.BuyerName(), u"购方有限公司");
    EXPECT_EQ(run.detail.SellerName(), u"销方有限公司");
    EXPECT_EQ(run.detail.LineName(0), u"货物1");
    EXPECT_EQ(run.detail.LineUnit(2), u"个");
    EXPECT_EQ(run.detail.LineQuantity(0), "1");
    EXPECT_EQ(run.detail.LineQuantity(1), "0.0002");
    EXPECT_EQ(run.detail.LineQuantity(2), "0.00002");
    EXPECT_TRUE(run.detail.LineEmpty(3)) << "lines of the earlier invoice are gone";

    DbNextRecord(run);
    ASSERT_EQ(run.record.saveResult, 0);
    // Amounts come back with two decimals, whatever form was typed.
    EXPECT_EQ(run.recognition.Amount(), "-5.50");
    EXPECT_EQ(run.recognition.Flags(), 0);
    // The same session is filled again, so a second invoice without a goods list must also clear
    // the lines, the list cipher and the fixed-asset setting left by the first.
    EXPECT_TRUE(run.detail.LineEmpty(0));
    EXPECT_TRUE(FieldText(run.record.hzmw).empty());
    EXPECT_EQ(Sys().FixedAssetMode, 0);

    DbNextRecord(run);
    EXPECT_EQ(run.record.saveResult, 2);

    // The correction of the invoice a window shows works on the current row.
    module.fpQuery.First();
    DbCurrentRecord(run);
    EXPECT_EQ(run.record.saveResult, 0);
    EXPECT_EQ(FieldText(run.record.fpid), withList);
    module.fpQuery.SetSql("select * from RZ_FPDKL_MX where FPID = ?");
    module.fpQuery.SetParams({std::string("none")});
    module.fpQuery.Open();
    // The query has no rows now, and DbCurrentRecord reports that with the same code 2 that
    // DbNextRecord gives at the end of a run.
    DbCurrentRecord(run);
    EXPECT_EQ(run.record.saveResult, 2);
}
