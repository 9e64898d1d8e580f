// The data module over real encrypted files: opening with the password, the schema upgrade (twice, and
// from an old layout with rows), the amount-correction guards, the settings rows, error reports and
// the indexes behind every invoice look-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/db/Database.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/core/EnterpriseSchema.h"
#include "velto/core/Tdbm.h"

using namespace velto;
using namespace platform::db;

using testsupport::TempDir;

namespace {

// One message box as the module's reporter delivered it.
struct Message {
    std::string text, caption;
    MessageIcon icon;
};

// Each test gets its own folder and a module that is configured but not yet open. Tests of old
// layouts write their file first and then let the module open it; the others call CreateAndOpen.
class TdbmTest : public ::testing::Test {
protected:
    // Opens nothing, because several tests must place an old file in the folder before the module
    // sees it.
    void SetUp() override { Attach(module, "pw-123456"); }
    // The two modes are globals, so a test that stopped halfway would otherwise hand its
    // correction mode to the next one.
    void TearDown() override {
        FpAmountCorrectionMode = 0;
        YsAmountCorrectionMode = 0;
    }
    // The callbacks write into the fixture's own lists, so messages of a second module attached
    // here land in the same boxes and statuses as those of the first.
    void Attach(Tdbm& m, const std::string& password) {
        m.SetDatabasePassword(password);
        m.SetReporter({[this](const std::string& t, const std::string& c, MessageIcon i) { boxes.push_back({t, c, i}); },
                       [this](const std::string& t) { statuses.push_back(t); }});
    }
    // Ends in a slash because the database name is appended to it directly.
    std::string Folder() { return dir.Path() + "/91440300MA5ABCDE1X/"; }
    std::string DbPath() { return Folder() + kEnterpriseDatabaseName; }
    void CreateAndOpen() {
        std::filesystem::create_directories(Folder());
        module.CreateDatabaseFile(DbPath());
        ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    }
    // Dereferences the module's connection, so it may be used only while a database is open.
    Database& Db() { return *module.DAODatabase1(); }

    // Declared before the module and therefore destroyed after it, so the folder object outlives
    // the module that has a file open in it.
    TempDir dir;
    Tdbm module;
    std::vector<Message> boxes;
    std::vector<std::string> statuses;
};

// Everything SQLite keeps of a schema, in a fixed order.
std::string SchemaDump(Database& db) {
    std::string dump;
    // The fixed order makes two dumps comparable as plain strings, whatever order the tables and
    // indexes were created in.
    auto statement = db.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    while (statement.Step())
        for (int c = 0; c < 3; ++c) dump += DbValueText(statement.Column(c)) + (c == 2 ? "\n" : " ");
    return dump;
}

// Sets the schema version kept in the file, as if it had been written by an older program.
void SetFileVersion(const std::string& path, int version) { Database::Open(path, "pw-123456")->SetUserVersion(version); }

}  // namespace

// Three openings are compared: the right password, a wrong one, and a folder that does not exist.
// Each failure must return false and raise exactly one message box.
TEST_F(TdbmTest, OpensWithThePasswordAndReportsAWrongOne) {
    CreateAndOpen();
    EXPECT_TRUE(module.Connected());
    EXPECT_TRUE(module.fpTab.Active());
    EXPECT_TRUE(boxes.empty());
    // Closed first so that the second module opens the file by itself, with no connection of the
    // first still on it.
    module.CloseDatabase();

    Tdbm other;
    Attach(other, "wrong");
    EXPECT_FALSE(other.OpenDatabaseFile(Folder()));
    EXPECT_FALSE(other.Connected());
    ASSERT_EQ(boxes.size(), 1u);
    // The caption carries the full path, which tells the user which file was refused; the text
    // must mention the password.
    EXPECT_EQ(boxes[0].caption, DbPath());
    EXPECT_NE(boxes[0].text.find("密码"), std::string::npos) << boxes[0].text;

    // Emptied so that the count below covers the missing file alone.
    boxes.clear();
    EXPECT_FALSE(other.OpenDatabaseFile(dir.Path() + "/nowhere/"));
    ASSERT_EQ(boxes.size(), 1u) << "a missing file is reported, not created";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/nowhere"));
}

