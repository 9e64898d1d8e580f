// The subsystems' registrations, in subsystem order.
#include "velto/app/WindowWiring.h"

#include "velto/app/accounts/AccountWiring.h"
#include "velto/app/query/QueryWiring.h"
#include "velto/app/reports/ReportWiring.h"
#include "velto/app/results/ResultsWiring.h"
#include "velto/app/scan/ScanWiring.h"
#include "velto/app/settings/SettingsWiring.h"
#include "velto/app/transportbatch/TransportBatchWiring.h"
#include "velto/app/transportentry/TransportEntryWiring.h"
#include "velto/app/transportquery/TransportQueryWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/results/TfrmPrintzs.h"
#include "velto/transport/yscx/TYSDYForm.h"

namespace velto {

// Fills one command table with the windows of every subsystem, then adds the one command that
// concerns two of them. The table is only filled here; the registered functions run later, when a
// command is run by its name. The same owner goes to each registration, so it must live as long as
// the commands can be run.
void RegisterProgramWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    RegisterSettingsWindows(commands, owner);
    RegisterAccountWindows(commands, owner);
    RegisterReportWindows(commands, owner);
    RegisterScanWindows(commands, owner);
    RegisterResultsWindows(commands, owner);
    RegisterQueryWindows(commands, owner);
    RegisterTransportEntryWindows(commands, owner);
    RegisterTransportQueryWindows(commands, owner);
    RegisterTransportBatchWindows(commands, owner);
    // The network check's outcome reaches both result print windows that are open.
    commands.Register(show::kNetworkCheckDone, [](int reachable) {
        // Both windows are looked up when the result arrives, so one that is not open is skipped.
        // Any nonzero value means reachable.
        if (TfrmPrintzs* list = PrintListForm()) list->NetworkCheckDone(reachable != 0);
        if (transport::YSDYForm != nullptr) transport::YSDYForm->NetworkCheckDone(reachable != 0);
    });
}

}  // namespace velto
