/*
 * Drives invoice scanning from a window: builds the form, starts a worker thread for the chosen
 * mode and passes the operator's decisions back to it. ShowScanForm opens or reuses the form and
 * calls StartRun. The worker then reaches the form through the ScanView methods, and SetInputMode
 * opens a hand-over that the confirm, cancel or rescan button ends with Answer. Form and worker
 * have separate lifetimes, held in g_form and g_run, so the window can go while the thread is
 * still winding down. A new run has to wait until g_run is null again.
 */
#include "velto/scan/window/TfrmScan.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/recognition/RecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/SysParams.h"
#include "velto/scan/run/ScanFormModes.h"
#include "velto/service/CertificationSession.h"

namespace velto {
namespace {

TfrmScan* g_form = nullptr;
ScanRun* g_run = nullptr;  // lives until its thread has ended
std::function<void()> g_correctionClosed;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TfrmScan* ScanForm() { return g_form; }
bool ScanWorkerAlive() { return g_run != nullptr; }
void SetCorrectionClosedHook(std::function<void()> hook) { g_correctionClosed = std::move(hook); }

// Registers itself in g_form, so ScanForm() finds it from here on. The panel gets the same
// ProgramScanRecords() object that StartRun passes to the run, which is how edits reach the worker
// without being copied across. RefreshRecord comes last because it needs invoicePanel.
TfrmScan::TfrmScan(platform::ui::DocumentHost& host) : DocumentWindow(host, QStringLiteral("发票扫描识别")) {
    g_form = this;
    setWindowTitle(QStringLiteral("扫描识别"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral(" 确定 "), this);
    btnCancel = new QPushButton(QStringLiteral(" 取消 "), this);
    btnRescan = new QPushButton(QStringLiteral("重新扫描"), this);
    btnStop = new QPushButton(QStringLiteral(" 停止 "), this);
    btnRetn = new QPushButton(QStringLiteral(" 返回 "), this);
    for (QPushButton* b : {btnOK, btnCancel, btnRescan, btnStop, btnRetn}) bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    lblInvoice = new QLabel(this);
    lblInvoice->hide();
    invoiceScroll = new QScrollArea(this);
    invoiceScroll->setObjectName(QStringLiteral("invoiceScroll"));
    invoiceScroll->setFrameShape(QFrame::NoFrame);
    invoiceScroll->setWidgetResizable(true);
    invoicePanel = new InvoicePanel(ProgramScanRecords(), invoiceScroll);
    invoicePanel->onStatusText = [this](const QString& text) { Host().SetStatusText(text); };
    invoiceScroll->setWidget(invoicePanel);
    layout->addWidget(invoiceScroll, 1);
    lbltips = new QLabel(this);
    lbltips->hide();
    layout->addWidget(lbltips);
    lsvLogs = new QTreeWidget(this);
    lsvLogs->setHeaderLabels({QStringLiteral("No"), QStringLiteral("号码"), QStringLiteral("结果")});
    lsvLogs->setRootIsDecorated(false);
    lsvLogs->header()->resizeSection(0, 30);
    lsvLogs->header()->resizeSection(1, 68);
    lsvLogs->header()->resizeSection(2, 60);
    lsvLogs->setMaximumWidth(180);
    layout->addWidget(lsvLogs);
    // These three answer a hand-over, so they stay off until SetInputMode turns them on.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    btnRescan->setEnabled(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnDoneClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnRescan, &QPushButton::clicked, this, [this] { btnRescanClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnRetn, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    RefreshRecord();
}

TfrmScan::~TfrmScan() {
    // A newer form may already be registered, because DocumentLeaving clears g_form before this
    // object is destroyed. The comparison keeps the old form from erasing it.
    if (g_form == this) g_form = nullptr;
}

void TfrmScan::DocumentLeaving() {
    // Whatever closes the window (tab, " 返回 ", program exit) stops the run and answers a hand-over.
    if (g_run != nullptr) g_run->DetachView();
    // With mode 0 the confirm, cancel and rescan handlers return early, so a late click sends no
    // second answer.
    inputMode_ = 0;
    if (g_form == this) g_form = nullptr;
}

// Copies the settings into ScanRunParams before the thread starts. The source is chosen in order:
// a kind other than kScanNew reads from file, then the keyboard flag wins, then FromFile decides
// between file and scanner. A call while a worker lives does nothing.
void TfrmScan::StartRun(int kind, bool keyboard) {
    if (g_run != nullptr) return;
    const SysParams& sys = Sys();
    ScanRunParams p;
    p.kind = kind;
    lastRunKind_ = kind;
    p.source = kind != kScanNew ? kFromFile : keyboard ? kFromKeyboard : sys.FromFile != 0 ? kFromFile : kFromScanner;
    p.certifyAfterScan = sys.CertifyAfterScan != 0;
    // Which setting controls submission depends on the mode: RunAutoCommit when invoices are
    // certified after the scan, AutoCommit otherwise.
    p.runSubmit = p.certifyAfterScan ? sys.RunAutoCommit != 0 : sys.AutoCommit != 0;
    p.intime = sys.IntimeMode == 1;
    p.autosave = sys.Autosave != 0;
    p.antiCopy = sys.AntiCopy != 0;
    p.veriDiko = sys.VeriDiko != 0;
    std::unique_ptr<CertificationSession> session;
    // The session exists only for in-time runs and is moved into the run; other runs receive a
    // null pointer.
    if (p.intime) session = std::make_unique<CertificationSession>(CertificationSettingsNow());
    auto* run = new ScanRun(p, ProgramScanRecords(), this, platform::recognition::CurrentRecognitionEngine(), std::move(session));
    g_run = run;
    // The worker frees itself once its thread has ended; only then may another run start.
    QObject::connect(run, &QThread::finished, run, [run] {
        // ShutdownScanRun clears g_run before it ends the worker, so the pointer is compared
        // before it is reset.
        if (g_run == run) g_run = nullptr;
        run->deleteLater();
    });
    btnStop->setEnabled(!Sys().ScannerUnavailable);
    run->start();
}

// Without a run, default parameters decide the button states and the source. In mode 2 the check's
// result is dropped, as btnDoneClick checks again before it confirms.
void TfrmScan::SetInputMode(int mode) {
    const ScanRunParams params = g_run != nullptr ? g_run->Params() : ScanRunParams{};
    const ScanButtons b = ButtonsForInputMode(mode, params.kind, params.source, Sys().ScannerUnavailable != 0);
    btnOK->setEnabled(b.ok);
    btnCancel->setEnabled(b.cancel);
    btnRescan->setEnabled(b.rescan);
    btnRetn->setEnabled(b.back);
    inputMode_ = mode;
    RefreshRecord();
    invoicePanel->ApplyInputMode(mode, params.source);
    // A handed-over invoice shows its problems at once.
    if (mode == 2) ValidateAndStore();
}

void TfrmScan::RefreshRecord() {
    invoicePanel->ShowInvoiceRecord();
}

void TfrmScan::AddScanLogLine(const std::string& number, const std::string& result) {
    // Passing lsvLogs as parent appends the row and gives the tree ownership of it. The number
    // comes from the run's counter, not from the rows in the tree.
    auto* item = new QTreeWidgetItem(lsvLogs, {QString::number(ScanRun::LogLineCount()), Q(number), Q(result)});
    lsvLogs->scrollToItem(item);
}

void TfrmScan::ShowScanTip(const std::string& text) {
    lbltips->setText(QChar(0x3000) + Q(text));
    lbltips->show();
    // Paints at once instead of waiting for the event loop.
    lbltips->repaint();
}

// Leaves g_run alone: the finished handler set up in StartRun clears it, so ShowScanForm can still
// refuse a new run for a moment after this call.
void TfrmScan::EndScanRun() {
    Host().SetStatusText(QStringLiteral("扫描认证"));
    btnStop->setEnabled(false);
    btnRetn->setEnabled(true);
    inputMode_ = 0;
    SetInputMode(0);
}

void TfrmScan::btnDoneClick() {
    if ((inputMode_ != 1 && inputMode_ != 2) || g_run == nullptr) return;
    // A failed check keeps the mode and the buttons, so the operator can correct and confirm
    // again. On success the records are stored before Answer lets the run go on.
    if (!ValidateAndStore()) return;
    inputMode_ = 0;
    SetInputMode(0);
    g_run->Answer(kConfirmed);
    invoicePanel->ClearCipherEditor();
}

void TfrmScan::btnCancelClick() {
    if ((inputMode_ != 1 && inputMode_ != 2) || g_run == nullptr) return;
    // Chosen before SetInputMode(0) overwrites the mode: 2 gives kCorrectionCancelled, 1 gives
    // kEntryCancelled.
    const int answer = inputMode_ == 2 ? kCorrectionCancelled : kEntryCancelled;
    SetInputMode(0);
    g_run->Answer(answer);
}

void TfrmScan::btnRescanClick() {
    if ((inputMode_ != 1 && inputMode_ != 2) || g_run == nullptr) return;
    const ScanRunParams& p = g_run->Params();
    // Relies on the numeric order of the source constants: a value above kFromScanner cannot be
    // rescanned. Of the kinds, only kScanNew and kVerifyPending allow it.
    if (p.source > kFromScanner || (p.kind != kScanNew && p.kind != kVerifyPending)) return;
    SetInputMode(0);
    g_run->Answer(kRescan);
}

void TfrmScan::btnStopClick() {
    if (g_run != nullptr) g_run->Stop();
}

void TfrmScan::btnCloseClick() {
    // Never waits for the worker: it ends on its own once the window is gone.
    const bool correction = lastRunKind_ == kCorrectOne;
    CloseDocument();
    if (correction && g_correctionClosed) g_correctionClosed();
}

void ShowScanForm(platform::ui::DocumentHost& host, int mode) {
    TfrmScan* form = g_form;
    if (form == nullptr) {
        form = new TfrmScan(host);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->ShowDocument(true);
    if (g_run != nullptr) {
        platform::ui::MessageBox(form, QStringLiteral("当前尚有未处理完的发票，请完成当前操作，或“返回“关闭当前处理！"),
                                 QStringLiteral("系统提示"), platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        // Leaves before FixedAssetMode is touched, so the living run's setting stays as it was.
        return;
    }
    Sys().FixedAssetMode = 0;
    form->btnStop->setEnabled(!Sys().ScannerUnavailable);
    const ScanFormMode m = ScanFormModeOf(mode);
    if (!m.caption.empty()) form->setWindowTitle(Q(m.caption));
    // A mode without a kind just shows the window and starts nothing.
    if (!m.kind) return;
    if (m.fixedAssets) Sys().FixedAssetMode = 1;
    form->StartRun(*m.kind, m.keyboard);
}

void ShutdownScanRun() {
    if (g_run == nullptr) return;
    ScanRun* run = g_run;
    // Cleared first, so ScanWorkerAlive() is false from here and the finished handler finds no
    // match. The delete must follow Shutdown, since a QThread may not be destroyed while it is
    // running.
    g_run = nullptr;
    run->Shutdown();
    delete run;
}

}  // namespace velto
