// Account windows in the command table.
#include "velto/app/accounts/AccountWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/accounts/TfrmUser.h"

namespace velto {

void RegisterAccountWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kUserForm, [owner](int) { ShowUserForm(owner); });
}

}  // namespace velto
