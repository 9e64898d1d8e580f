// Opening an encrypted database file once per process, and the small schema queries the upgrade uses.
#include "platform/db/Database.h"

#include "platform/db/PageCipher.h"
#include "platform/db/ScanVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace platform::db {

namespace {

// How long a statement waits for another process's write lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;
// Most a connection's page cache may hold, in KiB. The cache only holds pages that were read, so a
// small file takes little; a large one keeps its indexes (the query window's reads only need those
// and a screen of rows) and as much of its tables as fits, for many years of invoices.
constexpr int kPageCacheKiB = 256 * 1024;
constexpr int kReaderCacheKiB = 4 * 1024;
constexpr int kScannerCachePages = 128;

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<Database>>& Registry() {
    static std::map<std::string, std::weak_ptr<Database>> registry;
    return registry;
}

std::string RegistryKey(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : canonical.string();
}

const char kWrongPasswordText[] = "数据库密码错误或不是有效的数据库文件";

// The header fields live on the first page; reading one decrypts that page alone.
bool FirstPageReads(Database& db) {
    try {
        db.QueryValue("PRAGMA user_version");
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace

std::shared_ptr<Database> Database::Open(const std::string& path, const std::string& password, OpenMode mode) {
    if (password.empty()) throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path);
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    if (!exists && mode == OpenMode::Existing)
        throw DbError(DbError::Kind::NotFound, "数据库文件不存在: " + path);
    // A zero-length file would open as an empty database under any password.
    if (exists && mode == OpenMode::Existing && std::filesystem::file_size(path, ec) == 0)
        throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path);

    std::size_t passwordHash = std::hash<std::string>{}(password);
    std::lock_guard lock(RegistryMutex());
    std::string key = RegistryKey(path);
    if (auto found = Registry().find(key); found != Registry().end()) {
        if (auto open = found->second.lock()) {
            if (open->passwordHash_ != passwordHash)
                throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path);
            return open;
        }
    }

    int flags = SQLITE_OPEN_READWRITE | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    std::shared_ptr<Database> db = Connect(path, password, flags);
    Registry()[key] = db;
    return db;
}

std::shared_ptr<Database> Database::OpenReader(const std::string& path, const std::string& password) {
    if (password.empty()) throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw DbError(DbError::Kind::NotFound, "数据库文件不存在: " + path);
    std::shared_ptr<Database> db = Connect(path, password, SQLITE_OPEN_READONLY);
    // A reader makes one pass over what it aggregates; it keeps no large cache of its own.
    db->Execute("PRAGMA cache_size = -" + std::to_string(kReaderCacheKiB));
    return db;
}

std::shared_ptr<Database> Database::OpenScanner(const std::string& path, const std::string& password) {
    if (password.empty()) throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw DbError(DbError::Kind::NotFound, "数据库文件不存在: " + path);
    std::shared_ptr<Database> db = Connect(path, password, SQLITE_OPEN_READONLY, ScanVfsName());
    // One pass reads each page once: a cache beyond the pages of one path down a tree only costs
    // memory and time.
    db->Execute("PRAGMA cache_size = " + std::to_string(kScannerCachePages));
    return db;
}

std::shared_ptr<Database> Database::Connect(const std::string& path, const std::string& password, int flags,
                                            const char* vfs) {
    UsePreparedPageCipher();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, vfs);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle);
        throw DbError(DbError::Kind::Engine, message + ": " + path, rc);
    }
    std::shared_ptr<Database> db(new Database(path, handle));
    db->passwordHash_ = std::hash<std::string>{}(password);
    sqlite3_key(handle, password.data(), static_cast<int>(password.size()));
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // The key is only tried when a page is read: reading the schema tells a wrong password (or a file
    // that is no database) apart from a good one before anyone relies on the connection.
    try {
        db->QueryValue("SELECT count(*) FROM sqlite_master");
    } catch (const DbError& e) {
        if ((e.code() & 0xff) != SQLITE_NOTADB && (e.code() & 0xff) != SQLITE_CORRUPT) throw;
        // The first page decrypts under this password: the file is the enterprise's, damaged further in.
        if (FirstPageReads(*db)) throw;
        throw DbError(DbError::Kind::WrongPassword, std::string(kWrongPasswordText) + ": " + path, e.code());
    }
    if ((flags & SQLITE_OPEN_READWRITE) != 0 && db->QueryValue("PRAGMA page_count") == DbValue(std::int64_t{0})) {
        // A new file: write its first page now, so that it is encrypted from the start and a later
        // Open with another password fails instead of finding an empty database.
        db->Execute("PRAGMA user_version = 0");
        db->Execute("CREATE TABLE velto_init(x)");
        db->Execute("DROP TABLE velto_init");
    }
    // Every page is decrypted when it is read into the cache; a cache that holds an enterprise's
    // indexes and most of its invoice table (100,000 invoices are about 40 MB, their query index
    // about 6 MB) lets a repeated query skip the decryption.
    db->Execute("PRAGMA cache_size = -" + std::to_string(kPageCacheKiB));
    return db;
}

