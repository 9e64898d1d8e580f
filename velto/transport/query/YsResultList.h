// The transport result list: the statement of the passed invoices of a month or date range, the
// period text of its head, the amount and tax each row shows, and the list document "YSFP_Data.XML"
// (GBK, values escaped) that the style sheet "YSFP_Data.xslt" renders for printing.
#pragma once

#include <string>
#include <vector>

#include "velto/transport/query/YsQuery.h"

namespace platform::db { class DataSet; }

namespace velto::transport {

struct YsListCriteria {
    bool byMonth = false;
    int year = 2000, month = 1;
    YsDate first, last;  // both days included
    bool SingleDay() const { return !byMonth && first.year == last.year && first.month == last.month && first.day == last.day; }
};

// "SELECT * FROM RZ_YSFP_MX WHERE <period> AND 1 = 1 AND RZJG = 0 order by RZSJ,FPDM,FPHM"; every kind
// of transport invoice, or only kind "04" when asked (the rows the server's count concerns).
YsQuery BuildYsListQuery(const YsListCriteria& criteria, bool motorVehicleOnly = false);
// "认证月份：2019 年 08 月" or "认证日期：2019-08-01至2019-08-31".
std::string YsListPeriodText(const YsListCriteria& criteria);

inline constexpr char kYsListTitle[] = "企业网上认证结果通知书(机动车发票)";

struct YsListRow {
    std::string code, number, carrier, issueDate;  // FPDM, FPHM, CYR, KPRQ ("yyyy-mm-dd")
    std::string kind;                              // FPLX
    std::string amountText;                        // YFXJ as stored
    double amount = 0, tax = 0;                    // YFXJ, KJSE
};
// The kind text of the list: "01" 货运自开, "08" 货运增值税自开, "09" 货运增值税代开, "04" 机动车,
// any other 货运代开.
std::string YsListKindText(const std::string& kind);

struct YsListFigures {
    std::string amountText, taxText;  // "0.00"
    double amount = 0, tax = 0;       // what the totals add
};
// The amount and tax a row shows: kinds "08" and "04" their stored tax, "09" its stored tax unless it is
// zero (then 7 % of the amount), every other kind 7 % of the amount; "04" shows the amount less its tax.
YsListFigures YsListRowFigures(const YsListRow& row);

struct YsListHead {
    std::string taxpayer, name, period;
    std::string title = kYsListTitle;
};
// The whole document as GBK bytes, one element per line (CR LF).
std::string YsResultListDocument(const YsListHead& head, const std::vector<YsListRow>& rows);

// The rows of the open dataset in its order (the cursor ends on the first row).
std::vector<YsListRow> YsListRows(platform::db::DataSet& rows);

}  // namespace velto::transport
