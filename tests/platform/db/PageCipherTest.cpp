// The prepared page cipher: the bytes of every page are the cipher layer's own, checked against the
// sqlcipher program (its own per-page work, in another process) in both directions, under more than
// one key on one thread and on several.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/PageCipher.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::db;

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

constexpr int kRows = 3000;  // about 1.2 MB: over a thousand pages, every b-tree several levels deep

// The sum and the bytes the rows hold, as written below.
constexpr std::int64_t kSum = std::int64_t{kRows} * (kRows + 1) / 2;

// Rows whose values differ on every page; some rewritten, some deleted and written again, so pages
// are encrypted more than once under new initial vectors.
void Fill(Database& db) {
    db.Execute("CREATE TABLE t(n INTEGER NOT NULL, b BLOB, s TEXT)");
    db.Execute("CREATE INDEX t_s ON t(s)");
    db.Execute("BEGIN");
    for (int n = 1; n <= kRows; ++n)
        db.Execute("INSERT INTO t VALUES (?, randomblob(300), ?)", {std::int64_t{n}, "发票" + std::to_string(n * 7919 % 10007)});
    db.Execute("COMMIT");
    db.Execute("UPDATE t SET b = randomblob(300) WHERE n % 3 = 0");
    db.Execute("DELETE FROM t WHERE n % 5 = 0");
    db.Execute("WITH RECURSIVE k(n) AS (SELECT 5 UNION ALL SELECT n + 5 FROM k WHERE n < ?) "
               "INSERT INTO t SELECT n, randomblob(300), '发票' || n FROM k",
               {std::int64_t{kRows}});
}

// What the sqlcipher program reads from the file under the password: its integrity check, the rows'
// count and sum, and the bytes of their blobs.
std::string EngineAloneReads(const std::string& path, const std::string& password) {
    const std::string script = "PRAGMA key='" + password + "';\nPRAGMA integrity_check;\n"
                               "SELECT count(*) || ' ' || sum(n) || ' ' || sum(length(b)) FROM t;\n";
    return RunCommand("sqlcipher " + ShellQuote(path), script).out;
}

std::string Expected() { return "ok\n" + std::to_string(kRows) + " " + std::to_string(kSum) + " " + std::to_string(kRows * 300) + "\n"; }

std::string ReadHere(Database& db) {
    return DbValueText(db.QueryValue("SELECT count(*) || ' ' || sum(n) || ' ' || sum(length(b)) FROM t"));
}

}  // namespace

TEST(PageCipher, FilesWrittenWithItAndWithoutReadTheOtherWay) {
    if (!testsupport::HaveProgram("sqlcipher")) GTEST_SKIP() << "the sqlcipher program is not installed";
    TempDir dir;
    const std::string here = dir.Path() + "/here.mdb", there = dir.Path() + "/there.mdb";
    {
        auto db = Database::Open(here, "pw-一", Database::OpenMode::Create);
        ASSERT_TRUE(PreparedPageCipherInUse()) << "the program reads its files with the cipher layer's own per-page work";
        Fill(*db);
    }
    EXPECT_EQ(EngineAloneReads(here, "pw-一"), Expected());

    // The program's rows, written by the sqlcipher program alone.
    const std::string script = "PRAGMA key='pw-二';\nCREATE TABLE t(n INTEGER NOT NULL, b BLOB, s TEXT);\n"
                               "CREATE INDEX t_s ON t(s);\n"
                               "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " + std::to_string(kRows) +
                               ") INSERT INTO t SELECT n, randomblob(300), '发票' || (n * 7919 % 10007) FROM k;\n"
                               "UPDATE t SET b = randomblob(300) WHERE n % 3 = 0;\n";
    ASSERT_EQ(RunCommand("sqlcipher " + ShellQuote(there), script).exitCode, 0);
    auto db = Database::OpenReader(there, "pw-二");
    EXPECT_EQ(db->IntegrityProblems(), "");
    EXPECT_EQ(ReadHere(*db) + "\n", Expected().substr(3));
    // Written here in turn (pages encrypted again), still the sqlcipher program's file.
    db.reset();
    {
        auto writer = Database::Open(there, "pw-二");
        writer->Execute("UPDATE t SET b = randomblob(300), s = s || 'x' WHERE n % 2 = 0");
    }
    EXPECT_EQ(EngineAloneReads(there, "pw-二"), Expected());
}

TEST(PageCipher, ASpoiledPageOrAWrongPasswordIsStillRefused) {
    TempDir dir;
    const std::string path = dir.Path() + "/f.mdb";
    {
        auto db = Database::Open(path, "right", Database::OpenMode::Create);
        Fill(*db);
        db->Execute("VACUUM");  // no free page: every page is read by the check
        ASSERT_GT(DbValueInteger(db->QueryValue("PRAGMA page_count")), 700);
    }
    EXPECT_THROW(Database::OpenReader(path, "wrong"), DbError);

    // A byte of page 601's encrypted body, of its initial vector, of its stored message code (the
    // page's last 48 bytes: 16 of vector, 20 of code, 12 unused): each makes the page unreadable.
    for (const std::int64_t offset : {std::int64_t{600} * 1024 + 333, std::int64_t{600} * 1024 + 980, std::int64_t{600} * 1024 + 1000}) {
        const std::string copy = dir.Path() + "/spoiled" + std::to_string(offset) + ".mdb";
        std::filesystem::copy_file(path, copy);
        {
            std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(offset);
            char byte = 0;
            file.read(&byte, 1);
            byte = static_cast<char>(byte ^ 0x10);
            file.seekp(offset);
            file.write(&byte, 1);
        }
        bool refused = false;
        try {
            refused = !Database::OpenReader(copy, "right")->IntegrityProblems(true).empty();
        } catch (const DbError&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << "a spoiled byte at " << offset << " passed the check";
    }
}

TEST(PageCipher, FilesUnderOtherPasswordsReadInTurnsAndAtOnce) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(dir.Path() + "/f" + std::to_string(i) + ".mdb");
        Fill(*Database::Open(paths.back(), "password " + std::to_string(i), Database::OpenMode::Create));
    }
    const std::string expected = Expected().substr(3, Expected().size() - 4);
    // One thread turns from one key to another page by page.
    std::vector<std::shared_ptr<Database>> readers;
    for (int i = 0; i < 3; ++i) readers.push_back(Database::OpenReader(paths[static_cast<std::size_t>(i)], "password " + std::to_string(i)));
    for (int i = 0; i < 3; ++i) readers[static_cast<std::size_t>(i)]->Execute("PRAGMA cache_size = 2");
    std::vector<Statement> scans;
    for (auto& reader : readers) scans.push_back(reader->Prepare("SELECT sum(length(b)) FROM t GROUP BY n / 100 ORDER BY n / 100"));
    std::vector<std::int64_t> bytes(3);
    for (bool more = true; more;) {
        for (std::size_t i = 0; i < scans.size(); ++i) {
            more = scans[i].Step() && more;
            if (more) bytes[i] += DbValueInteger(scans[i].Column(0));
        }
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes[i], kRows * 300) << paths[i];
    // Several threads at once, each on its own file.
    std::vector<std::thread> threads;
    std::vector<std::string> seen(3), problems(3);
    for (std::size_t i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            auto db = Database::OpenReader(paths[i], "password " + std::to_string(i));
            for (int round = 0; round < 3; ++round) problems[i] += db->IntegrityProblems();
            seen[i] = ReadHere(*db);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i], expected) << paths[i];
        EXPECT_EQ(problems[i], "") << paths[i];
    }
}