// Running the upgrade again must be harmless both when the version says it is done and when the
// version is lost, so the whole schema text is compared after each run.
TEST_F(TdbmTest, UpgradeTwiceGivesTheSameSchema) {
    CreateAndOpen();
    std::string once = SchemaDump(Db());
    // Checks the new file against the declared tables first; otherwise the later comparisons could
    // agree on an incomplete schema.
    for (const auto& table : enterprise_schema::Tables())
        for (const auto& column : table.columns) EXPECT_TRUE(Db().HasColumn(table.name, column.name)) << column.name;

    // The version is current here, so this run has nothing to add.
    module.dbMWUpdate(DbPath());
    EXPECT_EQ(SchemaDump(Db()), once);
    Db().SetUserVersion(0);  // as if the version were lost: every step looks again and changes nothing
    module.dbMWUpdate(DbPath());
    EXPECT_EQ(SchemaDump(Db()), once);
    // The version was set to 0 above, so finding the current one shows that the upgrade wrote it
    // again.
    EXPECT_EQ(Db().UserVersion(), enterprise_schema::kEnterpriseSchemaVersion);
    // Both report success when their table already exists, and leave its definition unchanged.
    EXPECT_TRUE(module.CreateFreightInvoiceTable());
    EXPECT_TRUE(module.CreateSubmittedInvoiceTable());
    EXPECT_EQ(SchemaDump(Db()), once);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TdbmTest, OldLayoutGainsEveryColumnWithoutLosingARow) {
    std::filesystem::create_directories(Folder());
    {
        // A file of an older edition: the first invoice columns with their old small types, goods lines
        // numbered by text, the transport table without its later columns, several tables missing.
        auto old = Database::Open(DbPath(), "pw-123456", Database::OpenMode::Create);
        // SQLite does not enforce sizes for declared types such as BYTE or SHORT, so 1912 fits
        // into these columns. The declarations still matter, because the upgrade must turn some of
        // them into INTEGER.
        old->Execute("CREATE TABLE RZ_FPDKL_MX (FPID TEXT, RZBM TEXT, RZYF SHORT, RZSJ DATETIME, TJCS BYTE, RZJG BYTE,"
                     " RGJZ BYTE, FPDM TEXT, FPHM TEXT, FPRQ DATE, FPGF TEXT, FPXF TEXT, FPJE REAL, FPSL BYTE,"
                     " FPSE REAL, FPMW TEXT, WXYY BYTE, YHID TEXT, LRSJ DATETIME, JMBB TEXT)");
        // With ID as text the lines would sort 1, 10, 2, 3.
        old->Execute("CREATE TABLE RZ_FPDKL_MX_QD (FPDM TEXT NOT NULL, FPHM TEXT NOT NULL, ID TEXT, WP_MC TEXT,"
                     " WP_DW TEXT, SL FLOAT, FPID TEXT NOT NULL)");
        old->Execute("CREATE TABLE RZ_YSFP_MX (FPID TEXT NOT NULL, rzyf BYTE, yfxj REAL, kjse REAL)");
        old->Execute("CREATE TABLE RZ_QYINFO (NSRSBH TEXT, FCHAO TEXT, NSRMC TEXT)");
        // Row i gets the key "key" + i, the amount 100 * i and a cipher of 84 equal digits, so
        // key2 holds 200.0, which is looked up after the upgrade.
        for (int i = 1; i <= 3; ++i)
            old->Execute("INSERT INTO RZ_FPDKL_MX (FPID, RZYF, RZJG, FPJE, FPMW) VALUES (?, 1912, 0, ?, ?)",
                         {"key" + std::to_string(i), 100.0 * i, std::string(84, char('0' + i))});
        // Inserted with 10 before 3, so neither insertion order nor text order can pass for the
        // numeric order expected later.
        for (const char* id : {"1", "2", "10", "3"})
            old->Execute("INSERT INTO RZ_FPDKL_MX_QD VALUES ('4400', '0001', ?, '货物', '个', 1, 'key1')", {std::string(id)});
        // The month is passed as text. The column's numeric affinity stores it as the number 1912,
        // which must survive the upgrade.
        old->Execute("INSERT INTO RZ_YSFP_MX VALUES ('ys1', '1912', 10.5, 0.32)");
        old->Execute("INSERT INTO RZ_QYINFO VALUES ('91440300MA5ABCDE1X', '0', '某某公司')");
    }
    // Opening runs the upgrade; there is no separate call. The block above has already closed the
    // old connection.
    ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    // The streamed text is evaluated only when the check fails, so boxes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    for (const auto& table : enterprise_schema::Tables())
        for (const auto& column : table.columns)
            EXPECT_TRUE(Db().HasColumn(table.name, column.name)) << table.name << "." << column.name;

    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")), 3);
    EXPECT_EQ(DbValueNumber(Db().QueryValue("SELECT FPJE FROM RZ_FPDKL_MX WHERE FPID = 'key2'")), 200.0);
    // The old table had no such column, so the value comes from the upgrade.
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT QD_BZ FROM RZ_FPDKL_MX WHERE FPID = 'key2'")), "N")
        << "the goods-list flag of old rows is 'N'";
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT NSRMC FROM RZ_QYINFO")), "某某公司");
    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT rzyf FROM RZ_YSFP_MX")), 1912);

    // Goods-line numbers are integers now and sort as numbers.
    std::vector<std::int64_t> ids;
    auto lines = Db().Prepare("SELECT ID FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID");
    lines.Bind(1, std::string("key1"));
    while (lines.Step()) ids.push_back(DbValueInteger(lines.Column(0)));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 10}));
    // typeof tells how the value itself is stored, which the column's declared type alone would
    // not prove.
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT typeof(ID) FROM RZ_FPDKL_MX_QD LIMIT 1")), "integer");
    // Month codes, counters and result codes are integers whatever the old file declared (a byte
    // cannot hold 1912).
    for (const char* table : {"RZ_FPDKL_MX", "RZ_YSFP_MX"})
        for (const auto& column : Db().Columns(table))
            if (Database::UpperName(column.name) == "RZYF" || Database::UpperName(column.name) == "TJCS" ||
                Database::UpperName(column.name) == "RZJG") {
                // Column names are compared in upper case above because the transport table spells
                // its month column in lower case.
                EXPECT_EQ(column.declaredType, "INTEGER") << table << "." << column.name;
            }
}

