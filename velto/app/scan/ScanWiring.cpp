// Scan windows in the command table.
#include "velto/app/scan/ScanWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"

namespace velto {

void RegisterScanWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    (void)commands;
    (void)owner;
}

}  // namespace velto
