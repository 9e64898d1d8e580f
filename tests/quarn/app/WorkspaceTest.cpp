// Taxpayer workspaces, the local databases and their functions, on temporary program folders.
#include "quarn/app/Workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/db/Database.h"
#include "platform/win/IniFile.h"
#include "platform/win/SecretStore.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/support/Oracle.h"

namespace fs = std::filesystem;
using platform::db::Database;

namespace {

// Eighteen digits and capitals, a form that CheckQYSH accepts.
constexpr char kNumber[] = "91110000600037341X";

class Workspace : public quarntest::QuarnFolder {
protected:
    // The base class resets the globals and sets the program folder first. The province table must
    // then be there before a test opens a workspace, or index "11" would have no service address
    // and the opening would stop there.
    void SetUp() override {
        QuarnFolder::SetUp();
        WriteProvinceTable();
    }
    // The last argument ends up in the MR column of the taxpayer's row, as the first test checks.
    int Open(const std::string& password, const std::string& name = "测试公司") {
        return quarn::ShuiHaoDengLu("11", kNumber, name, password, "1", "0");
    }
    std::shared_ptr<Database> Shared() { return Database::Open(quarn::DbPath, quarn::DatabasePassword()); }
    // Reads the column itself and not the global DbZsmm, so that a test can tell whether the row
    // was rewritten.
    std::string StoredZsmm() {
        return platform::db::DbValueText(Shared()->QueryValue("SELECT zsmm FROM nsrxxb WHERE NSRSBH = ?", {kNumber}));
    }
};

TEST_F(Workspace, FirstStartCreatesRowFolderDatabaseAndProvinceSetting) {
    ASSERT_EQ(Open("cert-pw"), quarn::kWorkspaceOpen);
    auto shared = Shared();
    EXPECT_EQ(platform::db::DbValueText(shared->QueryValue("SELECT MR FROM nsrxxb WHERE NSRSBH = ?", {kNumber})), "0");
    // The stored text is not the password, so it can't be compared directly; StoredPasswordMatches
    // does that.
    std::string stored = StoredZsmm();
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(stored));
    EXPECT_TRUE(quarn::StoredPasswordMatches(stored, "cert-pw"));
    EXPECT_TRUE(fs::exists(quarn::TaxpayerDatabasePath(kNumber)));
    EXPECT_EQ(platform::win::IniFile::Load(quarn::appPath + "config.ini").Get("Setting", "sfxh").value_or(""), "11");
    auto taxpayer = Database::Open(quarn::TaxpayerDatabasePath(kNumber), quarn::DatabasePassword());
    EXPECT_TRUE(taxpayer->HasTable("dzdz_fpxxb") && taxpayer->HasTable("drb") && taxpayer->HasTable("sd_fpxxb"));
    // The files are encrypted: the plain engine reads neither.
    if (testsupport::HaveProgram("sqlite3")) {
        // Error output is joined to the normal output, so the search covers all that the engine
        // prints. The step is skipped where the sqlite3 program is not installed.
        auto r = testsupport::RunCommand("sqlite3 " + testsupport::ShellQuote(quarn::DbPath) + " 'select * from nsrxxb' 2>&1");
        EXPECT_EQ(r.out.find(kNumber), std::string::npos);
    }
}

TEST_F(Workspace, ResultTable) {
    // Both the province and the number are bad here, and the province result wins, so the province
    // is checked first. The next two calls each get one step further: a lower-case letter in the
    // number, then a good number with an index the table lacks.
    EXPECT_EQ(quarn::ShuiHaoDengLu("0", "bad", "n", "p", "1", "0"), quarn::kWorkspaceNoProvince);
    EXPECT_EQ(quarn::ShuiHaoDengLu("11", "91110000600037341x", "n", "p", "1", "0"), quarn::kWorkspaceBadNumber);
    EXPECT_EQ(quarn::ShuiHaoDengLu("12", kNumber, "n", "p", "1", "0"), quarn::kWorkspaceNoServiceAddress);
    EXPECT_EQ(quarn::WorkspaceNotice(quarn::kWorkspaceNoServiceAddress), "省份地址获取错误");
    EXPECT_EQ(quarn::WorkspaceNotice(quarn::kWorkspaceCreateFailed), "新建税号失败");
    // A differing password has no notice text, so a caller must handle that result itself and not
    // show an empty message.
    EXPECT_EQ(quarn::WorkspaceNotice(quarn::kWorkspacePasswordDiffers), "");
}

