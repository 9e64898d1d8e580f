// The exit backup over the database engine's backup interface and the zip layer.
#define SQLITE_HAS_CODEC 1
#include "velto/core/ExitBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>

#include "platform/db/Database.h"
#include "platform/db/ScanVfs.h"
#include "platform/zip/ZipFile.h"

namespace velto {

namespace fs = std::filesystem;

namespace {

std::tm LocalDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

constexpr int kIntegrityCacheKiB = 256 * 1024;
// The watch's checks run beside the clerk's work for as long as they need, at a low priority: they keep
// a smaller cache (at 300,000 invoices the full check takes 27 s instead of 16 s on one core, and the
// program stays within 30 MB of its size for a small enterprise instead of growing by 280 MB).
constexpr int kWatchCacheKiB = 16 * 1024;

std::mutex& WatchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<IntegrityWatch>& TheWatch() {
    static std::unique_ptr<IntegrityWatch> watch;
    return watch;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

// What follows an archive's name while it is written: ".<pid>.<random>.tmp" (the zip library adds
// a suffix of its own to its temporary file beside it).
std::string PartialArchiveSuffix() {
    std::random_device random;
    char text[32];
    std::snprintf(text, sizeof text, ".%d.%08x.tmp", static_cast<int>(getpid()), random());
    return text;
}

// Whether the program of that process id still runs (or is another user's, which is not ours to judge).
bool ProcessRuns(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The bytes of a written file on disk, with its size (its times are not waited for).
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// The open database file as its archive entry: read through the engine's own open file, under the
// caller's read lock (a descriptor of ours, once closed, would drop the process's locks on the file
// while the check still reads it), named, dated and with the mode of the file.
platform::zip::ZipEntrySource SnapshotEntry(sqlite3* connection, const std::string& path) {
    platform::zip::ZipEntrySource entry;
    const platform::db::OpenFileBytes file(connection);
    struct stat info {};
    if (!file.IsOpen() || file.Size() < 0 || stat(path.c_str(), &info) != 0) return entry;
    entry.name = fs::path(path).filename().string();
    entry.size = static_cast<std::uint64_t>(file.Size());
    entry.modified = info.st_mtime;
    entry.mode = info.st_mode;
    entry.read = [file](std::uint64_t offset, void* data, std::size_t size) {
        return file.Read(static_cast<std::int64_t>(offset), data, size);
    };
    return entry;
}

// Archives of `prefix` in `folder` that a backup was writing when its program was ended (killed, or
// the machine stopped): their program is gone. Those of running programs stay.
void RemoveStalePartialArchives(const std::string& folder, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t zip = name.find(".ZIP.");
        if (name.rfind(prefix, 0) != 0 || zip == std::string::npos) continue;
        const std::string rest = name.substr(zip + 5);
        const std::size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot) continue;
        if (ProcessRuns(std::strtol(rest.substr(0, dot).c_str(), nullptr, 10))) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// Starts the write-out of the archive while the zip library still writes it (into a temporary file
// of its own beside the partial name), so that the sync before the rename waits for the last bytes
// only, not for half a gigabyte after the check has ended.
class EarlyWriteOut {
public:
    explicit EarlyWriteOut(const std::string& partial)
        : folder_(fs::path(partial).parent_path().string()), prefix_(fs::path(partial).filename().string() + ".") {}
    ~EarlyWriteOut() {
        if (fd_ >= 0) ::close(fd_);
    }
    EarlyWriteOut(const EarlyWriteOut&) = delete;
    EarlyWriteOut& operator=(const EarlyWriteOut&) = delete;

    // Called as the archive grows.
    void Step(double written) {
        if (written < next_) return;
        next_ = written + 0.05;
        if (fd_ < 0) {
            std::error_code ec;
            for (fs::directory_iterator it(folder_, ec), end; !ec && it != end && fd_ < 0; it.increment(ec))
                if (it->path().filename().string().rfind(prefix_, 0) == 0)
                    fd_ = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

private:
    const std::string folder_, prefix_;
    int fd_ = -1;
    double next_ = 0;
};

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
            if (ProcessRuns(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10))) continue;
        }
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

IntegrityWatch::IntegrityWatch(std::string path, std::string key, std::chrono::milliseconds quiet)
    : path_(std::move(path)), key_(std::move(key)), quiet_(quiet) {
    worker_ = std::thread([this] { Run(); });
}

IntegrityWatch::~IntegrityWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        StopCheck();
    }
    changed_.notify_all();
    worker_.join();
}

void IntegrityWatch::Run() {
    try {
        std::shared_ptr<platform::db::Database> monitor = platform::db::Database::OpenReader(path_, key_);
        std::lock_guard lock(monitorMutex_);
        monitor_ = std::move(monitor);
    } catch (const platform::db::DbError&) {
        // The file could not be opened for the check now: the backup at exit checks it itself.
    }
    bool again = false;
    while (monitor_) {
        // A state whose check failed or was stopped is checked again only after further commits.
        const std::optional<std::int64_t> checkedAt = DataVersion();
        CheckCopy(again);
        again = true;
        // The next check waits for commits and then for the file to rest: the clerk's stores are
        // not slowed while they come, and the exit finds their state checked when they stopped long
        // enough before it.
        std::optional<std::int64_t> seen = checkedAt;
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::min<std::chrono::milliseconds>(quiet_, std::chrono::seconds(1)), [this] { return stopping_; });
                if (stopping_) return;
            }
            const std::optional<std::int64_t> now = DataVersion();
            if (now != seen) seen = now, lastChange = std::chrono::steady_clock::now();
            if (seen && seen != checkedAt && std::chrono::steady_clock::now() - lastChange >= quiet_) break;
        }
    }
    std::lock_guard lock(mutex_);
    firstChecked_ = true;
    changed_.notify_all();
}

