// Texts and start values of Quarn's main window.
#include "quarn/window/rules/MainWindowRules.h"

#include <cctype>
#include <vector>

namespace quarn {

namespace {

// The UTF-8 text split into characters.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xE5 >> 4 is 14, so three bytes. A byte
        // that fits no pattern counts as one, so the loop moves on.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        // A sequence cut off at the end of the text yields the bytes that are left.
        if (i + length > text.size()) length = text.size() - i;
        chars.push_back(text.substr(i, length));
        i += length;
    }
    return chars;
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

TaxpayerLine MakeTaxpayerLine(const std::string& nsrsbh, const std::string& name) {
    constexpr std::size_t kNameShown = 10;
    std::vector<std::string> chars = Characters(name);
    TaxpayerLine line;
    std::string shown = name;
    // Counted in characters, so a multi-byte one is not split: 10 are shown whole, 11 become 10
    // plus "...".
    if (chars.size() > kNameShown) {
        shown.clear();
        for (std::size_t i = 0; i < kNameShown; ++i) shown += chars[i];
        shown += "...";
        line.hint = name;
    }
    line.text = "税号：" + nsrsbh + " | 名称：" + shown;
    return line;
}

std::string MonthText(const std::string& skssq) {
    // substr throws when its start lies past the end, hence the size test for texts under four
    // characters.
    return skssq.substr(0, 4) + "年" + (skssq.size() > 4 ? skssq.substr(4, 2) : std::string()) + "月";
}

StartRange MakeStartRange(const std::string& dbSkssq, const std::string& dbKprqq, const std::string& dbKprqz,
                          const std::string& today) {
    StartRange range;
    if (dbSkssq.empty()) {
        // "2019-08-05" keeps "2019-08-" and becomes "2019-08-01".
        range.start = today.substr(0, 8) + "01";
        range.end = today;
        return range;
    }
    range.fromStoredPeriod = true;
    // Ten characters drop a time part after the date. Without a stored start, "201907" gives
    // "2019-07-01"; this needs at least four characters in dbSkssq, or substr throws.
    range.start = !dbKprqq.empty() ? dbKprqq.substr(0, 10) : dbSkssq.substr(0, 4) + "-" + dbSkssq.substr(4, 2) + "-01";
    range.end = !dbKprqz.empty() ? dbKprqz.substr(0, 10) : today;
    range.monthLabel = "勾选月份：" + MonthText(dbSkssq);
    return range;
}

SelectionDevice DeviceFromSetting(const std::string& value) {
    return Trimmed(value) == "1" ? SelectionDevice::Scanner : SelectionDevice::ScanGun;
}

const char* SettingOfDevice(SelectionDevice device) { return device == SelectionDevice::Scanner ? "1" : "0"; }

bool IsPeriodText(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // The loop above has proved both characters digits, so "201913" gives 13 and is refused.
    int month = (s[4] - '0') * 10 + (s[5] - '0');
    return month >= 1 && month <= 12;
}

}  // namespace quarn
