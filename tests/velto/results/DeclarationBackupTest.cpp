// The declaration export and the backup and restore over a fixture database: statements, archive
// names, a backup read back and restored row for row, a failed archive that deletes nothing, and
// keys already stored skipped on restore.
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/rules/DeclarationBackup.h"

using namespace velto::results;
using platform::db::DbDateTime;

namespace {

namespace fs = std::filesystem;

// Every test starts from the same four invoices, k1 to k4, and works through the module and
// database of the base class. Messages are collected in shown instead of being displayed, so the
// tests read the last one from shown.back().
class DeclarationBackupTest : public batchtest::BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        // k1 and k2 lie one second apart on either side of the end of August, which tests the
        // bounds of a period. k3 has no certification time, and k4 belongs to July.
        Add({"k1", "00000001", 0, 1, "2019-08-27 09:00:00", "2019-08-31 23:59:59"});
        Add({"k2", "00000002", 0, 1, "2019-08-27 09:00:00", "2019-09-01 00:00:00"});
        Add({"k3", "00000003", 255, 0, "2019-08-15 09:00:00"});
        Add({"k4", "00000004", 2, 2, "2019-07-01 09:00:00", "2019-07-02 10:00:00"});
        Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1912 WHERE FPID = 'k1'");
        Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1913 WHERE FPID = 'k2'");
        // The NULL buyer number gives the restore a column that must come back as NULL.
        Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1911, FPGF = NULL WHERE FPID = 'k4'");
        fs::create_directories(Folder() + "BKUP");
    }
    // The clock is fixed, so names and dates in the output are predictable. No progress callback
    // is set; a test that wants one assigns env.progress afterwards. The message callback captures
    // this and must not outlive the test.
    BackupEnvironment Env() {
        return {module, sys, [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                nullptr, DbDateTime{2026, 12, 14, 10, 20, 30}};
    }
    // Runs the query on module.fpQuery and leaves it open. Several tests call this only for that
    // effect and ignore the keys, because ExportDeclaration afterwards reads its rows from the
    // same query object.
    std::vector<std::string> Keys(const SqlQuery& query) {
        module.fpQuery.SetSql(query.sql);
        module.fpQuery.SetParams(query.params);
        module.fpQuery.Open();
        std::vector<std::string> keys;
        for (module.fpQuery.First(); !module.fpQuery.Eof(); module.fpQuery.Next()) keys.push_back(module.fpQuery.AsString("FPID"));
        return keys;
    }
    // Every stored column of both tables a backup covers (the file does not tell an empty text from
    // NULL; a restore stores NULL for both).
    std::string Dump() {
        std::string dump;
        // The fixed sort order makes two dumps comparable even when a restore inserts the rows in
        // another order than before.
        for (const char* sql : {"SELECT * FROM RZ_FPDKL_MX ORDER BY FPID", "SELECT * FROM RZ_FPDKL_MX_QD ORDER BY FPID, ID"}) {
            auto rows = Db().Prepare(sql);
            while (rows.Step()) {
                for (int c = 0; c < rows.ColumnCount(); ++c) {
                    dump += platform::db::DbValueText(rows.Column(c)) + "|";
                }
                dump += "\n";
            }
        }
        return dump;
    }
};

}  // namespace

