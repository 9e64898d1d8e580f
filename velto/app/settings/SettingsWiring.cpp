// Settings windows in the command table.
#include "velto/app/settings/SettingsWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/setup/TChaPwdForm.h"
#include "velto/mainwindow/setup/TfrmDial.h"
#include "velto/mainwindow/setup/TfrmSetup.h"

namespace velto {

void RegisterSettingsWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kSetupForm, [owner](int page) { ShowSetupForm(owner, page); });
    commands.Register(show::kChaPwdForm, [owner](int) { ShowChaPwdForm(owner); });
    commands.Register(show::kServerLoginDialog, [owner](int) { ShowServerLoginDialog(owner); });
}

}  // namespace velto
