// The transport result-list print window.
#include "velto/transport/yscx/TYSDYForm.h"

#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <fstream>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MonthPanel.h"
#include "platform/ui/ResultListPrint.h"
#include "platform/xml/Xslt.h"
#include "velto/core/DailyLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/PrivateFile.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/yscx/YsRemoteCall.h"
#include "velto/transport/yscx/YsWindowServices.h"

// The built-in style sheet lives in a static library: its resource is registered by name.
static void InitListStyleSheet() { Q_INIT_RESOURCE(YsListStyleSheet); }

namespace velto::transport {

// Each constructor sets this as its last step. The destructor clears it only when it still names
// the window being destroyed, while DocumentLeaving clears it whichever window is leaving, so it
// can be null while another window is open. Test it before use.
TYSDYForm* YSDYForm = nullptr;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

QString Q(const std::string& text) { return QString::fromStdString(text); }
YsDate DateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

// Replaces the file's content with the exact bytes; binary mode keeps line ends from being
// translated. The stream is closed before its state is tested, so a failure while flushing the
// last buffer counts too, and a failed open carries through to the same false result.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

// Builds the toolbar, the criteria row and the browser, then applies the starting values. No query
// runs here, so the browser stays empty until btnQueryClick. YSDYForm is assigned last so that it
// does not name a window still being built.
TYSDYForm::TYSDYForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys)
    : DocumentWindow(host, QStringLiteral("打印(机)")), module_(module), sys_(sys), acceptance_(ysfpPostDataToShouLi) {
    // BuildList opens the sheet by its ":/" path, which resolves only once the resource is
    // registered. The helper sits outside the namespaces because Q_INIT_RESOURCE cannot be used
    // inside one.
    InitListStyleSheet();
    setWindowTitle(QStringLiteral("运输发票认证结果打印"));
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(QStringLiteral("ActionBar"), this);
    btnQuery = toolbar->addAction(QStringLiteral("查询"), this, [this] { btnQueryClick(); });
    btnQuery->setToolTip(QStringLiteral("机动车查询"));
    toolbar->addSeparator();
    btnPrint = toolbar->addAction(QStringLiteral(" 打印 "), this, [this] { btnPrintClick(); });
    dxBarSubItem1 = new QToolButton(toolbar);
    dxBarSubItem1->setText(QStringLiteral("设置"));
    dxBarSubItem1->setPopupMode(QToolButton::InstantPopup);
    auto* setup = new QMenu(dxBarSubItem1);
    dxBarButton2 = setup->addAction(QStringLiteral("认证结果清单页面设置"), this, [this] { dxBarButton2Click(); });
    dxBarSubItem1->setMenu(setup);
    toolbar->addWidget(dxBarSubItem1);
    toolbar->addSeparator();
    // The page buttons move within the list shown in the browser.
    btnFirst = toolbar->addAction(QStringLiteral("首页 "), this, [this] { CppWebBrowser1->moveCursor(QTextCursor::Start); });
    // First and last move the text cursor and the view follows it; these two scroll by one visible
    // page of the browser, which is not a printed page.
    btnPrev = toolbar->addAction(QStringLiteral("上页 "), this, [this] {
        CppWebBrowser1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    });
    btnNext = toolbar->addAction(QStringLiteral("下页 "), this, [this] {
        CppWebBrowser1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    });
    btnEnde = toolbar->addAction(QStringLiteral("尾页 "), this, [this] { CppWebBrowser1->moveCursor(QTextCursor::End); });
    toolbar->addSeparator();
    btnRetn = toolbar->addAction(QStringLiteral(" 返回 "), this, [this] { CloseDocument(); });
    // Nothing can be printed, paged or set up until btnQueryClick has found at least one row;
    // query and return stay usable throughout.
    for (QAction* a : {btnPrint, btnFirst, btnPrev, btnNext, btnEnde}) a->setEnabled(false);
    dxBarSubItem1->setEnabled(false);
    layout->addWidget(toolbar);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(60);
    auto* criteria = new QHBoxLayout(panel);
    rbtRzyf = new QRadioButton(QStringLiteral("认证月份"));
    rbtRzsj = new QRadioButton(QStringLiteral("认证时间"));
    rbtRzsj->setChecked(true);
    dtfrom = new QDateEdit;
    dtto2 = new QDateEdit;
    for (QDateEdit* date : {dtfrom, dtto2}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    const platform::ui::MonthPanel month = platform::ui::BuildMonthPanel(true);
    Panel3 = month.panel;
    edtYear = month.year;
    cbxMonth = month.month;
    cbCmpBeforePrt = new QCheckBox(QStringLiteral("打印前进行比对"));
    cbCmpBeforePrt->setChecked(true);
    criteria->addWidget(rbtRzyf);
    criteria->addWidget(rbtRzsj);
    auto* dates = new QWidget;
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(QStringLiteral("认证时间：从")));
    dateRow->addWidget(dtfrom);
    dateRow->addWidget(new QLabel(QStringLiteral("至")));
    dateRow->addWidget(dtto2);
    criteria->addWidget(dates);
    criteria->addWidget(Panel3);
    criteria->addWidget(cbCmpBeforePrt);
    criteria->addStretch();
    layout->addWidget(panel);
    // The two radio buttons share a parent and so exclude each other: the toggled signal of this
    // one fires on every switch in either direction, and the other needs no connection. The month
    // panel and the date row are shown in turn.
    connect(rbtRzyf, &QRadioButton::toggled, this, [this, dates] {
        rbtRzsjClick();
        dates->setVisible(!rbtRzyf->isChecked());
    });

    CppWebBrowser1 = new QTextBrowser(this);
    // A click on a link must not navigate the browser away from the list.
    CppWebBrowser1->setOpenLinks(false);
    layout->addWidget(CppWebBrowser1, 1);

    // FormCreate: this month and today; the switch as the settings hold it (its handler runs on the
    // change, as on every change of the box).
    const QDate today = QDate::currentDate();
    edtYear->setValue(today.year());
    // The combo box counts from 0 and months from 1: in March the index is 2, and Criteria adds
    // the 1 back to get month 3.
    cbxMonth->setCurrentIndex(today.month() - 1);
    dtfrom->setDate(today);
    dtto2->setDate(today);
    connect(cbCmpBeforePrt, &QCheckBox::toggled, this, [this] { cbCmpBeforePrtClick(); });
    // The box was checked before its handler was connected, so a stored nonzero value changes
    // nothing and emits no signal. A stored 0 does run cbCmpBeforePrtClick during construction,
    // which saves the settings and, with YsIntime set and the network available, asks for
    // confirmation first.
    cbCmpBeforePrt->setChecked(sys_.PrintCompare != 0);
    creating_ = false;
    YSDYForm = this;
}

