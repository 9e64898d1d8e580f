// Saves into RZ_YSFP_MX on a fresh encrypted enterprise database: already-collected invoices,
// updates in place, keys, outcome codes, submission counts, certification times, the image of a
// passed invoice, and a failed write that leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/db/Database.h"
#include "platform/db/DataSet.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/EnterpriseSchema.h"
#include "velto/transport/TransportStore.h"

namespace velto::transport {
namespace {

using platform::db::Database;
using platform::db::DbValue;
using platform::db::DbValueInteger;
using platform::db::DbValueText;

// Runs SaveTransportInvoice and LoadYsList against a real database and checks the outcome returned
// as well as the rows left behind. Each test gets its own fixture, so it starts with an empty
// table. Freight and Motor build complete saves that a test then alters in the one or two fields
// it is about; Row and Count read the table back as text and number. Many tests save twice,
// because the second save depends on the row the first one left: found or not, passed or not.
const std::string kTaxpayer = "370203163562133";

class TransportStoreTest : public ::testing::Test {
protected:
    // Only the one table is created, so a save or list that came to need another table would fail
    // here.
    void SetUp() override {
        db_ = Database::Open(home_.Folder() + "RuRid9a.mdb", "pw-123456", Database::OpenMode::Create);
        enterprise_schema::EnsureTable(*db_, *enterprise_schema::FindTable("RZ_YSFP_MX"));
    }

    // lastResult drives the outcome: in these tests 0 and 530 pass, while -1, 3 and 252 are stored
    // as not passed with rzjg 1. An empty time means that this request brought no certification
    // time.
    TransportSave Freight(int lastResult, std::optional<std::string> time = "2024-05-17 09:30:00") {
        TransportSave s;
        s.window = EntryWindow::Freight;
        // The trailing space is deliberate test data: the stored cipher must come back without it.
        s.skm = "0123456789<>+-*/ ";
        s.fpdm = "137021620001";
        s.fphm = "00123456";
        s.jqbh = "499000101010";
        s.year = "24";
        s.month = "05";
        s.day = "03";
        s.cyr = "370211000000001";
        s.zgsw = "13702000000";
        s.fhr = "370200111111111";
        s.shr = "+" + kTaxpayer;
        s.kpdw = s.dkdw = "1370200";
        s.yfxj = "12.00";
        s.kjse = "0.36";
        s.fplx = "02";
        s.lastResult = lastResult;
        s.certificationTime = std::move(time);
        s.taxpayerNumber = kTaxpayer;
        s.imageFolder = home_.Folder() + "QY/";
        // Differs from the default certification time by a minute, so a mix-up of the two shows;
        // the motor-vehicle rows expect it in lrsj.
        s.saveStart = {2024, 5, 17, 9, 31, 0};
        return s;
    }
    // Keeps the code, number and cipher of Freight, which lets a test store both types side by
    // side and prove that they are told apart. Here -1 means pending (rzjg 255) and 1 means not
    // passed (rzjg 4), unlike the freight values.
    TransportSave Motor(int lastResult, std::optional<std::string> time) {
        TransportSave s = Freight(lastResult, std::move(time));
        s.window = EntryWindow::MotorVehicle;
        s.fplx = "04";
        s.fhr = kTaxpayer;
        s.shr.clear();
        s.kpdw = s.dkdw = "";
        s.clsbh = "LSVAA4182E2000001";
        s.zsl = "13";
        s.imageFolder = "C:\\WSRZ\\";
        return s;
    }

    // Gives one line per row with "|" between columns; a missing value becomes empty text. The
    // column list is put into the SQL as it stands, so pass only literals. Row("*") serves as a
    // snapshot to prove that nothing changed.
    std::string Row(const std::string& columns) {
        std::string text;
        // The rowid order keeps the rows in the order they were inserted, which tests with two
        // rows rely on.
        auto rows = db_->Prepare("SELECT " + columns + " FROM RZ_YSFP_MX ORDER BY rowid");
        while (rows.Step()) {
            for (int c = 0; c < rows.ColumnCount(); ++c) text += (c ? "|" : "") + DbValueText(rows.Column(c));
            text += "\n";
        }
        return text;
    }
    std::int64_t Count() { return DbValueInteger(db_->QueryValue("SELECT count(*) FROM RZ_YSFP_MX")); }
    // Takes the path from YsImageFile, so the tests follow the program's own naming of image
    // files.
    std::string WriteImage(const std::string& folder, const std::string& key) {
        std::string file = YsImageFile(folder, key);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete and no longer open when a save tries to delete it.
        std::ofstream(file) << "II*";
        return file;
    }

