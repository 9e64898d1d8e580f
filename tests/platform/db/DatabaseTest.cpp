// Opening encrypted database files, statements and transactions, checked against the sqlite3 program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/db/BackgroundQuery.h"
#include "platform/db/Database.h"
#include "platform/db/ScanVfs.h"
#include "platform/db/Transaction.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::db;

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

std::shared_ptr<Database> MakeDatabase(const std::string& path, const std::string& password) {
    auto db = Database::Open(path, password, Database::OpenMode::Create);
    db->Execute("CREATE TABLE t(id INTEGER, name TEXT)");
    db->Execute("INSERT INTO t VALUES (?, ?)", {std::int64_t{1}, std::string("增值税")});
    return db;
}

}  // namespace

TEST(Database, OpensWithItsPasswordAndRefusesOthersCleanly) {
    TempDir dir;
    std::string path = dir.Path() + "/RuRid9a.mdb";
    MakeDatabase(path, "s3cret");  // closed again when the last user lets go

    auto db = Database::Open(path, "s3cret");
    EXPECT_EQ(DbValueText(db->QueryValue("SELECT name FROM t WHERE id = ?", {std::int64_t{1}})), "增值税");
    db.reset();

    struct Case { const char* name; std::string password; DbError::Kind kind; } cases[] = {
        {"wrong password", "s3cres", DbError::Kind::WrongPassword},
        {"empty password", "", DbError::Kind::WrongPassword},
    };
    for (const Case& c : cases) {
        try {
            Database::Open(path, c.password);
            ADD_FAILURE() << c.name << " opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // The file is untouched by the failed attempts.
    EXPECT_EQ(DbValueInteger(Database::Open(path, "s3cret")->QueryValue("SELECT count(*) FROM t")), 1);
}

TEST(Database, MissingEmptyAndForeignFilesAreErrorsNotEmptyDatabases) {
    TempDir dir;
    try {
        Database::Open(dir.Path() + "/missing.mdb", "pw");
        ADD_FAILURE() << "a missing file opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::NotFound);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/missing.mdb"));

    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"empty.mdb", ""},
                                      {"text.mdb", std::string(4096, 'x')}}) {
        std::string path = dir.Write(name, bytes);
        EXPECT_THROW(Database::Open(path, "pw"), DbError) << name;
    }
}

// A file whose first page decrypts under the password is the enterprise's own: damage further in is
// reported as damage of that file, at the open or at the statement that meets it, never as a wrong
// password; a wrong password stays a wrong password.
TEST(Database, DamageBehindTheFirstPageIsNotAWrongPassword) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* file;
        bool schema;  // a large schema, and every page but the first damaged: the open itself meets it
    } cases[] = {{"table page", "table.mdb", false}, {"every page but the first", "schema.mdb", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path() + "/" + c.file;
        std::size_t pageSize = 0;
        {
            auto db = Database::Open(path, "s3cret", Database::OpenMode::Create);
            if (c.schema)  // enough tables for the schema to need a second page
                for (int i = 0; i < 60; ++i)
                    db->Execute("CREATE TABLE wide_table_with_a_long_name_" + std::to_string(i) +
                                " (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT)");
            db->Execute("CREATE TABLE t(id INTEGER, name TEXT)");
            for (int i = 0; i < 400; ++i)
                db->Execute("INSERT INTO t VALUES (?, ?)", {std::int64_t{i}, std::string(40, 'x')});
            pageSize = static_cast<std::size_t>(DbValueInteger(db->QueryValue("PRAGMA page_size")));
        }
        const std::size_t pages = std::filesystem::file_size(path) / pageSize;
        ASSERT_GT(pages, 8u);
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            const std::string junk(64, '\x5a');
            for (std::size_t page = c.schema ? 1 : pages - 2; page < (c.schema ? pages : pages - 1); ++page) {
                file.seekp(static_cast<std::streamoff>(page * pageSize + 200));
                file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
            }
        }
        std::string message;
        try {
            auto db = Database::Open(path, "s3cret");
            Statement rows = db->Prepare("SELECT sum(length(name)) FROM t");
            while (rows.Step()) {
            }
            ADD_FAILURE() << "the damage went unnoticed";
        } catch (const DbError& e) {
            EXPECT_NE(e.kind(), DbError::Kind::WrongPassword) << e.what();
            message = e.what();
        }
        EXPECT_NE(message.find("数据库文件已损坏"), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(message.find("密码"), std::string::npos) << message;
        try {
            Database::Open(path, "s3cres");
            ADD_FAILURE() << "a wrong password opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::WrongPassword) << e.what();
        }
    }
}