TYSDYForm::~TYSDYForm() {
    if (YSDYForm == this) YSDYForm = nullptr;
}

void TYSDYForm::DocumentLeaving() {
    if (YSDYForm != nullptr) YSDYForm = nullptr;
}

// Reads the state of rbtRzyf rather than assuming which button was clicked, so it gives the right
// result for a switch in either direction.
void TYSDYForm::rbtRzsjClick() { Panel3->setVisible(rbtRzyf->isChecked()); }

// A later call with true makes the box usable again but does not check it again; that is left to
// the user.
void TYSDYForm::NetworkCheckDone(bool reachable) {
    cbCmpBeforePrt->setEnabled(reachable);
    if (!reachable) {
        // With signals blocked the box is cleared without running cbCmpBeforePrtClick, which would
        // otherwise set PrintCompare to 0 and save it.
        const QSignalBlocker block(cbCmpBeforePrt);
        cbCmpBeforePrt->setChecked(false);
    }
}

// Carries the box into PrintCompare and saves the settings on every path. Only switching the
// comparison off, with YsIntime set and the network available, has to be confirmed; without a
// network, or with YsIntime 0, the box is taken as it stands.
void TYSDYForm::cbCmpBeforePrtClick() {
    YsWindowServices& services = YsServices();
    if (sys_.YsIntime != 0) {
        if (cbCmpBeforePrt->isChecked()) {
            sys_.PrintCompare = 1;
        } else {
            sys_.PrintCompare = 0;
            if (services.networkAvailable()) {
                const int answer = MessageBox(this,
                                              QStringLiteral("打印比对功能是在打印前，\n将本地发票数据与服务器发票数据，\n"
                                                             "进行比对，以保证发票数据的准确性。\n您确定不使用此功能？"),
                                              QStringLiteral("系统提示"), Buttons::YesNo, Icon::Question);
                if (answer != platform::ui::IdYes) {
                    sys_.PrintCompare = 1;
                    // Checking the box again would emit toggled and enter this handler a second
                    // time, so the signal is held back; PrintCompare has already been put back to
                    // 1.
                    const QSignalBlocker block(cbCmpBeforePrt);
                    cbCmpBeforePrt->setChecked(true);
                }
            }
        }
    } else {
        sys_.PrintCompare = cbCmpBeforePrt->isChecked() ? 1 : 0;
    }
    services.saveSettings();
}