// Each case writes known amounts, edits one row through a dataset as the grid does, posts, and
// reads the result from the table. The guard works in two steps: Edit remembers the saved amounts
// if the mode is on, and Post compares the yuan part with them.
TEST_F(TdbmTest, AmountCorrectionGuardLetsOnlyJiaoAndFenChange) {
    CreateAndOpen();
    for (const char* id : {"k1", "k2"})
        Db().Execute("INSERT INTO RZ_FPDKL_MX (FPID, FPJE, FPSE) VALUES (?, 1234.56, 160.49)", {std::string(id)});
    Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, yfxj, kjse) VALUES ('y1', 1234.56, 160.49)");

    // The mode is given separately for Edit and Post because the guard depends on both moments.
    // The stored texts are what the table must hold afterwards: the typed values if accepted,
    // 1234.56 and 160.49 if refused.
    struct Case {
        const char* name;
        bool transport;
        int modeAtEdit, modeAtPost;
        const char* editedBefore;  // a row edited (and cancelled) just before, or null
        const char* amount;
        const char* tax;
        const char* storedAmount;
        const char* storedTax;
        bool refused;
    } cases[] = {
        {"jiao and fen may change", false, 1, 1, nullptr, "1234.78", "160.40", "1234.78", "160.40", false},
        {"a yuan digit may not", false, 1, 1, nullptr, "1235.56", "160.49", "1234.56", "160.49", true},
        {"only the tax's yuan restores both", false, 1, 1, nullptr, "1234.78", "161.49", "1234.56", "160.49", true},
        {"a whole number typed keeps the yuan", false, 1, 1, nullptr, "1234", "160.49", "1234.00", "160.49", false},
        {"mode off: unchecked", false, 0, 0, nullptr, "99.00", "1.00", "99.00", "1.00", false},
        {"another row than the saved one: unchecked", false, 0, 1, "k1", "99.00", "1.00", "99.00", "1.00", false},
        {"transport invoices: yuan refused", true, 1, 1, nullptr, "1300.56", "160.49", "1234.56", "160.49", true},
        {"transport invoices: fen accepted", true, 1, 1, nullptr, "1234.50", "160.41", "1234.50", "160.41", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // References, so that the same steps below drive either the VAT query or the transport
        // table with its own mode variable.
        DataSet& ds = c.transport ? module.YSTab : module.fpQuery;
        int& mode = c.transport ? YsAmountCorrectionMode : FpAmountCorrectionMode;
        const char* amountField = c.transport ? "yfxj" : "FPJE";
        const char* taxField = c.transport ? "kjse" : "FPSE";
        std::string row = c.transport ? "y1" : "k2";
        std::string table = c.transport ? "RZ_YSFP_MX" : "RZ_FPDKL_MX";
        // Earlier cases have changed the rows, so both amounts go back to 1234.56 and 160.49
        // before each one.
        Db().Execute("UPDATE " + table + " SET " + amountField + " = 1234.56, " + taxField + " = 160.49");
        statuses.clear();

        // Leaves k1 as the remembered row. The case then edits k2 with the mode off, which
        // remembers nothing new, and posts with it on. The guard must notice that the remembered
        // amounts belong to another row and let 99.00 through.
        if (c.editedBefore) {
            FpAmountCorrectionMode = 1;
            module.fpQuery.SetSql("select * from RZ_FPDKL_MX where FPID = ?");
            module.fpQuery.SetParams({std::string(c.editedBefore)});
            module.fpQuery.Open();
            module.fpQuery.Edit();
            module.fpQuery.Cancel();
        }
        ds.SetSql("select * from " + table + " where FPID = ?");
        ds.SetParams({row});
        ds.Open();
        // Has to be set before Edit, since that is when the old amounts are remembered.
        mode = c.modeAtEdit;
        ds.Edit();
        ds.SetValue(amountField, std::string(c.amount));  // as the grid cell hands the typed text over
        ds.SetValue(taxField, std::string(c.tax));
        // Set again between the edit and the post, so a case can switch the mode on while a row is
        // already being edited.
        mode = c.modeAtPost;
        ds.Post();

        // Read with a separate query, so the check sees what reached the table and not what the
        // dataset still holds.
        DbValue amount = Db().QueryValue("SELECT " + std::string(amountField) + " FROM " + table + " WHERE FPID = ?", {row});
        DbValue tax = Db().QueryValue("SELECT " + std::string(taxField) + " FROM " + table + " WHERE FPID = ?", {row});
        // With true the text has two decimals, so a typed "1234" is compared as "1234.00".
        EXPECT_EQ(DbValueText(amount, true), c.storedAmount);
        EXPECT_EQ(DbValueText(tax, true), c.storedTax);
        // Compares in both directions: a refusal must end with this status text, and an accepted
        // change must not. The emptiness test comes first because back() needs an element.
        EXPECT_EQ(!statuses.empty() && statuses.back() == "通过发票数据修正只能修正发票金额税额的角、分。", c.refused);
        FpAmountCorrectionMode = YsAmountCorrectionMode = 0;
    }
}