TEST(Database, FileIsUnreadableToPlainSqlite) {
    if (!testsupport::HaveProgram("sqlite3")) GTEST_SKIP() << "sqlite3 not installed";
    TempDir dir;
    std::string path = dir.Path() + "/RuRid9a.mdb";
    MakeDatabase(path, "s3cret");

    auto result = RunCommand("sqlite3 " + ShellQuote(path) + " 'SELECT * FROM t;' 2>&1");
    EXPECT_NE(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.find("增值税"), std::string::npos);
    // Nothing of the schema or the rows is in the file in clear.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
}

TEST(Database, OneConnectionPerFileAndProcess) {
    TempDir dir;
    std::string path = dir.Path() + "/a.mdb";
    auto first = MakeDatabase(path, "pw");
    auto second = Database::Open(dir.Path() + "/./a.mdb", "pw");
    EXPECT_EQ(first.get(), second.get());
    EXPECT_THROW(Database::Open(path, "other"), DbError) << "a second user still needs the password";
}

TEST(Database, TransactionsCommitOrRollBackAndNest) {
    TempDir dir;
    auto db = MakeDatabase(dir.Path() + "/t.mdb", "pw");
    auto count = [&] { return DbValueInteger(db->QueryValue("SELECT count(*) FROM t")); };
    {
        Transaction t(*db);
        db->Execute("INSERT INTO t VALUES (2, 'b')");
    }  // not committed
    EXPECT_EQ(count(), 1);
    {
        Transaction outer(*db);
        db->Execute("INSERT INTO t VALUES (2, 'b')");
        {
            Transaction inner(*db);
            db->Execute("INSERT INTO t VALUES (3, 'c')");
        }  // the inner part alone rolls back
        outer.Commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(DbValueInteger(db->QueryValue("SELECT max(id) FROM t")), 2);
    EXPECT_THROW(db->Execute("INSERT INTO nowhere VALUES (1)"), DbError);
}

TEST(Database, SchemaQueries) {
    TempDir dir;
    auto db = MakeDatabase(dir.Path() + "/s.mdb", "pw");
    EXPECT_TRUE(db->HasTable("T"));
    EXPECT_FALSE(db->HasTable("u"));
    EXPECT_TRUE(db->HasColumn("t", "NAME"));
    EXPECT_FALSE(db->HasColumn("t", "other"));
    ASSERT_EQ(db->Columns("t").size(), 2u);
    EXPECT_EQ(db->Columns("t")[0].declaredType, "INTEGER");
    EXPECT_EQ(db->UserVersion(), 0);
    db->SetUserVersion(3);
    EXPECT_EQ(db->UserVersion(), 3);
}

// A reader is a connection of its own: it sees what is committed, never what the shared connection
// holds in an open transaction, and it cannot write.
TEST(Database, AReaderSeesCommittedRowsOnlyAndCannotWrite) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/RuRid9a.mdb";
    auto db = MakeDatabase(path, "s3cret");
    db->Execute("CREATE TABLE u (v INTEGER)");
    db->Execute("INSERT INTO u VALUES (1), (2)");
    auto reader = Database::OpenReader(path, "s3cret");
    ASSERT_NE(reader.get(), db.get());
    {
        Transaction pending(*db);
        db->Execute("INSERT INTO u VALUES (40)");
        EXPECT_EQ(DbValueInteger(reader->QueryValue("SELECT sum(v) FROM u")), 3);
    }
    EXPECT_THROW(reader->Execute("INSERT INTO u VALUES (5)"), DbError);
    EXPECT_THROW(Database::OpenReader(path, "wrong"), DbError);
    EXPECT_THROW(Database::OpenReader(dir.Path() + "/missing.mdb", "s3cret"), DbError);
}

// The background query answers on its worker; of several requests in a row only the newest is
// answered, and a failed statement is answered with no row.
TEST(Database, ABackgroundQueryAnswersTheNewestRequest) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/RuRid9a.mdb";
    auto db = MakeDatabase(path, "s3cret");
    db->Execute("CREATE TABLE u (v INTEGER)");
    db->Execute("INSERT INTO u VALUES (1), (2), (3)");
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::uint64_t, std::optional<std::vector<DbValue>>>> answers;
    auto wait = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return answers.size() >= count; });
    };
    BackgroundQuery worker(path, "s3cret", [&](std::uint64_t ticket, const std::optional<std::vector<DbValue>>& row) {
        std::lock_guard lock(mutex);
        answers.emplace_back(ticket, row);
        arrived.notify_all();
    });
    const std::uint64_t first = worker.Request("SELECT sum(v), count(*) FROM u WHERE v > ?", {std::int64_t{1}});
    ASSERT_TRUE(wait(1));
    EXPECT_EQ(answers[0].first, first);
    ASSERT_TRUE(answers[0].second);
    EXPECT_EQ(*answers[0].second, (std::vector<DbValue>{std::int64_t{5}, std::int64_t{2}}));

    // Many requests at once: the last one's answer comes, none after it.
    std::uint64_t last = 0;
    for (int i = 0; i < 20; ++i) last = worker.Request("SELECT count(*) FROM u WHERE v > ?", {std::int64_t{i % 3}});
    ASSERT_TRUE(wait(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers.back().first, last);
        ASSERT_TRUE(answers.back().second);
        EXPECT_EQ(*answers.back().second, std::vector<DbValue>{std::int64_t{2}});  // 19 % 3 == 1: v > 1 holds 2 and 3
    }
    std::size_t before = 0;
    {
        std::lock_guard lock(mutex);
        before = answers.size();
    }
    const std::uint64_t broken = worker.Request("SELECT nothing FROM nowhere", {});
    ASSERT_TRUE(wait(before + 1));
    EXPECT_EQ(answers.back().first, broken);
    EXPECT_FALSE(answers.back().second);
}