TEST_F(Workspace, PasswordKeptUpdatedOrRefused) {
    ASSERT_EQ(Open("first"), quarn::kWorkspaceOpen);
    std::string first = StoredZsmm();
    ASSERT_EQ(Open("first"), quarn::kWorkspaceOpen);
    EXPECT_EQ(StoredZsmm(), first);  // a matching password writes nothing
    ASSERT_EQ(Open(""), quarn::kWorkspaceOpen);
    EXPECT_EQ(StoredZsmm(), first);  // an empty password leaves the stored one
    ASSERT_EQ(Open("second"), quarn::kWorkspaceOpen);
    EXPECT_TRUE(quarn::StoredPasswordMatches(StoredZsmm(), "second"));
    EXPECT_EQ(quarn::DbZsmm, StoredZsmm());
    // The flag decides what a different password means. While it was true, "second" replaced
    // "first"; once it is false, "third" is refused.
    quarn::bJCDY = false;
    EXPECT_EQ(Open("third"), quarn::kWorkspacePasswordDiffers);
}

TEST_F(Workspace, LegacyBase64PasswordStillMatches) {
    ASSERT_EQ(Open("legacy-pw"), quarn::kWorkspaceOpen);
    // Puts the plain Base64 form into the row, as an older workspace would have it.
    ASSERT_TRUE(quarn::UpdateNsrZsmm(kNumber, quarn::Base64EncodeStr("legacy-pw")));
    std::string legacy = StoredZsmm();
    ASSERT_EQ(Open("legacy-pw"), quarn::kWorkspaceOpen);
    // A match leaves the old form in place: opening the workspace does not convert it.
    EXPECT_EQ(StoredZsmm(), legacy);
    // An empty stored value matches nothing, not even an empty password, so a row without a
    // password is not open to whoever types none.
    EXPECT_FALSE(quarn::StoredPasswordMatches("", ""));
}

TEST_F(Workspace, DatabaseDeletedByHandIsMadeAgain) {
    ASSERT_EQ(Open("pw"), quarn::kWorkspaceOpen);
    // Only the file goes; the taxpayer's row stays in the shared database. Opening must therefore
    // look for the file too and not trust the row alone.
    fs::remove(quarn::TaxpayerDatabasePath(kNumber));
    EXPECT_EQ(Open("pw"), quarn::kWorkspaceOpen);
    EXPECT_TRUE(fs::exists(quarn::TaxpayerDatabasePath(kNumber)));
}

TEST_F(Workspace, QuoteInCompanyNameRoundTrips) {
    // The name has to come back with single quotes. If it were doubled with CheckStr and also
    // bound as a value, the extra quotes would end up in the row.
    ASSERT_EQ(Open("pw", "O'Neil's 贸易"), quarn::kWorkspaceOpen);
    EXPECT_EQ(platform::db::DbValueText(Shared()->QueryValue("SELECT NSRMC FROM nsrxxb WHERE NSRSBH = ?", {kNumber})),
              "O'Neil's 贸易");
}

