// Dates of the data layer. Every date and time is stored as ISO text "yyyy-mm-dd hh:mm:ss" (a date
// alone as "yyyy-mm-dd 00:00:00"), so that text order is time order and SQL compares them directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::db {

struct DbDateTime {
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "yyyy-mm-dd hh:mm:ss".
    std::string ToText() const;
    // Reads "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (a "T" may stand for the blank); nothing else.
    static std::optional<DbDateTime> Parse(std::string_view text);
    // The local clock now.
    static DbDateTime Now();

    friend bool operator==(const DbDateTime&, const DbDateTime&) = default;
};

}  // namespace platform::db
