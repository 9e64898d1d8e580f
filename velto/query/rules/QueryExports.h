// The XML and text exports of the certification query window: the rows of the result in the grid's
// order, as a declaration-export frame with buyer and seller names, or one text line each. Both are
// GBK with CR LF line ends; the XML ends with "</body>" and no line end.
#pragma once

#include <string>
#include <vector>

namespace velto::query {

// One record as the exports write it (UTF-8 texts).
struct ExportRow {
    std::string code, number, buyerId, buyerName, sellerId, sellerName;
    int year = 0, month = 0, day = 0;  // issue date
    double amount = 0, tax = 0;
    std::string certificationDate;     // "yyyy-mm-dd"; empty for a pending invoice
};

struct ExportHeader {
    std::string taxpayer, name;
    int year = 0, month = 0, day = 0;  // the export date
};

// Shortest decimal text of an amount with at most 15 significant digits (1234.5, 100).
std::string ExportAmountText(double value);

// The XML file's bytes. Values are escaped (& < >), so a name with "&" keeps the file well-formed.
std::string QueryXmlExport(const ExportHeader& header, const std::vector<ExportRow>& rows);
// The text file's bytes: one line per record, each ending with CR LF.
std::string QueryTextExport(const std::vector<ExportRow>& rows);

// The completion message of the exports and of the Excel export.
std::string ExportDoneMessage(const std::string& path, int count);

}  // namespace velto::query