// The integrity check's copy is taken while the program's own connection may be writing: the copy
// holds the last committed state, and the writer keeps its lock against other programs (a descriptor
// opened and closed beside the engine's would have dropped every lock of the process on the file).
TEST(Database, ACopyOfTheFileLeavesTheProcessLocksInPlace) {
    TempDir dir;
    const std::string path = dir.Path() + "/locked.mdb", copy = dir.Path() + "/copy.mdb";
    auto writer = MakeDatabase(path, "s3cret");
    auto reader = Database::OpenReader(path, "s3cret");
    writer->Execute("BEGIN IMMEDIATE");
    writer->Execute("INSERT INTO t VALUES (2, 'uncommitted')");
    reader->Execute("BEGIN");
    reader->QueryValue("SELECT count(*) FROM t");
    std::string error;
    ASSERT_TRUE(reader->CopyFileTo(copy, error)) << error;
    reader->Execute("COMMIT");
    EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Another program cannot take the write lock the writer still holds.
    auto other = RunCommand("printf \"PRAGMA key='s3cret';\\n.timeout 0\\nBEGIN IMMEDIATE;\\n\" | sqlcipher " +
                            ShellQuote(path) + " 2>&1");
    EXPECT_NE(other.out.find("locked"), std::string::npos) << other.out;
    writer->Execute("COMMIT");

    // The copy is the committed state before the insert, readable with the same password.
    auto copied = RunCommand("printf \"PRAGMA key='s3cret';\\nSELECT count(*) FROM t;\\n\" | sqlcipher " +
                             ShellQuote(copy) + " 2>&1");
    EXPECT_EQ(copied.out, "1\n") << copied.out;
}

// A connection for one pass over the file (the integrity checks) reads every page of it, counted;
// it reads the file as it is after another connection's commits made it grow or shrink (its map of
// the file lasts only as long as a read lock); and it finds bytes spoiled in the middle of the file
// as a connection that reads page by page does.
TEST(Database, AScannerReadsEveryPageOfTheFileAsItIsNow) {
    TempDir dir;
    const std::string path = dir.Path() + "/scanned.mdb";
    auto writer = MakeDatabase(path, "s3cret");
    writer->Execute("CREATE TABLE big (x)");
    writer->Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO big SELECT randomblob(500) FROM n");
    auto scanner = Database::OpenScanner(path, "s3cret");
    std::atomic<std::int64_t> read{0};
    ASSERT_TRUE(CountScanReads(scanner->Handle(), &read));
    EXPECT_FALSE(CountScanReads(writer->Handle(), &read)) << "the writer reads page by page";
    EXPECT_EQ(scanner->IntegrityProblems(true), "");
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    EXPECT_GE(read.load(), size * 9 / 10);

    struct Step { const char* name; const char* sql; std::int64_t rows; } steps[] = {
        {"grown", "INSERT INTO big SELECT randomblob(700) FROM big", 4000},
        {"shrunk", "DELETE FROM big WHERE rowid > 100", 100},
        {"vacuumed", "VACUUM", 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        writer->Execute(s.sql);
        EXPECT_EQ(DbValueInteger(scanner->QueryValue("SELECT count(*) FROM big")), s.rows);
        EXPECT_EQ(scanner->IntegrityProblems(true), "");
        EXPECT_EQ(DbValueInteger(scanner->QueryValue("SELECT sum(length(x)) FROM big")),
                  DbValueInteger(writer->QueryValue("SELECT sum(length(x)) FROM big")));
    }

    writer->Execute("INSERT INTO big SELECT randomblob(900) FROM big, (SELECT 1 UNION ALL SELECT 2), (SELECT 1 UNION ALL SELECT 2)");
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
        file << std::string(64, 'X');
    }
    auto damaged = [](Database& db) {
        try {
            return !db.IntegrityProblems(true).empty();
        } catch (const DbError&) {
            return true;
        }
    };
    EXPECT_TRUE(damaged(*Database::OpenReader(path, "s3cret")));
    EXPECT_TRUE(damaged(*scanner));
}
