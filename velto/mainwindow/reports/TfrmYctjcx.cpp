// The remote statistics window.
#include "velto/mainwindow/reports/TfrmYctjcx.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"
#include "velto/core/CertificationWiring.h"
#include "velto/mainwindow/reportrules/StatisticsReport.h"
#include "velto/mainwindow/reports/ServerLoginCheck.h"
#include "velto/service/CertificationSession.h"

namespace velto {

namespace {

// Asks the certification service for one month's statistics and shows the reply as a plain text
// table that can be saved or printed. ShowYctjcxForm lets the window open only after the server
// login check; btnYctjcxClick then runs the query function, parses the reply and formats it into
// the text box. Saving and printing work from that text box alone, so they give whatever the last
// query left there. The pointer below keeps the window single.
TfrmYctjcx* openWindow = nullptr;

QToolButton* Button(QWidget* parent, const QString& caption) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}  // namespace

// The reply is copied out of the session before the session ends with this call, and it is filled
// whatever the status is, so callers must test for 100 before parsing it.
int QueryStatistics(int month, std::string& reply) {
    CertificationSession session(CertificationSettingsNow());
    int status = session.rzStatQuery(month);
    reply = session.ReplyMessageText();
    return status;
}

// The real service query is the default; SetQuery can put another function in its place before the
// button is used.
TfrmYctjcx::TfrmYctjcx(platform::ui::DocumentHost& host)
    : DocumentWindow(host, QStringLiteral("统计查询")), query_(QueryStatistics) {
    setObjectName("frmYctjcx");
    setWindowTitle(QStringLiteral("远程统计查询"));
    openWindow = this;
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnExplorer = Button(this, QStringLiteral("远程查询"));
    btnSaveAs = Button(this, QStringLiteral(" 保存 "));
    btnPrint = Button(this, QStringLiteral(" 打印 "));
    btnReturn = Button(this, QStringLiteral(" 返回 "));
    for (QToolButton* b : {btnExplorer, btnSaveAs, btnPrint, btnReturn}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("认证月份："), this));
    edtYear = new QSpinBox(this);
    edtYear->setRange(1990, 2099);
    edtYear->setValue(QDate::currentDate().year());
    panel->addWidget(edtYear);
    panel->addWidget(new QLabel(QStringLiteral("年"), this));
    cbxMonth = new QComboBox(this);
    for (int m = 1; m <= 12; ++m) cbxMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // The combo index is zero-based, so it is always one less than the month.
    cbxMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    panel->addWidget(cbxMonth);
    panel->addWidget(new QLabel(QStringLiteral("月"), this));
    panel->addStretch(1);
    layout->addLayout(panel);

    RichEdit1 = new QTextEdit(this);
    // Read-only, so what is saved or printed is the report as it was formatted and not an edited
    // copy.
    RichEdit1->setReadOnly(true);
    // The table is aligned with plain characters, so its columns line up only in a fixed-pitch
    // font such as this one.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    RichEdit1->setFont(font);
    layout->addWidget(RichEdit1, 1);

    connect(btnExplorer, &QToolButton::clicked, this, [this] { btnYctjcxClick(); });
    connect(btnSaveAs, &QToolButton::clicked, this, [this] { btnSaveitClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintTjbClick(); });
    connect(btnReturn, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

TfrmYctjcx::~TfrmYctjcx() {
    if (openWindow == this) openWindow = nullptr;
}

void TfrmYctjcx::DocumentLeaving() {
    // After this the window no longer counts as open, even though the object may live a little
    // longer.
    if (openWindow == this) openWindow = nullptr;
}

void TfrmYctjcx::btnYctjcxClick() {
    // Cleared first, so a failed query leaves an empty box and not the figures of another month
    // under the newly chosen one.
    RichEdit1->clear();
    const int year = edtYear->value();
    const int index = cbxMonth->currentIndex();
    std::string reply;
    if (query_(ReportMonthCode(year, index), reply) != 100) return;
    // The heading needs the real month, hence index + 1, while the request code above is built
    // from the index: for December 12 and 11.
    RichEdit1->setPlainText(QString::fromStdString(FormatStatisticsReport(year, index + 1, ParseStatisticsReply(reply))));
}

void TfrmYctjcx::btnSaveitClick(const QString& given) {
    QString name = given;
    // The dialog is skipped when the caller gives a name. The button gives none, and a cancelled
    // dialog also returns an empty name, which ends the save on the next line.
    if (name.isEmpty()) name = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("文本文件 (*.txt)"));
    if (name.isEmpty()) return;
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        platform::ui::MessageBox(this, QStringLiteral("无法打开文件 '%1'。").arg(name), QString(),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return;
    }
    // The text is written as UTF-8 without a byte order mark and replaces the former content of
    // the file.
    file.write(RichEdit1->toPlainText().toUtf8());
}

void TfrmYctjcx::btnPrintTjbClick() {
    QPrinter printer;
    printer.setDocName(QStringLiteral("网上认证结果统计表"));
    // The dialog writes the operator's choices into this printer object, so the same object must
    // be used for printing.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    RichEdit1->print(&printer);
}

void ShowYctjcxForm(QWidget* owner) {
    // The login check comes before the window is looked up, so even an open window is not brought
    // forward while the check fails.
    if (CheckServerLogin(owner) == 0) return;
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr) return;
    if (openWindow == nullptr) openWindow = new TfrmYctjcx(*host);
    openWindow->ShowDocument(true);
}

TfrmYctjcx* YctjcxForm() { return openWindow; }

}  // namespace velto
