// A field or parameter value of the data layer: NULL, integer, number or text (UTF-8), with the
// conversions the datasets offer (as text, integer, number).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace platform::db {

using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool DbIsNull(const DbValue& value) { return std::holds_alternative<std::monostate>(value); }

// Text of a value: "" for NULL, decimal for integers, numbers with up to 15 significant digits (or
// exactly 2 decimals when `amount` is set, the form every amount is shown in).
std::string DbValueText(const DbValue& value, bool amount = false);
// Integer of a value: 0 for NULL, numbers truncated, texts read as their leading integer.
std::int64_t DbValueInteger(const DbValue& value);
// Number of a value: 0 for NULL, texts read as their leading number.
double DbValueNumber(const DbValue& value);
// An amount rounded half away from zero to 2 decimal places on its written decimal digits (1.005
// gives 1.01), as amounts are stored.
double DbRoundAmount(double value);

}  // namespace platform::db
