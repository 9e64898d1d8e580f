// The exit backup: the kind by the database file's date against an injected clock, the archive read
// back with Python's zipfile and the copy opened with the sqlcipher shell, and a failed backup
// leaving the previous archive in place.
#define SQLITE_HAS_CODEC 1
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/core/ExitBackup.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

std::time_t LocalTime(int year, int month, int day, int hour = 12) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class EnterpriseDatabase {
public:
    EnterpriseDatabase(const std::string& path, const std::string& key) {
        bool exists = std::filesystem::exists(path);
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
        if (exists) return;
        Exec("CREATE TABLE RZ_CZRZ (SJ TEXT, YH TEXT, XM TEXT, CZ TEXT)");
        for (int i = 0; i < 3; ++i) Exec("INSERT INTO RZ_CZRZ VALUES ('2024-01-03 10:00:00', 'x', '企业', '登录成功')");
    }
    ~EnterpriseDatabase() { sqlite3_close(db_); }
    void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    sqlite3* Connection() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

void SetChanged(const std::string& path, std::time_t when) {
    utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

const char* kKey = "demo-key";

}  // namespace

TEST(ExitBackup, KindByTheFilesDate) {
    struct Case { const char* name; std::time_t changed, now; BackupKind kind; } cases[] = {
        {"changed earlier today", LocalTime(2024, 3, 20, 8), LocalTime(2024, 3, 20, 18), BackupKind::Run},
        {"changed later than now", LocalTime(2024, 3, 21), LocalTime(2024, 3, 20), BackupKind::Run},
        {"the 3rd, backed up on the 20th", LocalTime(2024, 3, 3), LocalTime(2024, 3, 20), BackupKind::Day},
        {"an earlier month", LocalTime(2024, 2, 28), LocalTime(2024, 3, 1), BackupKind::Mon},
        {"December, backed up in January", LocalTime(2023, 12, 31), LocalTime(2024, 1, 2), BackupKind::Mon},
        {"same day, an earlier year", LocalTime(2023, 3, 20), LocalTime(2024, 3, 20), BackupKind::Mon},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupKindFor(c.changed, c.now), c.kind) << c.name;
}

TEST(ExitBackup, ZipsASnapshotUnderTheKindOfTheFilesDate) {
    testsupport::TempDir folder;
    std::string app = folder.Path() + "/";
    std::string dbPath = app + "RuRid9a.mdb";
    EnterpriseDatabase db(dbPath, kKey);
    std::time_t now = LocalTime(2024, 3, 20);
    struct Case { std::time_t changed; const char* archive; } cases[] = {
        {LocalTime(2024, 3, 3), "NBAKDAY.ZIP"},
        {LocalTime(2023, 12, 31), "NBAKMON.ZIP"},
        {LocalTime(2024, 3, 20, 9), "NBAKRUN.ZIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        SetChanged(dbPath, c.changed);
        EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; }), 1);
        std::string archive = app + "BKUP/" + c.archive;
        ASSERT_TRUE(std::filesystem::exists(archive));

        std::string out = folder.Path() + "/out-" + c.archive;
        auto listed = RunCommand("python3 -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                 "print(z.namelist()); z.extractall(sys.argv[2])' " +
                                 ShellQuote(archive) + " " + ShellQuote(out));
        EXPECT_EQ(listed.out, "['RuRid9a.mdb']\n");
        auto rows = RunCommand("sqlcipher " + ShellQuote(out + "/RuRid9a.mdb"),
                               "PRAGMA key='demo-key';\nSELECT count(*), max(CZ) FROM RZ_CZRZ;\n");
        EXPECT_EQ(rows.out, "3|登录成功\n");
    }
    // Nothing half-written is left beside the archives.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app + "BKUP")) ++files, (void)entry;
    EXPECT_EQ(files, 3);
}

