// Selection statements and grid texts of the transport batch window.
#include "velto/transport/batch/YsUpSelection.h"

#include <cstdio>

namespace velto::transport {

namespace {

// Builds the select statements on RZ_YSFP_MX from the window's criteria and turns result codes and
// kinds into grid texts. BuildYsUpSelection chooses the mode, and both builders put a fixed
// criterion first, then the date conditions, whose values go into params in the order of their
// question marks. Each statement ends in an " order by " clause, which SortedYsUpSelection relies
// on to swap the ordering while keeping the bound values.
std::string ClassCriterion(YsUpClass invoiceClass) {
    switch (invoiceClass) {
    case YsUpClass::NotCommitted: return "RZJG = 255";
    case YsUpClass::Failed: return "((RZJG > 0 AND RZJG < 6) AND (TJCS > 0 AND TJCS < 1000))";
    case YsUpClass::All: break;
    }
    return "(RZJG <> 0)";
}

// The date conditions on `field`, spaced as the window has always written them (two blanks before
// the field when only the end box is ticked). Dates are stored as ISO text, so text order is time
// order and the day after the end date bounds the range.
std::string DateConditions(const YsUpCriteria& c, const char* field, std::vector<platform::db::DbValue>& params) {
    // With neither box ticked this stays empty and nothing is bound, so the statement keeps only
    // its first criterion.
    std::string text;
    if (c.fromTicked || c.toTicked) text += " AND ";
    if (c.fromTicked) {
        text += std::string(field) + " >= ?";
        params.emplace_back(YsDateText(c.from));
    }
    if (c.toTicked) {
        text += std::string(c.fromTicked ? " AND " : " ") + field + " < ?";
        // Going through sys_days carries over month and year ends: an end date of 2024-12-31 binds
        // "2025-01-01", so rows with a time of day on the 31st still match.
        auto next = std::chrono::year_month_day{std::chrono::sys_days{c.to} + std::chrono::days{1}};
        params.emplace_back(YsDateText(next));
    }
    return text;
}

}  // namespace

std::string YsDateText(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

YsSelection BuildUploadSelection(const YsUpCriteria& criteria) {
    YsSelection s;
    std::string where = ClassCriterion(criteria.invoiceClass) + DateConditions(criteria, "LRSJ", s.params);
    s.sql = "select * from RZ_YSFP_MX where " + where + " order by LRSJ";
    return s;
}

YsSelection BuildReceiptSelection(const YsUpCriteria& criteria) {
    YsSelection s;
    std::string where = "RZJG = 100" + DateConditions(criteria, "RZSJ", s.params);
    s.sql = "select * from RZ_YSFP_MX where " + where + " order by RZSJ";
    return s;
}

YsSelection BuildYsUpSelection(int mode, const YsUpCriteria& criteria) {
    // Any mode other than kYsUpReceipt gets the upload statement.
    return mode == kYsUpReceipt ? BuildReceiptSelection(criteria) : BuildUploadSelection(criteria);
}

YsResultLook BatchResultLook(const std::string& rzjgText) {
    if (rzjgText.empty()) return {};
    long value = 0;
    try {
        value = std::stol(rzjgText);
    } catch (const std::exception&) {
        // stol throws on text without a leading number or out of range; -1 matches no case, so
        // such text shows as not passed.
        value = -1;
    }
    switch (value) {
    case 0: return {"认证通过", {0, 128, 0}};
    case 255: return {"待认证", {128, 128, 0}};
    case 100: return {"已上传", {0, 0, 255}};
    default: return {"认证未通过", {255, 0, 0}};
    }
}

std::string FplxText(const std::string& fplx) {
    if (fplx == "01") return "自开";
    if (fplx == "08") return "增值税自开";
    if (fplx == "09") return "增值税代开";
    if (fplx == "04") return "机动车";
    return "代开";
}

std::string YsUpStatusText(int count) {
    if (count < 1) return "没有查询到符合提交条件的发票。";
    return "共查询到 " + std::to_string(count) + " 条符合提交条件的发票。";
}

}  // namespace velto::transport

namespace velto::transport {

YsSelection SortedYsUpSelection(const YsSelection& selection, const std::string& field, bool ascending) {
    static const char* const kSortable[] = {"fpdm", "fphm", "fhr", "shr", "kprq", "rzsj"};
    bool sortable = false;
    // The field name is joined into the SQL text, where a column cannot be bound as a value, so
    // only these exact lower-case names are let through.
    for (const char* name : kSortable) sortable = sortable || field == name;
    std::size_t order = selection.sql.rfind(" order by ");
    if (!sortable || order == std::string::npos) return {};
    YsSelection sorted = selection;
    // Cuts at the last " order by ", so "... order by LRSJ" sorted by fphm descending ends in "
    // order by fphm desc".
    sorted.sql = selection.sql.substr(0, order) + " order by " + field + (ascending ? "" : " desc");
    return sorted;
}

}  // namespace velto::transport
