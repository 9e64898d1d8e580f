// Invoice key, date, month-code and amount routines.
#include "velto/core/InvoiceRoutines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "velto/service/Md5.h"

namespace velto {

using namespace platform::db;

namespace {

// Turns invoice texts into the values that get stored: a hash key, calendar dates, a packed month
// number, amounts and a tax percentage. The two date parsers read digits differently, one through
// LeadingNumber and the other through FixedField, but both then clamp month before day with
// MonthLength and IsLeapYear, so odd input yields a real calendar day instead of an error.
// TaxRatePercent builds on ParseAmount2, and the month-code functions undo each other.
constexpr int kMonthLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The number at the start of `count` characters of the text (fewer when it ends first): leading
// blanks, an optional sign, then digits up to the first other character; 0 without digits.
int LeadingNumber(const char* text, std::size_t count) {
    std::size_t i = 0;
    while (i < count && text[i] == ' ') ++i;
    bool negative = false;
    if (i < count && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int value = 0;
    for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The decimal value of the characters at [from, from + count) of the text, one place per character,
// with no digit check; a character past the end counts as the NUL that ends the text.
std::uint16_t FixedField(std::string_view text, std::size_t from, std::size_t count) {
    std::uint16_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        char c = i < text.size() ? text[i] : '\0';
        // The cast wraps modulo 65536. Two missing characters give 0 - 48 = 65488, then 654832,
        // which wraps to 65008, so ParseResultTime turns missing seconds into 59.
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return value;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// February counts as 29 here because no year is known; callers lower it to 28 themselves. A month
// outside 1..12 gives 31 rather than indexing past the table.
int MonthLength(int month) { return month >= 1 && month <= 12 ? kMonthLengths[month - 1] : 31; }

char* MakeInvoiceId(const char* taxNumber, const char* cipherText, char* out) {
    std::string id = MakeInvoiceId(std::string_view(taxNumber ? taxNumber : ""),
                                   std::string_view(cipherText ? cipherText : ""));
    std::memcpy(out, id.c_str(), id.size() + 1);
    return out;
}

std::string MakeInvoiceId(std::string_view taxNumber, std::string_view cipherText) {
    std::string joined(cipherText);
    // The order is part of the key: tax number first would give another hash, and rows stored
    // under the old FPID would no longer be found by key.
    joined += taxNumber;
    return Md5Hex(joined).substr(16);
}

int ParseInvoiceDate(const char* text, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day) {
    std::size_t length = strnlen(text, 31);
    std::size_t at;
    int y;
    if (length >= 8) {
        y = LeadingNumber(text, 4);
        at = 4;
    } else {
        // Any text shorter than 8 characters takes this path, with a two-digit year: "190229"
        // gives 2019, month 2, day 29, and the leap-year step below makes it day 28.
        int v = LeadingNumber(text, std::min<std::size_t>(length, 2));
        y = v >= 90 && v <= 99 ? 1900 + v : 2000 + v;
        at = 2;
    }
    auto part = [&](std::size_t from) {
        // A part that starts past the end counts as 0, which the clamps below raise to 1.
        return from < length ? LeadingNumber(text + from, std::min<std::size_t>(2, length - from)) : 0;
    };
    int m = part(at);
    if (m < 1) m = 1;
    if (m > 12) m = 12;
    int d = part(at + 2);
    if (d < 1) d = 1;
    if (d > MonthLength(m)) d = MonthLength(m);
    if (m == 2 && d == 29 && !IsLeapYear(y)) d = 28;
    *year = static_cast<std::uint16_t>(y);
    *month = static_cast<std::uint16_t>(m);
    *day = static_cast<std::uint16_t>(d);
    return 0;
}

int ParseResultTime(std::string_view text, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day,
                    std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* second) {
    std::uint16_t y = FixedField(text, 0, 4), mo = FixedField(text, 5, 2), d = FixedField(text, 8, 2);
    std::uint16_t h = FixedField(text, 11, 2), mi = FixedField(text, 14, 2), s = FixedField(text, 17, 2);
    if (y < 1900) y = 1900;
    if (y > 2099) y = 2099;
    if (mo == 0) mo = 1;
    if (mo > 12) mo = 12;
    if (d == 0) d = 1;
    if (d > MonthLength(mo)) d = static_cast<std::uint16_t>(MonthLength(mo));
    if (mo == 2 && d == 29 && !IsLeapYear(y)) d = 28;
    if (h > 23) h = 23;
    if (mi > 59) mi = 59;
    if (s > 59) s = 59;
    *year = y;
    *month = mo;
    *day = d;
    *hour = h;
    *minute = mi;
    *second = s;
    return 0;
}

double ParseAmount2(const char* text) {
    double value = 0;
    bool negative = false;
    bool fraction = false;
    int places = 0;
    for (const char* p = text; p && *p; ++p) {
        char c = *p;
        if (c == '-') {
            // A minus after a nonzero value ends the number, so "12-3" reads as 12.
            if (value != 0) break;
            negative = true;
        } else if (c == '.') {
            if (fraction) break;
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!fraction) {
                value = value * 10 + (c - '0');
            } else {
                ++places;
                // Further decimals are cut off, not rounded: "12.345" gives 12 + 0.3 + 0.04 =
                // 12.34.
                double scale = places == 1 ? 0.1 : 0.01;
                value += (c - '0') * scale;
                if (places == 2) break;
            }
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

int TaxRatePercent(const char* amountText, const char* taxText) {
    double amount = ParseAmount2(amountText);
    double tax = ParseAmount2(taxText);
    if (amount == 0) return 0;
    // Adding 0.5 before the cast rounds positive rates: amount 100 and tax 12.6 give 13.1, so 13.
    // When both texts are negative the signs cancel and the rate stays positive.
    int rate = static_cast<int>(tax * 100 / amount + 0.5);
    return rate > 16 ? 17 : rate;
}

char* FormatDateYmd(const DbDateTime& value, char* out) {
    // The remainders cap the fields at 4, 2 and 2 digits, so the text with its NUL fits in 11
    // bytes.
    std::snprintf(out, 11, "%04u-%02u-%02u", static_cast<unsigned>(value.year) % 10000u,
                  static_cast<unsigned>(value.month) % 100u, static_cast<unsigned>(value.day) % 100u);
    return out;
}

// Sixteen codes per year leave room for months 1..12, so division and remainder recover both parts
// and codes sort by date: December 2019 is 1916, January 2020 is 1921.
int MonthCode(int year, int month) { return (year - 1900) * 16 + month; }
int MonthCodeYear(int code) { return code / 16 + 1900; }
int MonthCodeMonth(int code) { return code % 16; }

}  // namespace velto
