// The result list window.
#include "velto/results/TfrmPrintzs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "platform/xml/Xslt.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/ServerRecordImport.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "platform/ui/MonthPanel.h"
#include "platform/ui/ResultListPrint.h"
#include "velto/results/RzDataSheet.h"
#include "velto/results/files/RzDataFile.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/PrivateFile.h"

namespace velto {
namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

// The window that ShowPrintList shows again instead of making another. The constructor sets it;
// the destructor and DocumentLeaving clear it. It is null while no window is open.
TfrmPrintzs* openWindow = nullptr;

// The document and the style sheet lie under these names in the window's temporary folder. The
// style sheet has the same name in the program folder and in the private folder.
constexpr char kDocumentName[] = "RZ_Data.XML";
constexpr char kStyleSheetName[] = "RZ_Data.xslt";
const QString kDownloading = QStringLiteral("正在从服务器下载数据，请稍等......");

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Buttons that need a list are made with enabled set to false and are switched on by
// btnDoReportClick once there are rows.
QToolButton* ToolButton(QToolBar* bar, const QString& text, bool enabled = true) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setEnabled(enabled);
    bar->addWidget(button);
    return button;
}

platform::db::DbDateTime DayOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the rest of the data, so the state is tested after it and a write that fails
    // only then still gives false. A file that could not be opened gives false too.
    out.close();
    return static_cast<bool>(out);
}

// The page used when the style sheet cannot be applied. The text is converted from GBK first and
// then escaped, so a "<" arrives as "&lt;" and the XML is shown as text instead of being read as
// tags.
std::string PlainPage(const std::string& gbkDocument) {
    return "<pre>" + QString::fromStdString(platform::text::GbkToUtf8(gbkDocument)).toHtmlEscaped().toStdString() +
           "</pre>";
}

// Starting values that work without the rest of the program. With the server reported as
// unreachable, no comparison runs until serverReachable is replaced.
PrintListServices MakeDefaults() {
    PrintListServices s;
    s.serverReachable = [] { return false; };
    // Assigns only the base part of the struct; the members that PrintListServices adds keep their
    // values.
    static_cast<platform::ui::ListWindowServices&>(s) = platform::ui::QuietListWindowServices([](const std::string&) {});
    s.showLostInvoiceQuery = [](QWidget*) {};
    // Makes a session for each request with the settings of that moment, so changed settings count
    // from the next request.
    s.newSession = [] { return std::make_unique<CertificationSession>(CertificationSettingsNow()); };
    s.askPrinter = [](QPrinter& printer, QWidget* owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    s.pageSetup = [](QPrinter& printer, QWidget* owner) {
        QPageSetupDialog dialog(&printer, owner);
        dialog.exec();
    };
    s.styleSheetPath = [] {
        // A style sheet in the program folder takes precedence over the built-in one, and it is
        // looked for at each call.
        const std::string shipped = platform::win::ProgramFolder() + kStyleSheetName;
        if (QFile::exists(Q(shipped))) return shipped;
        // The built-in copy, written once into the private folder.
        static const std::string builtIn = [] {
            const std::string path = PrivateFile::Folder() + "/" + kStyleSheetName;
            WriteFile(path, kBuiltInRzDataSheet);
            return path;
        }();
        return builtIn;
    };
    return s;
}

}  // namespace

// One set for the whole process, made at the first call. It is returned by reference so that a
// caller can replace single services, and the windows use the replacement from their next call on.
PrintListServices& PrintListWindowServices() {
    static PrintListServices services = MakeDefaults();
    return services;
}

