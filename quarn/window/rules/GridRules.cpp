// Row rules of the invoice grid.
#include "quarn/window/rules/GridRules.h"

#include <array>

#include "platform/db/Transaction.h"
#include "quarn/app/PendingSelection.h"

namespace quarn {

// Turns coded column values of a grid row into display texts, decides which rows can change their
// selection, and stores such changes. The functions are stateless except TitleSort, which carries
// the next direction from click to click, and WritePendingSelection, which writes to the database.
bool CanToggleSelection(const std::string& rzzt, const std::string& fpzt) { return rzzt != "01" && fpzt == "00"; }

int ToggledSelection(std::int64_t quarnbz) { return quarnbz == -1 ? 0 : -1; }

std::string FpztText(const std::string& code) {
    static const std::array<const char*, 10> kTexts = {"正常",     "已作废",   "失控发票", "异常发票", "红冲",
                                                       "出口退税", "本地异常", "平台\"--\"", "认证异常", "逾期发票"};
    // Both characters are checked before indexing: "07" gives entry 7, while "7", "10" and "0x"
    // fall through unchanged.
    if (code.size() == 2 && code[0] == '0' && code[1] >= '0' && code[1] <= '9') return kTexts[static_cast<std::size_t>(code[1] - '0')];
    return code;
}

std::string ScbzText(const std::string& code) {
    if (code == "0") return "否";
    if (code == "1") return "是";
    return code;
}

std::string SpbzText(const std::string& code) {
    if (code == "0") return "未收票";
    if (code == "1") return "已收票";
    return code;
}

bool TitleSort::Click(int column) {
    if (column != column_) {
        column_ = column;
        flag_ = 0;
    }
    // flag_ 0 means the next click sorts descending, so three clicks on column 3 give descending,
    // ascending, descending.
    bool descending = flag_ == 0;
    flag_ = descending ? 1 : 0;
    return descending;
}

std::string SelectAllTitle(bool selected) { return selected ? "全清" : "全选"; }

void WritePendingSelection(platform::db::Database& db, const std::vector<std::int64_t>& ids, int quarnbz) {
    platform::db::Transaction transaction(db);
    for (std::int64_t id : ids) {
        // Must run before the UPDATE, which overwrites the values to be remembered.
        RememberBeforeChange(db, id);
        db.Execute(
            "UPDATE dzdz_fpxxb SET QuarnBZ = ?, SCBZ = CASE WHEN CAST(SCBZ AS INTEGER) = 1 THEN '0' ELSE SCBZ END"
            " WHERE ID = ?",
            {static_cast<std::int64_t>(quarnbz), id});
    }
    transaction.Commit();
}

}  // namespace quarn
