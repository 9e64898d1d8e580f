// Results windows in the command table. The menu commands that open them check the operator's right
// already; the openers check it again, so no other route opens a guarded mode without it.
#include "velto/app/results/ResultsWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/OperatorRights.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmProgress.h"
#include "velto/results/TfrmBatchReceive.h"
#include "velto/results/TfrmBkup.h"
#include "velto/results/TfrmDyPage.h"
#include "velto/results/TfrmPilax.h"
#include "velto/results/TfrmPrintzs.h"
#include "velto/results/TfrmSbexpo.h"

namespace velto {

namespace {

// Mode 3 of the batch window (the error-file query) is open to every operator.
constexpr int kErrorFileQueryMode = 3;

}  // namespace

void RegisterResultsWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kPilaxForm, [owner](int mode) {
        if (mode != kErrorFileQueryMode && !HasRight(Right::Submission)) return;
        ShowPilaxForm(owner, mode);
    });
    commands.Register(show::kBatchReceive, [owner](int mode) {
        if (HasRight(Right::Submission)) ShowBatchReceive(owner, mode);
    });
    commands.Register(show::kSbexpoForm, [owner](int) {
        if (HasRight(Right::DataOutput)) ShowSbexpoForm(owner);
    });
    commands.Register(show::kBackup, [owner](int) { ShowBackup(owner); });
    PrintListServices& print = PrintListWindowServices();
    print.serverReachable = [] { return NetworkReachable; };
    WireListWindowServices(print);
    print.showLostInvoiceQuery = [&commands](QWidget*) { commands.Run(show::kQueryForm, 8); };
    commands.Register(show::kPrintList, [owner](int) { ShowPrintList(owner); });
    commands.Register(show::kDyPageDialog, [owner](int) { RunDyPageDialog(owner); });
}

}  // namespace velto