TEST_F(Workspace, DatabaseKeyIsPerInstallationAndPrivate) {
    std::string key = quarn::DatabasePassword();
    EXPECT_EQ(key.size(), 67u);  // x'<64 hexadecimal digits>'
    // The key must stay the same from call to call, because a database created with one key cannot
    // be opened with another.
    EXPECT_EQ(quarn::DatabasePassword(), key);
    struct stat st {};
    // The first call for the key has created this file. The mask drops the file type bits and
    // leaves the permissions: read and write for the owner, nothing for others.
    ASSERT_EQ(stat((quarn::appPath + "quarn-db.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second program folder stands for another installation and gets a key of its own, so the
    // key depends on the folder in use at the time of the call.
    testsupport::TempDir other;
    quarn::SetProgramFolder(other.Path());
    EXPECT_NE(quarn::DatabasePassword(), key);
}

TEST_F(Workspace, DeletionStaysInsideTheProgramFolder) {
    ASSERT_EQ(Open("pw"), quarn::kWorkspaceOpen);
    testsupport::TempDir outside;
    outside.Write("keep.txt", "x");
    // This path climbs out of the program folder and down into the other one. Joined to the
    // program folder without a check, it would name a real folder, and keep.txt would be lost.
    std::string relative = fs::relative(outside.Path(), quarn::appPath).string();
    EXPECT_FALSE(quarn::DelNsrsbhData(relative));
    EXPECT_FALSE(quarn::DelNsrsbhData(".."));
    // An empty number would name the program folder itself, just as ".." names its parent.
    EXPECT_FALSE(quarn::DelNsrsbhData(""));
    EXPECT_TRUE(fs::exists(outside.Path() + "/keep.txt"));
    EXPECT_TRUE(quarn::DelNsrsbhData(kNumber));
    EXPECT_FALSE(fs::exists(quarn::appPath + kNumber));
}

TEST_F(Workspace, RegistrationDeletionWritesTheRestartFile) {
    ASSERT_EQ(Open("pw"), quarn::kWorkspaceOpen);
    // When the last callback answers false the result is -4, and the row must survive for the
    // calls that follow.
    EXPECT_EQ(quarn::ShuiHaoShanChu(kNumber, "0", nullptr, [] { return false; }), -4);
    quarn::bJCDY = false;
    // With the flag off and an empty second argument, the text from the third argument decides the
    // result: empty text gives 1, "0" gives 0.
    EXPECT_EQ(quarn::ShuiHaoShanChu(kNumber, "", [] { return std::string(); }, [] { return true; }), 1);
    EXPECT_EQ(quarn::ShuiHaoShanChu(kNumber, "", [] { return std::string("0"); }, [] { return true; }), 0);
    // The start command must stand on a line of its own with CRLF on both sides, so the search
    // includes the line ends.
    std::string bat = testsupport::ReadFileBytes(quarn::appPath + "StartTalmek.bat");
    EXPECT_NE(bat.find("\r\nstart Talmek.exe\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(quarn::appPath + kNumber));  // the folder stays
    // The row is gone although the folder stayed. Removing the folder is the work of
    // DelNsrsbhData, so the two functions clear different things.
    EXPECT_FALSE(quarn::GetNsrMrZsmm(kNumber));
}

TEST_F(Workspace, SiblingPasswordOnlyWhenSwitchedOnAndNeverInTheCurrentFolder) {
    EXPECT_FALSE(quarn::UpdateTalmekPasswd(kNumber, "~abc"));
    // The switch alone is not enough: the update also depends on the folder the program runs from,
    // so the result stays false.
    dir_.Write("config.ini", "[Setting]\r\nUpdateTalmekPassword=1\r\n");
    EXPECT_FALSE(quarn::UpdateTalmekPasswd(kNumber, "~abc"));  // this program does not run from a Talmek folder
}

class QuarnDb : public Workspace {
protected:
    // Starts from an opened workspace, so both databases exist. ShDbPath has to point to the
    // taxpayer's file because functions such as QueryFpTotals and UpdateRzqx take no path and work
    // on that global.
    void SetUp() override {
        Workspace::SetUp();
        ASSERT_EQ(Open("pw"), quarn::kWorkspaceOpen);
        quarn::ShDbPath = quarn::TaxpayerDatabasePath(kNumber);
    }
    // The defaults describe an invoice that is not selected, has nothing waiting to be saved and
    // is not confirmed. DKGXBZ is fixed at 0, so a test that needs another value writes its own
    // INSERT. An empty skssq is passed as a default DbValue and not as empty text.
    void Invoice(const std::string& dm, const std::string& hm, const std::string& kprq, double je, double se,
                 const std::string& fpzt = "00", int quarnbz = 0, const std::string& scbz = "1",
                 const std::string& rzzt = "00", const std::string& skssq = "") {
        ASSERT_TRUE(quarn::ExecSql(
            "INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, SCBZ, RZZT, SKSSQ)"
            " VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
            quarn::ShDbPath,
            {dm, hm, kprq, je, se, fpzt, static_cast<std::int64_t>(quarnbz), scbz, rzzt,
             skssq.empty() ? platform::db::DbValue{} : platform::db::DbValue{skssq}}));
    }
};

TEST_F(QuarnDb, GeneralFunctions) {
    std::vector<std::string> list{"kept"};
    // A query that finds no row returns false, the same as a failed one, and leaves the list
    // alone. Found values are appended row by row, column by column, after what was there.
    EXPECT_FALSE(quarn::QuerySqlList("SELECT FPDM, FPHM FROM dzdz_fpxxb", quarn::ShDbPath, list));
    EXPECT_EQ(list.size(), 1u);
    Invoice("1100", "0001", "2024-01-02", 10, 1.3);
    EXPECT_TRUE(quarn::QuerySqlList("SELECT FPDM, FPHM FROM dzdz_fpxxb", quarn::ShDbPath, list));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "1100", "0001"}));
    EXPECT_FALSE(quarn::QuerySqlList("", quarn::ShDbPath, list));
    EXPECT_FALSE(quarn::QuerySqlList("SELECT 1", "", list));
    EXPECT_EQ(quarn::QuerySqlInt("SELECT COUNT(*) FROM dzdz_fpxxb", quarn::ShDbPath), 1);
    // A statement that fails gives 0, which a caller cannot tell from a real count of zero.
    EXPECT_EQ(quarn::QuerySqlInt("SELECT nonsense", quarn::ShDbPath), 0);
    // The text starts as "x" to show that a query without a row empties it and does not leave the
    // old value.
    std::string text = "x";
    quarn::QuerySqlText("SELECT FPHM FROM dzdz_fpxxb WHERE FPDM = ?", quarn::ShDbPath, text, {"9999"});
    EXPECT_EQ(text, "");

    // The third statement fails: the first two are undone with it.
    EXPECT_FALSE(quarn::ExecSqlList({"DELETE FROM dzdz_fpxxb", "INSERT INTO drb VALUES (-1, 'a', 'b', '1')",
                                     "INSERT INTO no_such_table VALUES (1)"},
                                    quarn::ShDbPath));
    // The count is 1 again, so the DELETE was rolled back, and drb stays empty, so the INSERT was
    // too. An empty list of statements counts as success.
    EXPECT_EQ(quarn::QuerySqlInt("SELECT COUNT(*) FROM dzdz_fpxxb", quarn::ShDbPath), 1);
    EXPECT_EQ(quarn::QuerySqlInt("SELECT COUNT(*) FROM drb", quarn::ShDbPath), 0);
    EXPECT_TRUE(quarn::ExecSqlList({}, quarn::ShDbPath));
    // A value that looks like SQL selects nothing and changes nothing.
    EXPECT_FALSE(quarn::GetNsrxxInfo("x' OR '1'='1"));
}

TEST_F(QuarnDb, TaxpayerRowFunctions) {
    // An unknown number must not touch the globals, so they still describe the taxpayer loaded
    // before; check the result before using them.
    quarn::DbZsmm = "unchanged";
    EXPECT_FALSE(quarn::GetNsrxxInfo("110105123456789"));
    EXPECT_EQ(quarn::DbZsmm, "unchanged");
    // The period that DbSkssq later holds is the fifth argument, "201906", not the first,
    // "201907". The two have the same form and are easy to swap.
    ASSERT_TRUE(quarn::UpdateNsrSsq("201907", "2019-08-15", "2017-01-01", "2019-07-05", "201906", kNumber));
    ASSERT_TRUE(quarn::GetNsrxxInfo(kNumber));
    EXPECT_EQ(quarn::DbSkssq, "201906");
    EXPECT_EQ(quarn::DbQrjzr, "2019-08-15");
    EXPECT_EQ(quarn::DbKprqq, "2017-01-01");
    EXPECT_EQ(quarn::DbKprqz, "2019-07-05");
    ASSERT_TRUE(quarn::DeleteNsrxx(kNumber));
    EXPECT_FALSE(quarn::GetNsrZsmm(kNumber));
}

TEST_F(QuarnDb, TotalsByGroup) {
    std::vector<std::string> list;
    // An empty table still gives three texts with zeros, so a caller can read all three without
    // checking for missing sums.
    ASSERT_TRUE(quarn::QueryFpTotals(0, list));
    EXPECT_EQ(list, (std::vector<std::string>{"0", "0.00", "0.00"}));
    // Six invoices, each differing in one respect: 1 is not selected, 2 is selected and saved, 3
    // is selected but not saved, 4 is confirmed for 201907, 5 has status 02, and 6 has DKGXBZ at
    // -1.
    Invoice("1", "1", "2024-01-01", 100.1, 13.01);
    Invoice("1", "2", "2024-01-01", 200, 26, "00", -1, "1");
    Invoice("1", "3", "2024-01-01", 300, 39, "00", -1, "0");
    Invoice("1", "4", "2024-01-01", 400, 52, "00", -1, "1", "01", "201907");
    Invoice("1", "5", "2024-01-01", 500, 65, "02", -1, "1");
    ASSERT_TRUE(quarn::ExecSql("INSERT INTO dzdz_fpxxb (FPDM, FPHM, JE, SE, FPZT, DKGXBZ, QuarnBZ, SCBZ, RZZT)"
                               " VALUES ('1', '6', 600, 78, '00', -1, -1, '1', '00')",
                               quarn::ShDbPath));
    // Kind 2 counts only invoices confirmed for this period, so it must be set before the totals
    // are read.
    quarn::F_Skssq = "201907";
    struct Case {
        int kind;
        std::vector<std::string> totals;
    } cases[] = {
        {0, {"3", "600.10", "78.01"}},
        {1, {"1", "200.00", "26.00"}},
        {2, {"1", "400.00", "52.00"}},
    };
    // Kind 0 takes invoices 1, 2 and 3: 100.10 + 200 + 300 = 600.10 and 13.01 + 26 + 39 = 78.01.
    // Selected ones still count there until confirmed. Kind 1 takes only invoice 2, since 3 is not
    // saved, and kind 2 only invoice 4.
    for (const Case& c : cases) {
        list.clear();
        ASSERT_TRUE(quarn::QueryFpTotals(c.kind, list));
        EXPECT_EQ(list, c.totals) << c.kind;
    }
    // If the period were pasted into the statement, the OR part would match every row. A count of
    // 0 shows that it is compared as plain text.
    quarn::F_Skssq = "2019' OR '1'='1";
    list.clear();
    ASSERT_TRUE(quarn::QueryFpTotals(2, list));
    EXPECT_EQ(list[0], "0");
}

TEST_F(QuarnDb, DaysLeftBeforeTheDeadline) {
    // Local calendar dates counted back from today by the C library, independently of the engine.
    auto daysAgo = [](int n) {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        // The day may drop to zero or below; mktime turns it into the right month and year. Noon
        // keeps an hour's shift for summer time from moving the date.
        t.tm_mday -= n;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        std::mktime(&t);
        char buffer[16];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &t);
        return std::string(buffer);
    };
    // The two invoices lie on either side of the limit: 360 days after the invoice date the count
    // is 0, and one day later it is -1.
    Invoice("1", "360", daysAgo(360), 1, 1);
    Invoice("1", "361", daysAgo(361), 1, 1);
    Invoice("1", "c", "2024-01-01", 1, 1, "00", -1, "1", "01", "202402");
    // For a confirmed invoice the days are counted from its confirmation and not from today, so
    // the expected number is the same whenever the test runs. The helper above has no argument for
    // QRSJ, hence the extra statement.
    ASSERT_TRUE(quarn::ExecSql("UPDATE dzdz_fpxxb SET QRSJ = '2024-02-01 10:00:00' WHERE FPHM = 'c'", quarn::ShDbPath));
    ASSERT_TRUE(quarn::UpdateRzqx());
    EXPECT_EQ(quarn::QuerySqlInt("SELECT RZQX FROM dzdz_fpxxb WHERE FPHM = '360'", quarn::ShDbPath), 0);
    EXPECT_EQ(quarn::QuerySqlInt("SELECT RZQX FROM dzdz_fpxxb WHERE FPHM = '361'", quarn::ShDbPath), -1);
    // 2024-01-01 + 360 days = 2024-12-26; from 2024-02-01 that is 329 days.
    EXPECT_EQ(quarn::QuerySqlInt("SELECT RZQX FROM dzdz_fpxxb WHERE FPHM = 'c'", quarn::ShDbPath), 329);
}

TEST_F(QuarnDb, UpgradeAddsMissingColumnsOnceAndKeepsRows) {
    // An old taxpayer database without the later columns, and an old shared table without TSSKSSQ.
    std::string old = quarn::appPath + "old.mdb";
    {
        auto db = Database::Open(old, quarn::DatabasePassword(), Database::OpenMode::Create);
        db->Execute("CREATE TABLE dzdz_fpxxb (ID INTEGER PRIMARY KEY AUTOINCREMENT, FPDM TEXT, FPHM TEXT, FPZT TEXT)");
        db->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, FPZT) VALUES ('1', '2', '00')");
    }
    quarn::ShDbPath = old;
    quarn::UpgradeSchema();
    auto schema = [&] {
        return platform::db::DbValueText(
            Database::Open(old, quarn::DatabasePassword())
                ->QueryValue("SELECT group_concat(sql, ';') FROM sqlite_master ORDER BY name"));
    };
    std::string once = schema();
    // The upgrade may run again on a database that already has the columns, and the second run
    // must leave the schema as it was. Adding an existing column would be an error in SQLite.
    quarn::UpgradeSchema();
    EXPECT_EQ(schema(), once);
    auto db = Database::Open(old, quarn::DatabasePassword());
    EXPECT_TRUE(db->HasColumn("dzdz_fpxxb", "QuarnBZ") && db->HasColumn("dzdz_fpxxb", "RZQX") &&
                db->HasColumn("dzdz_fpxxb", "SPSJ"));
    // The row from before the upgrade is still there and reads as not selected.
    EXPECT_EQ(platform::db::DbValueInteger(db->QueryValue("SELECT QuarnBZ FROM dzdz_fpxxb WHERE FPHM = '2'")), 0);
    EXPECT_TRUE(Shared()->HasColumn("nsrxxb", "TSSKSSQ"));
}