TEST(ExitBackup, AFailedBackupKeepsThePreviousArchive) {
    testsupport::TempDir folder;
    std::string app = folder.Path() + "/";
    std::string dbPath = app + "RuRid9a.mdb";
    EnterpriseDatabase db(dbPath, kKey);
    std::time_t now = std::time(nullptr);
    std::string archive = folder.Write("BKUP/NBAKRUN.ZIP", "the previous archive");

    {
        // Another writer holds the database: no consistent snapshot can be read now.
        EnterpriseDatabase writer(dbPath, kKey);
        writer.Exec("BEGIN EXCLUSIVE");
        writer.Exec("INSERT INTO RZ_CZRZ VALUES ('2024-01-04 10:00:00', 'x', '企业', '未提交')");
        EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; }), 1);
        EXPECT_EQ(ReadAll(archive), "the previous archive");
        writer.Exec("ROLLBACK");
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app + "BKUP")) ++files, (void)entry;
    EXPECT_EQ(files, 1);

    // The next good backup replaces it.
    BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; });
    EXPECT_NE(ReadAll(archive), "the previous archive");
}

// A database whose snapshot fails the engine's integrity check (an index that no longer matches its
// table) never replaces the last archive; the archive of a sound one does.
TEST(ExitBackup, ADamagedSnapshotNeverReplacesTheArchive) {
    testsupport::TempDir folder;
    std::string app = folder.Path() + "/";
    std::string dbPath = app + "RuRid9a.mdb";
    std::time_t now = std::time(nullptr);
    std::string archive = folder.Write("BKUP/NBAKRUN.ZIP", "the previous archive");
    {
        EnterpriseDatabase db(dbPath, kKey);
        db.Exec("CREATE INDEX IDX_CZRZ ON RZ_CZRZ (SJ)");
        db.Exec("PRAGMA writable_schema = 1");
        db.Exec("UPDATE sqlite_master SET sql = 'CREATE INDEX IDX_CZRZ ON RZ_CZRZ (CZ)' WHERE name = 'IDX_CZRZ'");
        db.Exec("PRAGMA writable_schema = 0");
    }
    {
        EnterpriseDatabase db(dbPath, kKey);
        EXPECT_FALSE(SnapshotIsSound(dbPath, kKey));
        EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; }), 1);
        EXPECT_EQ(ReadAll(archive), "the previous archive");
        db.Exec("DROP INDEX IDX_CZRZ");
    }
    EnterpriseDatabase db(dbPath, kKey);
    EXPECT_TRUE(SnapshotIsSound(dbPath, kKey));
    BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; });
    EXPECT_NE(ReadAll(archive), "the previous archive");
}

// The watch's full check after login and after commits: what it found stands at exit while nothing
// was committed since (no check then), and its damage stays after later commits; damage that comes
// by a commit is found by the next check; pages spoiled after commits since the last check are found
// by the quick check at exit. No case replaces an archive with a damaged copy; a sound file's archive
// is replaced, also after commits.
class WatchedDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        app = folder.Path() + "/";
        dbPath = app + "RuRid9a.mdb";
        archive = folder.Write("BKUP/NBAKRUN.ZIP", "the previous archive");
        EnterpriseDatabase db(dbPath, kKey);
        db.Exec("CREATE INDEX IDX_CZRZ ON RZ_CZRZ (SJ)");
        // Enough rows for pages beyond the first: long texts spread them over many pages.
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO RZ_CZRZ SELECT '2024-01-03 10:00:00', 'x' || i, hex(randomblob(60)), '登录成功' FROM n");
    }
    void TearDown() override { StopIntegrityWatch(); }
    void PlantIndexDamage() {
        EnterpriseDatabase db(dbPath, kKey);
        db.Exec("PRAGMA writable_schema = 1");
        db.Exec("UPDATE sqlite_master SET sql = 'CREATE INDEX IDX_CZRZ ON RZ_CZRZ (CZ)' WHERE name = 'IDX_CZRZ'");
        db.Exec("PRAGMA writable_schema = 0");
    }
    // Bytes of a page other than the first overwritten by something that is not the engine.
    void DamagePageInTheMiddle() {
        std::fstream file(dbPath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(dbPath) / 2));
        file << std::string(64, 'X');
    }
    bool Replaced() { return ReadAll(archive) != "the previous archive"; }
    // The names in the backup folder: nothing half-written beside the archive.
    std::vector<std::string> BackupFolder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(app + "BKUP")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::vector<std::string> kOnlyTheArchive{"NBAKRUN.ZIP"};
    void PutBackThePreviousArchive() {
        std::filesystem::remove(archive);
        std::ofstream(archive) << "the previous archive";
    }
    int Backup(EnterpriseDatabase& db) { return BackupDatabaseOnExit({db.Connection(), kKey}, app, [] { return std::time(nullptr); }); }

    static constexpr std::chrono::hours kNoRecheck{1};
    testsupport::TempDir folder;
    std::string app, dbPath, archive;
};

