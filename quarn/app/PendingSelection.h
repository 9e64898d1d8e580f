// Unsaved selection changes of a taxpayer database. The operator ticks invoices over many actions
// before the selection is saved to the service or declined. Instead of a transaction held open across
// those actions (which would block every other writer of the file and leave readers with a stale
// view), each change is committed at once and the row's values from before its first unsaved change
// are kept in the table pending_selection. Saving forgets those values; declining puts them back. Both
// run in one transaction, so a crash never leaves half a selection, and every window sees the same
// current state when it reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/Database.h"

namespace quarn {

// The columns a pending change may touch (selection, save flag, receipt mark and time, watch flag).
inline constexpr char kPendingColumns[] = "QuarnBZ, SCBZ, SPBZ, SPSJ, TPBZ";

// The table of remembered values, part of every taxpayer database.
inline constexpr char kPendingTableDdl[] =
    "CREATE TABLE IF NOT EXISTS pending_selection (ID INTEGER PRIMARY KEY, QuarnBZ INTEGER, SCBZ TEXT,"
    " SPBZ TEXT, SPSJ TEXT, TPBZ INTEGER)";

// Creates pending_selection when missing.
void EnsurePendingTable(platform::db::Database& db);

// Keeps the row's current values unless a pending change already kept them. Call before changing it,
// inside the change's own transaction.
void RememberBeforeChange(platform::db::Database& db, std::int64_t invoiceId);

// Sets the row's refund selection (-1 or 0) as an unsaved change: QuarnBZ and SCBZ "0", remembered
// first, in one transaction.
void SetPendingSelection(platform::db::Database& db, std::int64_t invoiceId, int quarnbz);

bool HasPendingChanges(platform::db::Database& db);

// The changes were saved: forget the remembered values.
void KeepPendingChanges(platform::db::Database& db);

// The changes were declined: every changed row gets its remembered values back.
void DiscardPendingChanges(platform::db::Database& db);

}  // namespace quarn
