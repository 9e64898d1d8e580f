// Names and dispatch of the batch export.
#include "quarn/stats/BatchExport.h"

#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/text/XmlText.h"
#include "quarn/app/DeclarationExport.h"
#include "quarn/app/SheetWrappers.h"

namespace quarn {

std::string ProposedExportName(bool certifiedChosen, const std::string& nsrsbh, const std::string& todayYyyymmdd) {
    return std::string(certifiedChosen ? "已认证" : "未认证") + "发票导出_" + nsrsbh + "_T" + todayYyyymmdd;
}

bool IsXmlExportName(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".xml") == 0;
}

ExportOutcome RunBatchExport(platform::db::DataSet& rows, const std::string& path, bool certifiedChosen,
                             const ExportUi& ui) {
    if (!rows.Active() || rows.IsEmpty()) {
        ui.notice("没有要导出的数据");
        return ExportOutcome::NoRows;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (!ui.confirmOverwrite()) return ExportOutcome::Declined;
        // The writers replace the file whole; it is removed first only as the clerk asked.
        std::filesystem::remove(path, ec);
    }
    rows.First();
    if (IsXmlExportName(path)) {
        try {
            if (DCToXml(path, rows, certifiedChosen) == 0) return ExportOutcome::WrittenXml;
        } catch (const platform::text::XmlCharacterError& error) {
            ui.notice(std::string("导出失败：") + error.what());
            return ExportOutcome::Failed;
        }
        // A file that could not be written is said so, never passed over in silence.
        ui.notice("导出失败");
        return ExportOutcome::Failed;
    }
    int result = DCToXls(path, rows);
    if (result == 0) {
        ui.notice("导出成功");
        return ExportOutcome::Workbook;
    }
    if (result < 0) ui.notice(SheetExportMessage(result));
    return ExportOutcome::Failed;
}

}  // namespace quarn
