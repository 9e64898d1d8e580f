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
    // Through the decimal text, so that 1.005 (stored as 1.00499...) still rounds as written.
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", value);
    double exact = std::strtod(text, nullptr);
    return std::round(exact * 100.0) / 100.0;
}

}  // namespace platform::db
