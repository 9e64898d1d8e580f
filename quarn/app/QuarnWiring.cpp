/*
 * Ties the main window to the services, dialogs and other windows by filling callback tables and
 * registering commands. Control runs both ways: a command of the window calls a service function,
 * and the service reaches the user again through the hooks, so WireMainWindow has to run before
 * the first command is issued. Many of the callbacks hold the window by reference, so it must
 * outlive every call made through them. Results travel back as return values, through shared
 * values such as SelectionSaved, or by direct calls on the window.
 */
#include "quarn/app/QuarnWiring.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ProgressBox.h"
#include "platform/ui/QtTranslations.h"
#include "quarn/print/TfrmJgdy.h"
#include "quarn/scan/ScanSelection.h"
#include "quarn/scan/window/ScanWindowBase.h"
#include "quarn/scan/window/TfrmSmqgx.h"
#include "quarn/scan/window/TfrmSmygx.h"
#include "quarn/service/Download.h"
#include "quarn/service/Selection.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"
#include "quarn/stats/StatisticsRules.h"
#include "quarn/stats/window/SheetCommands.h"
#include "quarn/stats/window/TfrmYjcx.h"
#include "quarn/ui/QuarnNotices.h"
#include "quarn/window/PasswordDialogs.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"

namespace quarn {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The notice window's page for the service's page names, with its six values.
bool ShowNoticePage(const std::string& page, const std::vector<std::string>& values) {
    static const std::map<std::string, int> pages = {{"gxbc1", TfrmTkts::PageSaveSummary},
                                                     {"qryz", TfrmTkts::PageConfirm},
                                                     {"qrbyz", TfrmTkts::PageMismatch}};
    auto found = pages.find(page);
    // An unknown page name gives false without showing anything, which the caller cannot tell from
    // a notice the user turned down.
    if (found == pages.end()) return false;
    TfrmTkts notice;
    notice.NoticePage = found->second;
    // Values are assigned by position: with four values the last two fields keep their initial
    // state, and a seventh would be ignored.
    QString* fields[] = {&notice.NoticeValue1, &notice.NoticeValue2, &notice.NoticeValue3,
                        &notice.NoticeValue4, &notice.NoticeValue5, &notice.NoticeValue6};
    for (std::size_t i = 0; i < values.size() && i < 6; ++i) *fields[i] = Q(values[i]);
    return notice.Run() == QDialog::Accepted;
}

}  // namespace

void ShowAfterScanWindow(TfrmMain& window) {
    // Read once and used for both the filters and the receipt range, so the two name the same day
    // even if midnight passes in between.
    const QDate today = QDate::currentDate();
    // These filters drive the radio buttons as well as the query, so what the buttons show agrees
    // with the rows listed. The query is opened last, so the list ends on its result whatever the
    // button handlers do.
    const MainGridFilters filters = FiltersAfterScanWindow(today.toString("yyyy-MM-dd").toStdString());
    window.UpdateStatistics();
    if (filters.selectedOnly)
        window.rb_ygxClick();
    else if (filters.unselectedOnly)
        window.rb_wgxClick();
    else
        window.rb_gxqbClick();
    // Only whether receivedFrom is empty matters here; the range itself is set from `today`, the
    // same day the filters were made for.
    if (!filters.receivedFrom.empty()) window.SetReceiptRange(today);
    // Has no final else, unlike the groups around it: when neither flag is set, the receipt
    // buttons stay as they are.
    if (filters.receivedOnly)
        window.rb_yspClick();
    else if (filters.notReceivedOnly)
        window.rb_wspClick();
    if (filters.uncertified)
        window.rb_wrzClick();
    else
        window.rb_yrzClick();
    const MainGridQuery query = BuildMainGridSql(filters);
    window.OpenFpQuery(query.sql, {query.params.begin(), query.params.end()});
}

