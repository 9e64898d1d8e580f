// The exit backup over the database engine's backup interface and the zip layer.
#define SQLITE_HAS_CODEC 1
#include "velto/core/ExitBackup.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/db/Database.h"
#include "platform/zip/ZipFile.h"

namespace velto {

namespace fs = std::filesystem;

namespace {

std::tm LocalDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// A private folder for the snapshot, removed with everything in it when the backup ends. Its name
// carries the program's process id, so that a later backup can tell a folder left behind by a
// program ended halfway from one still in use.
class PrivateTempFolder {
public:
    PrivateTempFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) return;
        RemoveStaleSnapshotFolders(base.string());
        std::string pattern = (base / (kSnapshotFolderPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateTempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string UniqueSuffix() {
    std::random_device random;
    char text[32];
    std::snprintf(text, sizeof text, ".%d.%08x.tmp", static_cast<int>(getpid()), random());
    return text;
}

// Pages copied per step of a snapshot: a few MB, so the progress moves and a busy file is let go
// between steps.
constexpr int kPagesPerStep = 4096;

}  // namespace

void RemoveStaleSnapshotFolders(const std::string& tempFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(tempFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kSnapshotFolderPrefix, 0) != 0) continue;
        struct stat info {};
        if (lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
        // "<pid>-XXXXXX": a folder whose program still runs is in use (or another user's program's).
        const std::string rest = name.substr(sizeof kSnapshotFolderPrefix - 1);
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) {
            // A folder of an older version, without the process id: left only by an interrupted backup.
        } else {
            const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
            if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        }
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

bool SnapshotIsSound(const std::string& snapshotPath, const std::string& key) {
    try {
        auto snapshot = platform::db::Database::Open(snapshotPath, key);
        return snapshot->IntegrityProblems().empty();
    } catch (const platform::db::DbError&) {
        return false;
    }
}

const char* BackupKindText(BackupKind kind) {
    switch (kind) {
    case BackupKind::Run: return "RUN";
    case BackupKind::Day: return "DAY";
    case BackupKind::Mon: return "MON";
    }
    return "RUN";
}

BackupKind BackupKindFor(std::time_t changed, std::time_t now) {
    std::tm file = LocalDate(changed);
    std::tm today = LocalDate(now);
    if (file.tm_year < today.tm_year) return BackupKind::Mon;
    if (today.tm_mon > file.tm_mon) return BackupKind::Mon;
    if (file.tm_mday < today.tm_mday) return BackupKind::Day;
    return BackupKind::Run;
}

bool WriteDatabaseSnapshot(const OpenDatabase& database, const std::string& targetPath, const BackupProgress& progress) {
    if (database.connection == nullptr) return false;
    sqlite3* target = nullptr;
    bool ok = sqlite3_open_v2(targetPath.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    // The copy is kept under the same password as the database it copies.
    if (ok && !database.key.empty())
        ok = sqlite3_key(target, database.key.data(), static_cast<int>(database.key.size())) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", database.connection, "main");
        ok = backup != nullptr;
        if (ok) {
            // A file another program holds locked gives no snapshot now (busy, locked): the previous
            // archive stays.
            int step = SQLITE_OK;
            while (step == SQLITE_OK) {
                step = sqlite3_backup_step(backup, kPagesPerStep);
                const int total = sqlite3_backup_pagecount(backup);
                if (progress && total > 0) progress((total - sqlite3_backup_remaining(backup)) * 100 / total);
            }
            ok = step == SQLITE_DONE;
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
    }
    sqlite3_close(target);
    return ok;
}

int ZipDatabaseSnapshot(const OpenDatabase& database, const std::string& folder, const std::string& prefix,
                        const std::string& subFolder, const std::function<std::time_t()>& now,
                        const BackupProgress& progress) {
    std::time_t today = now();
    const char* file = database.connection ? sqlite3_db_filename(database.connection, "main") : nullptr;
    if (file == nullptr || *file == '\0') return 0;
    std::string source = file;
    struct stat info {};
    if (access(source.c_str(), R_OK) != 0 || stat(source.c_str(), &info) != 0) return 0;

    BackupKind kind = BackupKindFor(info.st_mtime, today);
    std::string archive = folder + subFolder + prefix + BackupKindText(kind) + ".ZIP";

    PrivateTempFolder temp;
    if (temp.Path().empty()) return 1;
    // The entry in the archive carries the database's own file name.
    std::string snapshot = temp.Path() + "/" + fs::path(source).filename().string();
    // The clerk sees the whole backup as one bar: the snapshot, its check and the archive.
    auto part = [&progress](int from, int to) -> BackupProgress {
        if (!progress) return {};
        return [&progress, from, to](int percent) { progress(from + (to - from) * percent / 100); };
    };
    if (progress) progress(0);
    if (!WriteDatabaseSnapshot(database, snapshot, part(0, 30))) return 1;
    // A snapshot of a damaged database would replace the last good archive of its kind.
    if (!SnapshotIsSound(snapshot, database.key)) return 1;
    if (progress) progress(45);
    std::string partial = archive + UniqueSuffix();
    platform::zip::ZipOptions options;
    options.level = 1;
    options.ownerOnly = true;
    if (const BackupProgress zipped = part(45, 100))
        options.progress = [zipped](double done) { zipped(static_cast<int>(done * 100)); };
    if (platform::zip::ZipOneFile(snapshot, partial, options) == platform::zip::ZipResult::Ok) {
        std::error_code ec;
        fs::rename(partial, archive, ec);
    }
    std::error_code ec;
    fs::remove(partial, ec);
    return 1;
}

int BackupDatabaseOnExit(const OpenDatabase& database, const std::string& appFolder,
                         const std::function<std::time_t()>& now, const BackupProgress& progress) {
    std::error_code ec;
    fs::create_directories(appFolder + "BKUP", ec);
    ZipDatabaseSnapshot(database, appFolder, "NBAK", "BKUP/", now, progress);
    return 1;
}

}  // namespace velto