// Settings live in two tables, one row for the enterprise and one for the network. Covered are
// empty tables, the first save, a second row that must stay untouched, and loading with and
// without the launcher flag.
TEST_F(TdbmTest, SettingsRowsLoadAndSave) {
    CreateAndOpen();
    EnterpriseSettings s;
    s.NSRMC = "unchanged";
    // Loading from empty tables still succeeds, so true does not mean that a row was found.
    ASSERT_TRUE(module.LoadEnterpriseSettings(s, false));
    EXPECT_EQ(s.NSRMC, "unchanged") << "empty tables leave the members as they are";

    s.NSRSBH = "91440300MA5ABCDE1X";
    s.NSRMC = "深圳某某有限公司";
    s.PROXY = "proxy.example";
    s.XPORT = 3128;
    s.PORT = 443;
    // Deliberately neither 0 nor 1: it must be stored as 1, and come back as 1 in the load further
    // down.
    s.HANGUP = 5;
    s.IntimeMode = 1;
    s.AutoCommit = 0;
    ASSERT_TRUE(module.SaveEnterpriseSettings(s));
    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT count(*) FROM RZ_QYINFO")), 1) << "a row was appended";
    // The test never sets this column; the save fills it when it appends the row.
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT FCHAO FROM RZ_QYINFO")), "0");
    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT HANGUP FROM RZ_NET_PARA")), 1) << "flags are stored as 0 or 1";

    // A second row is never touched.
    Db().Execute("INSERT INTO RZ_NET_PARA (SERVER, PORT) VALUES ('second', 1)");
    s.SERVER = "first";
    ASSERT_TRUE(module.SaveEnterpriseSettings(s));
    // Had the save updated both rows, this would read "first,first".
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT group_concat(SERVER, ',') FROM RZ_NET_PARA")), "first,second");

    // Stands for values handed over before loading. With the flag set, the stored proxy.example
    // and 3128 must not replace them, while the other members do come from the tables.
    EnterpriseSettings launcher;
    launcher.PROXY = "from-launcher";
    launcher.XPORT = 8080;
    ASSERT_TRUE(module.LoadEnterpriseSettings(launcher, true));
    EXPECT_EQ(launcher.NSRMC, "深圳某某有限公司");
    EXPECT_EQ(launcher.PORT, 443);
    EXPECT_EQ(launcher.HANGUP, 1);
    EXPECT_EQ(launcher.IntimeMode, 1);
    EXPECT_EQ(launcher.AutoCommit, 0);
    EXPECT_EQ(launcher.PROXY, "from-launcher") << "a launcher start keeps the launcher's proxy";
    EXPECT_EQ(launcher.XPORT, 8080);
    EnterpriseSettings plain;
    ASSERT_TRUE(module.LoadEnterpriseSettings(plain, false));
    EXPECT_EQ(plain.PROXY, "proxy.example");
    EXPECT_EQ(plain.XPORT, 3128);
    EXPECT_TRUE(boxes.empty());
}

