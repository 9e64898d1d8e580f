// The PDF result list.
#include "velto/mainwindow/reports/TfrmPdfReport.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "velto/core/CertificationWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/reportrules/StatisticsReport.h"
#include "velto/mainwindow/reports/ServerLoginCheck.h"
#include "velto/service/CertificationSession.h"

namespace velto {

namespace {

// Fetches one month's result list as a PDF in two service calls, a query that yields the server's
// file name and a download to a local path, and shows the stored file. The confirm button runs
// BitBtn1Click, which goes on to the next step only while each one succeeds. Both calls are
// replaceable functions, set to the real certification session by the constructor. The pointer
// below keeps the window single and is cleared as soon as the document leaves.
TfrmPdfReport* openWindow = nullptr;

}  // namespace

TfrmPdfReport::TfrmPdfReport(platform::ui::DocumentHost& host)
    : DocumentWindow(host, QStringLiteral("结果清单")) {
    setObjectName("frmPdfReport");
    setWindowTitle(QStringLiteral("企业认证结果清单"));
    openWindow = this;
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnOk = new QToolButton(this);
    btnOk->setText(QStringLiteral(" 确定 "));
    btnReturn = new QToolButton(this);
    btnReturn->setText(QStringLiteral(" 返回 "));
    bar->addWidget(btnOk);
    bar->addWidget(btnReturn);
    bar->addSpacing(12);
    rbtRzyf = new QRadioButton(QStringLiteral("认证月份"), this);
    rbtRzsj = new QRadioButton(QStringLiteral("认证时间"), this);
    rbtRzsj->setChecked(true);
    bar->addWidget(rbtRzyf);
    bar->addWidget(rbtRzsj);
    bar->addWidget(new QLabel(QStringLiteral("认证月份："), this));
    edtYear = new QSpinBox(this);
    edtYear->setRange(1990, 2099);
    edtYear->setValue(QDate::currentDate().year());
    bar->addWidget(edtYear);
    bar->addWidget(new QLabel(QStringLiteral("年"), this));
    cbxMonth = new QComboBox(this);
    // Months are padded to two digits, so the entry at index 2 reads "03".
    for (int m = 1; m <= 12; ++m) cbxMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    cbxMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    bar->addWidget(cbxMonth);
    bar->addWidget(new QLabel(QStringLiteral("月"), this));
    bar->addStretch(1);
    layout->addLayout(bar);

    Document = new QPdfDocument(this);
    CppWebBrowser1 = new QPdfView(this);
    // The view stays bound to this one document object, so closing or loading the document is
    // enough to change what is shown.
    CppWebBrowser1->setDocument(Document);
    CppWebBrowser1->setPageMode(QPdfView::PageMode::MultiPage);
    layout->addWidget(CppWebBrowser1, 1);

    // A new session is made for each call with the settings of that moment, so settings changed
    // while the window is open take effect at the next click. The reply text of the query is the
    // server's file name.
    query_ = [](int month, std::string& serverFile) {
        CertificationSession session(CertificationSettingsNow());
        int status = session.rzReportQuery(0, month);
        serverFile = session.ReplyMessageText();
        return status;
    };
    download_ = [](const std::string& serverFile, const std::string& localPath) {
        CertificationSession session(CertificationSettingsNow());
        return session.rzResultDownloadQuery(serverFile.c_str(), localPath.c_str(), 0);
    };
    connect(btnOk, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnReturn, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

TfrmPdfReport::~TfrmPdfReport() {
    if (openWindow == this) openWindow = nullptr;
}

// Clears the pointer when the document leaves, ahead of the destructor, so a later
// ShowPdfReportForm does not reuse a window that is on its way out.
void TfrmPdfReport::DocumentLeaving() {
    if (openWindow == this) openWindow = nullptr;
}

// Replaces both steps together. BitBtn1Click calls them without testing for an empty function, so
// both must be callable.
void TfrmPdfReport::SetService(ReportQuery query, Download download) {
    query_ = std::move(query);
    download_ = std::move(download);
}

void TfrmPdfReport::BitBtn1Click() {
    // The list needs the certification server's session: without one, its login runs first.
    if (Sys().ServerLoggedIn != 1) Host().Commands().Run(show::kServerLoginDialog);
    // Checked again after the login dialog, since the operator may have cancelled it or the login
    // may have failed.
    if (CheckServerLogin(this) == 0) return;
    // Closed before the request, so a failed query or download leaves an empty view and not the
    // list of the month chosen before.
    Document->close();
    const int year = edtYear->value();
    const int index = cbxMonth->currentIndex();
    std::string serverFile;
    // ReportMonthCode takes the zero-based combo index, while ResultListPath below takes the month
    // itself: March is 2 here and 3 there.
    if (query_(ReportMonthCode(year, index), serverFile) != 100) return;
    const std::string appFolder = Sys().AppFolder.str();
    // mkpath also succeeds when the folder is already there, so this can run before every
    // download.
    QDir(QString::fromStdString(appFolder)).mkpath(QStringLiteral("REPT"));
    const std::string local = ResultListPath(appFolder, year, index + 1);
    if (download_(serverFile, local) == 100) OpenPdf(QString::fromStdString(local));
}

bool TfrmPdfReport::OpenPdf(const QString& path) {
    // Loading from a path finishes before the call returns, so its result already tells whether
    // the file could be read.
    return Document->load(path) == QPdfDocument::Error::None;
}

void ShowPdfReportForm(QWidget*) {
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr) return;
    if (openWindow == nullptr) openWindow = new TfrmPdfReport(*host);
    openWindow->ShowDocument(true);
}

TfrmPdfReport* PdfReportForm() { return openWindow; }

}  // namespace velto