// Fills both the month and the date range whatever the choice; byMonth tells the users of the
// criteria which of them counts.
YsListCriteria TYSDYForm::Criteria() const {
    YsListCriteria c;
    c.byMonth = rbtRzyf->isChecked();
    c.year = edtYear->value();
    c.month = cbxMonth->currentIndex() + 1;
    c.first = DateOf(dtfrom->date());
    c.last = DateOf(dtto2->date());
    return c;
}

// Leaves YSTab open on the result, because BuildList reads its rows from there. A 0 after an error
// cannot be told from an empty result, so btnQueryClick then adds its message that no data was
// found.
int TYSDYForm::RunLocalQuery(const YsQuery& statement) {
    try {
        module_.YSTab.SetSql(statement.sql);
        module_.YSTab.SetParams(statement.params);
        module_.YSTab.Open();
        return module_.YSTab.RecordCount();
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
        return 0;
    }
}

// Wraps the list's own statement in a COUNT with the same parameters, so the count follows the
// same criteria and YSTab is left alone. An error yields 0 without a message, and a nonzero server
// count then reads as a difference.
int TYSDYForm::LocalMotorVehicleCount(const YsListCriteria& criteria) {
    const YsQuery q = BuildYsListQuery(criteria, true);
    try {
        return static_cast<int>(platform::db::DbValueInteger(
            module_.DAODatabase1()->QueryValue("SELECT COUNT(*) FROM (" + q.sql + ")", q.params)));
    } catch (const std::exception&) {
        return 0;
    }
}