// Builds the widgets, sets both kinds of period to today and takes the state of the comparison box
// from the settings. The list itself starts empty; PrepareShow has to run before the window is
// shown.
TfrmPrintzs::TfrmPrintzs(platform::ui::DocumentHost& host, Tdbm& module)
    : DocumentWindow(host, QStringLiteral("清单打印")),
      module_(module),
      printer_(QPrinter::HighResolution),
      clock_([] { return platform::db::DbDateTime::Now(); }) {
    setObjectName("frmPrintzs");
    setWindowTitle(QStringLiteral("认证结果清单打印"));
    openWindow = this;
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QToolBar(this);
    btnQuery = ToolButton(bar, QStringLiteral(" 查询 "));
    btnPrint = ToolButton(bar, QStringLiteral(" 打印 "), false);
    dxBarSubItem1 = ToolButton(bar, QStringLiteral("设置"), false);
    auto* menu = new QMenu(dxBarSubItem1);
    QAction* pageSetup = menu->addAction(QStringLiteral("认证结果清单页面设置"));
    QAction* printerSetup = menu->addAction(QStringLiteral("打印机属性设置"));
    printerSetup->setVisible(false);
    dxBarSubItem1->setMenu(menu);
    dxBarSubItem1->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    btnFirst = ToolButton(bar, QStringLiteral("首页 "), false);
    btnPrev = ToolButton(bar, QStringLiteral("上页 "), false);
    btnNext = ToolButton(bar, QStringLiteral("下页 "), false);
    btnEnde = ToolButton(bar, QStringLiteral("尾页 "), false);
    bar->addSeparator();
    btnRetn = ToolButton(bar, QStringLiteral(" 返回 "));
    layout->addWidget(bar);

    auto* criteria = new QGridLayout;
    rbtRzsj = new QRadioButton(QStringLiteral("认证时间"), this);
    rbtRzyf = new QRadioButton(QStringLiteral("认证月份"), this);
    rbtRzsj->setChecked(true);
    criteria->addWidget(rbtRzsj, 0, 0);
    criteria->addWidget(rbtRzyf, 0, 1);
    // Taken from clock_, the same source as the print date of the list.
    const QDate today = [&] {
        const platform::db::DbDateTime now = clock_();
        return QDate(now.year, now.month, now.day);
    }();
    auto* dates = new QWidget(this);
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dtfrom = new QDateEdit(today, dates);
    dtto2 = new QDateEdit(today, dates);
    for (QDateEdit* edit : {dtfrom, dtto2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dateRow->addWidget(new QLabel(QStringLiteral("认证时间：从"), dates));
    dateRow->addWidget(dtfrom);
    dateRow->addWidget(new QLabel(QStringLiteral("至"), dates));
    dateRow->addWidget(dtto2);
    dateRow->addStretch(1);
    criteria->addWidget(dates, 1, 0, 1, 4);
    const platform::ui::MonthPanel month = platform::ui::BuildMonthPanel(true, this);
    Panel3 = month.panel;
    edtYear = month.year;
    cbxMonth = month.month;
    month.row->setContentsMargins(0, 0, 0, 0);
    month.row->addStretch(1);
    edtYear->setValue(today.year());
    // The box counts from 0: March is index 2. Criteria adds the 1 again.
    cbxMonth->setCurrentIndex(today.month() - 1);
    criteria->addWidget(Panel3, 2, 0, 1, 4);
    DKCmbBx = new QComboBox(this);
    DKCmbBx->addItems({QStringLiteral("所有类型发票"), QStringLiteral("显示增值税发票"), QStringLiteral("显示普通发票")});
    // The operator cannot use this box. PrepareShow sets it to match specialOnly_, and the query
    // reads specialOnly_, not the box.
    DKCmbBx->setEnabled(false);
    DKCmbBx->setVisible(false);
    CheckBox1 = new QCheckBox(QStringLiteral("打印前进行比对"), this);
    criteria->addWidget(CheckBox1, 0, 2);
    criteria->setColumnStretch(3, 1);
    layout->addLayout(criteria);

    CppWebBrowser1 = new QTextBrowser(this);
    // A link in the shown page is not followed, so the list cannot be replaced by another page.
    CppWebBrowser1->setOpenLinks(false);
    layout->addWidget(CppWebBrowser1, 1);

    connect(btnQuery, &QToolButton::clicked, this, [this] { btnDoReportClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    connect(pageSetup, &QAction::triggered, this, [this] { N21Click(); });
    connect(btnRetn, &QToolButton::clicked, this, [this] { CloseDocument(); });
    connect(rbtRzsj, &QRadioButton::toggled, this, [this] { rbtRzyfClick(); });
    connect(rbtRzyf, &QRadioButton::toggled, this, [this] { rbtRzyfClick(); });
    // Only the operator's clicks reach the setting; the window's own changes of the box do not.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool checked) { CheckBox1Click(checked); });

    const SysParams& sys = Sys();
    // The rule decides from the real-time mode and the saved setting whether the box is ticked and
    // whether it can be used.
    const results::CompareBox box = results::CompareBoxAtCreation(sys.IntimeMode == 1, sys.PrintCompare == 1);
    SetCompareBox(box.checked);
    CheckBox1->setEnabled(box.enabled);
    // A real-time window opened with the comparison off asks once whether it is to stay off.
    if (sys.IntimeMode == 1 && !box.checked) CheckBox1Click(false);
}

TfrmPrintzs::~TfrmPrintzs() {
    // After DocumentLeaving a new window may already be registered. The comparison keeps the late
    // destruction of the old one from clearing the new one's pointer.
    if (openWindow == this) openWindow = nullptr;
}

// Unregisters the window as soon as it leaves, not only when it is destroyed, so ShowPrintList
// then makes a new one instead of showing one that is going away.
void TfrmPrintzs::DocumentLeaving() {
    if (openWindow == this) openWindow = nullptr;
}

// A reachable server only makes the box usable; the tick is not restored here but in PrepareShow.
// An unreachable one removes the tick and leaves PrintCompare as it was.
void TfrmPrintzs::NetworkCheckDone(bool reachable) {
    CheckBox1->setEnabled(reachable);
    if (!reachable) SetCompareBox(false);
}

// setChecked does not emit clicked, the signal CheckBox1Click is connected to, so a change made
// here neither asks a question nor saves the settings.
void TfrmPrintzs::SetCompareBox(bool checked) {
    settingBox_ = true;
    CheckBox1->setChecked(checked);
    settingBox_ = false;
}

// Stores the operator's choice. In real-time mode, switching the comparison off may need a
// confirmation first; in other modes PrintCompare stays as it is.
void TfrmPrintzs::CheckBox1Click(bool checked) {
    SysParams& sys = Sys();
    if (sys.IntimeMode == 1) {
        if (checked) {
            sys.PrintCompare = 1;
        } else {
            // Off is the assumption. Unless the operator answers Yes to a question that is asked,
            // the value goes back to 1 and the box is ticked again.
            sys.PrintCompare = 0;
            const bool reachable = PrintListWindowServices().serverReachable();
            // The rule is tested first, so no question appears when it asks for none, and the
            // comparison is then simply off.
            if (results::AsksBeforeTurningCompareOff(reachable, sys.Area.str()) &&
                MessageBox(this, Q(results::CompareOffQuestion()), QStringLiteral("系统提示"), Buttons::YesNo,
                           Icon::Question) != platform::ui::IdYes) {
                sys.PrintCompare = 1;
                SetCompareBox(true);
            }
        }
    }
    // Reached on every path, also when the operator has taken the change back.
    SaveSettings(sys);
}

// Runs before each showing, for a new window as well as for one shown again, and brings the shared
// query and the comparison box up to date.
void TfrmPrintzs::PrepareShow() {
    try {
        if (module_.fpQuery.Active()) module_.fpQuery.Close();
    } catch (const std::exception&) {
        // Closing the shared list never stops the window from showing.
    }
    // Read before the server test below, which may change the box. Removing the tick because the
    // server is unreachable therefore does not widen the list for this showing.
    specialOnly_ = CheckBox1->isChecked();
    DKCmbBx->setCurrentIndex(specialOnly_ ? 1 : 0);
    if (PrintListWindowServices().serverReachable()) {
        CheckBox1->setEnabled(true);
        // The box shows the setting again once the server is back (real time only).
        if (Sys().IntimeMode == 1) SetCompareBox(Sys().PrintCompare == 1);
    } else {
        // An unreachable server only switches the box off for now; the saved setting stays.
        SetCompareBox(false);
        CheckBox1->setEnabled(false);
    }
}

void TfrmPrintzs::rbtRzyfClick() { Panel3->setVisible(rbtRzyf->isChecked()); }

// Fills in the days and the month alike; byMonth tells which of them is meant.
results::ResultListCriteria TfrmPrintzs::Criteria() const {
    results::ResultListCriteria c;
    c.byMonth = rbtRzyf->isChecked();
    c.from = DayOf(dtfrom->date());
    c.to = DayOf(dtto2->date());
    c.year = edtYear->value();
    c.month = cbxMonth->currentIndex() + 1;
    // The value from the last PrepareShow. Ticking the box afterwards does not change which
    // invoices are listed.
    c.specialOnly = specialOnly_;
    return c;
}

// Empty until BuildAndShow has made the temporary folder for the first list.
std::string TfrmPrintzs::DocumentPath() const {
    return folder_ ? folder_->filePath(kDocumentName).toStdString() : std::string();
}

// Reports a database error itself and returns false. It uses the module's shared query, so the
// rows opened before are replaced.
bool TfrmPrintzs::OpenQuery(const results::SqlQuery& query) {
    try {
        module_.fpQuery.SetSql(query.sql);
        module_.fpQuery.SetParams(query.params);
        module_.fpQuery.Open();
        return true;
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), QString(), Buttons::Ok, Icon::Error);
        return false;
    }
}

// Asks the server for the summary of the period and returns its count as text. No value means that
// the query has to stop; the operator has then already been told why.
std::optional<std::string> TfrmPrintzs::RequestSummary(const results::CompareRequest& request) {
    PrintListServices& services = PrintListWindowServices();
    std::string text;
    {
        // The inner block ends the reply's lifetime once its text is in memory, before any message
        // box waits for the operator.
        PrivateFile reply("rzhz");
        services.StartProgress(this, kDownloading);
        const int sent = services.newSession()->rzRzjgYccx("", request.kind, request.month, request.from.c_str(),
                                                           request.to.c_str(), 0, "A", "A", reply.Path(), "hz");
        // The progress window is closed before the result is tested, so it also goes away when the
        // request failed.
        services.setProgressPos(100);
        services.closeProgress();
        // A failed request has been reported by the client.
        if (sent != 0) return std::nullopt;
        std::size_t length = 0;
        ReadFileText(reply.Path(), length, text);
    }
    const ServerSummary summary = ReadServerSummary(text);
    switch (summary.status) {
    case ServerReplyStatus::Unreadable:
        // Shows what the server really sent before the error itself, since a reply that cannot be
        // read may still hold a readable text.
        MessageBox(this, Q(platform::text::DecodeReplyText(text)));
        MessageBox(this, QStringLiteral("增值税远程查询汇总文件有误"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return std::nullopt;
    case ServerReplyStatus::CodeError:
    case ServerReplyStatus::ResultError:
        MessageBox(this, Q(summary.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return std::nullopt;
    case ServerReplyStatus::Ok:
        break;
    }
    // A reply without a count gives an empty text. That is not "0", so Compare still runs and the
    // rule decides what to do with it.
    return summary.hs.value_or("");
}

// Weighs the server's count against the local rows and carries out the decision. ListRows shows
// the local rows as they are, Requery means that the local data may have changed, and NoList ends
// the query without a list.
TfrmPrintzs::Outcome TfrmPrintzs::Compare(const std::string& serverCount, const results::ResultListCriteria& criteria,
                                          const results::CompareRequest& request) {
    // Counts the rows of the local query that btnDoReportClick has just opened. A query that could
    // not be opened counts as 0.
    const long local = module_.fpQuery.Active() ? module_.fpQuery.RecordCount() : 0;
    const results::CompareDecision decision =
        results::DecideComparison(serverCount, local, criteria.byMonth, results::IsSingleDay(criteria));
    switch (decision.action) {
    case results::CompareDecision::ListLocal:
        return Outcome::ListRows;
    case results::CompareDecision::NotANumber:
        MessageBox(this, Q(decision.message), QString(), Buttons::Ok, Icon::Error);
        // A count that cannot be read is reported but does not block the list; the local rows are
        // shown without a comparison.
        return Outcome::ListRows;
    case results::CompareDecision::Refuse:
        // The rule may refuse without a text, and then no box appears.
        if (!decision.message.empty())
            MessageBox(this, Q(decision.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return Outcome::NoList;
    case results::CompareDecision::AskLostQuery:
        // Two questions in a row: Yes to the first opens the lost invoice query and ends this one.
        // After a No, only a Yes to the second goes on to the update below.
        if (MessageBox(this, Q(results::LostQueryQuestion()), QStringLiteral("操作提示"), Buttons::YesNo, Icon::Question) ==
            platform::ui::IdYes) {
            PrintListWindowServices().showLostInvoiceQuery(this);
            return Outcome::NoList;
        }
        if (MessageBox(this, Q(results::UpdateQuestion()), QStringLiteral("操作提示"), Buttons::YesNo, Icon::Question) !=
            platform::ui::IdYes)
            return Outcome::NoList;
        break;
    case results::CompareDecision::Update:
        break;
    }

    // Reached when the rule asks for an update, or when the operator has agreed to one.
    MessageBox(this, Q(results::UpdateAnnouncement(local, decision.serverCount)), QStringLiteral("提示"), Buttons::Ok,
               Icon::Warning);
    PrintListServices& services = PrintListWindowServices();
    PrivateFile reply("rzmx");
    services.StartProgress(this, kDownloading);
    // The same period and kind as in RequestSummary, this time with "mx", so the records fetched
    // belong to the count that was compared.
    const int sent = services.newSession()->rzRzjgYccx("", request.kind, request.month, request.from.c_str(),
                                                       request.to.c_str(), 0, "A", "A", reply.Path(), "mx");
    services.setProgressPos(100);
    services.closeProgress();
    if (sent != 0) return Outcome::NoList;
    // Has to be set before the next call, which reads the reply according to it.
    byMonthUpdate_ = criteria.byMonth;
    UpdateLocalFromServer(reply.Path());
    // Returned even when the update failed and reported 0. The list then shows whatever the local
    // data hold.
    return Outcome::Requery;
}

// Reads the detail reply, writes its records into the local data and returns how many were
// updated. Errors are reported here, and the result is then 0.
int TfrmPrintzs::UpdateLocalFromServer(const std::string& replyPath) {
    PrintListServices& services = PrintListWindowServices();
    std::string text;
    std::size_t length = 0;
    ReadFileText(replyPath, length, text);
    // The whole reply is read and checked before any local row changes.
    const ServerDetails details = ReadServerDetails(text, byMonthUpdate_);
    switch (details.status) {
    case ServerReplyStatus::CodeError:
    case ServerReplyStatus::ResultError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return 0;
    case ServerReplyStatus::Unreadable:
        MessageBox(this, QStringLiteral("解析增值税发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return 0;
    case ServerReplyStatus::Ok:
        break;
    }
    const QString updating = QStringLiteral("正在更新本地数据，请稍等......");
    services.StartProgress(this, updating);
    int count = 0;
    try {
        count = ImportServerRecords(module_, details.records, [&](std::size_t i, std::size_t n) {
            services.setProgressText(QStringLiteral("正在更新本地数据( %1/%2条 )").arg(i).arg(n));
            // Works out a percentage in whole numbers: record 3 of 8 gives 300 / 8 = 37. The max
            // keeps the divisor at 1 or more should n be 0.
            services.setProgressPos(static_cast<int>(i * 100 / std::max<std::size_t>(n, 1)));
        });
    } catch (const std::exception&) {
        // Closes the progress window before the message, so it does not stay behind after a failed
        // import.
        services.closeProgress();
        MessageBox(this, QStringLiteral("解析增值税发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return 0;
    }
    services.setProgressPos(99);
    services.closeProgress();
    // Reached only after an import without an exception, so the count in the status bar belongs to
    // a finished update.
    services.setStatusText("更新完毕，共更新 " + std::to_string(count) + " 条发票数据。");
    return count;
}

// Runs the whole query: the server's summary if a comparison is wanted, the local query, the
// comparison with a possible update and second local query, and finally the list.
void TfrmPrintzs::btnDoReportClick() {
    // The old list goes first. If the query ends early, the page stays empty and, with html_
    // empty, btnPrintClick does nothing.
    CppWebBrowser1->clear();
    html_.clear();
    const results::ResultListCriteria criteria = Criteria();
    const results::SqlQuery query = results::BuildResultListQuery(criteria);
    const results::CompareRequest request = results::MakeCompareRequest(criteria);
    // The server is asked last, so the check is skipped when the mode or the box already rules out
    // a comparison.
    const bool compare =
        Sys().IntimeMode == 1 && CheckBox1->isChecked() && PrintListWindowServices().serverReachable();
    std::string serverCount;
    try {
        if (compare) {
            std::optional<std::string> count = RequestSummary(request);
            // RequestSummary has already shown the reason, so no further message is needed.
            if (!count) return;
            serverCount = *count;
        }
        // Must come before Compare, which counts the rows of this query.
        OpenQuery(query);
        // A server count of exactly "0" skips the comparison, and whatever is found locally is
        // listed.
        if (compare && serverCount != "0") {
            switch (Compare(serverCount, criteria, request)) {
            case Outcome::NoList:
                return;
            case Outcome::Requery:
                // Runs the same statement again to pick up the records that the update has just
                // written.
                OpenQuery(query);
                break;
            case Outcome::ListRows:
                break;
            }
        }
    } catch (const std::exception& error) {
        // A reply file that cannot be made: the query ends without a list.
        PrintListWindowServices().closeProgress();
        MessageBox(this, QString::fromUtf8(error.what()), QStringLiteral("提示"), Buttons::Ok, Icon::Error);
        return;
    }

    // Printing stays off unless rows are found below, since the page has already been cleared.
    btnPrint->setEnabled(false);
    if (!module_.fpQuery.Active() || module_.fpQuery.IsEmpty()) {
        MessageBox(this, QStringLiteral("没有符合查询条件的发票认证数据。"), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    }
    for (QToolButton* button : {btnPrint, dxBarSubItem1, btnFirst, btnPrev, btnNext, btnEnde}) button->setEnabled(true);
    BuildAndShow(criteria);
}

// Turns the rows of the query into the XML document, puts the style sheet beside it and shows the
// result. The totals are worked out from the same rows, so they match the list.
void TfrmPrintzs::BuildAndShow(const results::ResultListCriteria& criteria) {
    const std::vector<results::ResultListRow> rows = results::ResultListRows(module_.fpQuery);
    rowCount_ = static_cast<int>(rows.size());
    // Starts from zero for each list; otherwise the sums of earlier queries would be added in.
    amountSum_ = taxSum_ = 0;
    for (const results::ResultListRow& row : rows) {
        amountSum_ += row.je;
        taxSum_ += row.se;
    }
    const SysParams& sys = Sys();
    results::ResultListHead head;
    head.nsr = sys.NSRSBH.str();
    head.qymc = sys.NSRMC.str();
    head.period = results::ResultListPeriod(criteria);
    char today[16];
    const platform::db::DbDateTime now = clock_();
    // A date such as 2024-03-05 takes 10 characters and the closing zero, so it fits into the 16.
    // snprintf never writes past the size given.
    std::snprintf(today, sizeof today, "%04d-%02d-%02d", now.year, now.month, now.day);
    head.printDate = today;

    // Made for the first list and used again for later ones. QTemporaryDir replaces the XXXXXX
    // with random letters and deletes the folder with its files when the window is destroyed.
    if (!folder_) {
        folder_ = std::make_unique<QTemporaryDir>(QString::fromStdString(PrivateFile::Folder()) + "/list-XXXXXX");
        if (!folder_->isValid()) {
            // Dropping the invalid folder lets the next query try again, and DocumentPath stays
            // empty meanwhile.
            folder_.reset();
            MessageBox(this, QStringLiteral("无法创建清单文件的临时目录。"), QStringLiteral("提示"), Buttons::Ok, Icon::Error);
            return;
        }
    }
    std::string document;
    // A character that XML does not allow ends the list here, before the document file is written.
    try {
        document = results::WriteRzData(head, rows);
    } catch (const platform::text::XmlCharacterError& error) {
        MessageBox(this, QStringLiteral("无法写入清单文件：%1").arg(QString::fromUtf8(error.what())), QStringLiteral("提示"),
                   Buttons::Ok, Icon::Error);
        return;
    }
    const std::string path = DocumentPath();
    if (!WriteFile(path, document)) {
        MessageBox(this, QStringLiteral("无法写入清单文件：%1").arg(Q(path)), QStringLiteral("提示"), Buttons::Ok, Icon::Error);
        return;
    }
    // The style sheet goes beside the document; without it the document is still shown.
    const QString sheet = folder_->filePath(kStyleSheetName);
    // QFile::copy does not overwrite an existing file, so the copy left from the list before has
    // to go first.
    QFile::remove(sheet);
    if (!QFile::copy(Q(PrintListWindowServices().styleSheetPath()), sheet))
        MessageBox(this, QStringLiteral("拷贝模板文件失败"));
    SetIePageSetup(path);
}

// Applies the style sheet to the document and shows the page. If the sheet is missing or gives no
// result, the document appears as plain text, so the operator still sees the data.
void TfrmPrintzs::SetIePageSetup(const std::string& documentPath) {
    const std::string sheet = folder_->filePath(kStyleSheetName).toStdString();
    std::optional<std::string> html;
    if (QFile::exists(Q(sheet))) html = platform::xml::ApplyXsltFile(documentPath, sheet);
    if (!html) {
        std::ifstream in(documentPath, std::ios::binary);
        html = PlainPage(std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    // Kept because printing uses this text, so the paper gets the same page as the window.
    html_ = QString::fromStdString(*html);
    // Each list shown starts from the list's margins; a page setup made after it holds until the next.
    platform::ui::ResetListPageSetup(printer_);
    CppWebBrowser1->setHtml(html_);
}

void TfrmPrintzs::btnPrintClick() {
    // Nothing has been listed yet, or the last query ended without a list.
    if (html_.isEmpty()) return;
    // The dialog writes its choices into printer_, which is then used for printing; cancelling it
    // prints nothing.
    if (!PrintListWindowServices().askPrinter(printer_, this)) return;
    platform::ui::PrintResultList(html_, printer_);
}

// Changes printer_ directly. The choices hold for printing the current list, until SetIePageSetup
// resets them for the next one.
void TfrmPrintzs::N21Click() { PrintListWindowServices().pageSetup(printer_, this); }

// Opens the result list in the main document host, or brings back the one already open. Without a
// host or a database module nothing happens; the result is 0 in every case.
int ShowPrintList(QWidget*) {
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr) return 0;
    if (openWindow == nullptr) openWindow = new TfrmPrintzs(*host, *dbm);
    // Comes before the window is shown, so the operator never sees the box in its old state.
    openWindow->PrepareShow();
    openWindow->ShowDocument(true);
    return 0;
}

// Null while no result list is open, so callers have to test it.
TfrmPrintzs* PrintListForm() { return openWindow; }

}  // namespace velto
