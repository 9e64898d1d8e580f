// Transport query and result-list windows in the command table, with the progress box and status line
// they use.
#include "velto/app/transportquery/TransportQueryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/transport/yscx/TYSCXForm.h"
#include "velto/transport/yscx/TYSDYForm.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto {

void RegisterTransportQueryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    transport::YsWindowServices& services = transport::YsServices();
    WireListWindowServices(services);
    services.networkAvailable = [] { return NetworkReachable; };
    commands.Register(show::kYsdyForm, [owner](int) { transport::ShowYsdyForm(owner); });
    commands.Register(show::kYscxForm, [owner](int mode) { transport::ShowYscxForm(owner, mode); });
}

}  // namespace velto
