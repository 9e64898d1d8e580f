// The rules of the result printing window: the month texts, the month's totals and detail rows (the
// confirmed invoices of a refund month), the remote-query check, the export name and the page texts.
#pragma once

#include <string>
#include <vector>

namespace quarn {

// "yyyymm" of a year and month; "所属月份：yyyy年mm月" of a month text.
std::string MonthText(int year, int month);
std::string MonthLabel(const std::string& monthText);

// The month the window opens on: the selection month when it is a real month, else today's month.
std::string OpeningMonth(const std::string& skssq, const std::string& today);

// The notice for a remote query of `month` in the month `current` ("yyyymm"), empty when it may run.
std::string RemoteQueryRefusal(const std::string& month, const std::string& current);

// The export file name (without extension) for a month: "2019年06月的已确认退税发票明细表".
std::string DefaultExportName(const std::string& monthText);
// Whether a chosen name is exported as the declaration XML (exactly ".xml"; ".XML" is a workbook).
bool ExportsAsXml(const std::string& fileName);

struct MonthTotals {
    long long count = 0;
    long long amountCents = 0;
    long long taxCents = 0;
};
// Every confirmed, normal, not deducted invoice of the month with a confirmation time.
MonthTotals LoadMonthTotals(const std::string& monthText);

// The detail: the same invoices that are also selected; SQL text and its bound value.
std::string DetailSql();

struct DetailRow {
    std::string fpdm, fphm, kprq, seller, amount, tax, status, qrsj;
};
std::vector<DetailRow> LoadMonthDetail(const std::string& monthText);

// "#,##0.00" of cents.
std::string GroupedCents(long long cents);
// The status text of a status code ("00" 正常 ...), the code itself when unknown.
std::string StatusText(const std::string& code);
// The footer of a detail page.
std::string PageFooter(int page, int pages);

}  // namespace quarn