namespace {

void WireServiceHooks(TfrmMain& window) {
    ServiceHooks& hooks = Hooks();
    hooks.notice = [](const std::string& text, const std::string& second, const std::string& button) {
        ShowMyMsgbox(Q(text), Q(second), Q(button));
    };
    hooks.question = [](const std::string& heading, const std::string& text, const std::string& ok, const std::string& cancel,
                        bool enterAnswersNo) {
        return ShowMyMsgbox_XZTS(Q(heading), Q(text), Q(ok), Q(cancel), enterAnswersNo);
    };
    hooks.noticePage = ShowNoticePage;
    hooks.resetPassword = [&window]() -> std::optional<std::string> {
        QString chosen = AskNewCertificatePassword(&window);
        // An empty text from the dialog becomes nullopt, so the service sees "no new password" and
        // not a password that is empty.
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    };
    hooks.showProgress = [&window](const std::string& text) { platform::ui::ShowProgress(&window, Q(text)); };
    hooks.setProgressText = [&window](const std::string& text) { platform::ui::SetProgressText(Q(text), &window); };
    hooks.setProgressPos = [&window](int position) { platform::ui::SetProgressPos(position, &window); };
    hooks.closeProgress = [] { platform::ui::CloseProgress(); };
    hooks.showPeriod = [&window](const std::string& kprqq, const std::string& kprqz, const std::string& label) {
        const QDate from = QDate::fromString(Q(kprqq), "yyyy-MM-dd");
        const QDate to = QDate::fromString(Q(kprqz), "yyyy-MM-dd");
        // A text that does not parse as a date leaves its picker unchanged; the label is replaced
        // in either case.
        if (from.isValid()) window.dtp_kprqq->setDate(from);
        if (to.isValid()) window.dtp_kprqz->setDate(to);
        window.lbl_skssq->setText(Q(label));
    };
    // Uses default boxes (red-letter, voided and overdue on, the other two off) and kind 1,
    // whereas the kWarnings command passes kind 0 and the boxes as the user has set them.
    hooks.showOverdueWarnings = [&window] { ShowYjcx(&window, BuildWarningSql(1, WarningBoxes{})); };
    // Clears the same flag that the import command below sets when it shows changed rows.
    hooks.keepPendingSelection = [&window] { window.PendingSelection = false; };

    // The parent widget is ignored. With no text, a default value is passed as the second argument
    // instead of an empty converted one.
    Notices().notice = [](QWidget*, const std::string& heading, const std::string& text, const std::string& button) {
        if (text.empty())
            ShowMyMsgbox(Q(heading), {}, Q(button));
        else
            ShowMyMsgbox(Q(heading), Q(text), Q(button));
    };
    Notices().ask = [](QWidget*, const std::string& heading, const std::string& text, const std::string& yes,
                       const std::string& no, bool enterAnswersNo) {
        return ShowMyMsgbox_XZTS(Q(heading), Q(text), Q(yes), Q(no), enterAnswersNo);
    };

    ScanWindowHooks& scan = ScanHooks();
    scan.saveSummary = [](QWidget*, const std::array<std::string, 6>& values) {
        return ShowNoticePage("gxbc1", std::vector<std::string>(values.begin(), values.end()));
    };
    // Reduces the login code to yes or no: every nonzero result counts as logged in. The kLogin
    // command hands the code on unchanged.
    scan.service.login = [] { return LoginWithProxy() != 0; };
    scan.service.submit = QuarntjBatch;
    // The list is queried again only after the statistics are updated and the wait has ended.
    scan.refreshAfterSave = [&window] {
        window.UpdateStatistics();
        window.Wait(1000);
        window.QueryInvoices();
    };
    scan.refreshAfterClose = [&window] { ShowAfterScanWindow(window); };
}

// Handlers given to RegisterQuery return an int to whoever issued the command, those given to
// Register return nothing. The int argument is a mode or group number; handlers that leave it
// unnamed ignore it.
void WireCommands(TfrmMain& window) {
    platform::ui::CommandTable& commands = window.Commands();
    commands.RegisterQuery(commands::kInit, [](int) { return init(); });
    commands.RegisterQuery(commands::kLogin, [](int) { return LoginWithProxy(); });
    // Only a result of exactly 1 counts as saved. The flag is assigned on every run, so a failed
    // save also resets an earlier true.
    commands.Register(commands::kSave, [](int) { SelectionSaved = gxbc() == 1; });
    commands.Register(commands::kConfirm, [](int) { GXQR(); });
    commands.Register(commands::kDownload, [](int mode) {
        // The clerk is told what the download did when it ends (its failures tell their own notices).
        if (downLoadData(mode) == 1)
            ShowMyMsgbox(QStringLiteral("数据下载完成"),
                         QStringLiteral("本次同步发票%1张").arg(LastDownloadTotal), QStringLiteral("确认"));
    });
    commands.Register(commands::kPrint, [&window](int) { ShowJgdyForm(&window); });
    commands.Register(commands::kScanGun, [&window](int) { ShowSmqgx(&window); });
    commands.Register(commands::kScanner, [&window](int) { ShowSmygx(&window); });
    commands.Register(commands::kWarnings,
                      [&window](int) { ShowYjcx(&window, BuildWarningSql(0, window.Warnings())); });
    commands.Register(commands::kGroupTotals,
                      [&window](int group) { window.SetGroupTotals(group, GroupTotalsOrZero(group)); });
    commands.Register(commands::kGroupList, [&window](int group) {
        // Filters and query both come from the same group number, which keeps the window's filter
        // state in step with the rows listed.
        const GroupFilterChoice filters = GroupFilters(group);
        GroupQuery query = BuildGroupSql(group);
        window.ListGroup(filters.certified, filters.selectionKnown, filters.selected, query.sql, std::move(query.params));
    });
    commands.Register(commands::kBatchExport, [&window](int) {
        // The radio button is read at the moment of export, so the call gets the view the user has
        // chosen by then.
        RunBatchExportCommand(&window, window.qry_fp, window.rb_yrz->isChecked(), ExportHooks{});
    });
    commands.Register(commands::kBatchImport, [&window](int) {
        ImportHooks hooks;
        // Called by the import with the query for the rows it changed. The flag is set before that
        // query is opened, and the totals are shown after it.
        hooks.showChanged = [&window](const std::string& changedSql) {
            window.PendingSelection = true;
            window.OpenFpQuery(changedSql);
            window.ShowPendingTotals();
        };
        RunSpreadsheetImport(&window, hooks);
    });
}

}  // namespace

void UseChineseTexts(QApplication& application) {
    platform::ui::InstallQtTranslations(application);
    // The default applies only to QLocale objects created afterwards, so this belongs before any
    // window is built.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void WireMainWindow(TfrmMain& window) {
    WireServiceHooks(window);
    WireCommands(window);
}

}  // namespace quarn
