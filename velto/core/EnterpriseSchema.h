// The tables of an enterprise database ("RuRid9a.mdb"), written for SQLite, and the routine that
// brings a file of any older layout up to them in place: missing tables are created, missing columns
// added, integer columns of an older type (a text line number, a byte month code) rebuilt as INTEGER.
// Columns are never widened or narrowed: SQLite keeps text of any length. The upgrade only adds: a
// rebuilt table keeps every column and row it had (also columns this program does not know) and
// takes no NOT NULL rule its old column did not have.
//
// When a column, table or index is added to the lists below, raise kEnterpriseSchemaVersion: a file
// whose version (kept in the file) is current is not examined again.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::db { class Database; }

namespace velto {

using platform::db::Database;


namespace enterprise_schema {

inline constexpr int kEnterpriseSchemaVersion = 4;

struct Column {
    const char* name;
    const char* type;  // SQLite type and constraints, e.g. "TEXT NOT NULL", "INTEGER", "REAL"
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

struct Index {
    const char* name;
    const char* table;
    const char* columns;  // "FPDM, FPHM"
    bool unique;
};

const std::vector<Table>& Tables();
const std::vector<Index>& Indexes();
const Table* FindTable(const std::string& name);

// Creates the table (and its indexes) when missing, else adds its missing columns and rebuilds it when
// an integer column is stored under another type. Throws DbError; a failed rebuild throws
// RebuildFailed.
void EnsureTable(Database& db, const Table& table);

// A rebuild that could not carry the table's rows (for example rows that break its unique index).
struct RebuildFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether an existing table of the file would be rebuilt by EnsureTable.
bool NeedsRebuild(Database& db, const Table& table);

// Where the copy of a file taken before its first rebuild is kept: beside it, "<file>.before-upgrade".
std::string PreUpgradeCopyPath(const std::string& databasePath);

// Brings the whole file up to date inside one transaction. Each table is its own step: a failing step
// is rolled back alone and passed to `stepFailed` (its message), and the others still run. A rebuild
// that cannot carry its rows stops the upgrade instead: everything is rolled back, the file stays as
// it was, and `stepFailed` gets a message naming the table. Before the first rebuild of a file, a copy
// of it is kept (PreUpgradeCopyPath; an older copy is never replaced). The version is written only
// when every step succeeded. Returns whether all succeeded.
bool Upgrade(Database& db, const std::function<void(const std::string& message)>& stepFailed);

}  // namespace enterprise_schema

}  // namespace velto
