// Results windows in the command table.
#include "velto/app/results/ResultsWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/results/TfrmDyPage.h"
#include "velto/results/TfrmPrintzs.h"

namespace velto {

void RegisterResultsWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    PrintListServices& print = PrintListWindowServices();
    print.serverReachable = [] { return NetworkReachable; };
    print.showProgress = [](QWidget* progressOwner, const QString& text) { ShowProgress(progressOwner, text); };
    print.setProgressText = [](const QString& text) { SetProgressText(text); };
    print.setProgressPos = [](int position) { SetProgressPos(position); };
    print.closeProgress = [] { CloseProgress(); };
    print.setStatusText = [](const std::string& text) {
        if (MainWindowHandle != nullptr) MainWindowHandle->SetStatusText(QString::fromStdString(text));
    };
    print.showLostInvoiceQuery = [&commands](QWidget*) { commands.Run(show::kQueryForm, 8); };
    commands.Register(show::kPrintList, [owner](int) { ShowPrintList(owner); });
    commands.Register(show::kDyPageDialog, [owner](int) { RunDyPageDialog(owner); });
}

}  // namespace velto
