// The text and XML exports of the transport query window: the rows of the result in the grid's order,
// as one text line each or as a declaration-export frame titled "机动车发票导出数据". Both files are GBK
// with CR LF line ends; the XML ends with "</body>" and no line end. XML values are escaped.
#pragma once

#include <string>
#include <vector>

namespace platform::db { class DataSet; }

namespace velto::transport {

struct YsExportRow {
    std::string code, number, shipper, carrier;  // FPDM, FPHM, FHR, CYR
    int year = 0, month = 0, day = 0;            // date of KPRQ
    std::string amount;                          // YFXJ as shown (shortest decimal form)
    std::string certificationDate;               // "yyyy-mm-dd"; empty when not yet certified
};

struct YsExportHeader {
    std::string taxpayer, name;
    int year = 0, month = 0, day = 0;  // the export date
};

// Shortest decimal text of an amount with at most 15 significant digits.
std::string YsAmountText(double value);
// The date part of a stored "yyyy-mm-dd hh:mm:ss" text as year, month, day; false when it is none.
bool YsStoredDate(const std::string& stored, int& year, int& month, int& day);

// Every row of the open dataset, in its order (the cursor ends on the first row).
std::vector<YsExportRow> YsExportRows(platform::db::DataSet& rows);

// The file's bytes (GBK).
std::string YsTextExport(const std::vector<YsExportRow>& rows);
std::string YsXmlExport(const YsExportHeader& header, const std::vector<YsExportRow>& rows);

// The path written: the chosen name with ".txt" / ".xml" appended, always.
std::string YsExportPath(const std::string& chosen, bool xml);
// "认证数据已传出到文件%s，\n共传出相符的机动车发票认证数据 %d 条。"
std::string YsExportDoneMessage(const std::string& path, int count);

}  // namespace velto::transport