    // Declared before db_ and therefore destroyed after it: the fixture gives up its hold on the
    // database before the folder object goes.
    ProgramHome home_;
    std::shared_ptr<Database> db_;
};

TEST_F(TransportStoreTest, NewInvoiceStoredWithKeyOutcomeTimeAndMonthCode) {
    SaveOutcome out = SaveTransportInvoice(*db_, Freight(0));
    ASSERT_EQ(out.kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(out.resultText, "通过");
    EXPECT_EQ(out.fpid, MakeYsFpid(kTaxpayer, "0123456789<>+-*/ "));
    EXPECT_TRUE(out.clearRecord);
    // May 2024 is month code 1989; the cipher is stored trimmed; amounts as numbers.
    EXPECT_EQ(Row("FPID, kprq, rzsj, rzyf, rzjg, tjcs, skm, yfxj, kjse, kpdw, dkdw, shr, fplx"),
              out.fpid + "|2024-05-03 00:00:00|2024-05-17 09:30:00|1989|0|1|0123456789<>+-*/|12|0.36|1370200|1370200|+" +
                  kTaxpayer + "|02\n");
    // Index 3 counts from zero, so this line also depends on the column order of the table.
    EXPECT_EQ(db_->Columns("RZ_YSFP_MX")[3].declaredType, "INTEGER");  // rzyf holds 1989
}

TEST_F(TransportStoreTest, PassedBeforeIsCollectedAndNothingIsWritten) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(0)).kind, SaveOutcome::Kind::Stored);
    // Comparing all columns also catches a submission count that was raised by mistake.
    std::string before = Row("*");
    TransportSave again = Freight(0);
    again.skm = "another cipher";  // found by code and number
    SaveOutcome out = SaveTransportInvoice(*db_, again);
    EXPECT_EQ(out.kind, SaveOutcome::Kind::AlreadyCollected);
    EXPECT_EQ(out.resultText, "已采集");
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0].text, "本发票信息已采集，请不要再次扫描/录入.");
    EXPECT_EQ(out.notices[0].caption, "提示");
    EXPECT_FALSE(out.clearRecord);
    EXPECT_EQ(Row("*"), before);
}

TEST_F(TransportStoreTest, FailedRowIsUpdatedInPlaceAndItsImageGoesWhenItPasses) {
    // 252 is a refusal for freight, so the row stays open to a later save instead of counting as
    // collected.
    SaveOutcome first = SaveTransportInvoice(*db_, Freight(252));
    ASSERT_EQ(first.kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(first.resultText, "未通过");
    EXPECT_EQ(Row("rzjg, tjcs"), "1|1\n");
    std::string image = WriteImage(home_.Folder() + "QY/", first.fpid);
    EXPECT_FALSE(first.imageDeleted);
    ASSERT_TRUE(std::filesystem::exists(image));

    // The second confirmation finds the row again by its key and passes.
    TransportSave second = Freight(530, "2024-06-01 08:00:00");
    // The key is what the image file is named after, so keeping it lets the passing save find and
    // remove the picture of the failed attempt.
    second.fpid = first.fpid;
    SaveOutcome out = SaveTransportInvoice(*db_, second);
    EXPECT_EQ(out.resultText, "通过");
    EXPECT_EQ(Count(), 1);
    // The month code follows the new certification time, not the invoice date: (2024 - 1900) * 16
    // + 6 = 1990 for June, after 1989 for May.
    EXPECT_EQ(Row("rzjg, tjcs, rzyf"), "0|2|1990\n");
    EXPECT_TRUE(out.imageDeleted);
    EXPECT_FALSE(std::filesystem::exists(image));
}

TEST_F(TransportStoreTest, KeyLooksUpTheFpidColumn) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(-1, std::nullopt)).kind, SaveOutcome::Kind::Stored);
    std::string key = DbValueText(db_->QueryValue("SELECT FPID FROM RZ_YSFP_MX"));
    // Another cipher, code and number: only the key finds the row.
    TransportSave corrected = Freight(0);
    // The row keeps this key although the new cipher would produce another one; only the other
    // columns take the corrected values.
    corrected.fpid = key;
    corrected.skm = "x";
    corrected.fpdm = "137021620002";
    corrected.loadMode = 4;
    SaveOutcome out = SaveTransportInvoice(*db_, corrected);
    EXPECT_EQ(out.kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Row("FPID, fpdm, rzjg, tjcs"), key + "|137021620002|0|2\n");
}

