// Checks of the manual insert dialog.
#include "quarn/window/rules/ManualInsertRules.h"

#include "platform/text/TextCodec.h"

namespace quarn {

namespace {
// Lengths count the bytes of the stored (GBK) text, as the boxes of the dialog do.
std::size_t StoredLength(const std::string& text) { return platform::text::GbkByteLength(text); }
}  // namespace

bool IsShortDate(const std::string& t) {
    // The length comes first, because the fixed positions read below exist only in a ten-character
    // text.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (t[i] < '0' || t[i] > '9') return false;
    // std::stoi can't throw here, as the parts hold only digits.
    int year = std::stoi(t.substr(0, 4));
    int month = std::stoi(t.substr(5, 2));
    int day = std::stoi(t.substr(8, 2));
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

bool IsAmountText(const std::string& t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    // Shared by the digits before and after the point, so "5." and ".5" pass while "-" and "."
    // fail.
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    // Anything left over refuses the text: "1.2.3" stops at the second point.
    return digits && i == t.size();
}

ManualInsertCheck CheckManualInsert(const ManualInsertValues& v) {
    if (StoredLength(v.fphm) != kManualNumberLength) return {false, "请输入8位发票号码", ManualInsertField::Number};
    if (StoredLength(v.fpdm) > kManualCodeMax) return {false, "请输入12位发票代码", ManualInsertField::Code};
    // Runs before the number check, so "1.234" gets the notice about decimals, while "1.2x" passes
    // here and is refused as no amount. Whole amounts skip this step.
    std::size_t dot = v.je.find('.');
    if (dot != std::string::npos && StoredLength(v.je.substr(dot + 1)) > 2)
        return {false, "小数位最多为2位", ManualInsertField::Amount};
    if (!v.je.empty() && !IsAmountText(v.je)) return {false, "金额不合法", ManualInsertField::Amount};
    // An empty date passes, as an empty amount does above.
    if (!v.kprq.empty() && !IsShortDate(v.kprq))
        return {false, "开票日期不合法，请选择开票日期", ManualInsertField::Date};
    return {};
}

}  // namespace quarn
