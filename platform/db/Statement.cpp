// Prepared statements over the SQLCipher engine.
#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <utility>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace platform::db {
namespace {

// An engine error; a page that does not read back (the key decrypted the first page, so the password
// is right) says the file is damaged and names it.
DbError EngineError(sqlite3* db, const std::string& message, int code) {
    // An extended result code keeps its primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff gives 11, SQLITE_CORRUPT. The error thrown still carries the full code.
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
        return DbError(DbError::Kind::Engine,
                       std::string(kDamagedDatabaseText) + ": " + (file != nullptr ? file : "") + " (" + message + ")", code);
    }
    return DbError(DbError::Kind::Engine, message, code);
}

}  // namespace

// Compiles only the first statement in the text, since no tail pointer is asked for. A constructor
// that throws never reaches its destructor, so the failure path finalizes here, after copying the
// message out of the connection.
Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EngineError(db, message, rc);
    }
    // Blank or comment-only text prepares with SQLITE_OK but yields no statement, so the result
    // code alone does not catch it.
    if (!stmt_) throw DbError(DbError::Kind::Engine, "empty SQL statement", SQLITE_MISUSE);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The statement held so far is finalized before the other's is taken over; without the self check,
// a self-move would keep a pointer already finalized.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::Check(int rc) const {
    if (rc != SQLITE_OK) throw DbError(DbError::Kind::Engine, sqlite3_errmsg(db_), rc);
}

// Indexes start at 1. SQLITE_TRANSIENT has the engine copy the text, so the value may go away
// before Step. Once stepped, a statement needs Reset before it takes new values, otherwise the
// engine answers SQLITE_MISUSE and Check throws.
Statement& Statement::Bind(int index, const DbValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        Check(sqlite3_bind_int64(stmt_, index, *i));
    else if (const auto* d = std::get_if<double>(&value))
        Check(sqlite3_bind_double(stmt_, index, *d));
    else if (const auto* s = std::get_if<std::string>(&value))
        Check(sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT));
    else
        Check(sqlite3_bind_null(stmt_, index));
    return *this;
}

// The name includes its prefix character, as in ":id"; index 0 is the engine's answer for an
// unknown name.
Statement& Statement::Bind(const std::string& name, const DbValue& value) {
    int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
    if (index == 0) throw DbError(DbError::Kind::Engine, "no parameter " + name + " in: " + Sql(), SQLITE_RANGE);
    return Bind(index, value);
}

// values[0] goes to parameter 1. A shorter list leaves the remaining parameters as they were, NULL
// if never bound; a longer one throws on the first index out of range.
Statement& Statement::BindAll(const std::vector<DbValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code of the failed step is in the connection; reset keeps the statement usable.
    std::string message = sqlite3_errmsg(db_);
    int code = sqlite3_errcode(db_);
    sqlite3_reset(stmt_);
    throw EngineError(db_, message, code);
}

void Statement::Run() {
    while (Step()) {
    }
}

// The engine's reset alone keeps the bound values, so they are cleared separately and every
// parameter is NULL again. The code sqlite3_reset returns repeats a failure Step has already
// thrown, so it is not checked.
void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

// A column computed by an expression, such as count(*), has no declared type and passes an empty
// text on.
std::string Statement::ColumnDeclType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return Database::UpperName(type ? type : "");
}

std::string Statement::ColumnOriginTable(int column) const {
    const char* name = sqlite3_column_table_name(stmt_, column);
    return name ? name : "";
}

std::string Statement::ColumnOriginName(int column) const {
    const char* name = sqlite3_column_origin_name(stmt_, column);
    return name ? name : "";
}

DbValue Statement::Column(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // Reading text as bytes with an explicit size keeps embedded zero characters. A
        // zero-length blob comes back as a null pointer, hence the fallback to "".
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        int size = sqlite3_column_bytes(stmt_, column);
        return std::string(data ? data : "", static_cast<std::size_t>(size));
    }
    default:
        return {};
    }
}

std::string Statement::Sql() const {
    const char* sql = sqlite3_sql(stmt_);
    return sql ? sql : "";
}

}  // namespace platform::db
