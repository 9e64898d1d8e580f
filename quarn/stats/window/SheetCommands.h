// The main window's "批量导入" and "批量导出": the file dialogs, the import's worker behind a modal
// progress window, the summary of an import and the export's notices. The main window passes what it
// does with the result (its grid, filters and totals) as hooks.
#pragma once

#include <functional>
#include <string>

#include "quarn/stats/BatchExport.h"
#include "quarn/stats/SpreadsheetImport.h"

class QWidget;

namespace quarn {

struct ImportHooks {
    // The spreadsheet to read; empty when cancelled. Default: the open-file dialog.
    std::function<std::string(QWidget* owner)> chooseFile;
    // After an import that changed invoices: the main window marks its pending selection, shows
    // receipt "全部", selection "全部" and "未认证", lists `changedSql` and refreshes "本次勾选".
    std::function<void(const std::string& changedSql)> showChanged;
    // The "导入提示" summary. Default: one notice with its six lines.
    std::function<void(QWidget* owner, const ImportCounters& counters)> showSummary;
};

// "批量导入" (lbl_pldrClick). Returns the counters of the import (all 0 when cancelled or failed).
ImportCounters RunSpreadsheetImport(QWidget* owner, const ImportHooks& hooks);

struct ExportHooks {
    // The file to write, given the proposed name; empty when cancelled. Default: the save dialog.
    std::function<std::string(QWidget* owner, const std::string& proposed)> chooseFile;
};

// "批量导出" (lbl_pldcClick) of the grid's rows.
ExportOutcome RunBatchExportCommand(QWidget* owner, platform::db::DataSet& rows, bool certifiedChosen,
                                    const ExportHooks& hooks);

}  // namespace quarn
