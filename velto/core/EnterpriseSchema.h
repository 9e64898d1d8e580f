// The tables of an enterprise database ("RuRid9a.mdb"), written for SQLite, and the routine that
// brings a file of any older layout up to them in place: missing tables are created, missing columns
// added, integer columns of an older type (a text line number, a byte month code) rebuilt as INTEGER.
// Columns are never widened or narrowed: SQLite keeps text of any length.
//
// When a column or table is added to the lists below, raise kEnterpriseSchemaVersion: a file whose
// version (kept in the file) is current is not examined again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::db { class Database; }

namespace velto {

using platform::db::Database;


namespace enterprise_schema {

inline constexpr int kEnterpriseSchemaVersion = 1;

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
// an integer column is stored under another type. Throws DbError.
void EnsureTable(Database& db, const Table& table);

// Brings the whole file up to date inside one transaction. Each table is its own step: a failing step
// is rolled back alone and passed to `stepFailed` (its message), and the others still run. The
// version is written only when every step succeeded. Returns whether all succeeded.
bool Upgrade(Database& db, const std::function<void(const std::string& message)>& stepFailed);

}  // namespace enterprise_schema

}  // namespace velto
