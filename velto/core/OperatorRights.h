// The operator's rights: one "Y" or "N" a position in the rights text of the operator's row
// (OperatorRights of the settings record). A command whose right is not "Y" does nothing, silently.
#pragma once

#include <string_view>

namespace velto {

enum class Right : int {
    Administration = 0,  // operators, the operation log's deletions
    AllData = 1,
    ScanEntry = 2,       // scanning and typing invoices, corrections
    Submission = 3,      // batch transfer and result receipt
    DataOutput = 4,      // the declaration export
};

// True when the rights text holds "Y" at the right's position (a shorter text lacks the right).
bool HasRight(std::string_view rights, Right right);
// The same for a position given as a number (the menu tables); a negative position needs no right.
bool HasRight(std::string_view rights, int position);
// The logged-in operator's right, from the settings record of this process.
bool HasRight(Right right);

}  // namespace velto
