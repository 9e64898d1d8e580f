// The scan window: opened in one of its modes it starts a scan run, shows the run's log and tips,
// hands the current invoice to the operator when the run asks, and carries the operator's " 确定 ",
// " 取消 ", "重新扫描", " 停止 " and " 返回 " back to the run. Run commands return at once; the run's end
// arrives as a call from the worker. Closing the window stops the run and cancels a waiting
// hand-over; a new run starts only once the previous worker has ended.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <functional>

#include "platform/ui/DocumentWindow.h"
#include "velto/scan/run/ScanRun.h"
#include "velto/scan/window/InvoicePanel.h"

namespace velto {

class TfrmScan : public platform::ui::DocumentWindow, public ScanView {
    Q_OBJECT
public:
    explicit TfrmScan(platform::ui::DocumentHost& host);
    ~TfrmScan() override;

    // The run commands: scan, keyboard entry, verify, modify, correction of the current stored row.
    void StartRun(int kind, bool keyboard);

    // ScanView.
    void SetInputMode(int mode) override;
    void RefreshRecord() override;
    void AddScanLogLine(const std::string& number, const std::string& result) override;
    void ShowScanTip(const std::string& text) override;
    void EndScanRun() override;

    int InputMode() const { return inputMode_; }
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnRescan;
    QPushButton* btnStop;
    QPushButton* btnRetn;
    QTreeWidget* lsvLogs;
    QLabel* lbltips;
    QLabel* lblInvoice;
    // The invoice drawing with its editors and the cipher editor, scrolled where the window is
    // smaller than the drawing.
    QScrollArea* invoiceScroll;
    InvoicePanel* invoicePanel;
    bool ValidateAndStore() { return invoicePanel->ValidateAndStore(); }

    void btnDoneClick();
    void btnCancelClick();
    void btnRescanClick();
    void btnStopClick();
    void btnCloseClick();

protected:
    void DocumentLeaving() override;

private:
    int inputMode_ = 0;
    int lastRunKind_ = 0;
};

// Opens (or shows) the scan window in `mode` and starts the mode's run. A run whose worker still lives
// is never joined by a second one: "当前尚有未处理完的发票，请完成当前操作，或“返回“关闭当前处理！".
void ShowScanForm(platform::ui::DocumentHost& host, int mode);
// The scan window while it exists.
TfrmScan* ScanForm();
// True while a scan worker lives (until its thread has ended).
bool ScanWorkerAlive();
// At program exit: stops the run, cancels a scan in progress and joins the worker.
void ShutdownScanRun();
// Called when " 返回 " closes the window after a correction run (the query window shows its rows
// again); the program sets it.
void SetCorrectionClosedHook(std::function<void()> hook);

}  // namespace velto
