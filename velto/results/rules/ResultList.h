// Rules of the result list window: the statement of the certified invoices of a time range or a
// month (special invoices only, or special and ordinary ones), the period text of the list's head,
// and the list's rows read from the query.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DbDateTime.h"
#include "velto/results/files/RzDataFile.h"
#include "velto/results/rules/PilaxRules.h"

namespace velto::results {

struct ResultListCriteria {
    bool byMonth = false;
    platform::db::DbDateTime from, to;  // the first and last day of a range
    int year = 0, month = 0;
    bool specialOnly = false;           // "Z" only; else "Z" and "P"
};

SqlQuery BuildResultListQuery(const ResultListCriteria& criteria);
std::string ResultListPeriod(const ResultListCriteria& criteria);
std::vector<ResultListRow> ResultListRows(platform::db::DataSet& rows);

// The comparison with the server's records before a list is printed.

// The period of the summary and detail requests: kind 20 with the month as yyyymm, or kind 21 with
// the first day and the day after the last day as "yyyy-mm-dd".
struct CompareRequest {
    int kind = 21;
    int month = 0;
    std::string from, to;
};
CompareRequest MakeCompareRequest(const ResultListCriteria& criteria);
// A time range of one day (the server's refusal of more than 5000 records is then silent).
bool IsSingleDay(const ResultListCriteria& criteria);

// What the server's count S and the local count L lead to.
struct CompareDecision {
    enum Action {
        ListLocal,     // S is "0" or equals L: the local rows are listed as they are
        Refuse,        // S > 5000: `message` (empty for a single day), no list
        Update,        // S > L: the local table is brought up to the server's records, then listed
        AskLostQuery,  // S < L: the operator chooses between the lost-invoice query and the update
        NotANumber,    // S is no count: `message` says so, then the local rows are listed
    };
    Action action = ListLocal;
    long serverCount = 0;
    std::string message;
};
inline constexpr long kCompareLimit = 5000;
CompareDecision DecideComparison(std::string_view serverCount, long localCount, bool byMonth, bool singleDay);

// The operator's questions and the update's announcement (each line ended by a line break).
std::string LostQueryQuestion();
std::string UpdateQuestion();
std::string UpdateAnnouncement(long localCount, long serverCount);
std::string CompareOffQuestion();

// The compare box "打印前进行比对" and the setting behind it.
struct CompareBox {
    bool checked = false;
    bool enabled = false;
};
// When the window is created: in real time the box shows the setting; in batch mode it is off and
// disabled.
CompareBox CompareBoxAtCreation(bool realTime, bool settingOn);
// Whether the operator turning the comparison off in real time is asked to confirm.
bool AsksBeforeTurningCompareOff(bool serverReachable, std::string_view area);

}  // namespace velto::results
