// "批量导出": the grid's rows to a workbook through the spreadsheet library, or to the declaration XML
// when the chosen name ends in ".xml" exactly (".XML" writes a workbook).
#pragma once

#include <functional>
#include <string>

namespace platform::db {
class DataSet;
}

namespace quarn {

// "已认证发票导出_<number>_T<yyyymmdd>" or "未认证发票导出_...", as proposed in the save dialog.
std::string ProposedExportName(bool certifiedChosen, const std::string& nsrsbh, const std::string& todayYyyymmdd);

// True when the path ends in ".xml" exactly.
bool IsXmlExportName(const std::string& path);

// What the export asks and tells; the window gives the notice boxes.
struct ExportUi {
    // "文件已存在，是否覆盖？" with the buttons "是" and "否": true for "是".
    std::function<bool()> confirmOverwrite;
    // A notice with one line.
    std::function<void(const std::string&)> notice;
};

enum class ExportOutcome { NoRows, Declined, WrittenXml, Workbook, Failed };

// Writes the rows of `rows` (from the first) to `path`: "没有要导出的数据" for an empty dataset; an
// existing file is replaced only after "是"; a workbook's result gives its notice.
ExportOutcome RunBatchExport(platform::db::DataSet& rows, const std::string& path, bool certifiedChosen,
                             const ExportUi& ui);

}  // namespace quarn