Database::~Database() { sqlite3_close_v2(db_); }

Statement Database::Prepare(const std::string& sql) { return Statement(db_, sql); }

void Database::Execute(const std::string& sql, const std::vector<DbValue>& params) {
    Statement statement(db_, sql);
    statement.BindAll(params);
    statement.Run();
}

DbValue Database::QueryValue(const std::string& sql, const std::vector<DbValue>& params) {
    Statement statement(db_, sql);
    statement.BindAll(params);
    if (!statement.Step() || statement.ColumnCount() == 0) return {};
    return statement.Column(0);
}

bool Database::HasTable(const std::string& table) {
    return DbValueInteger(QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                     {table})) > 0;
}

std::vector<Database::ColumnInfo> Database::Columns(const std::string& table) {
    std::vector<ColumnInfo> columns;
    Statement statement(db_, "PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    while (statement.Step()) {
        ColumnInfo info;
        info.name = DbValueText(statement.Column(1));
        info.declaredType = UpperName(DbValueText(statement.Column(2)));
        info.notNull = DbValueInteger(statement.Column(3)) != 0;
        info.defaultValue = DbValueText(statement.Column(4));
        columns.push_back(std::move(info));
    }
    return columns;
}

bool Database::HasColumn(const std::string& table, const std::string& column) {
    std::string wanted = UpperName(column);
    for (const auto& info : Columns(table))
        if (UpperName(info.name) == wanted) return true;
    return false;
}

int Database::UserVersion() { return static_cast<int>(DbValueInteger(QueryValue("PRAGMA user_version"))); }

void Database::SetUserVersion(int version) { Execute("PRAGMA user_version = " + std::to_string(version)); }

std::string Database::IntegrityProblems(bool quick) {
    std::string problems;
    Statement statement = Prepare(quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
    while (statement.Step()) {
        std::string line = DbValueText(statement.Column(0));
        if (line == "ok") continue;
        problems += (problems.empty() ? "" : "\n") + line;
    }
    return problems;
}

OpenFileBytes::OpenFileBytes(sqlite3* connection) {
    sqlite3_file* file = nullptr;
    if (connection != nullptr && sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
        file != nullptr && file->pMethods != nullptr)
        file_ = file;
}

std::int64_t OpenFileBytes::Size() const {
    sqlite3_int64 size = 0;
    return file_ != nullptr && file_->pMethods->xFileSize(file_, &size) == SQLITE_OK ? size : -1;
}

bool OpenFileBytes::Read(std::int64_t offset, void* data, std::size_t size) const {
    constexpr std::size_t kMostAtOnce = 1 << 30;
    auto* at = static_cast<char*>(data);
    while (file_ != nullptr && size > 0) {
        const int n = static_cast<int>(std::min(size, kMostAtOnce));
        if (file_->pMethods->xRead(file_, at, n, offset) != SQLITE_OK) return false;
        at += n, offset += n, size -= static_cast<std::size_t>(n);
    }
    return file_ != nullptr;
}

bool Database::CopyFileTo(const std::string& target, std::string& error) {
    const OpenFileBytes file(db_);
    const sqlite3_int64 size = file.Size();
    if (size < 0) {
        error = "the database file is not open";
        return false;
    }
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool copied = true;
    for (sqlite3_int64 at = 0; copied && at < size;) {
        const auto n = static_cast<std::size_t>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
        copied = file.Read(at, buffer.data(), n);
        for (std::size_t written = 0; copied && written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, n - written);
            if (w < 0 && errno == EINTR) continue;
            copied = w > 0;
            if (copied) written += static_cast<std::size_t>(w);
        }
        at += static_cast<sqlite3_int64>(n);
    }
    if (::close(out) != 0) copied = false;
    if (!copied) error = "cannot copy the database file to " + target;
    return copied;
}

std::int64_t Database::LastInsertRowId() { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() { return sqlite3_changes(db_); }

std::string Database::UpperName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

std::string Database::QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace platform::db