TEST_F(QuarnDb, DeclinedSelectionComesBackSavedSelectionStays) {
    // The invoices get the IDs 1 and 2 in the order of insertion, and the calls below use these
    // IDs.
    Invoice("1", "1", "2024-01-01", 1, 1, "00", 0, "1");
    Invoice("1", "2", "2024-01-01", 1, 1, "00", -1, "1");
    auto db = Database::Open(quarn::ShDbPath, quarn::DatabasePassword());
    // Writes each row as QuarnBZ followed directly by SCBZ: "-10" is -1 and 0, selected and not
    // saved, while "01" is 0 and 1, not selected and nothing to save.
    auto state = [&] {
        return platform::db::DbValueText(
            db->QueryValue("SELECT group_concat(QuarnBZ || SCBZ, ',') FROM (SELECT * FROM dzdz_fpxxb ORDER BY ID)"));
    };
    EXPECT_FALSE(quarn::HasPendingChanges(*db));
    quarn::SetPendingSelection(*db, 1, -1);
    quarn::SetPendingSelection(*db, 1, 0);  // the first earlier value is the one remembered
    quarn::SetPendingSelection(*db, 1, -1);
    quarn::SetPendingSelection(*db, 2, 0);
    EXPECT_TRUE(quarn::HasPendingChanges(*db));
    EXPECT_EQ(state(), "-10,00");
    // Invoice 1 went from 0 to -1, 0 and -1 again, yet returns to its 0 from before the first
    // change. Invoice 2 returns to -1, and both get their SCBZ of 1 back.
    quarn::DiscardPendingChanges(*db);
    EXPECT_EQ(state(), "01,-11");
    EXPECT_FALSE(quarn::HasPendingChanges(*db));

    quarn::SetPendingSelection(*db, 1, -1);
    // Keeping drops the remembered values, so the discard after it has nothing to put back. SCBZ
    // stays 0, so keeping does not by itself mark the row as saved.
    quarn::KeepPendingChanges(*db);
    quarn::DiscardPendingChanges(*db);
    EXPECT_EQ(state(), "-10,-11");
}

TEST_F(QuarnDb, LocalAbnormalRowsDeleted) {
    // Status "06" is removed and "00" stays, so one row must be left.
    Invoice("1", "1", "2024-01-01", 1, 1, "06");
    Invoice("1", "2", "2024-01-01", 1, 1, "00");
    ASSERT_TRUE(quarn::DeleteLocalAbnormal());
    EXPECT_EQ(quarn::QuerySqlInt("SELECT COUNT(*) FROM dzdz_fpxxb", quarn::ShDbPath), 1);
}

}  // namespace