// A 0 with both flags clear means there is nothing to compare, and the caller goes on with the
// local rows; that covers a missing reply, a code error and a reply that is no document. Either
// flag makes the caller end the click.
long long TYSDYForm::DownloadYsSummary(const YsListCriteria& criteria, bool& abort, bool& stop) {
    abort = stop = false;
    const TransportSettings settings = TransportSettingsNow(sys_);
    // The summary and detail requests are built from the same criteria and taxpayer number. They
    // differ in the ending, "hz" here and "mx" in SyncYsDetails, and in the request name.
    const std::string text = YsPrintRequestText(criteria.byMonth, criteria.year, criteria.month, criteria.first, criteria.last,
                                                sys_.NSRSBH.str()) +
                             "hz";
    WriteDailyLog("机动车打印查询请求报文：{\"requestId\":\"getCarCount\",\"encode\":\"" + text + "\"}", "DownloadDataCount",
                  "JXLog");
    const std::optional<std::string> reply = CallYsServer(
        this, settings, "getCarCount", text, acceptance_,
        {QStringLiteral("正在从服务器下载汇总数据，请稍等......"), QStringLiteral("下载机动车发票汇总文件时出错")});
    if (!reply) return 0;
    const YsSummary summary = ReadYsSummary(*reply);
    switch (summary.status) {
    case YsReplyStatus::Ok:
        return summary.count;
    case YsReplyStatus::CodeError:
        MessageBox(this, Q(summary.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return 0;
    case YsReplyStatus::ResultError:
        MessageBox(this, Q(summary.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        abort = true;
        return 0;
    case YsReplyStatus::Unreadable:
        if (!summary.document) {
            // A reply that is not a document is shown to the user as decoded text before the
            // general error. Neither flag is set, so the list is still made from the local rows.
            MessageBox(this, Q(platform::text::DecodeReplyText(*reply)));
            MessageBox(this, QStringLiteral("机动车发票汇总文件有误"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
            return 0;
        }
        // A count that is not a whole number ends the click: nothing can be compared.
        MessageBox(this, QStringLiteral("解析汇总文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        stop = true;
        return 0;
    }
    return 0;
}

// Called only when the two counts differ. With 10 local and 12 server records no question is
// asked: the counts are shown and the update goes on. With 12 local and 10 on the server,
// answering no to both questions returns false, and the click ends before any local row is
// changed.
bool TYSDYForm::CompareYsWithServer(long long local, long long server) {
    if (server < local) {
        const int first = MessageBox(this,
                                     QStringLiteral("本地认证记录多于服务器认证记录,\n部分认证记录有可能未在服务器端储存(丢失),\n"
                                                    "建议停止打印操作,进行丢票查询\n(远程查询-->丢票查询)\n现在是否进行丢票查询？"),
                                     QStringLiteral("操作提示"), Buttons::YesNo, Icon::Question);
        if (first == platform::ui::IdYes) return true;
        const int second = MessageBox(this,
                                      QStringLiteral("为了保证数据的唯一性\n本系统将以服务器端的认证数据为标准更新本地数据库.\n是否继续打印？"),
                                      QStringLiteral("操作提示"), Buttons::YesNo, Icon::Question);
        if (second != platform::ui::IdYes) return false;
    }
    MessageBox(this,
               QStringLiteral("本地有认证记录%1条,\n服务器有认证记录%2条,\n现在进行远程数据查询并更新本地数据。\n请稍候....")
                   .arg(local)
                   .arg(server),
               QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
    return true;
}

// Reports its own failures and returns nothing: btnQueryClick queries the local rows again in
// either case, so after a failed download the list is made from what the database holds.
void TYSDYForm::SyncYsDetails(const YsListCriteria& criteria) {
    YsWindowServices& services = YsServices();
    const TransportSettings settings = TransportSettingsNow(sys_);
    const std::string text = YsPrintRequestText(criteria.byMonth, criteria.year, criteria.month, criteria.first, criteria.last,
                                                sys_.NSRSBH.str()) +
                             "mx";
    WriteDailyLog("机动车打印查询请求报文：{\"requestId\":\"getCarDetails\",\"encode\":\"" + text + "\"}", "DownloadDetail",
                  "JXLog");
    const std::optional<std::string> reply = CallYsServer(
        this, settings, "getCarDetails", text, acceptance_,
        {QStringLiteral("正在从服务器下载明晰数据，请稍等......"), QStringLiteral("下载机动车发票明晰文件时出错")});
    if (!reply) return;
    // The whole reply is read and checked before any local row is touched.
    const YsDetails details = ReadYsDetails(*reply, sys_.NSRSBH.str(), YsRateForm::AsSent);
    switch (details.status) {
    case YsReplyStatus::CodeError:
    case YsReplyStatus::ResultError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    case YsReplyStatus::Unreadable:
        // The reader's detailed error goes to the daily log, while the user sees only a general
        // message.
        WriteDailyLog(details.error, "DownloadDetail", "JXLog");
        MessageBox(this, QStringLiteral("解析机动车发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return;
    case YsReplyStatus::Ok:
        break;
    }
    // Only the list's motor-vehicle rows are replaced: the server's records are of that kind alone.
    const YsReplaceResult result =
        StoreYsRows(this, module_.YSTab, *module_.DAODatabase1(), BuildYsListQuery(criteria), true, details.rows);
    if (!result.ok) {
        // With neither an invoice code nor a number in the result, no single row can be named, so
        // the error text is shown. Otherwise ShowYsRowInTheWay reports the row concerned.
        if (result.failedCode.empty() && result.failedNumber.empty()) {
            MessageBox(this, Q(result.error), {}, Buttons::Ok, Icon::Error);
            MessageBox(this, QStringLiteral("清除本地数据时出错"), {}, Buttons::Ok, Icon::Error);
        } else {
            ShowYsRowInTheWay(this, result);
        }
        return;
    }
    services.setStatusText("更新完毕，共更新 " + std::to_string(result.stored) + " 条发票数据。");
}

void TYSDYForm::btnQueryClick() {
    // The criteria are read once, so the summary request, the local queries, the update and the
    // list's heading all cover the same period.
    const YsListCriteria criteria = Criteria();
    const YsQuery statement = BuildYsListQuery(criteria);
    // The network is asked about last, only when the setting and the box both call for a
    // comparison.
    const bool compare = sys_.YsIntime != 0 && cbCmpBeforePrt->isChecked() && YsServices().networkAvailable();
    long long server = 0;
    if (compare) {
        bool abort = false, stop = false;
        // The summary comes before the local query, so a refusal ends the click with YSTab, the
        // buttons and the list shown before it untouched.
        server = DownloadYsSummary(criteria, abort, stop);
        if (abort || stop) return;
    }
    int count = RunLocalQuery(statement);
    // The server counts motor-vehicle invoices only, so only the local ones of that kind compare.
    const int localMotor = LocalMotorVehicleCount(criteria);
    // A server count of 0 can also stand for a failed request, so it does not start an update:
    // with 5 local rows and 0 from the server, the 5 are listed. Equal counts skip the download
    // too; the contents of the rows are not compared.
    if (compare && server != 0 && server != localMotor) {
        if (server > kYsServerLimit) {
            if (!criteria.SingleDay())
                MessageBox(this, Q(YsLimitText(criteria.byMonth)), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
            return;
        }
        if (!CompareYsWithServer(localMotor, server)) return;
        SyncYsDetails(criteria);
        // The update may have replaced rows, so the earlier count and the rows open on YSTab no
        // longer hold.
        count = RunLocalQuery(statement);
    }
    // Printing goes off first, so an empty result leaves it disabled. The browser and html_ still
    // hold the previous list, if there was one.
    btnPrint->setEnabled(false);
    if (count < 1) {
        MessageBox(this, QStringLiteral("没有符合查询条件的发票认证数据。"), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    }
    for (QAction* a : {btnPrint, btnFirst, btnPrev, btnNext, btnEnde}) a->setEnabled(true);
    dxBarSubItem1->setEnabled(true);
    BuildList(criteria, count);
}

// Turns the rows open on YSTab into the list document, writes it and the style sheet to files, and
// shows the HTML the transformation returns. Each failure is reported and ends the method, leaving
// the list shown before in place.
void TYSDYForm::BuildList(const YsListCriteria& criteria, int count) {
    (void)count;
    YsListHead head;
    head.taxpayer = sys_.NSRSBH.str();
    head.name = sys_.NSRMC.str();
    head.period = YsListPeriodText(criteria);
    std::string document;
    try {
        document = YsResultListDocument(head, YsListRows(module_.YSTab));
    } catch (const platform::text::XmlCharacterError& error) {
        MessageBox(this, QStringLiteral("无法写入认证结果清单文件：%1").arg(QString::fromUtf8(error.what())), {}, Buttons::Ok,
                   Icon::Error);
        return;
    }
    // The document and its style sheet live in this user's private folder, never in a folder that
    // every enterprise of the installation shares.
    try {
        PrivateFile xml("YSFP_Data.XML.");
        PrivateFile sheet("YSFP_Data.xslt.");
        QFile builtIn(QStringLiteral(":/transport/YSFP_Data.xslt"));
        // The built-in sheet is copied to a file of its own because its ":/" path is known only to
        // Qt, while ApplyXsltFile is handed file paths.
        if (!builtIn.open(QIODevice::ReadOnly) || !WriteFile(sheet.Path(), builtIn.readAll().toStdString())) {
            MessageBox(this, QStringLiteral("拷贝模板文件失败"));
            return;
        }
        if (!WriteFile(xml.Path(), document)) {
            MessageBox(this, QStringLiteral("无法写入认证结果清单文件。"), {}, Buttons::Ok, Icon::Error);
            return;
        }
        std::string error;
        const auto html = platform::xml::ApplyXsltFile(xml.Path(), sheet.Path(), &error);
        if (!html) {
            MessageBox(this, QString::fromStdString(error), {}, Buttons::Ok, Icon::Error);
            return;
        }
        // Both members change only after the transformation has succeeded, so ListDocument and
        // ListHtml belong to the same list even after a failed attempt.
        document_ = document;
        html_ = QString::fromStdString(*html);
        // Each list shown starts from the list's margins; a page setup made after it holds until the next.
        if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        platform::ui::ResetListPageSetup(*printer_);
        CppWebBrowser1->setHtml(html_);
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
    }
}

void TYSDYForm::PrintList(QPrinter& printer) const { platform::ui::PrintResultList(html_, printer); }

void TYSDYForm::btnPrintClick() {
    // btnQueryClick enables printing before BuildList has run, so after a failed first list this
    // can be reached with no HTML.
    if (html_.isEmpty()) return;
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintList(*printer_);
}

void TYSDYForm::dxBarButton2Click() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), this);
    // The result is not needed: an accepted dialog writes its settings into printer_ itself, and
    // btnPrintClick then prints with them.
    dialog.exec();
}

// Does nothing without a main document host or a data module. Otherwise it opens a new window on
// each call and then fits the compare box to the settings and the network.
void ShowYsdyForm(QWidget* owner) {
    (void)owner;
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr) return;
    auto* window = new TYSDYForm(*host, *dbm, Sys());
    window->setWindowTitle(QStringLiteral("机动车发票结果清单打印"));
    // YSTab belongs to the data module and is shared, so rows left open on it are closed before
    // this window is shown.
    if (dbm->YSTab.Active()) {
        try {
            dbm->YSTab.Close();
        } catch (const std::exception&) {
            // A pending edit of another window is given up with the dataset, as closing it always did.
        }
    }
    window->ShowDocument(true);
    const bool network = YsServices().networkAvailable();
    if (Sys().YsIntime == 0) {
        window->cbCmpBeforePrt->setEnabled(false);
        // Signals are not blocked here: clearing a checked box runs cbCmpBeforePrtClick, which
        // with YsIntime 0 stores PrintCompare as 0 without asking.
        window->cbCmpBeforePrt->setChecked(false);
        window->cbCmpBeforePrt->setVisible(false);
    }
    window->cbCmpBeforePrt->setEnabled(network && Sys().YsIntime != 0);
    if (!network) window->cbCmpBeforePrt->setChecked(false);
}

}  // namespace velto::transport
