// The remote statistics of one certification month: the month code the windows send, the service's
// reply (five leading tokens, then five groups of count, amount and tax) and the table the statistics
// window shows, saves and prints.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velto {

struct StatisticsGroup {
    int count = 0;
    double amount = 0;
    double tax = 0;
};

// Groups: 0 all submitted, 1 certified as matching, 2 cipher text not decryptable, 3 not matching,
// 4 not passed.
using StatisticsReply = std::array<StatisticsGroup, 5>;

// The month code of a year and a month index (0 = January): year × 16 + index − 30399, the same as
// (year − 1900) × 16 + month.
int ReportMonthCode(int year, int monthIndex);

// Reads the reply as the windows' token splitter does: leading spaces are skipped, a token ends at a
// space, tab, line feed, carriage return or the end, and a tab or line break is never passed, so every
// token after one reads as empty (its numbers as 0). An unreadable reply gives zeros.
StatisticsReply ParseStatisticsReply(std::string_view reply);

// The table: title, month, then the groups in the order 1, 4, 2, 3, 0.
std::string FormatStatisticsReport(int year, int month, const StatisticsReply& reply);

// The local file of a month's PDF result list: AppFolder + "REPT/" + "yyyymm.pdf".
std::string ResultListPath(const std::string& appFolder, int year, int month);

}  // namespace velto
