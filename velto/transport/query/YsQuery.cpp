/*
 * Makes the SQL of the local invoice query and the texts that present its result. BuildYsQuery
 * turns the criteria into a statement with positional parameters, and SortedYsQuery adds an order
 * to such a statement. Column numbers are shared: titles, hidden columns and sortable fields all
 * follow the order of kYsFields. The correction check stands apart and compares two amounts as
 * texts.
 */
#include "velto/transport/query/YsQuery.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace velto::transport {

using platform::db::DbValue;

YsDate NextDay(YsDate date) {
    using namespace std::chrono;
    // Going through sys_days lets the calendar carry over month and year ends: 2019-12-31 gives
    // 2020-01-01, and 2020-02-28 gives 2020-02-29.
    sys_days day{year{date.year} / month{static_cast<unsigned>(date.month)} / std::chrono::day{static_cast<unsigned>(date.day)}};
    year_month_day next{day + days{1}};
    return {static_cast<int>(next.year()), static_cast<int>(static_cast<unsigned>(next.month())),
            static_cast<int>(static_cast<unsigned>(next.day()))};
}

std::string DateText(YsDate date) {
    char text[16];
    // For non-negative parts the remainders hold the text to ten characters. The zero padding
    // makes text order equal date order, which the range conditions of BuildYsQuery rely on.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}

// The factor 16 leaves room for twelve months, so codes rise with time but have gaps: December
// 2019 is 1916 and January 2020 is 1921.
int YsMonthCode(int year, int month) { return (year - 1900) * 16 + month; }

namespace {

// The typed text matched literally anywhere: LIKE's wildcards and the escape itself are escaped.
std::string ContainsPattern(const std::string& text) {
    std::string pattern = "%";
    for (char ch : text) {
        // A typed 5_1 becomes %5\_1%. An empty text becomes %%, which matches every number that is
        // not null.
        if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
        pattern += ch;
    }
    return pattern + "%";
}

}  // namespace

YsQuery BuildYsQuery(const YsCriteria& c) {
    YsQuery query;
    const std::string type = c.motorVehicle ? "FPLX = '04'" : "FPLX <> '04'";
    // The number page keeps just the type condition; the result ticks, month and dates are
    // ignored.
    if (c.numberPage) {
        query.sql = "SELECT * FROM RZ_YSFP_MX WHERE " + type + " AND FPHM LIKE ? ESCAPE '\\'";
        query.params.push_back(ContainsPattern(c.number));
        return query;
    }
    std::string criteria;
    // Both ticks set, or neither, means no condition on the result.
    if (c.passed != c.failed) criteria = c.passed ? "(RZJG = 0)" : "(RZJG > 0)";
    if (c.byMonth) {
        if (!criteria.empty()) criteria += " AND ";
        criteria += "RZYF = ?";
        query.params.push_back(std::int64_t{YsMonthCode(c.year, c.month)});
    } else if (c.fromTicked || c.toTicked) {
        // Dates are stored as "yyyy-mm-dd hh:mm:ss", so text comparison orders them; the upper bound is
        // the start of the day after the to-date.
        auto range = [&](const char* column) {
            std::string text;
            if (c.fromTicked) {
                text += std::string(column) + " >= ?";
                query.params.push_back(DateText(c.from));
            }
            if (c.toTicked) {
                if (c.fromTicked) text += " AND ";
                text += std::string(column) + " < ?";
                query.params.push_back(DateText(NextDay(c.to)));
            }
            return text;
        };
        if (!criteria.empty()) criteria += " AND ";
        criteria += "(" + range("RZSJ");
        // The second call of range binds its dates again, because every question mark needs its
        // own value in statement order. With failed alone ticked and August 2019 chosen, the
        // criteria are (RZJG > 0) AND (RZSJ >= ? AND RZSJ < ? OR (LRSJ >= ? AND LRSJ < ?)), bound
        // to 2019-08-01 and 2019-09-01 twice. The outer parentheses keep the OR from bypassing the
        // result condition.
        if (c.failed) criteria += " OR (" + range("LRSJ") + ")";
        criteria += ")";
    }
    // ReplaceYsRows refuses a statement that does not start with exactly this SELECT text, so the
    // two must change together.
    query.sql = "SELECT * FROM RZ_YSFP_MX WHERE " + type;
    if (!criteria.empty()) query.sql += " AND " + criteria;
    return query;
}

YsQuery SortedYsQuery(const YsQuery& query, const std::string& field, bool ascending) {
    if (query.empty()) return {};
    bool titled = false;
    // The field name goes into the SQL as text and cannot be bound, so it must equal an entry from
    // fpdm to jqbh, in lower case. The result, type and skm columns are not sortable.
    for (int i = 2; i < 16; ++i) titled = titled || field == kYsFields[i];
    if (!titled) return {};
    YsQuery sorted = query;
    sorted.sql += " order by " + field + (ascending ? " ASC" : " DESC");
    return sorted;
}

std::vector<std::string> YsColumnTitles(bool motorVehicle) {
    if (motorVehicle)
        return {"认证结果", "发票类型", "机打代码", "机打号码", "组织机构代码", "收货人", "价税合计", "纳税人识别号", "开票日期",
                "认证时间", "提交次数", "车辆识别代号", "税额", "税务机关", "代开单位", "机器编号", "税控码"};
    return {"认证结果", "发票类型", "发票代码", "发票号码", "发货人", "收货人", "运费小计", "承运人", "开票日期",
            "认证时间", "提交次数", "开票单位", "税额", "税务机关", "代开单位", "机器编号", "税控码"};
}

bool YsColumnHidden(bool motorVehicle, int column) { return motorVehicle && (column == 5 || column == 14); }

ResultLook CertResultLook(int rzjg) {
    static const ResultLook kRows[10] = {
        {"认证通过", {0, 128, 0}},     {"无法解密", {255, 0, 0}},     {"号码不符", {255, 0, 0}},
        {"其它不符", {255, 0, 0}},     {"认证未通过", {255, 0, 0}},   {"认证未通过", {255, 0, 0}},
        {"待认证", {128, 128, 0}},     {"当月已认证", {128, 128, 128}}, {"认定前发票", {128, 128, 128}},
        {"过认证期限", {128, 128, 128}}};
    if (rzjg < 0) return {};
    // This test must come before the next one, which would show 255 as 认证未通过. The value 6 shares
    // its look.
    if (rzjg == 255) return kRows[6];
    if (rzjg > 9) return kRows[4];
    return kRows[rzjg];
}

std::string FplxDisplayText(const std::string& fplx) {
    if (fplx == "01") return "自开";
    if (fplx == "08") return "增值税自开";
    if (fplx == "09") return "增值税代开";
    if (fplx == "04") return "机动车";
    return "代开";
}

namespace {

// The integer part (before the first "."), when it is a number.
std::optional<long long> IntegerPart(const std::string& text) {
    std::string part = text.substr(0, text.find('.'));
    std::size_t begin = part.find_first_not_of(' '), end = part.find_last_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    part = part.substr(begin, end - begin + 1);
    std::size_t digits = (part[0] == '-' || part[0] == '+') ? 1 : 0;
    // A sign alone is no number, and the limit of 18 characters keeps strtoll within its range.
    if (digits == part.size() || part.size() > 18) return std::nullopt;
    for (std::size_t i = digits; i < part.size(); ++i)
        if (part[i] < '0' || part[i] > '9') return std::nullopt;
    return std::strtoll(part.c_str(), nullptr, 10);
}

}  // namespace

CorrectionCheck CheckDecimalCorrection(const std::string& oldText, const std::string& newText) {
    auto before = IntegerPart(oldText), after = IntegerPart(newText);
    if (!after) return CorrectionCheck::NotANumber;
    // The new text's decimals must be a number too, so "12.5x" cannot reach the field.
    std::size_t dot = newText.find('.');
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1; i < newText.size(); ++i)
            if (newText[i] < '0' || newText[i] > '9') return CorrectionCheck::NotANumber;
    // From 1234.56, the text 1234.78 is accepted and 1235.56 is refused. An old text without a
    // readable integer part also counts as changed, since there is nothing to compare with.
    if (!before || *before != *after) return CorrectionCheck::IntegerChanged;
    return CorrectionCheck::Accept;
}

std::string CorrectionRefusal(bool taxColumn) {
    return taxColumn ? "税额修正只允许修改小数部分。" : "金额修正只允许修改小数部分。";
}

std::string YsQueryStatusText(int count, double amountTotal) {
    if (count == 0) return "没有查询到符合查询条件的发票数据。";
    char total[64];
    std::snprintf(total, sizeof total, "%.15g", amountTotal);
    return "共查询到 " + std::to_string(count) + " 条符合查询条件的发票数据。价税合计:" + total;
}

}  // namespace velto::transport
