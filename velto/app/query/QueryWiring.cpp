// Query windows in the command table, with the progress box, status line and scan window they use.
#include "velto/app/query/QueryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/query/QueryCommands.h"
#include "velto/query/QueryServices.h"

namespace velto {

void RegisterQueryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    QueryServices& services = QueryWindowServices();
    WireListWindowServices(services);
    services.showScanForm = [&commands](int mode) { commands.Run(show::kScanForm, mode); };
    commands.Register(show::kQueryForm, [owner](int mode) { OpenQueryWindow(owner, mode); });
}

}  // namespace velto