TEST_F(DeclarationBackupTest, DeclarationPeriodsAndFile) {
    // The end date covers its whole day: k1 at 23:59:59 on 31 August is selected, k2 at midnight
    // on 1 September is not.
    DeclarationCriteria august{false, DbDateTime{2019, 8, 1}, DbDateTime{2019, 8, 31}, 0, 0};
    EXPECT_EQ(Keys(BuildDeclarationQuery(august)), std::vector<std::string>{"k1"});
    // With the flag set, the period comes from year and month, and the dates stay empty. September
    // 2019 finds k2, whose RZYF is 1913.
    DeclarationCriteria month{true, std::nullopt, std::nullopt, 2019, 9};
    EXPECT_EQ(Keys(BuildDeclarationQuery(month)), std::vector<std::string>{"k2"});
    // Without any bounds the certified rows k1 and k2 remain; k3 and k4 are left out although no
    // date excludes them.
    DeclarationCriteria all{false, std::nullopt, std::nullopt, 0, 0};
    EXPECT_EQ(Keys(BuildDeclarationQuery(all)), (std::vector<std::string>{"k1", "k2"}));

    Db().Execute("UPDATE RZ_FPDKL_MX SET FPGF = NULL WHERE FPID = 'k2'");
    // Opens the query again after the update, so that the export sees the NULL buyer number of k2
    // as its second row.
    Keys(BuildDeclarationQuery(all));
    const std::string path = ExportDeclaration(Folder() + "DATA", module.fpQuery, module, sys,
                                               [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                                               DbDateTime{2026, 12, 14, 10, 20, 30});
    // The name is made of the RZ00102 code, the taxpayer number and the time passed in, 2026-12-14
    // 10:20:30 giving 20261214102030.
    EXPECT_EQ(path, Folder() + "DATA/RZ00102" + batchtest::kTaxpayer + "20261214102030.xml");
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    EXPECT_EQ(batchtest::Out(testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[2]/gf)' " + path)), "(null)");
    // The date is taken from the certification time of k1, 31 August, with the time of day
    // dropped; its other time would give 27 August.
    EXPECT_EQ(batchtest::Out(testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[1]/rq)' " + path)), "2019-08-31");
    EXPECT_EQ(shown.back().caption, "传出完成");
    // An empty folder name gives an empty path, and this way out needs no message callback.
    EXPECT_TRUE(ExportDeclaration("", module.fpQuery, module, sys, nullptr, DbDateTime{}).empty());
    // The export does not create missing parent folders; it reports that the file cannot be
    // created.
    ExportDeclaration(Folder() + "missing/folder", module.fpQuery, module, sys,
                      [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                      DbDateTime{2026, 12, 14});
    EXPECT_EQ(shown.back().text, "无法创建数据传出文件。");
}

TEST_F(DeclarationBackupTest, ACertifiedRowWithoutItsDatesIsLeftOutAndNamed) {
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZSJ = NULL WHERE FPID = 'k2'");
    // k2 is still selected without its certification time, because the search by month goes by
    // RZYF.
    Keys(BuildDeclarationQuery(DeclarationCriteria{true, std::nullopt, std::nullopt, 2019, 9}));
    auto message = [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); };
    // k2 alone is selected and has no certification time: no file at all.
    EXPECT_TRUE(ExportDeclaration(Folder() + "DATA", module.fpQuery, module, sys, message, DbDateTime{2026, 12, 14, 10, 20, 30}).empty());
    EXPECT_EQ(shown.back().text, "以下发票没有开票日期或认证时间，未写入传出文件：\n发票代码 4400191130 发票号码 00000002");

    // Changing only RZYF brings k1 into the same month, so the query now gives one complete row
    // and one without its time.
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1913 WHERE FPID = 'k1'");
    Keys(BuildDeclarationQuery(DeclarationCriteria{true, std::nullopt, std::nullopt, 2019, 9}));
    const std::string path =
        ExportDeclaration(Folder() + "DATA", module.fpQuery, module, sys, message, DbDateTime{2026, 12, 14, 10, 20, 31});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    // The head counts the rows written and not the rows selected: two were selected and one was
    // left out.
    EXPECT_EQ(batchtest::Out(testsupport::RunCommand("xmllint --xpath 'string(/body/head/rows)' " + path)), "1");
    EXPECT_EQ(batchtest::Out(testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[1]/hm)' " + path)), "00000001");
    // A missing date must not reach the file as a row of zeros.
    EXPECT_EQ(testsupport::ReadFileBytes(path).find("0000-00-00"), std::string::npos);
    EXPECT_EQ(shown.back().caption, "传出完成");
}

TEST_F(DeclarationBackupTest, ArchiveNames) {
    // Only the History name uses this range. The other kinds build theirs from the date passed in,
    // so the same range goes along with them without effect.
    BackupRange range{2019, 8, 2019, 10, };
    const std::string f = "/b/";
    EXPECT_EQ(BackupArchiveName(BackupKind::History, f, DbDateTime{2026, 12, 14}, range), "/b/BAK201908-201910.zip");
    EXPECT_EQ(BackupArchiveName(BackupKind::CurrentMonth, f, DbDateTime{2026, 12, 4}, range), "/b/BAK20261204.zip");
    EXPECT_EQ(BackupArchiveName(BackupKind::PreviousMonth, f, DbDateTime{2026, 12, 4}, range), "/b/BAK202611.zip");
    // The previous month has to cross the year: January 2027 gives December 2026.
    EXPECT_EQ(BackupArchiveName(BackupKind::PreviousMonth, f, DbDateTime{2027, 1, 4}, range), "/b/BAK202612.zip");
    EXPECT_EQ(BackupArchiveName(BackupKind::All, f, DbDateTime{2026, 12, 4}, range), "/b/BAK20261204-all.zip");
    BackupRange january;
    // The range is an output here: the call fills it with the months its query covers, and it must
    // agree with the archive name above.
    FixedBackupQuery(BackupKind::PreviousMonth, DbDateTime{2027, 1, 4}, january);
    EXPECT_EQ(january.fromYear, 2026);
    EXPECT_EQ(january.fromMonth, 12);
}

TEST_F(DeclarationBackupTest, BackupDeleteAndRestoreRoundTrip) {
    const std::string before = Dump();
    BackupRange range;
    SqlQuery august = BuildBackupQuery(2019, 8, 2019, 8, range);
    // k2 shares its first time, 27 August, with k1 but was certified on 1 September and is not
    // part of August. k3 is included even though it has no certification time.
    EXPECT_EQ(Keys(august), (std::vector<std::string>{"k1", "k3"}));
    const std::string archive = Folder() + "BKUP/BAK201908-201908.zip";
    BackupEnvironment env = Env();
    // The flag asks for the backed-up rows to be deleted once the archive is written. The XML file
    // stays beside the zip.
    ASSERT_TRUE(RunBackup(august, range, archive, true, env));
    EXPECT_TRUE(fs::exists(Folder() + "BKUP/BAK201908-201908.xml"));
    // Both hold the invoices in clear: their owner alone may read them.
    for (const std::string& path : {Folder() + "BKUP/BAK201908-201908.xml", archive})
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << path;
    // Two of the four invoices were backed up and removed; k2 and k4 stay.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 2);
    // testzip() returns None when every entry passes its checksum. The entry name carries no
    // folder, only the file name.
    auto zip = testsupport::RunCommand("python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); print(z.testzip(), z.namelist())' " + archive);
    EXPECT_EQ(zip.out, "None ['BAK201908-201908.xml']\n");

    std::vector<BackupRow> rows;
    ASSERT_EQ(LoadBackupArchive(archive, env, rows), 2);
    bool ended = false;
    // The callback runs only when something was restored, together with the message that asks for
    // a new login. The second restore below stores nothing and must not call it.
    EXPECT_EQ(RestoreRows(rows, env, [&ended] { ended = true; }), 2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(shown.back().text, "已成功恢复了 2 条记录到认证数据库中。请重新登录本系统。");
    EXPECT_EQ(Dump(), before);

    // Restored again: every key is stored already.
    ended = false;
    EXPECT_EQ(RestoreRows(rows, env, [&ended] { ended = true; }), 0);
    EXPECT_FALSE(ended);
    EXPECT_EQ(shown.back().text, "数据库恢复过程已完成，没有恢复任何数据到认证数据库中。");
}

TEST_F(DeclarationBackupTest, ABackupRestoredIntoAnEmptyEnterpriseGivesBackEveryColumnAndGoodsLine) {
    // Fills the columns that the plain fixture leaves at simple values, with markup characters and
    // with amounts such as 12345.67 and 0.1, so that a column lost or rounded on the way shows up
    // in the dump.
    Db().Execute("UPDATE RZ_FPDKL_MX SET QD_BZ = 'Y', HZMW = '0A1B', GF_QYMC = '购方<有限>公司', FPLX = 'Z', GDZC = '1', "
                 "BDJG = '000000001', JMBB = '02', WXYY = 3, YHID = 'czy01', FPSL = 17, FPJE = 12345.67, FPSE = 0.1, "
                 "JQBH = '499099123456', MYTX = '01', RGJZ = 1 WHERE FPID = 'k1'");
    // Ids 1, 2 and 10 are not consecutive, so a restore has to keep the stored id and not count
    // the lines afresh. The quantities 2.5e-05 and 1234.5678 must survive being written as text.
    AddLine("k1", "00000001", 1, "螺丝<M8>&垫圈", 3);
    AddLine("k1", "00000001", 2, "垫圈", 2.5e-05);
    AddLine("k1", "00000001", 10, "弹簧", 1234.5678);
    AddLine("k4", "00000004", 1, "扳手", 1);
    // A NULL unit is used because a restore stores NULL for an empty text, which would otherwise
    // differ from the dump taken before.
    Db().Execute("UPDATE RZ_FPDKL_MX_QD SET WP_DW = NULL WHERE FPID = 'k4'");
    const std::string before = Dump();
    // Makes sure that the dump really contains goods lines; without them the comparison at the end
    // would prove less.
    ASSERT_NE(before.find("弹簧"), std::string::npos);

    BackupRange range;
    const std::string archive = Folder() + "BKUP/BAK20261214-all.zip";
    BackupEnvironment env = Env();
    // Four zeros set no limits, so all four invoices go into the archive.
    ASSERT_TRUE(RunBackup(BuildBackupQuery(0, 0, 0, 0, range), range, archive, true, env));
    // Deleting the backed-up rows takes their goods lines too.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX_QD"), 0);
    Db().Execute("DELETE FROM RZ_FPDKL_MX");

    std::vector<BackupRow> rows;
    ASSERT_EQ(LoadBackupArchive(archive, env, rows), 4);
    EXPECT_EQ(RestoreRows(rows, env, [] {}), 4);
    EXPECT_EQ(Dump(), before);
}

// A restore is one transaction over the whole archive; a row that cannot be stored (a key stored
// already, a value that is no number, a goods line the table refuses after its invoice went in) is
// skipped whole, and the rows around it are stored.
TEST_F(DeclarationBackupTest, ARestoreSkipsEachBadRowWholeAndKeepsTheOthers) {
    AddLine("k1", "00000001", 1, "螺丝", 3);
    BackupRange range;
    const std::string archive = Folder() + "BKUP/BAK20261214-all.zip";
    BackupEnvironment env = Env();
    // Here the flag is false and the rows stay in the database; the test itself then removes all
    // but k4, which becomes the key that is stored already.
    ASSERT_TRUE(RunBackup(BuildBackupQuery(0, 0, 0, 0, range), range, archive, false, env));
    std::vector<BackupRow> rows;
    ASSERT_EQ(LoadBackupArchive(archive, env, rows), 4);
    Db().Execute("DELETE FROM RZ_FPDKL_MX_QD");
    Db().Execute("DELETE FROM RZ_FPDKL_MX WHERE FPID <> 'k4'");
    struct Bad {
        const char* key;
        const char* why;
    } bad[] = {{"k4", "stored already"}, {"k3", "a result that is no number"}, {"k1", "a goods line without its code"}};
    // The faults are put into the loaded rows and not into the archive, so loading has nothing to
    // refuse and the restore meets them.
    for (BackupRow& row : rows) {
        if (row.columns["FPID"] == "k3") row.columns["RZJG"] = "x1";
        if (row.columns["FPID"] == "k1") {
            ASSERT_EQ(row.goodsLines.size(), 1u);
            // The invoice k1 itself is valid, so it can be inserted before its goods line fails;
            // the restore then has to take the invoice back out.
            row.goodsLines[0]["FPDM"] = "";
        }
    }
    std::vector<int> progress;
    env.progress = [&progress](int percent) { progress.push_back(percent); };
    // Of the four rows k4, k3 and k1 fail, each for its own reason, and only k2 is stored.
    EXPECT_EQ(RestoreRows(rows, env, [] {}), 1);
    EXPECT_EQ(shown.back().text, "已成功恢复了 1 条记录到认证数据库中。请重新登录本系统。");
    for (const Bad& b : bad) {
        // k4 is skipped in this check because it was in the table before the restore and has to
        // stay there.
        if (std::string(b.key) == "k4") continue;
        EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPID = '" + std::string(b.key) + "'"), 0) << b.why;
    }
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX_QD"), 0) << "no goods line of a skipped invoice";
    // The two are k4, which was never removed, and the restored k2.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 2);
    ASSERT_FALSE(progress.empty());
    // Skipped rows count towards progress as well, so it ends at 100 although three of four were
    // not stored.
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(DeclarationBackupTest, ABackupInThePlainRowLayoutStillRestores) {
    // Eleven lines per row, "(null)" for empty values, no extra line and no goods lines.
    const std::string xml = platform::text::Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"GBK\" ?>\r\n<body>\r\n<head>\r\n  <code>RZBACKUP</code>\r\n"
        "  <title>认证结果备份数据</title>\r\n  <nsr>91440300MA5ABCDE1X</nsr>\r\n  <file>BAK201908.xml</file>\r\n"
        "  <from>201908</from><to>201908</to>\r\n  <scrq>20190910</scrq>\r\n  <rows>1</rows>\r\n</head>\r\n<data>\r\n"
        "  <row id=\"1\">\r\n"
        "    <id>k9</id><bm>0101</bm><yf>1912</yf><lr>2019-08-27 09:00:00</lr>\r\n"
        "    <jg>0</jg>\r\n"
        "    <sj>(null)</sj>\r\n"
        "    <cs>1</cs><jz>0</jz>\r\n"
        "    <dm>4400191130</dm><hm>00000009</hm>\r\n"
        "    <gf>91440300MA5ABCDE1X</gf><xf>91110108MA0000000K</xf>\r\n"
        "    <kr>20190827</kr>\r\n"
        "    <je>100.5</je><sl>17</sl><se>17.09</se>\r\n"
        "    <mw>12+3-4*5/6&lt;7&gt;8</mw><bb>(null)</bb><wx>0</wx><yh>czy01</yh>\r\n"
        "  </row>\r\n</data>\r\n</body>");
    testsupport::TempDir dir;
    const std::string xmlPath = dir.Write("BAK201908.xml", xml);
    const std::string archive = Folder() + "BKUP/BAK201908.zip";
    // The archive is made by Python, whose ZipFile stores entries uncompressed by default, so the
    // reader has to accept that form too.
    ASSERT_EQ(testsupport::RunCommand("python3 -c 'import sys,zipfile; zipfile.ZipFile(sys.argv[2],\"w\").write(sys.argv[1],\"BAK201908.xml\")' " +
                                      xmlPath + " " + archive).exitCode, 0);
    BackupEnvironment env = Env();
    std::vector<BackupRow> rows;
    ASSERT_EQ(LoadBackupArchive(archive, env, rows), 1);
    EXPECT_EQ(RestoreRows(rows, env, [] {}), 1);
    auto row = Db().Prepare("SELECT FPHM, RZSJ, FPRQ, FPJE, FPSE, FPMW, JMBB, YHID, RZYF FROM RZ_FPDKL_MX WHERE FPID = 'k9'");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(platform::db::DbValueText(row.Column(0)), "00000009");
    EXPECT_TRUE(platform::db::DbIsNull(row.Column(1)));
    // The compact invoice date 20190827 is stored as a full date and time at midnight.
    EXPECT_EQ(platform::db::DbValueText(row.Column(2)), "2019-08-27 00:00:00");
    EXPECT_EQ(platform::db::DbValueText(row.Column(3)), "100.5");
    EXPECT_EQ(platform::db::DbValueText(row.Column(4)), "17.09");
    // The escaped &lt; and &gt; of the file have to arrive as plain characters.
    EXPECT_EQ(platform::db::DbValueText(row.Column(5)), "12+3-4*5/6<7>8");
    // "(null)" in the file becomes a real NULL, as for the certification time above.
    EXPECT_TRUE(platform::db::DbIsNull(row.Column(6)));
    EXPECT_EQ(platform::db::DbValueText(row.Column(7)), "czy01");
    EXPECT_EQ(platform::db::DbValueText(row.Column(8)), "1912");
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE FPID = 'k9'"), 0);
}

TEST_F(DeclarationBackupTest, AnArchiveThatCannotBeWrittenDeletesNothing) {
    BackupRange range;
    SqlQuery all = BuildBackupQuery(0, 0, 0, 0, range);
    BackupEnvironment env = Env();
    // The archive's name is taken by a folder: the zip cannot be written.
    fs::create_directories(Folder() + "BKUP/BAK20261214-all.zip");
    // Deletion is requested here, yet it may follow only after the zip has been written; the count
    // of four below shows that the failure stopped it.
    EXPECT_FALSE(RunBackup(all, range, Folder() + "BKUP/BAK20261214-all.zip", true, env));
    // rfind with position 0 tests only the beginning of the message, so whatever follows this text
    // is left open.
    EXPECT_EQ(shown.back().text.rfind("无法生成备份压缩文件", 0), 0u);
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 4);
}

TEST_F(DeclarationBackupTest, AnEmptyOrReversedRangeHasNothingToBackUp) {
    BackupRange range;
    BackupEnvironment env = Env();
    // October to August selects no rows. The backup then returns false with a message and leaves
    // no archive behind.
    EXPECT_FALSE(RunBackup(BuildBackupQuery(2019, 10, 2019, 8, range), range, Folder() + "BKUP/BAK201910-201908.zip", true, env));
    EXPECT_EQ(shown.back().text, "没有需要备份的认证结果数据。");
    EXPECT_FALSE(fs::exists(Folder() + "BKUP/BAK201910-201908.zip"));
    std::vector<BackupRow> rows;
    // An archive that cannot be opened gives -1, which keeps it apart from a count of rows.
    EXPECT_EQ(LoadBackupArchive(Folder() + "BKUP/none.zip", env, rows), -1);
}
