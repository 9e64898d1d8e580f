// Account windows in the command table.
#include "velto/app/accounts/AccountWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"

namespace velto {

void RegisterAccountWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    (void)commands;
    (void)owner;
}

}  // namespace velto
