// Conversions of field values between their stored kinds.
#include "platform/db/DbValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::db {

std::string DbValueText(const DbValue& value, bool amount) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        if (!amount) return std::to_string(*i);
        return DbValueText(DbValue(static_cast<double>(*i)), true);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        char text[64];
        std::snprintf(text, sizeof text, amount ? "%.2f" : "%.15g", amount ? DbRoundAmount(*d) : *d);
        return text;
    }
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

std::int64_t DbValueInteger(const DbValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double DbValueNumber(const DbValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* s = std::get_if<std::string>(&value)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

double DbRoundAmount(double value) {
    if (!std::isfinite(value)) return value;
    // Rounded on the decimal digits the number is written with (15 significant digits, the precision
    // a double keeps), so 1.005, held as 1.00499..., rounds to 1.01 as a clerk reads it.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string digits(text);
    if (digits.find_first_of("eE") != std::string::npos) {
        // Beyond 15 digits of whole units there are no cents to round; below 0.0001 it is zero.
        return std::fabs(value) < 1 ? 0.0 : value;
    }
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    std::size_t point = digits.find('.');
    if (point == std::string::npos) return value;
    std::string whole = digits.substr(0, point);
    std::string cents = digits.substr(point + 1);
    const bool up = cents.size() > 2 && cents[2] >= '5';
    cents.resize(2, '0');
    std::string number = whole + cents;  // integer count of cents, as decimal digits
    if (up) {
        std::size_t i = number.size();
        while (i > 0 && number[i - 1] == '9') number[--i] = '0';
        if (i == 0)
            number.insert(0, 1, '1');
        else
            ++number[i - 1];
    }
    number.insert(number.size() - 2, 1, '.');
    const double rounded = std::strtod(number.c_str(), nullptr);
    return negative && rounded != 0 ? -rounded : rounded;
}

}  // namespace platform::db
