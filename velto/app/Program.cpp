// The program's objects in their order of creation and of going.
#include "velto/app/Program.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/app/LoginWiring.h"
#include "velto/app/WindowWiring.h"
#include "velto/app/scan/ScanWiring.h"
#include "velto/core/AcceptTransportWiring.h"
#include "velto/core/ProgramHooks.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/core/ExitBackup.h"
#include "velto/core/OperationLog.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/mainwindow/login/TfrmLogin.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/core/LaunchFields.h"

namespace velto {

Program::Program() = default;

Program::~Program() { Close(); }

void Program::CreateDataModule() {
    module_ = std::make_unique<Tdbm>();
    dbm = module_.get();
    module_->SetDatabasePassword(LoadDatabasePassword(true));
    InstallMainThreadHooks(module_.get());
}

namespace {

// The enterprise settings rows of the open database into the settings record; members whose rows
// are missing keep their values.
bool ReloadEnterpriseSettings(Tdbm& module) {
    SysParams& p = Sys();
    EnterpriseSettings s = EnterpriseSettingsOf(p);
    if (!module.LoadEnterpriseSettings(s, !Launch().F_Nsrsbh.empty())) return false;
    auto port = [](int value, PortNumber kept) {
        return value >= 1 && value <= 65535 ? static_cast<PortNumber>(value) : kept;
    };
    p.NSRSBH = s.NSRSBH;
    p.NSRMC = s.NSRMC;
    p.ADDR = s.ADDR;
    p.TELNO = s.TELNO;
    p.BANK = s.BANK;
    p.YHZH = s.YHZH;
    p.SWJGDM = s.SWJGDM;
    p.SWJGMC = s.SWJGMC;
    p.SERVER = s.SERVER;
    p.DIALUP = s.DIALUP;
    p.PORT = port(s.PORT, p.PORT);
    p.PROXY = s.PROXY;
    p.XPORT = port(s.XPORT, p.XPORT);
    p.ONLINE = s.ONLINE;
    p.HANGUP = s.HANGUP;
    p.IntimeMode = s.IntimeMode;
    p.AutoCommit = s.AutoCommit;
    p.AUTOF1 = s.AUTOF1;
    p.SJHOME = s.SJHOME;
    p.SJGGDZ = s.SJGGDZ;
    return true;
}

}  // namespace

void Program::CreateMainWindow() {
    // From here on a desktop logout ends the program through its shutdown steps, also while the
    // start-up (login, database) still runs.
    CloseOnTerminationSignals();
    MainWindowParams params;
    params.programFolder = platform::win::ProgramFolder();
    params.appTitle = QApplication::applicationDisplayName().toStdString();
    window_ = std::make_unique<TfrmQoTessimor>(params);
    RegisterProgramWindows(window_->Commands(), window_.get());

    TfrmQoTessimor::ProgramCalls calls;
    calls.login = [this] { return module_ && LoginAtStartup(); };
    calls.loadSettings = [] { LoadSettings(); };
    // The enterprise's own rows (among them its certification mode, which the settings file never
    // holds) are read as soon as its database is open, so that the menus are laid out for its mode.
    calls.openDatabase = [this] {
        if (!module_ || !module_->OpenDatabaseFile(Sys().AppFolder.str())) return false;
        // The exit backup's full integrity check is made now, off the clerk's path.
        StartIntegrityWatch(module_->DAODatabase1()->Path(), module_->DatabasePassword());
        ReloadEnterpriseSettings(*module_);
        return true;
    };
    calls.reloadEnterpriseSettings = [this] { return module_ && ReloadEnterpriseSettings(*module_); };
    calls.engine = ProgramEngineCall();
    calls.saveSettings = [] { SaveSettings(); };
    calls.operationLog = [](const std::string& action) { WriteOperationLog(action); };
    calls.backup = [] {
        if (dbm == nullptr || !dbm->Connected()) return;
        // The clerk sees the exit wait for the backup, in the one progress box.
        ShowProgress(nullptr, QStringLiteral("正在备份数据库，请稍等... ..."));
        BackupDatabaseOnExit({dbm->DAODatabase1()->Handle(), dbm->DatabasePassword()}, Sys().AppFolder.str(),
                             [] { return std::time(nullptr); }, [](int percent) { SetProgressPos(percent); });
        CloseProgress();
        // The program is ending: no event loop runs again to delete the closed box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    calls.endScanProgram = [window = window_.get()] { window->Commands().Run(show::kEndVehicleScanProgram); };
    window_->SetProgramCalls(std::move(calls));

    // A start-up that ends the program leaves the window hidden, so the message loop does not run.
    if (!window_->FormCreate() || TerminationRequested()) return;
    WireLoginToMainWindow(*window_);
    window_->show();
    window_->activateWindow();
}

void Program::Close() {
    if (window_) UnwireLoginFromMainWindow();
    window_.reset();  // runs the shutdown steps while the data module still exists
    StopIntegrityWatch();
    if (module_) {
        module_->CloseDatabase();
        if (dbm == module_.get()) dbm = nullptr;
        module_.reset();
    }
}

void InstallMainThreadHooks(Tdbm* module) {
    ProgramHooks hooks;
    hooks.messageBox = [](const std::string& text, const std::string& caption, MessageIcon icon) {
        platform::ui::RunOnMainThread([&] {
            platform::ui::MessageBox(MainWindowHandle, QString::fromStdString(text), QString::fromStdString(caption),
                                     platform::ui::Buttons::Ok, icon);
        });
    };
    hooks.statusText = [](const std::string& text) {
        platform::ui::RunOnMainThread([&] {
            if (MainWindowHandle != nullptr) MainWindowHandle->SetStatusText(QString::fromStdString(text));
        });
    };
    InstallProgramHooks(hooks, module);
    // The acceptance framework's Linux form, at the address the settings give.
    InstallAcceptFramework();
}

namespace {

int signalPipe[2] = {-1, -1};
bool terminationRequested = false;

// Quitting the application ends no dialog's loop before the main loop runs (the start-up's boxes
// and the login dialog): once the session ends, a box waiting for a click is closed as its close box
// closes it and the login dialog is left as its "退出" leaves it (nobody logs in, the program ends),
// the ones open then and any shown later, so that the program ends instead of waiting for nobody.
// Queued: a box over the login dialog closes first, then the dialog's loop ends.
void LeaveWhenEnding(QWidget* widget) {
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    else if (auto* login = qobject_cast<TfrmLogin*>(widget))
        QMetaObject::invokeMethod(login, &TfrmLogin::Button1Click, Qt::QueuedConnection);
}

class BoxesClosedWhenEnding : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (terminationRequested && event->type() == QEvent::Show && watched->isWidgetType())
            LeaveWhenEnding(static_cast<QWidget*>(watched));
        return false;
    }
};

void OnTerminationSignal(int) {
    char byte = 1;
    // Only an async-signal-safe write here; the main thread does the rest.
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

bool TerminationRequested() { return terminationRequested; }

void CloseOnTerminationSignals() {
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] ssize_t got = ::read(signalPipe[0], &byte, 1);
        Sys().ProgramClosing = 1;
        terminationRequested = true;
        // Ends the message loop; the start-up's boxes and its login dialog are left (the program then
        // never enters its own loop: see CreateMainWindow).
        QApplication::quit();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible()) LeaveWhenEnding(widget);
    });
    qApp->installEventFilter(new BoxesClosedWhenEnding(qApp));
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace velto
