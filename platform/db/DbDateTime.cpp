// ISO date text of the data layer.
#include "platform/db/DbDateTime.h"

#include <cstdio>
#include <ctime>

namespace platform::db {

// Converts between calendar fields and fixed-width text. Parse reads back what ToText writes for
// four-digit years, taking each field at its fixed offset through ReadDigits, while Now fills the
// same fields from the local clock.
std::string DbDateTime::ToText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

namespace {

// Writes out only once every character proved a digit, so a sign or blank fails; "07" gives 0,
// then 0 * 10 + 7 = 7.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

}  // namespace

std::optional<DbDateTime> DbDateTime::Parse(std::string_view text) {
    DbDateTime t;
    // Admitting only these lengths keeps the separator indexes below in range.
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    if (!ReadDigits(text, 0, 4, t.year) || text[4] != '-' || !ReadDigits(text, 5, 2, t.month) || text[7] != '-' ||
        !ReadDigits(text, 8, 2, t.day))
        return std::nullopt;
    if (text.size() == 19) {
        if ((text[10] != ' ' && text[10] != 'T') || !ReadDigits(text, 11, 2, t.hour) || text[13] != ':' ||
            !ReadDigits(text, 14, 2, t.minute) || text[16] != ':' || !ReadDigits(text, 17, 2, t.second))
            return std::nullopt;
    }
    // Digits alone cannot give a negative, so the time fields need only upper limits.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

DbDateTime DbDateTime::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform::db
