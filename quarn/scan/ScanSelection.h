// The list of a scan selection window (the invoices received since it was shown or last saved), the
// clerk's toggles on it, the save to the deduction service and the check when the window closes. The
// window's marks and toggles are unsaved selection changes of the taxpayer database
// (PendingSelection.h): a successful save keeps them, "否" at closing puts every row back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quarn/scan/ScanMarking.h"

namespace platform::db {
class Database;
}

namespace quarn {

struct ScanListRow {
    std::int64_t id = 0;
    bool selected = false;  // QuarnBZ -1 (the list's DKGXBZ1)
    int xh = 0;             // order of receipt within the list
    std::string fpdm, fphm, kprq, spsj, spbz, rzzt, scbz, fpzt, ptgxsj;
    double je = 0, se = 0;
    bool Eligible() const { return rzzt == "00" && fpzt == "00"; }
};

// The list's query: invoices received at or after the one parameter (a time "yyyy-mm-dd hh:mm:ss"),
// newest first; XH counts the invoices received from then up to the row's own receipt time.
std::string BuildScanListSql();

// The service calls of a save: log in, then submit the four "="-joined lists (codes, numbers, dates,
// states "2" select / "0" cancel); 1 is success.
struct SelectionService {
    std::function<bool()> login;
    std::function<int(const std::string& codes, const std::string& numbers, const std::string& dates,
                      const std::string& states)>
        submit;
};

// The "gxbc1" summary before a save (selected count, amount, tax; cancelled count, tax, amount): true
// for "确认".
using SaveSummary = std::function<bool(const std::array<std::string, 6>& values)>;

// The filters of the main grid that its query after a scan window depends on.
struct MainGridFilters {
    bool uncertified = true;  // rb_wrz
    bool selectedOnly = false, unselectedOnly = false;  // rb_ygx, rb_wgx
    std::string receivedFrom, receivedTo;  // "yyyy-mm-dd" when the picker is ticked, else empty
    bool receivedOnly = false, notReceivedOnly = false;  // rb_ysp, rb_wsp
};
// The main grid's query under the filters (`BenDiChaXun`) and the count of its rows.
struct MainGridQuery {
    std::string sql;
    std::vector<std::string> params;
};
MainGridQuery BuildMainGridSql(const MainGridFilters& filters);
int CountMainGridRows(const MainGridFilters& filters);
// The filters the main window shows after a scan window closed: selected, received today, uncertified.
MainGridFilters FiltersAfterScanWindow(const std::string& todayYyyyMmDd);

class ScanSelection {
public:
    // `logTag` names the window in the log ("smq_gxbc" for the scan gun, "smy_gxbc" for the scanner).
    ScanSelection(std::shared_ptr<platform::db::Database> db, ScanDialogs& dialogs, std::string logTag);

    // At show: the list starts now and nothing is pending.
    void Show();
    void Refresh();
    const std::vector<ScanListRow>& Rows() const { return rows_; }
    const std::string& ListStart() const { return listStart_; }
    void SetListStart(std::string start) { listStart_ = std::move(start); }

    bool PendingSelection() const { return pending_; }
    MarkingTarget Target() { return {*db_, pending_}; }
    ScanDialogs& Dialogs() { return dialogs_; }

    // A click in the selection column of `row`: an uncertified normal invoice changes its selection.
    void ClickSelectionCell(int row);
    // A click on the selection column's title: "全选" selects every eligible row and becomes "全清",
    // "全清" clears them and becomes "全选".
    void ClickSelectionTitle();
    const std::string& SelectionTitle() const { return title_; }

    // "勾选保存": 1 saved (or an empty list), 0 not saved (marks stay pending).
    int Save(const SelectionService& service, const SaveSummary& summary);

    // The check when the window closes: with pending changes asks "未勾选保存"; "是" saves (false when
    // the save fails: the window stays open with its marks), "否" puts every row back. Without pending
    // changes the receipt marks are kept. True when the window may close.
    bool SettleOnClose(const SelectionService& service, const SaveSummary& summary);

private:
    void SetSelection(const ScanListRow& row, bool selected);

    std::shared_ptr<platform::db::Database> db_;
    ScanDialogs& dialogs_;
    std::string logTag_;
    std::string listStart_;
    std::vector<ScanListRow> rows_;
    bool pending_ = false;
    std::string title_ = "全选";
};

}  // namespace quarn
