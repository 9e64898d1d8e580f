// TransportEntry windows in the command table.
#include "velto/app/transportentry/TransportEntryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"

namespace velto {

void RegisterTransportEntryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    (void)commands;
    (void)owner;
}

}  // namespace velto
