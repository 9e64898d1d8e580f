// The main window's commands: what each menu and toolbar command checks, which flags of the settings
// record it sets and which window it opens in which mode. Windows are opened through their show
// functions in the command table, so a window that is not part of the program yet answers
// "此功能尚未提供。" and plugs in by registering its show function.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>
#include <QUrl>

#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/service/Certificate.h"
#include "velto/core/HelpFile.h"
#include "velto/core/OperatorRights.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/MenuItems.h"
#include "velto/mainwindow/NetworkCheck.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

namespace velto {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

namespace {

const QString kPrompt = QStringLiteral("系统提示");
const QString kBatchHasNoRemoteQuery = QStringLiteral("批量认证无此功能，请切换实时认证后，再查询。");

// The commands that open the scan window: mode, and whether each invoice is certified at once
// (-1: by the certification mode).
struct ScanCommand {
    const char* item;
    int realTimeMode;
    int batchMode;
    int certify;
    bool probe;  // probes for the scanner first
};
constexpr ScanCommand kScanCommands[] = {
    {"btnKeyiRenz", 8, 8, 1, false},
    {"dxBarButton3", 9, 4, -1, false},
    {"btnScanReco", 0, 0, 0, true},
    {"btnKeyi", 1, 1, 0, false},
    {"btnCheckfp", 3, 3, -1, false},
};

// Commands that open one window in one mode, without further checks.
struct WindowCommand {
    const char* item;
    const char* show;
    int mode;
};
constexpr WindowCommand kWindowCommands[] = {
    {"btnNetUpload", show::kPilaxForm, 1},
    {"btnFloppyExpo", show::kPilaxForm, 2},
    {"dxBarButton6", show::kPilaxForm, 3},
    {"btnNetRecv", show::kBatchReceive, 1},
    {"btnFloppyRecv", show::kBatchReceive, 2},
    {"dxBarButton4", show::kQueryForm, 2},
    {"DelButton", show::kQueryForm, 3},
    {"dxBarButton11", show::kQueryForm, 0},
    {"dxBarButton10", show::kSbexpoForm, 0},
    {"dxBarButton32", show::kYctjcxForm, 0},
    {"dxBarButton34", show::kDyPageDialog, 0},
    {"YSScanBtn", show::kVehicleScanProgram, 0},
    {"dxbrbtnHySmsb", show::kVehicleScanProgram, 1},
    {"dxbrbtnScan", show::kVehicleScanProgram, 2},
    {"YSCXBtn", show::kYscxForm, 1},
    {"dxbrbtnJdcbdcx", show::kYscxForm, 3},
    {"dxBarBtnHyZzsXz", show::kYscxForm, 5},
    {"dxBarBtnJdcTgXz", show::kYscxForm, 6},
    {"dxbrbtnYsfpBatchRzUp", show::kYsUpForm, 1},
    {"dxbrbtnYsfpBatchRzDown", show::kYsUpForm, 2},
    {"YSDYBtn", show::kYsdyForm, 0},
    {"btnQySetup", show::kSetupForm, 0},
    {"dxBarButton15", show::kSetupForm, 1},
    {"dxBarButton1", show::kSetupForm, 2},
    {"dxBarButton14", show::kUserForm, 0},
    {"dxBarButton2", show::kChaPwdForm, 0},
    {"mCustomerInfo", show::kXfnsrForm, 0},
    {"dxBarButton27", show::kOperationLogForm, 0},
    {"btnSeleScanner", show::kSelectScannerSource, 0},
    {"btnSetScanner", show::kTestScanToFile, 0},
    {"dxBarButton24", show::kBackup, 0},
    {"dxBarButton21", show::kAboutBox, 0},
};

// The motor-vehicle entry windows: the main window's caption is the application title again after.
constexpr WindowCommand kVehicleEntryCommands[] = {
    {"dxbrbtnSglr", show::kJdcfpScanForm, 3},
    {"dxbrbtnPLSglr", show::kJdcfpScanForm, 3},
    {"dxbrbtnWtgxz", show::kJdcfpScanForm, 2},
    {"dxBarBtnJdcLyjy", show::kJdcfpScanForm, 4},
};

// Transport entry windows that need the certification-server login first.
constexpr WindowCommand kLoggedInCommands[] = {
    {"YSMBtn", show::kYsScanForm, 3},
    {"YSWTGBtn", show::kYsScanForm, 2},
    {"dxbrbtnHySglr", show::kHyfpScanForm, 3},
    {"dxbrbtnHyWtgfpxz", show::kHyfpScanForm, 2},
    {"dxBarBtnYsLrjy", show::kHyfpScanForm, 4},
};

int RightOfItem(const char* item) {
    const MenuItemDef* def = FindMenuItem(item);
    return def != nullptr ? def->right : platform::ui::CommandTable::kNoRight;
}

}  // namespace

void TfrmQoTessimor::Register(const char* item, std::function<void()> handler) {
    Commands().Register(item, [handler = std::move(handler)](int) { handler(); }, RightOfItem(item));
}

void TfrmQoTessimor::Warn(const QString& text) { MessageBox(this, text, kPrompt, Buttons::Ok, Icon::Warning); }

void TfrmQoTessimor::DetectScannerNow() {
    int found = 0;
    // Without the scanning side no scanner can be used.
    if (Commands().Run(show::kDetectScanner, 0, &found) != platform::ui::CommandTable::Outcome::Ran) found = 0;
    sys_.ScannerUnavailable = found != 0 ? 0 : 1;
}

bool TfrmQoTessimor::EnsureServerLogin() {
    if (sys_.ServerLoggedIn == 1) return true;
    if (!OpenWindow(show::kServerLoginDialog)) return false;
    return sys_.ServerLoggedIn == 1;
}

void TfrmQoTessimor::RegisterOwnCommands() {
    auto realTime = [this] { return sys_.IntimeMode == 1; };

    // The automatic real-time scan clears ScanIdle before anything else: a second choice before the
    // scan worker has made a recognition call finds it at 0 and does nothing.
    Commands().Register("btnScanRenz", [this](int) {
        if (sys_.ScanIdle != 1) return;
        sys_.ScanIdle = 0;
        if (!HasRight(sys_.OperatorRights.str(), Right::ScanEntry)) return;
        DetectScannerNow();
        sys_.CertifyAfterScan = 1;
        // Without a scan window nothing is started that would give ScanIdle back.
        if (!OpenWindow(show::kScanForm, 5)) sys_.ScanIdle = 1;
    });
    for (const ScanCommand& c : kScanCommands) {
        Register(c.item, [this, c, realTime] {
            if (c.probe) DetectScannerNow();
            sys_.CertifyAfterScan = c.certify >= 0 ? c.certify : (realTime() ? 1 : 0);
            OpenWindow(show::kScanForm, realTime() ? c.realTimeMode : c.batchMode);
        });
    }
    Register("btnScanGo", [this, realTime] { RunMenuCommand(realTime() ? "btnScanRenz" : "btnScanReco"); });
    Register("btnKeyiGo", [this, realTime] { RunMenuCommand(realTime() ? "btnKeyiRenz" : "btnKeyi"); });

    for (const WindowCommand& c : kWindowCommands)
        Register(c.item, [this, c] { OpenWindow(c.show, c.mode); });
    for (const WindowCommand& c : kVehicleEntryCommands) {
        Register(c.item, [this, c] {
            OpenWindow(c.show, c.mode);
            setWindowTitle(QString::fromStdString(params_.appTitle));
        });
    }
    for (const WindowCommand& c : kLoggedInCommands) {
        Register(c.item, [this, c] {
            if (EnsureServerLogin()) OpenWindow(c.show, c.mode);
        });
    }

    Register("dxBarButton30", [this, realTime] {
        if (realTime())
            OpenWindow(show::kQueryForm, 8);
        else
            Warn(kBatchHasNoRemoteQuery);
    });
    Register("YSYCBtn", [this, realTime] {
        if (!realTime()) {
            Warn(QStringLiteral("批量认证无此功能"));
            return;
        }
        if (EnsureServerLogin()) OpenWindow(show::kYscxForm, 2);
    });
    Register("dxbrbtnJdcyccx", [this] {
        if (sys_.YsIntime != 0)
            OpenWindow(show::kYscxForm, 4);
        else
            Warn(kBatchHasNoRemoteQuery);
    });
    Register("dxBarButton33", [this] {
        if (sys_.PdfReport != 0)
            OpenWindow(show::kPdfReportForm);
        else
            OpenWindow(show::kPrintList);
    });

    // Fixed-asset invoices.
    Register("dxBarButton8", [this, realTime] {
        if (sys_.AreaGDDT)
            sys_.ScannerUnavailable = 1;
        else
            DetectScannerNow();
        MenuStates states = menuStates_;
        ApplyScannerGroup(states, sys_.ScannerUnavailable != 0);
        if (IsAdministrator(StateRecord())) {
            HideOperatorItems(states);
            ApplyMenuStates(states);
            return;
        }
        states["dxBarButton10"].enabled = true;
        ApplyMenuStates(states);
        if (realTime() && sys_.ServerLoggedIn != 1 && !EnsureServerLogin()) return;
        OpenWindow(show::kScanForm, sys_.AreaGDDT ? 1 : 5);
    });
    Register("dxBarButton9", [this, realTime] {
        if (realTime() && sys_.ServerLoggedIn != 1 && !EnsureServerLogin()) return;
        OpenWindow(show::kScanForm, 7);
    });

    Register("btnSjgzGo", [this] {
        if (!sys_.SJGGDZ.empty()) OpenWindow(show::kNoticePage);
    });
    Register("btnAutoBkup", [this] { sys_.AUTOF1 = Item("btnAutoBkup")->isChecked() ? 1 : 0; });
    Register("dxBarButton20", [this] { OpenHelp(); });
    Register("dxBarButton5", [this] { OnExit(); });
    Register("dxBarButton29", [this] { InstallKeyFile(); });
    Register("dxBarButton7", [this] { NetworkCheckCommand(); });
    Register("dxBarButton13", [this] { SwitchUser(); });
}

void TfrmQoTessimor::SwitchUser() {
    sys_.ServerLoggedIn = 0;
    DetectScannerNow();
    if (!calls_.login || !calls_.login()) {
        terminateRequested_ = true;
        if (calls_.terminate) calls_.terminate();
        return;
    }
    if (calls_.loadSettings) calls_.loadSettings();
    MenuStates states = menuStates_;
    if (!IsAdministrator(StateRecord())) {
        const bool reachable = CheckNet(true);
        EnableMenusByMode(states, StateRecord(), OnlineFlag, reachable, sys_.IntimeMode != 0, sys_.NetSubmit != 0,
                          sys_.YsIntime != 0);
        for (const char* item : {"dxbrbtnJdcyccx", "lbl_ChaXun", "dxBarButton30", "mSubAutoRenz", "dxbrsbtmJdc",
                                 "mRmoQuery", "lbl_JiaoZheng"})
            states[item].enabled = reachable;
    }
    if (sys_.NSRSBH.str().rfind("3201", 0) == 0) states["YSMBtn"].visible = false;
    ApplyMenuStates(states);
}

bool TfrmQoTessimor::CheckNet(bool silent) {
    auto online = [this] {
        MenuStates states = menuStates_;
        MenuStateRecord record = StateRecord();
        SetOnlineState(states, record);
        EnableMenusByMode(states, record, OnlineFlag, true, true, false, true);
        ApplyMenuStates(states);
    };
    auto offline = [this] {
        MenuStates states = menuStates_;
        SetOfflineState(states, StateRecord());
        ApplyMenuStates(states);
    };
    NetworkCheckCalls calls = DefaultNetworkCheckCalls(this, online, offline);
    // A transport put in place stands for the whole network, the service's direct answer included.
    if (netTransport_) {
        calls.transport = netTransport_;
        calls.direct = nullptr;
    }
    bool ok = velto::CheckNet(sys_, silent, calls);
    // The command tells its outcome on the status line too; the start-up's silent check leaves the
    // line to the start-up.
    if (!silent)
        SetStatusText(ok ? QStringLiteral("网络检测：网络可用") : QStringLiteral("网络检测：网络不可用，只能查询本地数据"));
    return ok;
}

void TfrmQoTessimor::NetworkCheckCommand() {
    bool ok = CheckNet(false);
    DetectScannerNow();
    MenuStates states = menuStates_;
    MenuStateRecord record = StateRecord();
    if (IsAdministrator(record))
        HideOperatorItems(states);
    else
        EnableMenusByMode(states, record, OnlineFlag, true, ok, false, true);
    for (const char* item : {"dxbrbtnJdcyccx", "lbl_ChaXun", "dxBarButton30", "mSubAutoRenz", "dxbrsbtmJdc", "mRmoQuery"})
        states[item].enabled = ok;
    NetworkReachable = ok;
    for (const char* item : {"dxBarButton3", "dxbrbtnWtgxz", "lbl_JiaoZheng", "dxBarSubItem11"}) states[item].enabled = ok;
    const bool scanner = sys_.ScannerUnavailable == 0;
    if (ok) {
        for (const char* item : {"btnScanRenz", "dxbrbtnScan", "btnScanGo"}) states[item].enabled = scanner;
        states["lbl_SaoMiao"].enabled = states["lbl_SaoMiao"].visible = scanner;
    } else {
        states["lbl_JiaoZheng"].visible = false;
    }
    states["btnSeleScanner"].enabled = scanner;
    states["btnSetScanner"].enabled = scanner;
    ApplyMenuStates(states);
    BackGroundPanel->LoadImages(ResImageFolder, !scanner, ok);
    // The result print windows follow the outcome with their comparison check box.
    Commands().Run(show::kNetworkCheckDone, ok ? 1 : 0);
}

void TfrmQoTessimor::OpenHelp() {
    // The help document is shown in the program's own browser; a missing one is said, not opened.
    const std::string executableFolder = QCoreApplication::applicationDirPath().toStdString();
    if (FindHelpFile(sys_.AppFolder.str(), executableFolder)) {
        OpenWindow(show::kHelpPage);
        return;
    }
    const std::vector<std::string> places = HelpFileCandidates(sys_.AppFolder.str(), executableFolder);
    const QString path = places.empty() ? QString(kHelpFileName) : QString::fromStdString(places.front());
    MessageBox(this, QStringLiteral("帮助文件不存在：") + QDir::toNativeSeparators(path), QStringLiteral("系统提示"),
               Buttons::Ok, Icon::Information);
}

void TfrmQoTessimor::InstallKeyFile() {
    QString chosen;
    if (keyFileChooser_) {
        chosen = keyFileChooser_();
    } else {
        QString start = QString::fromStdString(platform::win::MapWindowsPath("A:\\"));
        chosen = QFileDialog::getOpenFileName(this, QString(), start + "key.dat",
                                              QStringLiteral("加密私钥文件 (Key.dat) (key.dat KEY.DAT Key.dat)"));
    }
    if (chosen.isEmpty()) return;
    // The chosen file is tested before it may replace the enterprise's key file: a key file of another
    // enterprise never replaces this one's.
    if (!KeyFileAtPathMatchesTaxpayer(chosen.toStdString(), sys_.NSRSBH.str())) {
        Warn(QStringLiteral("目前使用的Key.dat加密私钥文件不是本企业的开户密钥文件。"));
        return;
    }
    const QString target = QString::fromStdString(sys_.AppFolder.str()) + "KEY.DAT";
    const QString partial = target + ".new";
    QFile::remove(partial);
    bool copied = QFile::copy(chosen, partial);
    if (copied) {
        // Replaced in one step: the previous key file stays whole until the new one is complete.
        copied = std::rename(partial.toStdString().c_str(), target.toStdString().c_str()) == 0;
    }
    if (!copied) {
        QFile::remove(partial);
        Warn(QStringLiteral("复制加密私钥文件 KEY.DAT 失败。"));
        return;
    }
    Warn(QStringLiteral("安装成功！"));
}

}  // namespace velto