TEST_F(WatchedDatabase, IndexDamageFoundAfterLoginKeepsTheArchiveAlsoAfterLaterCommits) {
    PlantIndexDamage();
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    watch.WaitUntilChecked();
    EXPECT_EQ(watch.Now(), IntegrityWatch::Verdict::Damaged);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_FALSE(Replaced()) << "the quick check alone would not have seen this damage";
    db.Exec("INSERT INTO RZ_CZRZ VALUES ('2024-01-04 10:00:00', 'y', '企业', '退出')");
    EXPECT_EQ(watch.Now(), IntegrityWatch::Verdict::Damaged);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_FALSE(Replaced());
}

TEST_F(WatchedDatabase, IndexDamageCommittedAfterTheCheckIsFoundByTheNextOne) {
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, std::chrono::milliseconds(200));
    watch.WaitUntilChecked();
    ASSERT_FALSE(watch.DamageFound());
    PlantIndexDamage();
    for (int wait = 0; wait < 600 && !watch.DamageFound(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(watch.DamageFound());
    EXPECT_EQ(Backup(db), 1);
    EXPECT_FALSE(Replaced());
    EXPECT_EQ(BackupFolder(), kOnlyTheArchive);
}

TEST_F(WatchedDatabase, PagesSpoiledAfterCommitsSinceTheCheckKeepTheArchive) {
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    watch.WaitUntilChecked();
    ASSERT_EQ(watch.Now(), IntegrityWatch::Verdict::Sound);
    db.Exec("INSERT INTO RZ_CZRZ VALUES ('2024-01-04 10:00:00', 'y', '企业', '退出')");
    DamagePageInTheMiddle();
    EXPECT_EQ(watch.Now(), IntegrityWatch::Verdict::NotCovered);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_FALSE(Replaced());
    EXPECT_EQ(BackupFolder(), kOnlyTheArchive);
    EXPECT_FALSE(SnapshotIsSound(dbPath, kKey));
}

TEST_F(WatchedDatabase, ASoundFileIsArchivedBeforeAndAfterCommits) {
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    watch.WaitUntilChecked();
    EXPECT_EQ(watch.Now(), IntegrityWatch::Verdict::Sound);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_TRUE(Replaced());
    PutBackThePreviousArchive();
    db.Exec("INSERT INTO RZ_CZRZ VALUES ('2024-01-04 10:00:00', 'y', '企业', '退出')");
    EXPECT_EQ(watch.Now(), IntegrityWatch::Verdict::NotCovered);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_TRUE(Replaced());
    // The check's copy is gone with it.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_NE(entry.path().filename().string().rfind(std::string(kSnapshotFolderPrefix) + std::to_string(getpid()) + "-", 0), 0u)
            << entry.path();
}

// The exit that finds the watch's first check under way stops it (its copy is emptied so that the
// engine's walk of the b-trees ends): that check gives no verdict, so the errors of the emptied copy
// count as no damage; the database file itself is untouched; the exit checks the file itself, and a
// later check of the same file finds it sound.
TEST_F(WatchedDatabase, ACheckStoppedByTheExitCountsAsNoneAndLeavesTheFileAsItWas) {
    {
        EnterpriseDatabase grow(dbPath, kKey);
        grow.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                  "INSERT INTO RZ_CZRZ SELECT '2024-02-01 10:00:00', 'w' || i, hex(randomblob(150)), '登录成功' FROM n");
    }
    const std::string before = ReadAll(dbPath);
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    // Until the check's connection has the whole copy open (the copy's own writing is done by then)
    // and has derived its key (a good part of a second in a sanitized build on a busy machine): the
    // walk of the copy's b-trees is then under way, most of the time.
    const std::string ours = std::string(kSnapshotFolderPrefix) + std::to_string(getpid()) + "-";
    auto checking = [&] {
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const std::filesystem::path file = std::filesystem::read_symlink(fd.path(), ec);
            if (!ec && file.parent_path().filename().string().rfind(ours, 0) == 0 &&
                std::filesystem::file_size(file, ec) == before.size())
                return true;
        }
        return false;
    };
    for (int wait = 0; wait < 3000 && !checking(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // (On a fast machine the check may have ended already: then its verdict stands.)
    EXPECT_NE(watch.Now(), IntegrityWatch::Verdict::Damaged);
    EXPECT_FALSE(watch.DamageFound());
    EXPECT_TRUE(ReadAll(dbPath) == before) << "the database file changed";
    EXPECT_EQ(Backup(db), 1);
    EXPECT_TRUE(Replaced());
    EXPECT_EQ(BackupFolder(), kOnlyTheArchive);

    IntegrityWatch& again = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    again.WaitUntilChecked();
    EXPECT_EQ(again.Now(), IntegrityWatch::Verdict::Sound);
}

// The exit after commits since the watch's check: the quick check and the archive at once. The
// archive holds the database file byte for byte, and the file it unpacks to (Python's zipfile)
// gives the same rows as the database (the sqlcipher shell's dump of both).
TEST_F(WatchedDatabase, AnArchiveWrittenBesideTheCheckRestoresTheSameRows) {
    EnterpriseDatabase db(dbPath, kKey);
    IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
    watch.WaitUntilChecked();
    ASSERT_EQ(watch.Now(), IntegrityWatch::Verdict::Sound);
    db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO RZ_CZRZ SELECT '2024-01-05 10:00:00', 'z' || i, hex(randomblob(200)), '退出' FROM n");
    ASSERT_EQ(watch.Now(), IntegrityWatch::Verdict::NotCovered);
    std::vector<int> shown;
    EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [] { return std::time(nullptr); },
                                   [&shown](int percent) { shown.push_back(percent); }),
              1);
    ASSERT_TRUE(Replaced());
    EXPECT_EQ(BackupFolder(), kOnlyTheArchive);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]) << "step " << i;

    const std::string out = folder.Path() + "/restored";
    auto unpacked = RunCommand("python3 -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                               "print(z.namelist(), z.testzip()); z.extractall(sys.argv[2])' " +
                               ShellQuote(archive) + " " + ShellQuote(out));
    EXPECT_EQ(unpacked.out, "['RuRid9a.mdb'] None\n");
    EXPECT_EQ(ReadAll(out + "/RuRid9a.mdb"), ReadAll(dbPath));
    const std::string dump = "PRAGMA key='demo-key';\n.dump\n";
    auto restored = RunCommand("sqlcipher " + ShellQuote(out + "/RuRid9a.mdb"), dump);
    EXPECT_NE(restored.out.find("退出"), std::string::npos);
    EXPECT_EQ(restored.out, RunCommand("sqlcipher " + ShellQuote(dbPath), dump).out);
}

