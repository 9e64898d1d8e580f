// One open database file of the system (an SQLCipher database, whatever its file name says) and the
// conventions every caller of the data layer keeps.
//
// Conventions of the data layer
// - Connections: one per database file per process. Database::Open hands out the connection already
//   open for that file, so every dataset of a file shares it; it closes with its last user.
// - Password: the file is encrypted with the database password, a setting of the installation (never a
//   constant of the code). A wrong password, or a file that is no database, is DbError::WrongPassword
//   at Open; an empty password is refused, so no file is ever written in clear.
// - Binding: every value that selects rows and every text from outside (keys, cipher texts, names,
//   codes) is a bound parameter ("?" or ":name"), never spliced into the SQL text. Only identifiers the
//   program itself names (tables, columns) appear in SQL text, quoted with QuoteIdentifier.
// - Types: dates and times are ISO text "yyyy-mm-dd hh:mm:ss" (DbDateTime); amounts are REAL columns
//   holding values rounded to 2 places (DbRoundAmount; shown "%.2f"); counters, codes and flags are
//   INTEGER (never a byte: a month code such as 1912 must fit); other numbers (quantities) are FLOAT.
//   Yes/no is INTEGER 1/0.
// - Transactions: explicit and short (Transaction, RAII; nested ones become savepoints). Writes that
//   belong together run in one; a single dataset post is its own. BEGIN IMMEDIATE takes the write lock
//   at the start, so two writers never deadlock half-way; a busy file is waited for (busy timeout).
// - Pending selections (a choice the operator builds over several actions before it is sent): the
//   state is kept in rows and columns committed at each action, never in a transaction held open
//   across user actions. Datasets read their rows into memory at Open and hold no statement or read
//   lock afterwards, so other writers of the file are never blocked, and a dataset shows a newer state
//   as soon as it is reopened (Refresh). The rollback journal is kept (no write-ahead log), so that the
//   file alone is the whole database whenever no transaction is open: backups copy just the file.
//   Where a choice must be undoable until it is saved (Quarn's refund selection, which the operator may
//   decline), each change is still committed at once, and the row's values from before its first
//   unsaved change are kept in a table beside it: saving forgets them, declining writes them back,
//   each in one transaction (quarn/app/PendingSelection). Every connection and window of the file then
//   reads one current state, and no writer waits for an operator.
// - Errors: every failure is a DbError carrying the engine's message; the data module turns it into the
//   system's message texts. Nothing is thrown across a C-style entry point or a thread boundary.
// - Threads: a connection and its datasets belong to the thread that opened them (the main thread).
//   Work that reads a whole result (a grid's footer sums) runs on a worker over a read-only connection
//   of its own (OpenReader, BackgroundQuery), so the window's thread never waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"
#include "platform/db/Statement.h"

struct sqlite3;
struct sqlite3_file;

namespace platform::db {

// The main file of a connection as the engine holds it open, read without a descriptor of one's own:
// closing one would drop every lock this process holds on the file, the other connections' included.
// The caller holds a read transaction when the bytes are to be one state of the database.
class OpenFileBytes {
public:
    explicit OpenFileBytes(sqlite3* connection);
    bool IsOpen() const { return file_ != nullptr; }
    // The file's size in bytes, -1 when it cannot be told.
    std::int64_t Size() const;
    bool Read(std::int64_t offset, void* data, std::size_t size) const;

private:
    sqlite3_file* file_ = nullptr;
};


class Database {
public:
    enum class OpenMode {
        Existing,  // the file must exist (an enterprise database)
        Create,    // create an empty encrypted database when the file is missing
    };

    struct ColumnInfo {
        std::string name;
        std::string declaredType;  // as written in the CREATE or ALTER statement, upper-cased
        bool notNull = false;
        std::string defaultValue;  // SQL text of the default, empty when none
    };

    // The connection to the file at `path` (shared when one is open already in this process). Throws
    // DbError: NotFound, WrongPassword (also for an empty password), or Engine.
    static std::shared_ptr<Database> Open(const std::string& path, const std::string& password,
                                          OpenMode mode = OpenMode::Existing);

    // A read-only connection of its own to the file at `path`, shared with nobody: for a worker thread
    // that aggregates (sums, counts) while the main thread keeps the shared connection. It reads only
    // committed data and takes no write lock. Throws DbError as Open does.
    static std::shared_ptr<Database> OpenReader(const std::string& path, const std::string& password);
    // A read-only connection of its own for one pass over the whole file (an integrity check): a
    // small page cache, pages copied from a map of the file instead of read one call each, and the
    // bytes read countable (CountScanReads of platform/db/ScanVfs.h on its Handle()). Throws as
    // OpenReader does.
    static std::shared_ptr<Database> OpenScanner(const std::string& path, const std::string& password);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return path_; }

    Statement Prepare(const std::string& sql);
    // Runs one statement to its end with the parameters bound in order.
    void Execute(const std::string& sql, const std::vector<DbValue>& params = {});
    // The first column of the first row, NULL when there is no row.
    DbValue QueryValue(const std::string& sql, const std::vector<DbValue>& params = {});

    bool HasTable(const std::string& table);
    // Columns of a table in their order; empty when the table does not exist.
    std::vector<ColumnInfo> Columns(const std::string& table);
    bool HasColumn(const std::string& table, const std::string& column);

    // The schema version kept in the file (PRAGMA user_version).
    int UserVersion();
    void SetUserVersion(int version);

    // The engine's integrity check of the whole file: empty when it is sound, else its findings, one a
    // line. Throws DbError when the file cannot even be read that far. The quick check reads every
    // page too but does not match the indexes against their tables.
    std::string IntegrityProblems(bool quick = false);

    // Copies the main file's bytes as they lie on disk (encrypted) to `target`, written owner-only,
    // through the engine's own open file. A second descriptor of our own would be wrong here: closing it
    // drops every lock this process holds on the file, the other connections' included. The caller
    // holds a read transaction so the bytes are one state of the database. False with a message.
    bool CopyFileTo(const std::string& target, std::string& error);

    std::int64_t LastInsertRowId();
    int Changes();
    sqlite3* Handle() { return db_; }

    // "name" with inner quotes doubled: for identifiers the program names, never for values.
    static std::string QuoteIdentifier(const std::string& name);
    // Identifiers (tables, columns, types) compare without regard to case, as the engine does.
    static std::string UpperName(std::string name);

private:
    friend class Transaction;
    Database(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}
    static std::shared_ptr<Database> Connect(const std::string& path, const std::string& password, int flags,
                                             const char* vfs = nullptr);

    std::string path_;
    sqlite3* db_;
    std::size_t passwordHash_ = 0;  // tells a second Open with another password apart
    int transactionDepth_ = 0;
};

}  // namespace platform::db
