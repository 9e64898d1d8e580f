// What the transport batch window lists: the selection statement of each mode (upload: pending and
// failed invoices by entry time; receipt: uploaded invoices by certification time) with every date
// bound, and the texts and colours its grid draws for results and invoice kinds.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

namespace velto::transport {

// YsUpMode: 1 batch upload, 2 batch receipt of results.
inline constexpr int kYsUpUpload = 1;
inline constexpr int kYsUpReceipt = 2;

// The class radio buttons of the upload mode.
enum class YsUpClass {
    NotCommitted,  // "待认证发票"
    Failed,        // "认证未通过发票"
    All,           // "全部待认证及认证未通过发票"
};

struct YsUpCriteria {
    YsUpClass invoiceClass = YsUpClass::All;
    bool fromTicked = true, toTicked = true;
    std::chrono::year_month_day from{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
    std::chrono::year_month_day to{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
};

// A statement with its values, bound in order.
struct YsSelection {
    std::string sql;
    std::vector<platform::db::DbValue> params;
    bool empty() const { return sql.empty(); }
};

// "yyyy-mm-dd".
std::string YsDateText(std::chrono::year_month_day date);

// Mode 1: the class criterion, then the entry-time bounds of the ticked boxes (the end day included:
// rows before the following day), ordered by entry time.
YsSelection BuildUploadSelection(const YsUpCriteria& criteria);
// Mode 2: uploaded invoices (RZJG = 100) by certification time; the class is not read.
YsSelection BuildReceiptSelection(const YsUpCriteria& criteria);
YsSelection BuildYsUpSelection(int mode, const YsUpCriteria& criteria);

struct YsRgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const YsRgb&) const = default;
};
struct YsResultLook {
    std::string text;  // empty for an empty field
    YsRgb colour;
};
// The batch grid's result column: 0 "认证通过" green, 255 "待认证" olive, 100 "已上传" blue, any other
// value "认证未通过" red; an empty field draws nothing.
YsResultLook BatchResultLook(const std::string& rzjgText);
// "01" 自开, "08" 增值税自开, "09" 增值税代开, "04" 机动车, any other 代开.
std::string FplxText(const std::string& fplx);

// Status line after a query.
std::string YsUpStatusText(int count);

}  // namespace velto::transport

namespace velto::transport {

// The last selection ordered by a grid title with a title button (fpdm, fphm, fhr, shr, kprq, rzsj);
// empty for any other field.
YsSelection SortedYsUpSelection(const YsSelection& selection, const std::string& field, bool ascending);

}  // namespace velto::transport
