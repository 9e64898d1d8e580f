// Texts and colours of the certification query grid and its Excel export.
#include "velto/query/rules/GridTexts.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "velto/core/Tdbm.h"

namespace velto::query {

namespace {

// These entries and the codes 0 to 9 index RzResultTexts directly, so that table must keep at
// least ten texts in this order.
constexpr int kPendingEntry = 6;
constexpr int kFailedEntry = 4;

// The texts of the codes that only the server's records carry; empty for other codes.
std::string ServerResultText(long long code) {
    switch (code) {
    case 101: return "认证不符";
    case 103: return "认证时失控";
    case 104: return "认证后失控";
    case 105: return "密文有误";
    case 106: return "无法认证";
    default: return {};
    }
}

// The entry of the result texts a code shows: 255 pending, other codes above 9 failed.
int ResultEntry(long long code) {
    // Must come before the test for codes above 9, which would otherwise show a pending invoice as
    // failed. Negative codes pass through unchanged, so callers have to sort them out first.
    if (code == 255) return kPendingEntry;
    if (code > 9) return kFailedEntry;
    return static_cast<int>(code);
}

// The bytes are compared as unsigned char: where char is signed, the bytes of a UTF-8 Chinese
// character would be negative and be cut off as blanks.
std::string Trimmed(std::string_view text) {
    auto blank = [](unsigned char c) { return c <= ' ' || c == 0x7f; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// The whole text must be a number: an empty text, trailing characters or an overflow give nullopt.
// The plus sign is removed first because from_chars accepts only a minus.
std::optional<long long> WholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Without a point, find returns npos and substr keeps the whole text; ".50" gives an empty text,
// which WholeNumber refuses.
std::string WholePart(const std::string& text) { return text.substr(0, text.find('.')); }

}  // namespace

// The position is the sheet column, so the order must stay that of kGridFields. The array size is
// fixed, so a title left out would leave a null pointer at the end.
const std::array<const char*, kExcelColumnCount> ExcelColumnTitles = {
    "发票类型", "固定资产", "认证结果", "发票代码", "发票号码", "开票日期", "销方税号", "销方名称", "金额合计",
    "税率", "税额合计", "认证时间", "认证月份", "录入时间", "提交次数", "购方税号", "购方名称", "密文"};

// Code 101 maps to the failed entry and is red, but shows its own server text. A negative code
// becomes entry -1, which is red without text and never reaches the table lookup.
CellLook ResultCell(long long code) {
    const int entry = code < 0 ? -1 : ResultEntry(code);
    CellLook look;
    if (entry == 0)
        look.colour = CellColour::Green;
    else if (entry == kPendingEntry)
        look.colour = CellColour::Olive;
    else if (entry > kPendingEntry)
        look.colour = CellColour::Grey;
    else
        look.colour = CellColour::Red;
    look.text = ServerResultText(code);
    if (look.text.empty() && entry >= 0) look.text = RzResultTexts[entry];
    return look;
}

// The code packs the years since 1900 above four bits of month: 1912 >> 4 is 119, giving 2019, and
// 1912 & 15 is 8, so the text is "2019年08月". BuildLocalQuery forms its RZYF value the same way.
std::string MonthCellText(long long code) {
    if (code < 1600) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%lld年%02lld月", (code >> 4) + 1900, code & 15);
    return text;
}

std::string RateCellText(double rate) {
    // Written as a negated comparison so that NaN also gives an empty text. The cast below drops
    // any fraction: 17.9 shows as "17%".
    if (!(rate > 0)) return {};
    return std::to_string(static_cast<long long>(rate)) + "%";
}

CellLook TypeCell(const std::string& type) {
    if (type == "F") return {"废旧物资", CellColour::Green};
    if (type == "P") return {"普通发票", CellColour::Green};
    return {"专用发票", CellColour::Green};
}

std::string GoodsCellText(const std::string& mark) { return mark == "Y" ? "查看清单" : std::string(); }

std::string ExcelTypeText(const std::string& type) {
    if (type == "Z") return "专用发票";
    if (type == "F") return "废旧物资";
    if (type == "P") return "普通发票";
    return {};
}

std::string ExcelResultText(long long code) {
    // Keeps a negative code from becoming an index into RzResultTexts below.
    if (code < 0) return {};
    std::string text = ServerResultText(code);
    return text.empty() ? RzResultTexts[ResultEntry(code)] : text;
}

// For "2019-08-15 10:00:00" the year ends at the first dash, rest is "08-15 10", and the month is
// what precedes its dash, "08". A text without any dash leaves both parts empty.
std::string ExcelMonthText(const std::string& time) {
    const std::size_t dash = time.find('-');
    const std::string year = dash == std::string::npos ? std::string() : time.substr(0, dash);
    const std::string rest = dash == std::string::npos ? time.substr(0, 8) : time.substr(dash + 1, 8);
    const std::size_t second = rest.find('-');
    const std::string month = second == std::string::npos ? std::string() : rest.substr(0, second);
    return year + "年" + month + "月";
}

// The whole parts are compared as numbers, not as texts: from "1234.50", "1234.99" is accepted,
// "1235.00" is WholePartChanged, and an empty text is NotANumber.
AmountEdit CheckAmountEdit(const std::string& oldText, const std::string& newText) {
    auto before = WholeNumber(WholePart(oldText));
    auto after = WholeNumber(WholePart(newText));
    if (!before || !after) return AmountEdit::NotANumber;
    return *before == *after ? AmountEdit::Accepted : AmountEdit::WholePartChanged;
}

std::string TrimCriterion(const std::string& text) { return Trimmed(text); }

}  // namespace velto::query