TEST_F(TransportStoreTest, NoTimeFromThisRequestLeavesTheStoredTime) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(3)).kind, SaveOutcome::Kind::Stored);
    // Certification switched off: not passed, counted, the earlier time kept (no stale or made-up time).
    SaveOutcome out = SaveTransportInvoice(*db_, Freight(-1, std::nullopt));
    EXPECT_EQ(out.resultText, "未通过");
    EXPECT_EQ(Row("rzsj, rzyf, rzjg, tjcs"), "2024-05-17 09:30:00|1989|1|2\n");
    // A new invoice without a time has none.
    TransportSave other = Freight(-1, std::nullopt);
    // Cipher and number must both change: the cipher gives a new key, and the number keeps the
    // lookup by code and number from finding the first row.
    other.skm = "other";
    other.fphm = "00999999";
    SaveTransportInvoice(*db_, other);
    // Skips the first row's line; what remains is the second row with both columns empty.
    EXPECT_EQ(Row("rzsj, rzyf").substr(Row("rzsj, rzyf").find('\n') + 1), "|\n");
}

TEST_F(TransportStoreTest, EmptyAmountsLeaveTheStoredOnes) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(3)).kind, SaveOutcome::Kind::Stored);
    TransportSave again = Freight(3);
    // An emptied amount means "leave as stored", not zero. The count of 2 below shows that the row
    // was updated all the same.
    again.yfxj.clear();
    again.kjse.clear();
    SaveTransportInvoice(*db_, again);
    EXPECT_EQ(Row("yfxj, kjse, tjcs"), "12|0.36|2\n");
}

