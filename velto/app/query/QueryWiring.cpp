// Query windows in the command table.
#include "velto/app/query/QueryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"

namespace velto {

void RegisterQueryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    (void)commands;
    (void)owner;
}

}  // namespace velto
