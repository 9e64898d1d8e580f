// Rules of the result list window.
#include "velto/results/rules/ResultList.h"

#include <cstdio>

#include "velto/core/InvoiceRoutines.h"

namespace velto::results {
namespace {

using platform::db::DbDateTime;

std::string DateText(const DbDateTime& date) {
    char text[16];
    return FormatDateYmd(date, text);
}

DbDateTime NextDay(const DbDateTime& date) {
    const int length = date.month == 2 ? (IsLeapYear(date.year) ? 29 : 28) : MonthLength(date.month);
    if (date.day < length) return {date.year, date.month, date.day + 1};
    return date.month == 12 ? DbDateTime{date.year + 1, 1, 1} : DbDateTime{date.year, date.month + 1, 1};
}

}  // namespace

SqlQuery BuildResultListQuery(const ResultListCriteria& c) {
    SqlQuery query;
    std::string condition = "RZJG = 0";
    if (c.byMonth) {
        condition += " AND RZYF = ?";
        query.params.emplace_back(std::int64_t{MonthCode(c.year, c.month)});
    } else {
        condition += " AND RZSJ >= ? AND RZSJ < ?";
        query.params.emplace_back(DateText(c.from));
        query.params.emplace_back(DateText(NextDay(c.to)));
    }
    condition += c.specialOnly ? " AND (FPLX = 'Z')" : " AND ((FPLX = 'Z') OR (FPLX = 'P'))";
    query.sql = "select * from RZ_FPDKL_MX where " + condition + "  order by RZSJ,FPDM,FPHM";
    return query;
}

std::string ResultListPeriod(const ResultListCriteria& c) {
    char text[96];
    if (c.byMonth)
        std::snprintf(text, sizeof text, "%04d 年 %02d 月", c.year, c.month);
    else
        std::snprintf(text, sizeof text, "%04d年%02d月%02d日至%04d年%02d月%02d日", c.from.year, c.from.month, c.from.day,
                      c.to.year, c.to.month, c.to.day);
    return text;
}

std::vector<ResultListRow> ResultListRows(platform::db::DataSet& rows) {
    std::vector<ResultListRow> list;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ResultListRow row;
        row.dm = rows.AsString("FPDM");
        row.hm = rows.AsString("FPHM");
        row.gf = rows.AsString("FPGF");
        row.xf = rows.AsString("FPXF");
        if (auto date = rows.AsDateTime("FPRQ")) row.kr = DateText(*date);
        row.je = rows.AsFloat("FPJE");
        row.se = rows.AsFloat("FPSE");
        row.cs = static_cast<long>(rows.AsInteger("TJCS"));
        list.push_back(std::move(row));
    }
    rows.First();
    return list;
}

}  // namespace velto::results