TEST_F(TransportStoreTest, ListLoadedThenNoRowFoundStoresTheTypedInvoiceWithItsKey) {
    TransportSave typed = Freight(0);
    // Mode 4 with no key set and an empty table: the save must fall back to inserting and make the
    // key from taxpayer number and cipher.
    typed.loadMode = 4;
    SaveOutcome out = SaveTransportInvoice(*db_, typed);
    ASSERT_EQ(out.kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(Row("FPID"), MakeYsFpid(kTaxpayer, typed.skm) + "\n");
}

TEST_F(TransportStoreTest, AmountThatIsNoNumberWritesNothing) {
    TransportSave bad = Freight(0);
    // Refused before any row exists, and clearRecord stays false, whereas a database error sets it
    // to true.
    bad.yfxj = "1.2.3";
    SaveOutcome out = SaveTransportInvoice(*db_, bad);
    EXPECT_EQ(out.kind, SaveOutcome::Kind::Failed);
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_FALSE(out.clearRecord);
}

TEST_F(TransportStoreTest, DatabaseErrorLeavesNoPartialRow) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(3)).kind, SaveOutcome::Kind::Stored);
    std::string before = Row("*");
    // A trigger refuses the update half-way: the whole save is rolled back.
    db_->Execute("CREATE TRIGGER refuse BEFORE UPDATE OF tjcs ON RZ_YSFP_MX BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The first trigger covers the update of the stored row; this one covers the insert, which the
    // second invoice below needs.
    db_->Execute("CREATE TRIGGER refuse2 BEFORE INSERT ON RZ_YSFP_MX BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SaveOutcome out = SaveTransportInvoice(*db_, Freight(0));
    EXPECT_EQ(out.kind, SaveOutcome::Kind::Failed);
    EXPECT_TRUE(out.clearRecord);
    ASSERT_EQ(out.notices.size(), 1u);
    // The database's own error text must reach the user in the notice.
    EXPECT_NE(out.notices[0].text.find("disk full"), std::string::npos);
    EXPECT_EQ(out.notices[0].caption, "");
    EXPECT_EQ(Row("*"), before);
    TransportSave other = Freight(0);
    // A new cipher and number make this an unknown invoice, so the save takes the insert path and
    // meets the second trigger.
    other.skm = "other";
    other.fphm = "00999999";
    EXPECT_EQ(SaveTransportInvoice(*db_, other).kind, SaveOutcome::Kind::Failed);
    EXPECT_EQ(Count(), 1);
}

TEST_F(TransportStoreTest, MotorVehicleOutcomes) {
    struct Case {
        const char* name;
        int lastResult;
        std::optional<std::string> time;
        std::string text;
        // The month comes from the certification time, not from the save: August 2019 gives (2019
        // - 1900) * 16 + 8 = 1912, while the save itself is dated May 2024. Without a time both
        // columns stay empty.
        std::string row;  // rzjg|tjcs|rzsj|rzyf|lrsj
    } cases[] = {
        {"passed", 0, "2019-08-05 10:11:12", "通过", "0|1|2019-08-05 10:11:12|1912|2024-05-17 09:31:00"},
        {"pending", -1, std::nullopt, "待认证", "255|0|||2024-05-17 09:31:00"},
        {"not passed", 1, std::nullopt, "未通过", "4|1|||2024-05-17 09:31:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one invoice. Without the delete, the passed row of the first case would
        // make the second one already collected.
        db_->Execute("DELETE FROM RZ_YSFP_MX");
        SaveOutcome out = SaveTransportInvoice(*db_, Motor(c.lastResult, c.time));
        EXPECT_EQ(out.kind, SaveOutcome::Kind::Stored);
        EXPECT_EQ(out.resultText, c.text);
        EXPECT_EQ(Row("rzjg, tjcs, rzsj, rzyf, lrsj"), c.row + "\n");
        // kpdw holds the vehicle number although Motor leaves that field empty: the save copies
        // clsbh into it.
        EXPECT_EQ(Row("fhr, cyr, clsbh, kpdw, zsl, fplx"),
                  kTaxpayer + "|370211000000001|LSVAA4182E2000001|LSVAA4182E2000001|13|04\n");
    }
}

TEST_F(TransportStoreTest, MotorVehicleCountsAndCollected) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Motor(1, std::nullopt)).kind, SaveOutcome::Kind::Stored);
    // The same failed invoice again: the row is updated and the count goes from 1 to 2.
    ASSERT_EQ(SaveTransportInvoice(*db_, Motor(1, std::nullopt)).kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(Row("rzjg, tjcs"), "4|2\n");
    // No certification goes back to pending, whatever the count was.
    SaveTransportInvoice(*db_, Motor(-1, std::nullopt));
    EXPECT_EQ(Row("rzjg, tjcs"), "255|0\n");
    SaveOutcome passed = SaveTransportInvoice(*db_, Motor(0, "2019-08-05 10:11:12"));
    // Written after the passing save, so the file is there to show that an already collected
    // invoice leaves its image alone.
    std::string image = WriteImage(kMotorVehicleImageFolder, passed.fpid);
    std::string before = Row("*");
    SaveOutcome collected = SaveTransportInvoice(*db_, Motor(1, std::nullopt));
    EXPECT_EQ(collected.kind, SaveOutcome::Kind::AlreadyCollected);
    // The text reports this attempt, not the stored pass, and no notice is given; freight answers
    // the same situation with its own text and a notice.
    EXPECT_EQ(collected.resultText, "未通过");
    EXPECT_TRUE(collected.notices.empty());
    EXPECT_EQ(Row("*"), before);
    EXPECT_TRUE(std::filesystem::exists(image));
    // A passed save deletes the image in the motor-vehicle folder.
    db_->Execute("UPDATE RZ_YSFP_MX SET rzjg = 4");
    // The row was just set back to 4, since a passed row would end as already collected and never
    // reach the deletion.
    TransportSave last = Motor(0, "2019-08-06 10:00:00");
    last.fpid = passed.fpid;
    EXPECT_TRUE(SaveTransportInvoice(*db_, last).imageDeleted);
    EXPECT_FALSE(std::filesystem::exists(image));
}

