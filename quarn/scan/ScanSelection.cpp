// Scan list, toggles, save and closing check of the scan selection windows.
#include "quarn/scan/ScanSelection.h"

#include <cmath>
#include <cstdio>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

using platform::db::Database;
using platform::db::DbValue;
using platform::db::DbValueText;

namespace {

// The sign is written separately because whole division loses it below one unit: -50 cents divides
// to 0, yet comes out as "-0.50". 123456 becomes "1234.56" before FormatAmountText reworks the
// text in place.
std::string CentsText(std::int64_t cents) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    std::string out = text;
    FormatAmountText(out);
    return out;
}

// Totals are summed in whole cents, so the binary error of each double is rounded away before it
// can add up. 0.29 * 100 is slightly below 29, and llround still gives 29 where a cast would give
// 28.
std::int64_t Cents(double amount) { return std::llround(amount * 100); }

// The grid query and the row count both take their conditions from here, so the two agree on which
// rows belong. Each "?" must be added together with its push_back, as parameters are bound by
// position. The result begins with a space because the callers append it directly to "WHERE".
std::string MainGridConditions(const MainGridFilters& f, std::vector<std::string>& params) {
    std::string sql = " FPZT = '00'";
    if (f.uncertified) {
        if (f.unselectedOnly)
            sql += " AND RZZT = '00' AND QuarnBZ = 0";
        else if (f.selectedOnly)
            sql += " AND RZZT = '00' AND QuarnBZ = -1";
        else
            sql += " AND RZZT = '00'";
    } else {
        // The selection flags have no effect in this branch. The period comes from the shared
        // F_Skssq and not from the filters, so the same filters can give other rows once it
        // changes.
        sql += " AND RZZT = '01' AND SKSSQ = ?";
        params.push_back(F_Skssq);
    }
    if (!f.receivedFrom.empty()) {
        sql += " AND SPSJ >= ?";
        params.push_back(f.receivedFrom);
    }
    if (!f.receivedTo.empty()) {
        sql += " AND SPSJ <= ?";
        // SPSJ is compared as text and carries a time of day. The bare date would sort before each
        // receipt of that day, so the last second is added to include the whole closing day.
        params.push_back(f.receivedTo + " 23:59:59");
    }
    if (f.receivedOnly)
        sql += " AND SPBZ = '1'";
    else if (f.notReceivedOnly)
        sql += " AND SPBZ = '0'";
    return sql + " AND DKGXBZ = 0";
}

std::vector<DbValue> Values(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

}  // namespace

std::string BuildScanListSql() {
    // Refresh reads these columns by position, so a column added or moved here must be followed
    // there. Both uses of ?1 share one bound value. Rows with the same receipt second get the same
    // XH: one early row and two later ones in the same second are numbered 3, 3, 1 from the top.
    return "SELECT t.ID, t.SPSJ, t.QuarnBZ AS DKGXBZ1, t.FPDM, t.FPHM, t.KPRQ, t.JE, t.SE, t.SPBZ, t.RZZT, t.SCBZ,"
           " t.FPZT, t.DKGXBZ, t.PTGXSJ,"
           " (SELECT COUNT(x.ID) FROM dzdz_fpxxb x WHERE x.SPSJ <= t.SPSJ AND x.SPSJ >= ?1) AS XH"
           " FROM dzdz_fpxxb t WHERE t.SPSJ >= ?1 ORDER BY t.SPSJ DESC";
}

MainGridQuery BuildMainGridSql(const MainGridFilters& filters) {
    MainGridQuery query;
    query.sql = "SELECT *, CASE WHEN RZQX >= 0 THEN RZQX || '天' ELSE '逾期' END AS RZQX1 FROM dzdz_fpxxb WHERE" +
                MainGridConditions(filters, query.params) + " ORDER BY KPRQ DESC, SPBZ DESC, FPDM ASC, FPHM ASC";
    return query;
}

int CountMainGridRows(const MainGridFilters& filters) {
    std::vector<std::string> params;
    std::string sql = "SELECT COUNT(*) FROM dzdz_fpxxb WHERE" + MainGridConditions(filters, params);
    return QuerySqlInt(sql, ShDbPath, Values(params));
}

