// Import and export commands of the main window.
#include "quarn/stats/window/SheetCommands.h"

#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "platform/db/DataSet.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/ui/QuarnNotices.h"

namespace quarn {

namespace {

// The modal progress window of an import: it advances by 10 every 200 ms and cannot be closed by the
// clerk; the import closes it when the worker is done.
class ImportProgress : public QDialog {
public:
    explicit ImportProgress(QWidget* owner) : QDialog(owner) {
        setWindowTitle(QStringLiteral("批量导入"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("正在导入数据"), this));
        bar_ = new QProgressBar(this);
        bar_->setRange(0, 100);
        layout->addWidget(bar_);
        timer_.setInterval(200);
        // The bar shows activity, not real progress: after 100 it starts again at 0, one round
        // taking 11 ticks or 2.2 seconds.
        connect(&timer_, &QTimer::timeout, this, [this] { bar_->setValue(bar_->value() >= 100 ? 0 : bar_->value() + 10); });
        timer_.start();
    }
    void Finish() {
        finished_ = true;
        timer_.stop();
        accept();
    }
    // Escape and the title bar's close button both end up here. Ignoring them until Finish keeps
    // the dialog open while the worker still refers to it.
    void reject() override {
        if (finished_) QDialog::reject();
    }

private:
    QProgressBar* bar_;
    QTimer timer_;
    bool finished_ = false;
};

std::string ChooseImportFile(QWidget* owner) {
    // A cancelled dialog gives an empty string, which the import takes as "nothing chosen".
    return QFileDialog::getOpenFileName(owner, QStringLiteral("批量导入"), {},
                                        QStringLiteral("Excel 97-2003 工作簿(*.xls);;Excel 工作簿(*.xlsx)"))
        .toStdString();
}

void DefaultSummary(QWidget* owner, const ImportCounters& counters) {
    std::string text;
    for (const ImportSummaryLine& line : ImportSummary(counters)) text += line.caption + line.count + line.closing + "\n";
    // Drops the last line break; the text cannot be empty, as ImportSummary returns a fixed array
    // of six lines and each adds one.
    text.pop_back();
    ShowNotice(owner, "导入提示", text);
}

}  // namespace

// Runs the import from file choice to summary: the worker reads the spreadsheet while the progress
// window is modal, then this thread stages, counts and applies the rows. A cancelled choice or a
// negative result returns before the database steps.
ImportCounters RunSpreadsheetImport(QWidget* owner, const ImportHooks& hooks) {
    const std::string path = hooks.chooseFile ? hooks.chooseFile(owner) : ChooseImportFile(owner);
    if (path.empty()) return {};
    ImportRead read;
    {
        ImportProgress progress(owner);
        // The worker only reads the spreadsheet; the database belongs to this thread and is written
        // after the window closes.
        std::thread worker([&read, &progress, path] {
            ImportRead result = ReadImportFile(path);
            // The queued call runs on the dialog's thread, so `read` is written there alone and
            // needs no lock. If the worker finishes before exec() starts, the call waits in the
            // event queue until the dialog's loop runs, so the closing is not lost.
            QMetaObject::invokeMethod(
                &progress,
                [&read, &progress, result = std::move(result)]() mutable {
                    // The result must be in `read` before Finish ends exec(), because the code
                    // after the dialog uses it.
                    read = std::move(result);
                    progress.Finish();
                },
                Qt::QueuedConnection);
        });
        progress.exec();
        // Destroying a thread that was not joined terminates the program, and the join must come
        // before `progress` goes out of scope, since the worker holds a reference to it.
        worker.join();
    }
    if (read.result < 0) {
        if (auto line = ImportFailureLine(read.result)) ShowNotice(owner, "导入失败", *line, "确定");
        return {};
    }
    ImportCounters counters = StageAndCount(read.result, read.lines);
    // ApplyImport stands first in the condition so that the changes are applied even when no
    // showChanged hook is set. The summary follows whether or not an invoice changed.
    if (ApplyImport(counters) && hooks.showChanged) hooks.showChanged(ChangedInvoicesSql());
    if (hooks.showSummary)
        hooks.showSummary(owner, counters);
    else
        DefaultSummary(owner, counters);
    return counters;
}

ExportOutcome RunBatchExportCommand(QWidget* owner, platform::db::DataSet& rows, bool certifiedChosen,
                                    const ExportHooks& hooks) {
    ExportUi ui;
    ui.notice = [owner](const std::string& text) { ShowNotice(owner, "", text); };
    ui.confirmOverwrite = [owner] { return AskQuestion(owner, "文件已存在，是否覆盖？", "", "是", "否", true); };
    // Checked before any file is asked for, so an empty or closed grid gives a notice and no
    // dialog.
    if (!rows.Active() || rows.IsEmpty()) {
        ui.notice("没有要导出的数据");
        return ExportOutcome::NoRows;
    }
    const std::string proposed =
        ProposedExportName(certifiedChosen, F_Nsrsbh, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString());
    std::string path;
    if (hooks.chooseFile) {
        path = hooks.chooseFile(owner, proposed);
    } else {
        QFileDialog dialog(owner, QStringLiteral("批量导出"), QString::fromStdString(proposed));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets .xls.
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        dialog.setNameFilters({QStringLiteral("Excel 97-2003 工作簿(*.xls)"), QStringLiteral("Excel 工作簿(*.xlsx)"),
                               QStringLiteral("XML 数据(*.xml)")});
        // The overwrite question is the export's own.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first().toStdString();
    }
    // The hook and the dialog both report a cancel as an empty path.
    if (path.empty()) return ExportOutcome::Declined;
    return RunBatchExport(rows, path, certifiedChosen, ui);
}

}  // namespace quarn
