// Transport entry windows in the command table.
#include "velto/app/transportentry/TransportEntryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/transport/entry/THyfpScanFrm.h"
#include "velto/transport/entry/TJdcfpScanFrm.h"
#include "velto/transport/entry/TYSScanForm.h"

namespace velto {

// Ties the three transport entry windows to their command names. Each function keeps the owner and
// passes the command's number on unchanged as the window's mode, so the meaning of a mode is
// settled by the window, not here.
void RegisterTransportEntryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kYsScanForm, [owner](int mode) { transport::ShowYsScanForm(owner, mode); });
    commands.Register(show::kHyfpScanForm, [owner](int mode) { transport::ShowHyfpScanForm(owner, mode); });
    commands.Register(show::kJdcfpScanForm, [owner](int mode) { transport::ShowJdcfpScanForm(owner, mode); });
}

}  // namespace velto