void IntegrityWatch::CheckCopy(bool again) {
    std::optional<std::int64_t> version;
    std::optional<bool> sound;  // empty: no verdict (the copy failed, or the check was stopped)
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        checking_ = true;
    }
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / kSnapshotFolderPrefix).string() + std::to_string(getpid()) + "-XXXXXX";
    if (!ec && mkdtemp(pattern.data()) != nullptr) folder = pattern;
    if (!folder.empty()) {
        const std::string copy = folder + "/" + fs::path(path_).filename().string();
        {
            // The read lock is held from the data version to the end of the copy: no commit comes
            // between. Writers wait for the copy only (the connections wait up to seconds for a lock).
            std::lock_guard lock(monitorMutex_);
            try {
                monitor_->Execute("BEGIN");
                try {
                    const std::int64_t at = platform::db::DbValueInteger(monitor_->QueryValue("PRAGMA data_version"));
                    monitor_->QueryValue("SELECT count(*) FROM sqlite_master");
                    std::string error;
                    if (monitor_->CopyFileTo(copy, error)) version = at;
                } catch (const platform::db::DbError&) {
                }
                monitor_->Execute("COMMIT");
            } catch (const platform::db::DbError&) {
                version.reset();
            }
        }
        // The clerk's work comes first: the check takes what processor time is left, on a thread of its
        // own. The copy above does not: it holds the read lock that the clerk's stores wait for, and
        // a store waits only seconds before it fails.
        if (version) std::thread([&] {
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            try {
                // Read without the file's map: the mapped pages of the whole copy would count in the
                // program's memory for the check's duration.
                std::shared_ptr<platform::db::Database> checker = platform::db::Database::OpenReader(copy, key_);
                checker->Execute("PRAGMA cache_size = -" + std::to_string(kWatchCacheKiB));
                bool run = false;
                {
                    std::lock_guard lock(mutex_);
                    run = !stopping_ && !yielding_;
                    if (run) checker_ = checker, checkedCopy_ = copy, rechecking_ = again;
                }
                // A later state is first given the quick check, the one the exit would make of it
                // (seconds, not minutes): the exit that finds that state need not check it again.
                // The full check of the same copy follows and may still find an index that does
                // not match its table.
                if (run && again) {
                    if (!checker->IntegrityProblems(true).empty()) {
                        sound = false;
                        run = false;
                    } else {
                        std::lock_guard lock(mutex_);
                        quickSoundAt_ = version;
                        changed_.notify_all();
                    }
                }
                if (run) sound = checker->IntegrityProblems().empty();
            } catch (const platform::db::DbError& error) {
                // The copy holds the file's bytes: one that cannot be read is a damaged file.
                if ((error.code() & 0xff) != SQLITE_INTERRUPT) sound = false;
            }
        }).join();
    }
    {
        std::lock_guard lock(mutex_);
        checker_.reset();
        checkedCopy_.clear();
        rechecking_ = false;
        if (stopping_ || yielding_) sound.reset();
    }
    if (!folder.empty()) fs::remove_all(folder, ec);
    std::lock_guard lock(mutex_);
    if (sound) {
        damaged_ = damaged_ || !*sound;
        soundAt_ = *sound ? version : std::nullopt;
    }
    firstChecked_ = true;
    checking_ = false;
    changed_.notify_all();
}