// First a save that fails in its second table, then a post that fails in the dataset. Both must
// leave the stored data and the dataset's state as if nothing had been tried.
TEST_F(TdbmTest, AFailedSaveIsReportedCancelledAndRolledBack) {
    CreateAndOpen();
    EnterpriseSettings s;
    s.NSRMC = "before";
    // This save must succeed first: it creates the network row, and the trigger below fires only
    // when an existing row is updated.
    ASSERT_TRUE(module.SaveEnterpriseSettings(s));
    // Refuses the network row only, so the update of the enterprise row can succeed on its own and
    // has to be undone.
    Db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON RZ_NET_PARA BEGIN SELECT RAISE(ABORT, 'refused by test'); END");

    s.NSRMC = "after";
    EXPECT_FALSE(module.SaveEnterpriseSettings(s));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("refused by test"), std::string::npos);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT NSRMC FROM RZ_QYINFO")), "before")
        << "the enterprise row is not saved without its network row";
    // The failed save also closes the settings dataset, so no edit is left pending on it.
    EXPECT_EQ(module.neTab.GetState(), DataSet::State::Inactive);

    // A failed post through fpTab shows the engine's message in the status line and reaches the poster;
    // the store then cancels the edit and reports "错误: ".
    module.fpTab.Append();
    // A default DbValue is NULL, which the column's constraint rejects at Post.
    module.fpTab.SetValue("FPID", DbValue{});  // FPID is NOT NULL
    try {
        module.fpTab.Post();
        // Reached only if Post did not throw. It records a failure without ending the test.
        ADD_FAILURE() << "posted a row without a key";
    } catch (const DbError& error) {
        ASSERT_FALSE(statuses.empty());
        EXPECT_NE(statuses.back().find("NOT NULL"), std::string::npos) << statuses.back();
        // Called with the dataset still in its failed edit; this call cancels the edit, hence the
        // Browse state checked next.
        module.ReportStoreError(&module.fpTab, error, "保存数据出错", MessageIcon::Exclamation);
    }
    EXPECT_EQ(module.fpTab.GetState(), DataSet::State::Browse);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(statuses.back().rfind("错误: ", 0), 0u) << statuses.back();
    EXPECT_EQ(boxes.back().caption, "保存数据出错");
}

