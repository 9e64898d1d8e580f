// The invoice grid's row rules: which rows the operator may tick, the texts of the coded columns, the
// title sort's alternation, and the writes of a row click and of select all / clear all as unsaved
// selection changes (each write remembers the row's earlier values, so a declined save restores them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Database.h"

namespace quarn {

// A confirmed invoice (RZZT "01") or an abnormal one (FPZT other than "00") keeps its selection.
bool CanToggleSelection(const std::string& rzzt, const std::string& fpzt);

// The selection value after a click: -1 (selected) becomes 0, anything else -1.
int ToggledSelection(std::int64_t quarnbz);

// FPZT "00" to "09" as the grid shows them; other codes as they are.
std::string FpztText(const std::string& code);
// SCBZ "0" 否 / "1" 是 and SPBZ "0" 未收票 / "1" 已收票; other values as they are.
std::string ScbzText(const std::string& code);
std::string SpbzText(const std::string& code);

// The title sort: a new column starts descending, the same column alternates.
class TitleSort {
public:
    // The direction of this click (true = descending) and the state for the next one.
    bool Click(int column);
    int Column() const { return column_; }
    void Reset() { column_ = 0; flag_ = 0; }

private:
    int column_ = 0;
    int flag_ = 0;
};

// The title of the selection column after select all (true) or clear all (false).
std::string SelectAllTitle(bool selected);

// Writes the new selection of the rows `ids` in one transaction as unsaved changes: QuarnBZ to
// `quarnbz`, and SCBZ "1" (read as a number) to "0", each row's earlier values remembered first.
void WritePendingSelection(platform::db::Database& db, const std::vector<std::int64_t>& ids, int quarnbz);

}  // namespace quarn