// A program ended halfway through its exit backup (killed while the archive is written) leaves the
// previous archive as it was; the partial file it leaves is removed by the next backup, which
// keeps those of programs still running.
TEST_F(WatchedDatabase, AProgramEndedHalfwayLeavesNoPartialArchiveBehind) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EnterpriseDatabase db(dbPath, kKey);
        // The watch's verdict stands: the bar follows the archive alone, and stops it halfway.
        IntegrityWatch& watch = StartIntegrityWatch(dbPath, kKey, kNoRecheck);
        watch.WaitUntilChecked();
        if (watch.Now() != IntegrityWatch::Verdict::Sound) _exit(2);
        BackupDatabaseOnExit({db.Connection(), kKey}, app, [] { return std::time(nullptr); }, [](int percent) {
            if (percent > 0 && percent < 100) raise(SIGKILL);
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the backup ended before it was halfway";
    EXPECT_FALSE(Replaced());
    EXPECT_GT(BackupFolder().size(), 1u) << "the killed backup left its partial file";
    const std::string running = "NBAKRUN.ZIP." + std::to_string(getppid()) + ".0badf00d.tmp";
    folder.Write("BKUP/" + running, "a running program's");

    EnterpriseDatabase db(dbPath, kKey);
    EXPECT_EQ(Backup(db), 1);
    EXPECT_TRUE(Replaced());
    EXPECT_EQ(BackupFolder(), (std::vector<std::string>{"NBAKRUN.ZIP", running}));
}

TEST(ExitBackup, AnUnreadableDatabaseFileGivesNoBackup) {
    testsupport::TempDir folder;
    std::string app = folder.Path() + "/";
    std::string dbPath = app + "RuRid9a.mdb";
    EnterpriseDatabase db(dbPath, kKey);
    std::filesystem::remove(dbPath);
    EXPECT_EQ(ZipDatabaseSnapshot({db.Connection(), kKey}, app, "NBAK", "BKUP/", [] { return std::time(nullptr); }), 0);
    EXPECT_EQ(ZipDatabaseSnapshot({nullptr, kKey}, app, "NBAK", "BKUP/", [] { return std::time(nullptr); }), 0);
    EXPECT_FALSE(std::filesystem::exists(app + "BKUP"));
}

// The archive holds the enterprise's data: only its owner may read it. The clerk's bar moves forward
// from 0 to 100 over the whole backup.
TEST(ExitBackup, TheArchiveIsPrivateAndTheProgressRunsToTheEnd) {
    testsupport::TempDir folder;
    std::string app = folder.Path() + "/";
    EnterpriseDatabase db(app + "RuRid9a.mdb", kKey);
    std::vector<int> shown;
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; },
                                   [&shown](int percent) { shown.push_back(percent); }),
              1);
    const std::string archive = app + "BKUP/NBAKRUN.ZIP";
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_EQ(std::filesystem::status(archive).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1], shown[i]) << "step " << i;
}