// Asks SQLite for its plan instead of measuring time, so a dropped or reordered index fails here
// even with empty tables.
TEST_F(TdbmTest, InvoiceLookUpsUseAnIndex) {
    CreateAndOpen();
    // Only the goods-line query has an ORDER BY, so its index has to supply the rows in ID order
    // as well as find them.
    const char* lookUps[] = {
        "SELECT * FROM RZ_FPDKL_MX WHERE FPID = ?",
        "SELECT * FROM RZ_FPDKL_MX WHERE FPMW = ?",
        "SELECT * FROM RZ_FPDKL_MX WHERE FPDM = ? AND FPHM = ?",
        "SELECT * FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID",
        "SELECT * FROM RZ_YSFP_MX WHERE FPID = ?",
        "SELECT * FROM RZ_TJRZ_FP_DKL_MX WHERE FPDM = ? AND FPHM = ?",
    };
    for (const char* sql : lookUps) {
        // The plan is made without running the query, so the placeholders may stay unbound. The
        // readable description is the last column of each plan row.
        auto plan = Db().Prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
        std::string details;
        while (plan.Step()) details += DbValueText(plan.Column(plan.ColumnCount() - 1)) + "; ";
        EXPECT_NE(details.find("USING INDEX"), std::string::npos) << sql << " -> " << details;
        // SQLite names a temporary B-tree when it must sort the rows itself; its absence shows
        // that the index already gives the wanted order.
        EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << sql << " -> " << details;
    }
}

// An older file with a column this program does not know and a row without a key: the tables that
// must be rebuilt keep every column and every row, NULLs included, and a copy of the file as it was is
// kept beside it before the first rebuild (and never replaced later).
TEST_F(TdbmTest, RebuildKeepsUnknownColumnsAndRowsWithoutAKey) {
    std::filesystem::create_directories(Folder());
    {
        auto old = Database::Open(DbPath(), "pw-123456", Database::OpenMode::Create);
        // The small month and result types force a rebuild, since SQLite cannot change a column's
        // declared type in place. BEIZHU and CHECKED_BY are the columns absent from the program's
        // own schema.
        old->Execute("CREATE TABLE RZ_FPDKL_MX (FPID TEXT, RZYF SHORT, RZJG BYTE, FPDM TEXT, FPHM TEXT, FPJE REAL,"
                     " FPMW TEXT, BEIZHU TEXT DEFAULT '无', CHECKED_BY TEXT NOT NULL DEFAULT 'sys')");
        // A text key may be NULL here, because the old table declares no NOT NULL for it.
        old->Execute("INSERT INTO RZ_FPDKL_MX VALUES (NULL, 1912, 0, '4400', '0001', 10.5, 'mw1', '手工录入', 'li')");
        old->Execute("INSERT INTO RZ_FPDKL_MX VALUES ('key2', 1913, 7, '4400', '0002', 20.25, 'mw2', NULL, 'wang')");
    }
    // Taken after the block has closed the old connection, so these are the bytes of the finished
    // file.
    const std::string before = testsupport::ReadFileBytes(DbPath());
    // Two failed reads could both give empty bytes and compare equal, so the copy check below
    // needs this one first.
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(testsupport::ReadFileBytes(DbPath() + ".before-upgrade"), before);

    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")), 2);
    // Found by its invoice number, since a row without a key cannot be looked up by key.
    EXPECT_TRUE(DbIsNull(Db().QueryValue("SELECT FPID FROM RZ_FPDKL_MX WHERE FPHM = '0001'")));
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT BEIZHU FROM RZ_FPDKL_MX WHERE FPHM = '0001'")), "手工录入");
    // The column has a default, but an explicit NULL must be copied as NULL and not replaced by
    // it.
    EXPECT_TRUE(DbIsNull(Db().QueryValue("SELECT BEIZHU FROM RZ_FPDKL_MX WHERE FPHM = '0002'")));
    EXPECT_EQ(DbValueText(Db().QueryValue("SELECT CHECKED_BY FROM RZ_FPDKL_MX WHERE FPID = 'key2'")), "wang");
    EXPECT_EQ(DbValueInteger(Db().QueryValue("SELECT RZYF FROM RZ_FPDKL_MX WHERE FPID = 'key2'")), 1913);
    EXPECT_EQ(DbValueNumber(Db().QueryValue("SELECT FPJE FROM RZ_FPDKL_MX WHERE FPID = 'key2'")), 20.25);
    // Both start false, so a column that vanished in the rebuild fails the checks after the loop.
    bool sawBeizhu = false, sawChecked = false;
    for (const auto& column : Db().Columns("RZ_FPDKL_MX")) {
        if (column.name == "RZYF") {
            EXPECT_EQ(column.declaredType, "INTEGER");
        }
        if (column.name == "FPID") {
            EXPECT_FALSE(column.notNull) << "no NOT NULL the old column did not have";
        }
        // The default is reported as SQL text, so the quotes belong to the expected value.
        if (column.name == "BEIZHU") sawBeizhu = column.defaultValue == "'无'";
        if (column.name == "CHECKED_BY") sawChecked = column.notNull && column.defaultValue == "'sys'";
    }
    EXPECT_TRUE(sawBeizhu) << "the unknown column keeps its declaration";
    EXPECT_TRUE(sawChecked);
    for (const auto& column : enterprise_schema::FindTable("RZ_FPDKL_MX")->columns)
        EXPECT_TRUE(Db().HasColumn("RZ_FPDKL_MX", column.name)) << column.name;

    // A later upgrade leaves the first copy alone.
    module.CloseDatabase();
    // Version 0 makes the next opening run the upgrade again, this time on a file that already
    // differs from the first copy. Overwriting that copy would lose the only image of the old
    // layout.
    SetFileVersion(DbPath(), 0);
    ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
    EXPECT_EQ(testsupport::ReadFileBytes(DbPath() + ".before-upgrade"), before);
}