void IntegrityWatch::StopCheck() {
    if (!checker_) return;
    sqlite3_interrupt(checker_->Handle());
    // The engine looks at the interrupt only between the b-trees' walk and the index lookups: the
    // walk of a large file (seconds, at the check's low priority) would keep the exit and the
    // program's end waiting. The copy is the watch's own and goes with the check, so it is emptied:
    // every page the walk has yet to read then reads as none, and the walk ends at its error limit.
    // The verdict of a stopped check is dropped, so those errors never count as damage.
    if (!checkedCopy_.empty()) ::truncate(checkedCopy_.c_str(), 0);
}

std::optional<std::int64_t> IntegrityWatch::DataVersion() {
    std::lock_guard lock(monitorMutex_);
    try {
        if (monitor_) return platform::db::DbValueInteger(monitor_->QueryValue("PRAGMA data_version"));
    } catch (const platform::db::DbError&) {
    }
    return std::nullopt;
}

void IntegrityWatch::WaitUntilChecked() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return firstChecked_ && !checker_; });
}

bool IntegrityWatch::DamageFound() {
    std::lock_guard lock(mutex_);
    return damaged_;
}

IntegrityWatch::Verdict IntegrityWatch::Now() {
    std::unique_lock lock(mutex_);
    // A check under way gives way to the exit's own: its copy ends (seconds), its check stops.
    if (checking_) {
        yielding_ = true;
        StopCheck();
        changed_.wait(lock, [this] { return !checking_; });
        yielding_ = false;
    }
    if (damaged_) return Verdict::Damaged;
    if (!soundAt_ && !quickSoundAt_) return Verdict::NotCovered;
    const std::optional<std::int64_t> now = DataVersion();
    return now && (now == soundAt_ || now == quickSoundAt_) ? Verdict::Sound : Verdict::NotCovered;
}

IntegrityWatch& StartIntegrityWatch(const std::string& path, const std::string& key, std::chrono::milliseconds quiet) {
    std::lock_guard lock(WatchMutex());
    TheWatch().reset();
    TheWatch() = std::make_unique<IntegrityWatch>(path, key, quiet);
    return *TheWatch();
}

