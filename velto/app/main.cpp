// Velto: scan certification of VAT invoices, started by the desktop launcher with its parameter.
#include <QApplication>
#include <memory>

#include "platform/win/WinPath.h"
#include "velto/app/QtLauncherHost.h"
#include "velto/mainwindow/ShutdownSteps.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/query/QueryCommands.h"
#include "velto/query/QueryServices.h"

using namespace velto;

namespace {

// The main window's view of the settings record and the launcher's texts. The operator login does
// not exist yet: until it does, the program runs for the enterprise the launcher names, with the
// rights the login gives an enterprise it creates from the launcher's data.
MainWindowParams ParamsFromSettings() {
    SysParams& sys = Sys();
    const LaunchFields& launch = Launch();
    MainWindowParams p;
    p.programFolder = platform::win::ProgramFolder();
    if (sys.AppFolder.empty()) sys.AppFolder = p.programFolder;
    bool fixedAssets = false;
    SetFixedAssetMenuHandler([&fixedAssets] { fixedAssets = true; });
    LoadSettings();
    SetFixedAssetMenuHandler(nullptr);

    p.appFolder = sys.AppFolder.str();
    p.operatorCode = sys.OperatorCode.empty() ? launch.F_Czyid : sys.OperatorCode.str();
    p.operatorName = sys.OperatorName.empty() ? launch.F_Qymc : sys.OperatorName.str();
    if (sys.OperatorRights.empty()) sys.OperatorRights = "YYYYYYYY";
    p.operatorRights = sys.OperatorRights.str();
    p.nsrsbh = sys.NSRSBH.empty() ? launch.F_Nsrsbh : sys.NSRSBH.str();
    p.fixedAssets = fixedAssets;
    p.areaGDDT = sys.AreaGDDT != 0;
    p.realTime = sys.IntimeMode == 1;
    p.netSubmit = sys.NetSubmit == 1;
    p.transportRealTime = sys.YsIntime != 0;
    p.autoBackup = sys.AUTOF1 != 0;
    p.pdfReport = sys.PdfReport != 0;
    p.certifyAfterScan = sys.CertifyAfterScan != 0;
    p.launcherServer = !launch.F_RzSubServer.empty();
    // No scanner is probed yet, so none is taken to be attached.
    sys.ScannerUnavailable = 1;
    p.scannerUnavailable = true;
    p.scannerModelName = sys.ScannerModelName.str();
    p.appTitle = QApplication::applicationDisplayName().toStdString();
    OnlineFlag = true;
    return p;
}

// The certification query window: its commands and the progress box, status line and scan window it uses.
void RegisterQueryWindows(TfrmQoTessimor& window) {
    QueryServices& services = QueryWindowServices();
    services.showProgress = [](QWidget* owner, const QString& text) { ShowProgress(owner, text); };
    services.setProgressText = [](const QString& text) { SetProgressText(text); };
    services.setProgressPos = [](int position) { SetProgressPos(position); };
    services.closeProgress = [] { CloseProgress(); };
    services.setStatusText = [&window](const std::string& text) { window.SetStatusText(QString::fromStdString(text)); };
    RegisterQueryCommands([&window](const QString& name, std::function<void()> handler) {
        window.SetCommandHandler(name, std::move(handler));
    }, &window);
}

}  // namespace

int main(int argc, char** argv) {
    // Only the program name goes to Qt, so that Qt neither takes the launcher parameter for an option
    // of its own nor keeps a copy of it.
    int qtArgc = 1;
    QtLauncherHost host(qtArgc, argv);
    std::unique_ptr<TfrmQoTessimor> frmQoTessimor;
    SetStartupStep(StartupObject::MainWindow, [&frmQoTessimor] {
        frmQoTessimor = std::make_unique<TfrmQoTessimor>(ParamsFromSettings());
        frmQoTessimor->SetShutdownSteps([&window = *frmQoTessimor] {
            RunShutdownSteps(window.Params().autoBackup);
        });
        RegisterQueryWindows(*frmQoTessimor);
        frmQoTessimor->FormCreate();
        frmQoTessimor->show();
        frmQoTessimor->activateWindow();
    });
    int code = WinMain(argc, argv, host);
    frmQoTessimor.reset();  // before the application object goes
    return code;
}
