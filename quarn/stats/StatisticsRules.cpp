// Statistics groups and warning queries over dzdz_fpxxb.
#include "quarn/stats/StatisticsRules.h"

#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {

// Turns a group number or the clerk's ticked warning states into SQL over dzdz_fpxxb, and runs the
// totals query as well. GroupCondition supplies the part of the WHERE clause that tells groups
// apart; the totals and the grid query wrap it in the same FPZT and DKGXBZ filter, so a label and
// its listing cover the same invoices. Parameters travel beside the SQL text and must be bound
// with it. The month and the database path are shared globals, read at call time.
constexpr char kNormalNotDeducted[] = " AND DKGXBZ = 0";
constexpr char kGridOrder[] = " ORDER BY KPRQ DESC, SPBZ DESC, FPDM ASC, FPHM ASC";

// The deadline text of the grid: days left while not confirmed, "超期" past the deadline, and for a
// confirmed invoice "超期认证" when it was confirmed after its deadline.
constexpr char kDeadlineText[] =
    "CASE WHEN RZZT = '00' THEN CASE WHEN RZQX >= 0 THEN RZQX || '天' ELSE '超期' END"
    " ELSE CASE WHEN RZQX >= 0 THEN NULL ELSE '超期认证' END END AS RZQX1";

}  // namespace

GroupQuery GroupCondition(int group) {
    switch (group) {
    case 0: return {" AND QuarnBZ = 0 AND (SKSSQ IS NULL OR SKSSQ = '')", {}};
    case 1: return {" AND QuarnBZ = -1 AND SCBZ = '1' AND RZZT = '00' AND (SKSSQ IS NULL OR SKSSQ = '')", {}};
    case 2: return {" AND QuarnBZ = -1 AND RZZT = '01' AND SKSSQ = ?", {F_Skssq}};
    case 3: return {" AND QuarnBZ = -1 AND SCBZ = '0'", {}};
    // Groups 0 and 4 overlap: a QuarnBZ 0 row with SCBZ '0' and no month meets both conditions, so
    // group counts must not be added up.
    case 4: return {" AND QuarnBZ = 0 AND SCBZ = '0'", {}};
    // An unknown group matches no row, so it gives an empty grid and a zero count instead of
    // listing everything.
    default: return {" AND 0", {}};
    }
}

GroupQuery GroupTotalsSql(int group) {
    GroupQuery condition = GroupCondition(group);
    return {"SELECT COUNT(ID) AS hjzs, SUM(JE) AS hjje, SUM(SE) AS hjse FROM dzdz_fpxxb WHERE FPZT = '00'" +
                condition.sql + kNormalNotDeducted,
            condition.params};
}

bool QueryGroupTotals(int group, std::vector<std::string>& list) {
    GroupQuery query = GroupTotalsSql(group);
    std::vector<std::string> row;
    if (!QuerySqlList(query.sql, ShDbPath, row, query.params) || row.size() != 3) return false;
    for (std::size_t i = 1; i < 3; ++i) {
        // SUM over no rows is NULL, so an empty group needs a "0" before formatting. The count at
        // index 0 is left as read.
        if (row[i].empty()) row[i] = "0";
        FormatAmountText(row[i]);
    }
    list.insert(list.end(), row.begin(), row.end());
    return true;
}

std::array<std::string, 3> GroupTotalsOrZero(int group) {
    std::vector<std::string> list;
    if (!QueryGroupTotals(group, list)) return {"0", "0.00", "0.00"};
    return {list[0], list[1], list[2]};
}

GroupQuery BuildGroupSql(int group) {
    GroupQuery condition = GroupCondition(group);
    return {std::string("SELECT *, ") + kDeadlineText + " FROM dzdz_fpxxb WHERE FPZT = '00'" + condition.sql +
                kNormalNotDeducted + kGridOrder,
            condition.params};
}

GroupFilterChoice GroupFilters(int group) {
    switch (group) {
    case 0:
    case 4: return {false, true, false};
    case 1:
    case 3: return {false, true, true};
    default: return {true, false, false};
    }
}

std::string BuildWarningSql(int mode, const WarningBoxes& boxes) {
    std::string sql =
        "SELECT ID, TPBZ, FPHM, FPDM, KPRQ, XF_MC, JE, SE, CASE WHEN QuarnBZ = -1 THEN -1 ELSE 0 END AS GXBZ,"
        " FPZT, PTGXSJ, SPBZ, RZQX || '天' AS RZQX1 FROM dzdz_fpxxb WHERE TPBZ = 0 AND DKGXBZ = 0";
    constexpr char kAbnormal[] = "(FPZT = '03' OR FPZT = '06' OR FPZT = '08' OR FPZT = '07')";
    bool opened = false;
    auto add = [&](const std::string& condition) {
        // The bracket keeps the ORs inside the TPBZ and DKGXBZ filter, since AND binds tighter.
        // With redLetter and voided ticked the result is " AND (FPZT = '04' OR FPZT = '01')".
        sql += opened ? " OR " + condition : " AND (" + condition;
        opened = true;
    };
    if (mode == 1) {
        add("FPZT = '09'");
    } else if (mode == 2) {
        add(kAbnormal);
    } else {
        // The order of the boxes in the condition is fixed, whatever order they were ticked in.
        if (boxes.outOfControl) add("FPZT = '02'");
        if (boxes.redLetter) add("FPZT = '04'");
        if (boxes.abnormal) add(kAbnormal);
        if (boxes.voided) add("FPZT = '01'");
        if (boxes.overdue) add("FPZT = '09'");
    }
    // With no box ticked no bracket was opened, and the query lists watched invoices of every
    // FPZT.
    if (opened) sql += ")";
    return sql + kGridOrder;
}

}  // namespace quarn
