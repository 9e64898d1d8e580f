// The rows of the invoice-warning window and the clerk's ticks on them. Ticks stay with the window
// until "不再监控" writes them (TPBZ -1, in one transaction) and reads the list again; closing the window
// any other way writes nothing, as the window's uncommitted work is dropped when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

struct WarningRow {
    std::int64_t id = 0;
    bool ticked = false;  // TPBZ: no longer to be watched
    std::string fpdm, fphm, kprq, xfmc, rzqx1, fpzt, gxbz, ptgxsj, spbz;
    double je = 0, se = 0;
};

// The grid text of a status code "00" to "09" (the code itself for any other).
std::string WarningStatusText(const std::string& fpzt);
// "是" for "-1", "否" for "0"; "已收票" / "未收票" for SPBZ "1" / "0".
std::string SelectionText(const std::string& gxbz);
std::string ReceiptText(const std::string& spbz);

class WarningList {
public:
    enum class StopResult {
        NothingTicked,  // "您未勾选数据，请先勾选"
        Removed,        // the ticked rows left the list
        Unchanged,      // written, but the list is as long as before: the same notice
    };

    // The list of `warningSql` (built by BuildWarningSql) on the taxpayer database ShDbPath.
    explicit WarningList(std::string warningSql);

    // Reads the rows (throws platform::db::DbError); clears TicksChanged.
    void Open();
    // Open at show: also takes the row count as the count shown.
    void Show();

    const std::vector<WarningRow>& Rows() const { return rows_; }
    bool TicksChanged() const { return ticksChanged_; }
    int ShownCount() const { return shownCount_; }
    const std::string& TickTitle() const { return tickTitle_; }

    // A click on a cell of `row`: flips its tick. Nothing happens on an empty list.
    void ClickCell(int row);
    // A click on the tick column's title: "全选" ticks every row and becomes "全清", "全清" clears every row
    // and becomes "全选" (TicksChanged then false).
    void ClickTickTitle();
    // "不再监控".
    StopResult StopMonitoring();

private:
    std::string sql_;
    std::vector<WarningRow> rows_;
    bool ticksChanged_ = false;
    int shownCount_ = 0;
    std::string tickTitle_ = "全选";
};

}  // namespace quarn