MainGridFilters FiltersAfterScanWindow(const std::string& today) {
    MainGridFilters filters;
    filters.uncertified = true;
    filters.selectedOnly = true;
    filters.receivedFrom = today;
    filters.receivedTo = today;
    filters.receivedOnly = true;
    return filters;
}

ScanSelection::ScanSelection(std::shared_ptr<Database> db, ScanDialogs& dialogs, std::string logTag)
    : db_(std::move(db)), dialogs_(dialogs), logTag_(std::move(logTag)) {
    // The table must exist before the first toggle, because SetSelection records the old row in
    // it. The member is used here since the parameter has been moved from.
    EnsurePendingTable(*db_);
}

void ScanSelection::Show() {
    // The start has a resolution of one second and the query uses >=, so an invoice received
    // within the same second is still listed.
    listStart_ = ReceiptTimeNow();
    pending_ = false;
    Refresh();
}

void ScanSelection::Refresh() {
    // The rows are collected in a local list and swapped in at the end, so a query that throws
    // leaves the previous list intact. After the swap, references and pointers into the old rows_
    // are invalid.
    std::vector<ScanListRow> rows;
    platform::db::Statement query = db_->Prepare(BuildScanListSql());
    query.BindAll({listStart_});
    while (query.Step()) {
        ScanListRow row;
        row.id = platform::db::DbValueInteger(query.Column(0));
        row.spsj = DbValueText(query.Column(1));
        row.selected = platform::db::DbValueInteger(query.Column(2)) != 0;
        row.fpdm = DbValueText(query.Column(3));
        row.fphm = DbValueText(query.Column(4));
        row.kprq = DbValueText(query.Column(5));
        row.je = platform::db::DbValueNumber(query.Column(6));
        row.se = platform::db::DbValueNumber(query.Column(7));
        row.spbz = DbValueText(query.Column(8));
        row.rzzt = DbValueText(query.Column(9));
        row.scbz = DbValueText(query.Column(10));
        row.fpzt = DbValueText(query.Column(11));
        row.ptgxsj = DbValueText(query.Column(13));
        row.xh = static_cast<int>(platform::db::DbValueInteger(query.Column(14)));
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
}

void ScanSelection::SetSelection(const ScanListRow& row, bool selected) {
    platform::db::Transaction transaction(*db_);
    // The old state has to be recorded before the update, or discarding the changes would have
    // nothing to go back to. Both steps share one transaction, so a changed row is not committed
    // without its record.
    RememberBeforeChange(*db_, row.id);
    // A row already saved (SCBZ '1') goes back to '0', because Save takes just the rows with "0".
    // Without this, a changed choice on a saved row would not be submitted again. Other SCBZ
    // values stay as they are.
    db_->Execute(
        "UPDATE dzdz_fpxxb SET QuarnBZ = ?, SCBZ = CASE WHEN SCBZ = '1' THEN '0' ELSE SCBZ END WHERE ID = ?",
        {static_cast<std::int64_t>(selected ? -1 : 0), row.id});
    transaction.Commit();
    pending_ = true;
}

void ScanSelection::ClickSelectionCell(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const ScanListRow& clicked = rows_[static_cast<std::size_t>(row)];
    if (!clicked.Eligible()) return;
    // The row is a reference into rows_, so the change must be finished before Refresh replaces
    // the list.
    SetSelection(clicked, !clicked.selected);
    Refresh();
}

void ScanSelection::ClickSelectionTitle() {
    bool select = title_ == "全选";
    // The caption flips before the check for an empty list, so a click on an empty list changes it
    // too.
    title_ = select ? "全清" : "全选";
    if (rows_.empty()) return;
    // The list is read again once, after the loop; a Refresh inside it would replace the vector
    // being walked. Each row is committed in its own transaction.
    for (const ScanListRow& row : rows_)
        if (row.Eligible()) SetSelection(row, select);
    Refresh();
}

// The order is login, collecting rows, summary, submit, and only then the database. A return of 0
// before the submit has succeeded leaves the pending flag and the marks untouched, so the clerk
// can try again.
int ScanSelection::Save(const SelectionService& service, const SaveSummary& summary) {
    if (!service.login || !service.login()) return 0;
    auto noRows = [&] {
        dialogs_.Notice("保存错误", "不存在可勾选保存的数据！", "确定");
    };
    if (rows_.empty()) {
        WriteLog("没有勾选保存的数据", logTag_);
        noRows();
        return 1;
    }
    std::string codes, numbers, dates, states;
    int selectedCount = 0, cancelledCount = 0;
    std::int64_t selectedJe = 0, selectedSe = 0, cancelledJe = 0, cancelledSe = 0;
    // These point into rows_, so no Refresh may run until the stamping loop below is done with
    // them.
    std::vector<const ScanListRow*> taken;
    for (const ScanListRow& row : rows_) {
        // Unselected rows pass this filter as well and are sent with state "0", which is how a
        // withdrawn selection reaches the service.
        if (row.scbz != "0" || row.rzzt == "01" || row.fpzt != "00") continue;
        taken.push_back(&row);
        WriteLog("勾选第" + std::to_string(taken.size()) + "张", logTag_);
        codes += row.fpdm + "=";
        numbers += row.fphm + "=";
        dates += row.kprq + "=";
        states += std::string(row.selected ? "2" : "0") + "=";
        if (row.selected) {
            ++selectedCount;
            selectedJe += Cents(row.je);
            selectedSe += Cents(row.se);
        } else {
            ++cancelledCount;
            cancelledJe += Cents(row.je);
            cancelledSe += Cents(row.se);
        }
    }
    if (taken.empty()) {
        noRows();
        return 0;
    }
    // The cancelled tax comes before the cancelled amount, the reverse of the selected pair. A
    // summary dialog has to read the positions accordingly.
    std::array<std::string, 6> values{std::to_string(selectedCount), CentsText(selectedJe),  CentsText(selectedSe),
                                      std::to_string(cancelledCount), CentsText(cancelledSe), CentsText(cancelledJe)};
    if (!summary || !summary(values)) return 0;
    // Each entry was added with a trailing "=", so "A=B=" becomes "A=B". The lists cannot be empty
    // here, because an empty `taken` has already returned.
    for (std::string* list : {&codes, &numbers, &dates, &states}) list->pop_back();
    const std::string submitted = "当前提交的发票号码分别为：" + numbers + " 勾选状态分别为：" + states;
    WriteLog(submitted, logTag_);
    if (!service.submit || service.submit(codes, numbers, dates, states) != 1) {
        WriteLog("勾选保存提交失败", logTag_);
        return 0;
    }
    {
        // The service holds the selection now: the rows are stamped and the window's changes kept, together.
        const std::string now = ReceiptTimeNow();
        platform::db::Transaction transaction(*db_);
        for (const ScanListRow* row : taken) {
            // SCBZ '1' takes the row out of the next save until it is toggled again. A cancelled
            // row gets an empty value for PTGXSJ in place of the time.
            db_->Execute("UPDATE dzdz_fpxxb SET PTGXSJ = ?, SCBZ = '1' WHERE ID = ?",
                         {row->selected ? DbValue{now} : DbValue{}, row->id});
        }
        KeepPendingChanges(*db_);
        transaction.Commit();
        for (std::size_t i = 0; i < taken.size(); ++i) WriteLog(submitted, logTag_);
    }
    pending_ = false;
    WriteLog("当前勾选保存提交完成", logTag_);
    dialogs_.Notice("保存成功", "勾选保存成功。", "");
    // Moving the start forward takes the invoices received before this second off the list, so the
    // window begins a new batch after a save.
    listStart_ = ReceiptTimeNow();
    Refresh();
    WriteLog("勾选保存后更新采集时间:" + listStart_, logTag_);
    return 1;
}

bool ScanSelection::SettleOnClose(const SelectionService& service, const SaveSummary& summary) {
    if (!pending_) {
        KeepPendingChanges(*db_);
        return true;
    }
    bool save = dialogs_.Ask("未勾选保存", "存在未提交【勾选保存】的发票，\n立即提交请选【是】，放弃勾选操作请选【否】。",
                             "是", "否");
    if (save) {
        // A declined summary also returns 0, so it keeps the window open just as a failed login or
        // submit does.
        if (Save(service, summary) == 0) return false;
    } else {
        DiscardPendingChanges(*db_);
    }
    pending_ = false;
    Refresh();
    return true;
}

}  // namespace quarn