// A backup interrupted by the end of its program leaves its snapshot folder in the temporary folder:
// the next backup removes it, and leaves the folders of programs still running.
TEST(ExitBackup, TheNextBackupRemovesSnapshotFoldersLeftBehind) {
    testsupport::TempDir temp;
    testsupport::TempDir folder;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedTmp = saved ? saved : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    struct Left { std::string name; bool stays; } left[] = {
        {std::string(kSnapshotFolderPrefix) + std::to_string(gone) + "-Ab12Cd", false},
        {std::string(kSnapshotFolderPrefix) + "Xy34Zw", false},  // an older version's name
        {std::string(kSnapshotFolderPrefix) + std::to_string(getppid()) + "-Ef56Gh", true},
        {"other-program-XXXX", true},
    };
    for (const Left& l : left) {
        std::filesystem::create_directories(temp.Path() + "/" + l.name);
        std::ofstream(temp.Path() + "/" + l.name + "/RuRid9a.mdb") << "an old snapshot";
    }
    std::string app = folder.Path() + "/";
    EnterpriseDatabase db(app + "RuRid9a.mdb", kKey);
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(BackupDatabaseOnExit({db.Connection(), kKey}, app, [now] { return now; }), 1);
    if (saved) setenv("TMPDIR", savedTmp.c_str(), 1); else unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::exists(app + "BKUP/NBAKRUN.ZIP"));
    for (const Left& l : left) EXPECT_EQ(std::filesystem::exists(temp.Path() + "/" + l.name), l.stays) << l.name;
    // The backup's own folder is gone with it.
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) ++folders, (void)entry;
    EXPECT_EQ(folders, 2);
}
