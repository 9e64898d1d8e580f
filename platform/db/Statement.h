// One prepared SQL statement of a database: parameters bound by position or name, rows stepped through,
// column values read as DbValue. Move-only; finalised with its owner object.
#pragma once

#include <string>
#include <vector>

#include "platform/db/DbValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {


class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);  // throws DbError when the SQL does not compile
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds parameter `index` (1-based, as SQLite counts them).
    Statement& Bind(int index, const DbValue& value);
    // Binds a named parameter such as ":fpid"; throws DbError when the statement has no such name.
    Statement& Bind(const std::string& name, const DbValue& value);
    Statement& BindAll(const std::vector<DbValue>& values);
    int ParameterCount() const;

    // Advances to the next row: true on a row, false at the end. Throws DbError on failure.
    bool Step();
    // Runs the statement to its end (for statements without rows).
    void Run();
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    // Declared type of the column's origin (upper-cased), empty for expressions.
    std::string ColumnDeclType(int column) const;
    // Table and column a result column comes from; empty for expressions.
    std::string ColumnOriginTable(int column) const;
    std::string ColumnOriginName(int column) const;
    DbValue Column(int column) const;

    std::string Sql() const;

private:
    void Check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace platform::db
