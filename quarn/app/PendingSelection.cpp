// Unsaved selection changes kept as committed rows with their earlier values beside them.
#include "quarn/app/PendingSelection.h"

#include "platform/db/Transaction.h"

namespace quarn {

using platform::db::Transaction;

// Keeps an undo copy of invoice rows in pending_selection while their changes are already
// committed in dzdz_fpxxb. A change first stores the row's old values, then updates it; saving
// empties the table, and declining copies the values back before emptying it. A row in the table
// is therefore what marks an invoice as changed.
void EnsurePendingTable(platform::db::Database& db) {
    db.Execute(kPendingTableDdl);
}

void RememberBeforeChange(platform::db::Database& db, std::int64_t invoiceId) {
    EnsurePendingTable(db);
    // ID is the primary key, so OR IGNORE keeps the first copy: if QuarnBZ goes from 0 to -1 and
    // is then set again, the stored value stays 0. An unknown ID stores nothing.
    db.Execute(std::string("INSERT OR IGNORE INTO pending_selection (ID, ") + kPendingColumns + ") SELECT ID, " +
                   kPendingColumns + " FROM dzdz_fpxxb WHERE ID = ?",
               {invoiceId});
}

void SetPendingSelection(platform::db::Database& db, std::int64_t invoiceId, int quarnbz) {
    // The copy and the update commit together, since a change without its copy could not be
    // declined.
    Transaction transaction(db);
    RememberBeforeChange(db, invoiceId);
    db.Execute("UPDATE dzdz_fpxxb SET QuarnBZ = ?, SCBZ = '0' WHERE ID = ?", {static_cast<std::int64_t>(quarnbz), invoiceId});
    transaction.Commit();
}

bool HasPendingChanges(platform::db::Database& db) {
    if (!db.HasTable("pending_selection")) return false;
    return platform::db::DbValueInteger(db.QueryValue("SELECT COUNT(*) FROM pending_selection")) > 0;
}

void KeepPendingChanges(platform::db::Database& db) {
    if (!db.HasTable("pending_selection")) return;
    db.Execute("DELETE FROM pending_selection");
}

void DiscardPendingChanges(platform::db::Database& db) {
    if (!db.HasTable("pending_selection")) return;
    Transaction transaction(db);
    // Without the WHERE clause, rows with no stored copy would get NULL in all five columns.
    db.Execute(
        "UPDATE dzdz_fpxxb SET"
        " QuarnBZ = (SELECT p.QuarnBZ FROM pending_selection p WHERE p.ID = dzdz_fpxxb.ID),"
        " SCBZ = (SELECT p.SCBZ FROM pending_selection p WHERE p.ID = dzdz_fpxxb.ID),"
        " SPBZ = (SELECT p.SPBZ FROM pending_selection p WHERE p.ID = dzdz_fpxxb.ID),"
        " SPSJ = (SELECT p.SPSJ FROM pending_selection p WHERE p.ID = dzdz_fpxxb.ID),"
        " TPBZ = (SELECT p.TPBZ FROM pending_selection p WHERE p.ID = dzdz_fpxxb.ID)"
        " WHERE ID IN (SELECT ID FROM pending_selection)");
    // Must follow the UPDATE, which reads these rows.
    db.Execute("DELETE FROM pending_selection");
    transaction.Commit();
}

}  // namespace quarn
