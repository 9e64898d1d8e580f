// The rules of the remote query: the period the server is asked about, the request's values, and
// what the window does with the server's count compared with the local count.
#pragma once

#include <string>
#include <vector>

#include "velto/query/rules/LocalQuery.h"

namespace velto::query {

enum class PeriodCheck { Ok, MissingDates, DifferentMonths };
// By time both dates must be ticked and lie in one year and month.
PeriodCheck CheckRemotePeriod(const QueryCriteria& criteria);
// The box text of a refused period (empty for Ok).
std::string PeriodCheckMessage(PeriodCheck check);

// "0123" with "-" for what is not asked: the first for passed invoices, the last two for failed ones.
std::string ResultClassText(bool passed, bool failed);

// The values of a summary or detail request: by month the kind 20 and the month yyyymm, by time the
// kind 21 and the range from the start date to the day after the end date.
struct RemoteRequest {
    int kind = 20;
    int month = 0;
    std::string from, to;
};
RemoteRequest MakeRemoteRequest(const QueryCriteria& criteria);
// A query by time over a single day.
bool IsSingleDay(const QueryCriteria& criteria);

struct SummaryBox {
    std::string text;  // lines joined, each followed by a line break where the box has lines
};

// What follows the server's count.
struct SummaryDecision {
    enum Action {
        NoRecords,   // HS "0": nothing to import
        TooMany,     // more than 5000: nothing is downloaded
        SameCount,   // equal counts: nothing is downloaded, HS counts as imported
        Download,    // fetch the details and import them
        Unreadable,  // HS missing or not a number
    } action = Unreadable;
    std::vector<std::string> boxes;  // warning boxes shown in order (caption "提示")
    long long serverCount = 0;
};
inline constexpr long long kServerRecordLimit = 5000;
SummaryDecision DecideSummary(const std::string& hs, int localCount, bool byMonth, bool singleDay);

// The status line after the import and the second local query (`imported` 400201 shows as 0).
std::string RemoteStatusText(int imported, int localCount);

}  // namespace velto::query
