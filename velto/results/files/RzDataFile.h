// The result list document "RZ_Data.XML": the invoices certified in a period, rows first and the
// list's head after them inside `body`, GBK, naming the style sheet "RZ_Data.xslt" that renders it.
#pragma once

#include <string>
#include <vector>

namespace velto::results {

struct ResultListRow {
    std::string dm, hm, gf, xf;
    std::string kr;      // the invoice date, "yyyy-mm-dd"
    double je = 0, se = 0;
    long cs = 0;         // submissions
};

struct ResultListHead {
    std::string nsr, qymc;
    std::string period;     // "yyyy年mm月dd日至yyyy年mm月dd日" or "yyyy 年 mm 月"
    std::string printDate;  // "yyyy-mm-dd"
    std::string title = "企 业 网 上 认 证 结 果 清 单";
};

// The title of every result list.
inline constexpr char kResultListTitle[] = "企 业 网 上 认 证 结 果 清 单";

// The whole document (GBK, CR LF between lines); the sums are taken over the rows.
std::string WriteRzData(const ResultListHead& head, const std::vector<ResultListRow>& rows);

// A number in general form, without fixed decimals (100 -> "100", 13.5 -> "13.5").
std::string GeneralNumber(double value);

}  // namespace velto::results
