// The automatic backup at program exit: the open enterprise database is copied as one consistent
// snapshot and zipped into the enterprise's "BKUP" folder under one of three names chosen by when
// the database last changed, so the folder keeps a copy of today's, this month's and an older state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

namespace platform::db {
class Database;
}

namespace velto {


enum class BackupKind { Run, Day, Mon };

// "RUN", "DAY" or "MON".
const char* BackupKindText(BackupKind kind);

// The kind for a database last changed at `changed`, backed up at `now` (both read as local dates):
// an earlier year or an earlier month gives MON, an earlier day of the month DAY, else RUN.
BackupKind BackupKindFor(std::time_t changed, std::time_t now);

// The open database to back up: its connection and its password (empty when not encrypted).
struct OpenDatabase {
    sqlite3* connection = nullptr;
    std::string key;
};

// How far a backup is, 0 to 100.
using BackupProgress = std::function<void(int percent)>;

// Whether the snapshot file opens with the key and passes the engine's integrity check. A snapshot
// that does not never replaces an archive.
bool SnapshotIsSound(const std::string& snapshotPath, const std::string& key);

// The name part of the private folders earlier versions made their snapshots in ("<pid>-XXXXXX" or
// six letters follow it).
inline constexpr char kSnapshotFolderPrefix[] = "velto-backup-";
// Removes the snapshot folders under `tempFolder` that a backup of this user left behind when its
// program was ended halfway (their program is gone); those of running programs stay. Every backup
// runs it.
void RemoveStaleSnapshotFolders(const std::string& tempFolder);

// The engine's full integrity check of the enterprise database, made after login off the clerk's
// path, so that the exit backup need not make it while the clerk waits (it looks every index entry
// up in its table: about 6 s of processor time per 100,000 invoices).
//
// The check reads a copy of the file taken under a read lock held only while the file is copied
// (well under a second even for a large enterprise): a check of the file itself would hold the lock
// for its whole run and keep the clerk's stores waiting. The copy lies in a private snapshot folder
// of the temporary folder (removed when the check ends, or by the next backup when the program was
// ended halfway) and is encrypted as the file is. Its verdict is kept with the engine's data version
// of the file at the copy, read on a connection of the watch's own that stays open: any commit to
// the file by any connection changes it. After commits, once the file has rested for `quiet`, the
// watch checks it again, so that the exit mostly finds the state it backs up checked; the rest keeps
// a clerk's run of stores from a copy and a check after each. Such a later state gets the quick
// check first (a few seconds of processor time even for a large enterprise, where the full check
// takes minutes at the lower priority): once it passed, the exit need not make it again; the full
// check of the same copy follows, and damage it finds stands. The checks run at a lower priority
// than the clerk's work.
class IntegrityWatch {
public:
    enum class Verdict {
        Sound,       // the file as it is now was checked and found sound
        Damaged,     // the check found damage (in the file now or in an earlier state of it)
        NotCovered,  // no check covers the file as it is now (changed since, or the check failed)
    };

    IntegrityWatch(std::string path, std::string key, std::chrono::milliseconds quiet = std::chrono::seconds(30));
    // Interrupts a running check and joins its worker; the copy is removed.
    ~IntegrityWatch();
    IntegrityWatch(const IntegrityWatch&) = delete;
    IntegrityWatch& operator=(const IntegrityWatch&) = delete;

    const std::string& Path() const { return path_; }
    // The verdict for the file as it is now, from the checks that ended: a check still running (at its
    // low priority it may take minutes on a busy machine, the first one a full check of the whole file)
    // is stopped, and the exit checks a state no check covered itself. Damage found stays, as a later
    // commit does not mend an index.
    Verdict Now();
    // Waits until no check runs (the first one has ended).
    void WaitUntilChecked();
    // Whether a check has found damage so far (stops no check).
    bool DamageFound();

private:
    void Run();
    // Copies the file and checks the copy (`again`: not the first check).
    void CheckCopy(bool again);
    // Stops the check under way (mutex_ held); its verdict is dropped.
    void StopCheck();
    std::optional<std::int64_t> DataVersion();

    const std::string path_, key_;
    const std::chrono::milliseconds quiet_;
    std::mutex mutex_;  // taken before monitorMutex_ where both are
    std::condition_variable changed_;
    std::mutex monitorMutex_;
    std::shared_ptr<platform::db::Database> monitor_;  // the file's data version, on the watch's connection
    std::shared_ptr<platform::db::Database> checker_;  // the copy's connection while a check runs
    std::string checkedCopy_;                          // the file it reads
    std::optional<std::int64_t> soundAt_;              // the data version last checked and found sound
    std::optional<std::int64_t> quickSoundAt_;         // the data version last found sound by the quick check
    bool firstChecked_ = false, rechecking_ = false, stopping_ = false, damaged_ = false;
    bool checking_ = false;  // a copy or a check of it under way
    bool yielding_ = false;  // the exit asked the check under way to stop
    std::thread worker_;
};

// Starts the check of the open enterprise database after login (replacing the watch of an earlier
// login); the exit backup then asks it. StopIntegrityWatch ends it (with the program).
IntegrityWatch& StartIntegrityWatch(const std::string& path, const std::string& key,
                                    std::chrono::milliseconds quiet = std::chrono::seconds(30));
void StopIntegrityWatch();

// Zips a snapshot of the open database file into `folder` + subFolder + prefix + kind + ".ZIP": the
// file itself, read under a read lock of the connection (no copy is made), checked meanwhile. The
// check at exit is what the clerk waits for, so it is the cheap one where it may be: none where a
// check of the watch covers the file as it is (nothing committed since its copy: the full check, or
// the quick one the watch gives a later state first, which is the one the exit would make); the engine's
// quick check (every page read and decrypted, every b-tree's structure, records and NOT NULL
// constraints checked, but indexes not matched against their tables) where the file changed since
// the last check (the session's last commits: the engine writes its indexes with its tables);
// the full check as before without a watch for the file or after the watch found damage.
// Bytes spoiled outside the engine after the watch's copy (no commit) are not looked for again. The
// check and the archive's writing run at once, on two threads; the clerk's bar shows the slower of
// the two. The archive is written under a temporary name beside its own and renamed only when it is
// complete, on disk, and the check passed, so a failed backup leaves the previous archive of that
// kind as it was and no partial file; one left by a program ended halfway is removed by the next
// backup. It is readable by its owner only. The database file is encrypted, so its entry is stored,
// not deflated.
// 1 once the file went to the zip library, 0 when the database file cannot be read.
int ZipDatabaseSnapshot(const OpenDatabase& database, const std::string& folder, const std::string& prefix,
                        const std::string& subFolder, const std::function<std::time_t()>& now,
                        const BackupProgress& progress = {});

// Creates `appFolder` + "BKUP" and zips the open database there with the prefix "NBAK". Always 1.
int BackupDatabaseOnExit(const OpenDatabase& database, const std::string& appFolder,
                         const std::function<std::time_t()>& now = [] { return std::time(nullptr); },
                         const BackupProgress& progress = {});

}  // namespace velto
