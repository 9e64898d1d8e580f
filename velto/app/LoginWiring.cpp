// The login, accounts and settings dialogs wired to the data module and the main window.
#include "velto/app/LoginWiring.h"

#include <memory>

#include "platform/win/WinPath.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/mainwindow/accounts/TfrmUser.h"
#include "velto/mainwindow/login/TfrmLogin.h"
#include "velto/mainwindow/setup/TChaPwdForm.h"
#include "velto/mainwindow/setup/TfrmSetup.h"

namespace velto {
namespace {

std::unique_ptr<Tdbm>& OwnedDataModule() {
    static std::unique_ptr<Tdbm> module;
    return module;
}

// What the main window shows of the operator and enterprise (it reads them from the settings record).
void ShowLoginInWindow(TfrmQoTessimor& window) {
    const SysParams& sys = Sys();
    if (StartPage* page = window.StartPageWidget()) page->SetNameLine(QString::fromStdString(EnterpriseLabelText(sys)));
    window.ApplyMenuStates(ComputeMenuStates(window.StateRecord()));
}

}  // namespace

void CreateDataModule() {
    if (dbm != nullptr) return;
    OwnedDataModule() = std::make_unique<Tdbm>();
    // The installation's database password, made on the first start (the protected "DbPassword").
    OwnedDataModule()->SetDatabasePassword(LoadDatabasePassword(true));
    dbm = OwnedDataModule().get();
}

bool LoginAtStartup() {
    CreateDataModule();
    return ShowLoginDialog(nullptr);
}

void WireLoginToMainWindow(TfrmQoTessimor& window) {
    ShowLoginInWindow(window);
    SetLoginHooks({[&window](const LoginOutcome& outcome) {
        if (!outcome.administrator) CloseUserForm();
        ShowLoginInWindow(window);
    }});
    SetSetupConfirmedHook([&window] {
        if (StartPage* page = window.StartPageWidget())
            page->SetNameLine(QString::fromStdString(EnterpriseLabelText(Sys())));
    });
}

void UnwireLoginFromMainWindow() {
    SetLoginHooks({});
    SetSetupConfirmedHook({});
}

}  // namespace velto
