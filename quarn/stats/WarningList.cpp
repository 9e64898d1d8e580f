// Rows and ticks of the invoice-warning list.
#include "quarn/stats/WarningList.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

using platform::db::Database;
using platform::db::DbValueText;

// Holds the result of a warning query in memory, lets clicks change ticks there, and writes ticked
// rows back on request. Show comes first, because it sets the row count that StopMonitoring later
// compares with. StopMonitoring commits the ticks, reads the list again and judges by its new
// length whether rows left. The text functions turn stored codes into grid texts and pass unknown
// codes through.
std::string WarningStatusText(const std::string& fpzt) {
    static const char* const kTexts[] = {"正常",     "已作废",   "失控发票", "异常发票", "红冲",
                                         "出口退税", "本地异常", "平台\"--\"", "认证异常", "逾期发票"};
    // The second digit is the index into the ten texts: "04" gives kTexts[4], "红冲".
    if (fpzt.size() == 2 && fpzt[0] == '0' && fpzt[1] >= '0' && fpzt[1] <= '9') return kTexts[fpzt[1] - '0'];
    return fpzt;
}

std::string SelectionText(const std::string& gxbz) {
    if (gxbz == "-1") return "是";
    if (gxbz == "0") return "否";
    return gxbz;
}

std::string ReceiptText(const std::string& spbz) {
    if (spbz == "1") return "已收票";
    if (spbz == "0") return "未收票";
    return spbz;
}

WarningList::WarningList(std::string warningSql) : sql_(std::move(warningSql)) {}

void WarningList::Open() {
    auto db = Database::Open(ShDbPath, DatabasePassword());
    platform::db::Statement query = db->Prepare(sql_);
    std::vector<WarningRow> rows;
    // Looks a column up in the current row by its upper-cased name, so callers must pass upper
    // case; a column the query lacks reads as empty text.
    auto text = [&](const char* name) {
        for (int c = 0; c < query.ColumnCount(); ++c)
            if (Database::UpperName(query.ColumnName(c)) == name) return DbValueText(query.Column(c));
        return std::string();
    };
    while (query.Step()) {
        WarningRow row;
        row.id = std::stoll(text("ID"));
        row.ticked = text("TPBZ") != "0" && !text("TPBZ").empty();
        row.fpdm = text("FPDM");
        row.fphm = text("FPHM");
        row.kprq = text("KPRQ");
        row.xfmc = text("XF_MC");
        row.rzqx1 = text("RZQX1");
        row.fpzt = text("FPZT");
        row.gxbz = text("GXBZ");
        row.ptgxsj = text("PTGXSJ");
        row.spbz = text("SPBZ");
        // std::stod throws on empty text, so a missing amount is taken as 0 first.
        row.je = text("JE").empty() ? 0 : std::stod(text("JE"));
        row.se = text("SE").empty() ? 0 : std::stod(text("SE"));
        rows.push_back(std::move(row));
    }
    // Replaced only after the whole query has been read: an exception on the way leaves the old
    // rows and ticks in place.
    rows_ = std::move(rows);
    ticksChanged_ = false;
}

void WarningList::Show() {
    Open();
    shownCount_ = static_cast<int>(rows_.size());
}

void WarningList::ClickCell(int row) {
    if (rows_.empty() || row < 0 || row >= static_cast<int>(rows_.size())) return;
    ticksChanged_ = true;
    rows_[static_cast<std::size_t>(row)].ticked = !rows_[static_cast<std::size_t>(row)].ticked;
}

void WarningList::ClickTickTitle() {
    bool tick = tickTitle_ == "全选";
    // The title flips even on an empty list; only the ticks and the flag are left alone then.
    tickTitle_ = tick ? "全清" : "全选";
    if (rows_.empty()) return;
    ticksChanged_ = tick;
    for (WarningRow& row : rows_) row.ticked = tick;
}

WarningList::StopResult WarningList::StopMonitoring() {
    if (!ticksChanged_) return StopResult::NothingTicked;
    {
        // The inner block ends the transaction and this connection before Open reads through a new
        // one, which must see the committed TPBZ values.
        auto db = Database::Open(ShDbPath, DatabasePassword());
        platform::db::Transaction transaction(*db);
        // The list holds only watched rows (TPBZ 0), so an unticked row has nothing to write.
        for (const WarningRow& row : rows_)
            if (row.ticked) db->Execute("UPDATE dzdz_fpxxb SET TPBZ = -1 WHERE ID = ?", {row.id});
        transaction.Commit();
    }
    Open();
    // With 12 rows shown and 3 ticked, the reload gives 9: Removed, and 9 becomes the count for
    // the next call. Ticking a row and unticking it again still gets here, writes nothing and ends
    // as Unchanged.
    if (static_cast<int>(rows_.size()) != shownCount_) {
        shownCount_ = static_cast<int>(rows_.size());
        return StopResult::Removed;
    }
    return StopResult::Unchanged;
}

}  // namespace quarn
