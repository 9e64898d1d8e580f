// Transport query and result-list windows in the command table, with the progress box and status line
// they use.
#include "velto/app/transportquery/TransportQueryWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/transport/yscx/TYSCXForm.h"
#include "velto/transport/yscx/TYSDYForm.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto {

void RegisterTransportQueryWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    transport::YsWindowServices& services = transport::YsServices();
    services.showProgress = [](QWidget* progressOwner, const QString& text) { ShowProgress(progressOwner, text); };
    services.setProgressText = [](const QString& text) { SetProgressText(text); };
    services.setProgressPos = [](int position) { SetProgressPos(position); };
    services.closeProgress = [] { CloseProgress(); };
    services.setStatusText = [](const std::string& text) {
        if (MainWindowHandle != nullptr) MainWindowHandle->SetStatusText(QString::fromStdString(text));
    };
    services.networkAvailable = [] { return NetworkReachable; };
    commands.Register(show::kYsdyForm, [owner](int) { transport::ShowYsdyForm(owner); });
    commands.Register(show::kYscxForm, [owner](int mode) { transport::ShowYscxForm(owner, mode); });
}

}  // namespace velto