void StopIntegrityWatch() {
    std::lock_guard lock(WatchMutex());
    TheWatch().reset();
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
    // Snapshot folders of earlier versions' interrupted backups; this one makes none.
    std::error_code ec;
    if (fs::path temp = fs::temp_directory_path(ec); !ec) RemoveStaleSnapshotFolders(temp.string());
    RemoveStalePartialArchives(folder + subFolder, prefix);
    if (progress) progress(0);

    // The snapshot is the file itself, read under a read lock: with the rollback journal the file is
    // the whole database while no transaction is open, and no other connection can commit while the
    // lock is held. So nothing is copied before it is zipped, and nothing is decrypted again.
    // A file another program holds locked gives no snapshot now: the previous archive stays.
    // Inside a transaction of the program's own the file may hold half of it: no backup then.
    if (sqlite3_get_autocommit(database.connection) == 0) return 1;
    if (sqlite3_exec(database.connection, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_exec(database.connection, "ROLLBACK", nullptr, nullptr, nullptr);
        return 1;
    }
    // A damaged database would replace the last good archive of its kind: the engine's check runs on
    // a connection of its own, beside the zipping, over the same locked state; none where the watch's
    // check covers that state, the quick one where the file changed since, the full one without a
    // watch or after the watch found damage. Its connection counts the bytes it has read, for the
    // clerk's bar.
    auto checkRead = std::make_shared<std::atomic<std::int64_t>>(0);
    std::future<bool> sound = std::async(std::launch::async, [source, key = database.key, checkRead] {
        try {
            bool full = true;
            {
                std::lock_guard lock(WatchMutex());
                if (TheWatch() && SameFile(TheWatch()->Path(), source)) {
                    const IntegrityWatch::Verdict verdict = TheWatch()->Now();
                    if (verdict == IntegrityWatch::Verdict::Sound) return true;
                    full = verdict == IntegrityWatch::Verdict::Damaged;
                }
            }
            auto reader = platform::db::Database::OpenScanner(source, key);
            platform::db::CountScanReads(reader->Handle(), checkRead.get());
            // The full check looks every index entry up in its table: a cache that holds them spares
            // the decryption of the same pages again and again.
            if (full) reader->Execute("PRAGMA cache_size = -" + std::to_string(kIntegrityCacheKiB));
            return reader->IntegrityProblems(!full).empty();
        } catch (const platform::db::DbError&) {
            return false;
        }
    });
    // The bar shows the slower of the two, the archive written and the file read by the check.
    const double fileBytes = std::max<double>(1, static_cast<double>(platform::db::OpenFileBytes(database.connection).Size()));
    int shown = 0;
    auto show = [&](double archived) {
        const bool checked = sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        const double read = checked ? 1.0 : std::min(1.0, static_cast<double>(checkRead->load()) / fileBytes);
        const int percent = static_cast<int>(std::min(archived, read) * 99);
        if (progress && percent > shown) progress(shown = percent);
    };
    std::string partial = archive + PartialArchiveSuffix();
    EarlyWriteOut writeOut(partial);
    platform::zip::ZipOptions options;
    options.stored = true;  // an encrypted database does not compress
    options.ownerOnly = true;
    options.progress = [&](double archived) {
        writeOut.Step(archived);
        show(archived);
    };
    // The archive is on disk before it takes the name of the last good one: a crash right after the
    // rename leaves the new archive or the old one, never a name over missing bytes.
    const bool zipped = platform::zip::ZipOneEntry(SnapshotEntry(database.connection, source), partial, options) ==
                            platform::zip::ZipResult::Ok &&
                        SyncFile(partial);
    while (sound.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) show(1.0);
    show(1.0);  // written and checked: only the rename is left
    const bool checked = sound.get();
    sqlite3_exec(database.connection, "COMMIT", nullptr, nullptr, nullptr);
    // The folder is not synced after the rename: a crash before the new entry reaches the disk leaves
    // the previous archive under the name (and at most the complete new one under the partial name,
    // which the next backup removes). Syncing it waits for the file system's journal, about 0.4 s at
    // exit on a busy disk.
    if (zipped && checked) fs::rename(partial, archive, ec);
    fs::remove(partial, ec);
    if (progress) progress(100);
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
