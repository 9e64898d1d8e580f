// The browser window.
#include "velto/mainwindow/reports/TfrmIE.h"

#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "velto/core/SysParams.h"

namespace velto {

namespace {

// Shows pages in a text browser inside one document window and fetches http and https pages while
// the caller waits. An address from the box, the home button or ShowWebPage goes through Navigate
// to setSource, which asks PageBrowser::loadResource for the content; sourceChanged then runs
// ShowLocation to refresh the address box and caption. This pointer holds the one open window: the
// constructor sets it, and DocumentLeaving or the destructor clears it, so the next ShowWebPage
// builds a new window.
TfrmIE* openWindow = nullptr;

}  // namespace

// QTextBrowser expects the data as the return value, so the asynchronous request is turned into a
// blocking one with a local event loop. Images and style sheets of a page come through here as
// well, each with a request of its own.
QVariant PageBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() != QLatin1String("http") && name.scheme() != QLatin1String("https"))
        return QTextBrowser::loadResource(type, name);
    QNetworkAccessManager manager;
    QNetworkRequest request(name);
    // An aborted transfer also emits finished, so this time-out is what ends the wait below when a
    // server stops sending.
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // User input is held back during the wait, so no click or key can start another navigation or
    // close the window in the middle of a load.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // A failed or timed-out request yields an empty body, which shows as an empty page.
    QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

TfrmIE::TfrmIE(platform::ui::DocumentHost& host) : DocumentWindow(host, QStringLiteral("IE浏览器")) {
    setObjectName("frmIE");
    setWindowTitle(QStringLiteral("Internet Explorer"));
    openWindow = this;
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& caption) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        bar->addWidget(b);
        return b;
    };
    btnPrev = button(QStringLiteral(" 后退 "));
    btnNext = button(QStringLiteral(" 前进 "));
    btnStop = button(QStringLiteral(" 停止 "));
    btnRefresh = button(QStringLiteral(" 刷新 "));
    btnHome = button(QStringLiteral(" 主页 "));
    bar->addSpacing(12);
    btnRetn = button(QStringLiteral(" 返回 "));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral(" 地址(&D)："), this));
    cbxUrl = new QComboBox(this);
    cbxUrl->setEditable(true);
    cbxUrl->setFixedWidth(391);
    address->addWidget(cbxUrl);
    btnGo = new QToolButton(this);
    btnGo->setText(QStringLiteral(" 转到 "));
    address->addWidget(btnGo);
    address->addStretch(1);
    layout->addLayout(address);

    CppWebBrowser1 = new PageBrowser(this);
    // Links are followed inside this widget and not handed to the desktop's browser, so http links
    // also reach loadResource.
    CppWebBrowser1->setOpenLinks(true);
    CppWebBrowser1->setOpenExternalLinks(false);
    layout->addWidget(CppWebBrowser1, 1);

    connect(btnGo, &QToolButton::clicked, this, [this] { Navigate(cbxUrl->currentText()); });
    connect(cbxUrl->lineEdit(), &QLineEdit::returnPressed, this, [this] { Navigate(cbxUrl->currentText()); });
    connect(btnPrev, &QToolButton::clicked, this, [this] {
        CppWebBrowser1->backward();
        ShowLocation();
    });
    connect(btnNext, &QToolButton::clicked, this, [this] {
        CppWebBrowser1->forward();
        ShowLocation();
    });
    // Pages load at once here, so there is nothing to stop; the address is shown again.
    connect(btnStop, &QToolButton::clicked, this, [this] { ShowLocation(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] {
        CppWebBrowser1->reload();
        ShowLocation();
    });
    connect(btnHome, &QToolButton::clicked, this, [this] {
        // Without a configured home page the button goes back to the first page of this window's
        // own history.
        const std::string home = Sys().SJHOME.str();
        if (!home.empty()) {
            Navigate(QString::fromStdString(home));
        } else {
            CppWebBrowser1->home();
            ShowLocation();
        }
    });
    connect(btnRetn, &QToolButton::clicked, this, [this] { CloseDocument(); });
    // Qt sends an empty address when the pointer leaves a link, which clears the status text
    // again.
    connect(CppWebBrowser1, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, [this](const QUrl& link) {
        Host().SetStatusText(link.toString());
    });
    connect(CppWebBrowser1, &QTextBrowser::sourceChanged, this, [this] { ShowLocation(); });
}

TfrmIE::~TfrmIE() {
    // The comparison matters when this window has left and a newer one is registered: destroying
    // the old one must not clear the newer pointer.
    if (openWindow == this) openWindow = nullptr;
}

void TfrmIE::DocumentLeaving() {
    if (openWindow == this) openWindow = nullptr;
}

void TfrmIE::Navigate(const QString& url) {
    QString address = url.left(1023);
    QUrl target = QUrl::fromUserInput(address);
    // setSource runs ShowLocation through sourceChanged, which puts the completed address into the
    // box. The text as given must therefore be set after it, or a host name typed without a scheme
    // would be replaced.
    CppWebBrowser1->setSource(target);
    cbxUrl->setEditText(url);
}

void TfrmIE::ShowLocation() {
    cbxUrl->setEditText(CppWebBrowser1->source().toString().left(1023));
    setWindowTitle(CppWebBrowser1->documentTitle().left(1023) + QStringLiteral("- Internet Explorer"));
}

void TfrmIE::resizeEvent(QResizeEvent* event) {
    DocumentWindow::resizeEvent(event);
    // The box follows the window less 70 pixels, but never below 100: a width of 800 gives 730, a
    // width of 150 gives 100.
    cbxUrl->setFixedWidth(std::max(100, width() - 70));
}

void ShowWebPage(QWidget*, const QString& url) {
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr) return;
    if (openWindow == nullptr) openWindow = new TfrmIE(*host);
    // Shown before navigating, because the load blocks and the window would otherwise appear only
    // after it.
    openWindow->ShowDocument(true);
    openWindow->Navigate(url);
}

TfrmIE* WebPageForm() { return openWindow; }

}  // namespace velto
