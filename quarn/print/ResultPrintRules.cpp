/*
 * Supplies the texts and figures for a month's confirmed refund invoices: labels, refusals, file
 * names, totals, detail rows and page footers. A month travels as six digits, year then month,
 * from MonthText or OpeningMonth to the queries, which match it against SKSSQ. Amounts are handled
 * as whole cents and become text only in GroupedCents. The two loaders open the database at
 * ShDbPath anew for each call, so that path must be set before them; nothing is kept between
 * calls.
 */
#include "quarn/print/ResultPrintRules.h"

#include <cstdio>

#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/Selection.h"
#include "quarn/service/Session.h"

namespace quarn {

// Year 2024 and month 3 give "202403". The zero padding makes text order equal calendar order,
// which RemoteQueryRefusal relies on.
std::string MonthText(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", year, month);
    return text;
}

// A text shorter than six characters gives the bare label, so an unset month can be passed.
std::string MonthLabel(const std::string& monthText) {
    if (monthText.size() < 6) return "所属月份：";
    return "所属月份：" + monthText.substr(0, 4) + "年" + monthText.substr(4, 2) + "月";
}

// The session's month wins if it is a valid refund month. Otherwise today's date is used, with
// position 5 skipping the separator: "2024-03-15" gives "202403". A today shorter than five
// characters would make substr throw.
std::string OpeningMonth(const std::string& skssq, const std::string& today) {
    if (IsRefundMonth(skssq.substr(0, 6))) return skssq.substr(0, 6);
    return today.substr(0, 4) + today.substr(5, 2);
}

// The current month itself is allowed; only a later one is refused.
std::string RemoteQueryRefusal(const std::string& month, const std::string& current) {
    if (month.empty()) return "请先选择要查询的退税月份！";
    if (month > current) return "选择的退税月份大于当前月份！";
    return {};
}

// Needs a full six-digit month: unlike MonthLabel it does not check the length, and substr throws
// below four characters.
std::string DefaultExportName(const std::string& monthText) {
    return monthText.substr(0, 4) + "年" + monthText.substr(4, 2) + "月的已确认退税发票明细表";
}

// The comparison is case-sensitive, so "a.xml" counts as XML and "a.XML" does not.
bool ExportsAsXml(const std::string& fileName) {
    return fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".xml") == 0;
}

MonthTotals LoadMonthTotals(const std::string& monthText) {
    MonthTotals totals;
    auto db = platform::db::Database::Open(ShDbPath, DatabasePassword());
    // Each amount is rounded to cents before summing, so 0.1 and 0.2 add up as 10 and 20 to
    // exactly 30. The outer COALESCE turns the null sum of a month without invoices into 0.
    auto query = db->Prepare(
        "SELECT COUNT(ID), COALESCE(SUM(CAST(ROUND(COALESCE(JE, 0) * 100) AS INTEGER)), 0),"
        " COALESCE(SUM(CAST(ROUND(COALESCE(SE, 0) * 100) AS INTEGER)), 0) FROM dzdz_fpxxb"
        " WHERE SKSSQ = ? AND RZZT = '01' AND QRSJ IS NOT NULL AND DKGXBZ = 0 AND FPZT = '00'");
    query.BindAll({monthText});
    if (query.Step()) {
        totals.count = platform::db::DbValueInteger(query.Column(0));
        totals.amountCents = platform::db::DbValueInteger(query.Column(1));
        totals.taxCents = platform::db::DbValueInteger(query.Column(2));
    }
    return totals;
}

// The one placeholder is the month, bound by the caller. The QuarnBZ condition is not part of
// LoadMonthTotals, whose count can therefore exceed the rows listed here.
std::string DetailSql() {
    return "SELECT * FROM dzdz_fpxxb WHERE RZZT = '01' AND SKSSQ = ? AND QRSJ IS NOT NULL AND DKGXBZ = 0"
           " AND QuarnBZ = -1 AND FPZT = '00' ORDER BY ID";
}

std::vector<DetailRow> LoadMonthDetail(const std::string& monthText) {
    std::vector<DetailRow> rows;
    auto db = platform::db::Database::Open(ShDbPath, DatabasePassword());
    // The columns are read below by position, so a change to this list must be matched in the
    // indexes.
    auto query = db->Prepare(
        "SELECT FPDM, FPHM, KPRQ, XF_MC, CAST(ROUND(COALESCE(JE, 0) * 100) AS INTEGER),"
        " CAST(ROUND(COALESCE(SE, 0) * 100) AS INTEGER), FPZT, QRSJ FROM (" + DetailSql() + ")");
    query.BindAll({monthText});
    while (query.Step()) {
        DetailRow row;
        row.fpdm = platform::db::DbValueText(query.Column(0));
        row.fphm = platform::db::DbValueText(query.Column(1));
        // Keeps only the date part of the invoice date, while QRSJ below keeps its full text.
        row.kprq = platform::db::DbValueText(query.Column(2)).substr(0, 10);
        row.seller = platform::db::DbValueText(query.Column(3));
        row.amount = GroupedCents(platform::db::DbValueInteger(query.Column(4)));
        row.tax = GroupedCents(platform::db::DbValueInteger(query.Column(5)));
        row.status = StatusText(platform::db::DbValueText(query.Column(6)));
        row.qrsj = platform::db::DbValueText(query.Column(7));
        rows.push_back(row);
    }
    return rows;
}

// Commas go in from the right so that earlier positions stay valid: "1234567" becomes "1234,567"
// at 4, then "1,234,567" at 1. The text from CentsAmount must contain a point, or the last substr
// throws.
std::string GroupedCents(long long cents) {
    std::string plain = CentsAmount(cents);
    // The sign is set aside first; counted as a digit, it would turn "-123456" into "-,123,456".
    bool negative = !plain.empty() && plain[0] == '-';
    std::string digits = plain.substr(negative ? 1 : 0);
    std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    return (negative ? "-" : "") + whole + digits.substr(point);
}

std::string StatusText(const std::string& code) {
    static const char* const kTexts[][2] = {{"00", "正常"},     {"01", "已作废"},   {"02", "失控发票"},
                                            {"03", "异常发票"}, {"04", "红冲"},     {"05", "出口退税"},
                                            {"06", "本地异常"}, {"07", "平台\"--\""}, {"08", "认证异常"},
                                            {"09", "逾期发票"}};
    for (const auto& entry : kTexts)
        if (code == entry[0]) return entry[1];
    // An unlisted code is shown as it is, so it stays visible in the list instead of leaving a
    // blank.
    return code;
}

std::string PageFooter(int page, int pages) {
    return "第" + std::to_string(page) + "页/共" + std::to_string(pages) + "页";
}

}  // namespace quarn
