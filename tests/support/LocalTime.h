// Calendar moments in local time for tests that fix the clock, so file names and stamps hold in any
// time zone.
#pragma once

#include <ctime>

namespace testsupport {

inline std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace testsupport
