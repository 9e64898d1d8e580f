// The statistics panel's five groups of normal invoices (their conditions, totals and grid query) and
// the warning query built from the abnormal states the clerk ticks. Totals read the current state of
// the taxpayer database, which holds unsaved selection changes as well (see PendingSelection.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

#include "quarn/app/QuarnShared.h"

namespace quarn {

// Groups: 0 not selected, 1 selected and saved but not confirmed, 2 confirmed in the month F_Skssq,
// 3 selected but not saved, 4 deselected but not saved.
inline constexpr int kGroupCount = 5;

struct GroupQuery {
    std::string sql;
    std::vector<platform::db::DbValue> params;
};

// The group's condition on dzdz_fpxxb, its parameters (the month of group 2 is bound).
GroupQuery GroupCondition(int group);

// Count, amount and tax of a group: "select count, sum, sum ... where FPZT='00' <group> and DKGXBZ=0".
GroupQuery GroupTotalsSql(int group);

// Appends the three texts of the group (count, amount "0.00", tax "0.00") and answers true; false
// (nothing appended) when the group cannot be read.
bool QueryGroupTotals(int group, std::vector<std::string>& list);

// The labels' texts of a group: the totals, or "0", "0.00", "0.00" when it cannot be read.
std::array<std::string, 3> GroupTotalsOrZero(int group);

// The grid's query listing a group, newest invoice first, with the deadline text RZQX1.
GroupQuery BuildGroupSql(int group);

// The filters the grid shows while a group is listed.
struct GroupFilterChoice {
    bool certified;      // "已认证" (else "未认证")
    bool selectionKnown; // false: the selection filter is left as it is
    bool selected;       // "已勾选" (else "未勾选")
};
GroupFilterChoice GroupFilters(int group);

// The warning query: mode 1 overdue invoices, 2 the abnormal group, any other mode the ticked boxes.
// Only invoices still watched (TPBZ 0) and not selected for deduction.
std::string BuildWarningSql(int mode, const WarningBoxes& boxes);
inline void BuildWarningSql(int mode, const WarningBoxes& boxes, std::string& sql) { sql = BuildWarningSql(mode, boxes); }

}  // namespace quarn
