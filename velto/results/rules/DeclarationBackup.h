// Rules of the declaration export dialog (the certified invoices of a period written as RZ00102) and
// of the database maintenance dialog (backup of a range of months into an RZBACKUP archive, with the
// option to delete what was backed up, and the restore of such an archive).
#pragma once

#include <functional>
#include <map>
#include <vector>
#include <optional>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/DbDateTime.h"
#include "velto/results/files/RzBackupFile.h"
#include "velto/results/rules/PilaxRules.h"
#include "velto/service/MessageIcon.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::results {

using MessageFn = std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)>;

// ---- Declaration export ----
struct DeclarationCriteria {
    bool byMonth = false;
    std::optional<platform::db::DbDateTime> from, to;  // ticked dates (by certification time)
    int year = 0, month = 0;                           // by certification month
};
SqlQuery BuildDeclarationQuery(const DeclarationCriteria& criteria);
std::string DeclarationCountText(int rows);

// Writes the rows of `rows` into folder + "RZ00102" + taxpayer + stamp + ".xml"; the path, or empty
// after a message (an empty folder does nothing and shows nothing).
std::string ExportDeclaration(const std::string& folder, platform::db::DataSet& rows, Tdbm& module,
                              const SysParams& sys, const MessageFn& message, const platform::db::DbDateTime& now);

// ---- Backup and restore ----
struct BackupRange {
    int fromYear = 0, fromMonth = 0, toYear = 0, toMonth = 0;
};
enum class BackupKind { CurrentMonth, PreviousMonth, All, History };

// The statement of a month range (months by code, rows without a month by entry date); from-year 0
// is the whole table and leaves `range` as it was.
SqlQuery BuildBackupQuery(int fromYear, int fromMonth, int toYear, int toMonth, BackupRange& range);
// The range of a fixed kind on `today`, and its statement.
SqlQuery FixedBackupQuery(BackupKind kind, const platform::db::DbDateTime& today, BackupRange& range);
// The archive's path: folder + "BAK..." by kind.
std::string BackupArchiveName(BackupKind kind, const std::string& folder, const platform::db::DbDateTime& today,
                              const BackupRange& range);

struct BackupEnvironment {
    Tdbm& module;
    const SysParams& sys;
    MessageFn message;
    std::function<void(int position)> progress;
    platform::db::DbDateTime now;
};

// Writes the rows, with their goods lines, into the backup file beside the archive, zips it, and
// checks the archive by reading it back; only then, when asked, deletes the rows written and their
// goods lines, in one transaction. True when
// the archive was made (and the rows deleted when asked).
bool RunBackup(const SqlQuery& query, const BackupRange& range, const std::string& archivePath, bool removeRows,
               BackupEnvironment& env);

// Extracts the archive into the enterprise folder's "BKUP/RESTORE.XML" and reads its rows: their
// number, or -1 when the archive holds no backup file (nothing shown).
int LoadBackupArchive(const std::string& archivePath, BackupEnvironment& env, std::vector<BackupRow>& rows);
// Appends the rows whose key is not stored yet, each with its goods lines; shows the end message and, when any row was stored,
// calls endProgram (the operator must log in again). Returns the number stored.
int RestoreRows(const std::vector<BackupRow>& rows, BackupEnvironment& env,
                const std::function<void()>& endProgram);

}  // namespace velto::results