TEST_F(TransportStoreTest, TypesAreLookedUpInTheirOwnFamily) {
    ASSERT_EQ(SaveTransportInvoice(*db_, Freight(0)).kind, SaveOutcome::Kind::Stored);
    // A motor-vehicle invoice with the same code and number is another invoice.
    EXPECT_EQ(SaveTransportInvoice(*db_, Motor(0, "2019-08-05 10:11:12")).kind, SaveOutcome::Kind::Stored);
    // Code, number and cipher are equal in both; only the invoice type separates them, so the
    // lookup has to include it.
    EXPECT_EQ(Count(), 2);
}

TEST_F(TransportStoreTest, ValuesAreBoundNotSpliced) {
    TransportSave quoted = Freight(3);
    // Quotes in the cipher reach both the key and the stored column; they must neither break a
    // statement nor match other rows.
    quoted.skm = "1' OR '1'='1";
    quoted.zgsw = "x'); DROP TABLE RZ_YSFP_MX; --";
    ASSERT_EQ(SaveTransportInvoice(*db_, quoted).kind, SaveOutcome::Kind::Stored);
    TransportSave other = Freight(3);
    // A lone quote would leave a spliced statement unfinished; the changed number makes this a
    // second row, so the count must be 2.
    other.skm = "'";
    other.fphm = "00999999";
    ASSERT_EQ(SaveTransportInvoice(*db_, other).kind, SaveOutcome::Kind::Stored);
    EXPECT_EQ(Count(), 2);
    // The text is exactly 30 characters long, so the cut removes only the line end and the second
    // row.
    EXPECT_EQ(Row("zgsw").substr(0, 30), "x'); DROP TABLE RZ_YSFP_MX; --");
}

TEST_F(TransportStoreTest, ListsLoadRowsWithTheWindowsMapping) {
    TransportSave freight = Freight(3);
    freight.kpdw = "K1";
    freight.dkdw = "D1";
    SaveTransportInvoice(*db_, freight);
    // Runs while the freight row is the only one. It fixes kpdw at K1 whatever the save wrote
    // there, so that D1 in the list can only come from dkdw.
    db_->Execute("UPDATE RZ_YSFP_MX SET kpdw = 'K1'");
    SaveTransportInvoice(*db_, Motor(-1, std::nullopt));
    platform::db::DataSet rows;
    rows.SetDatabase(db_);
    std::vector<YsfpListItem> items = LoadYsList(rows, YsListKind::FreightCorrection, EntryWindow::Freight, "/qy/");
    // The pending motor-vehicle row is listed too, first: it has no certification time yet.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].record.Get(YsSlot::Fplx), "04");
    const YsfpRecord& r = items[1].record;
    EXPECT_EQ(r.Get(YsSlot::SlotC), "D1");  // the agent issuer shown is dkdw
    // The stored date 2024-05-03 comes back in the six-digit form yymmdd.
    EXPECT_EQ(r.Get(YsSlot::Kprq), "240503");
    EXPECT_EQ(r.Get(YsSlot::Kjse), "0.36");
    EXPECT_EQ(r.Get(YsSlot::PartyA), "+" + kTaxpayer);
    // The list builds the path from the folder passed in and the key; no file needs to exist for
    // it.
    EXPECT_EQ(r.Get(YsSlot::Image), "/qy/FPIMG\\" + r.Get(YsSlot::Fpid) + ".tif");
    EXPECT_EQ(items[1].rzjg, 1);
    EXPECT_EQ(items[1].tjcs, 1);

    std::vector<YsfpListItem> motor =
        LoadYsList(rows, YsListKind::MotorVehiclePending, EntryWindow::MotorVehicle, kMotorVehicleImageFolder);
    ASSERT_EQ(motor.size(), 1u);
    // The slots change meaning with the window: for a motor vehicle PartyB carries the rate from
    // zsl, and SlotC the vehicle number instead of the agent.
    EXPECT_EQ(motor[0].record.Get(YsSlot::PartyB), "13");
    EXPECT_EQ(motor[0].record.Get(YsSlot::SlotC), "LSVAA4182E2000001");
    EXPECT_EQ(motor[0].record.Get(YsSlot::TypeCopy), "04");
    // The table holds a pending motor-vehicle row and a failed freight row, so this list must
    // filter by both outcome and type to be empty.
    EXPECT_TRUE(LoadYsList(rows, YsListKind::MotorVehicleFailed, EntryWindow::MotorVehicle, "").empty());
}

}  // namespace
}  // namespace velto::transport
