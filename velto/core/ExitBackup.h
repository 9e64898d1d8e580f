// The automatic backup at program exit: the open enterprise database is copied as one consistent
// snapshot and zipped into the enterprise's "BKUP" folder under one of three names chosen by when
// the database last changed, so the folder keeps a copy of today's, this month's and an older state.
#pragma once

#include <ctime>
#include <functional>
#include <string>

struct sqlite3;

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

// Zips a snapshot of the open database file into `folder` + subFolder + prefix + kind + ".ZIP": the
// file itself, read under a read lock of the connection (no copy is made), checked by the engine's
// integrity check meanwhile. The archive is written under a temporary name and renamed only when
// complete and sound, so a failed backup leaves the previous archive of that kind as it was; it is
// readable by its owner only. The database file is encrypted, so its entry is stored, not deflated.
// 1 once the file went to the zip library, 0 when the database file cannot be read.
int ZipDatabaseSnapshot(const OpenDatabase& database, const std::string& folder, const std::string& prefix,
                        const std::string& subFolder, const std::function<std::time_t()>& now,
                        const BackupProgress& progress = {});

// Creates `appFolder` + "BKUP" and zips the open database there with the prefix "NBAK". Always 1.
int BackupDatabaseOnExit(const OpenDatabase& database, const std::string& appFolder,
                         const std::function<std::time_t()>& now = [] { return std::time(nullptr); },
                         const BackupProgress& progress = {});

}  // namespace velto