// Rows a rebuild cannot carry (here two submitted invoices that break the table's unique index) stop
// the upgrade with a message naming the table; the file stays byte for byte as it was.
TEST_F(TdbmTest, RowsARebuildCannotCarryLeaveTheFileAsItWas) {
    std::filesystem::create_directories(Folder());
    {
        auto old = Database::Open(DbPath(), "pw-123456", Database::OpenMode::Create);
        old->Execute("CREATE TABLE RZ_TJRZ_FP_DKL_MX (FPID TEXT NOT NULL, RZBM TEXT NOT NULL, RZYF SHORT, FPDM TEXT"
                     " NOT NULL, FPHM TEXT NOT NULL, FPMW TEXT NOT NULL)");
        // Both rows are identical, so the second one violates the unique index of the rebuilt
        // table.
        for (int i = 0; i < 2; ++i)
            old->Execute("INSERT INTO RZ_TJRZ_FP_DKL_MX VALUES ('k1', 'b', 1912, '4400', '0001', 'mw')");
    }
    const std::string before = testsupport::ReadFileBytes(DbPath());
    // Called directly instead of through OpenDatabaseFile, so the single message counted below
    // comes from the upgrade itself.
    module.dbMWUpdate(DbPath());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("RZ_TJRZ_FP_DKL_MX"), std::string::npos) << boxes[0].text;
    // The message must also tell the user that the file was left unchanged, which the next check
    // confirms byte for byte.
    EXPECT_NE(boxes[0].text.find("保持原样"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(testsupport::ReadFileBytes(DbPath()), before);
    auto db = Database::Open(DbPath(), "pw-123456");
    // A new SQLite file has user version 0, so the next opening will see that the upgrade is still
    // to be done.
    EXPECT_EQ(db->UserVersion(), 0);
    // The old file lacked this table. Its absence shows that the failed step undid the whole
    // upgrade and not just its own table.
    EXPECT_FALSE(db->HasTable("RZ_FPDKL_MX")) << "no other step stays either";
}
