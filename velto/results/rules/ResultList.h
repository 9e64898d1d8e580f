// Rules of the result list window: the statement of the certified invoices of a time range or a
// month (special invoices only, or special and ordinary ones), the period text of the list's head,
// and the list's rows read from the query.
#pragma once

#include <optional>
#include <string>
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

}  // namespace velto::results
