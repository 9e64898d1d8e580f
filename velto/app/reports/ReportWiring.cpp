// Report windows of the main window, and the outside transport scanning program, in the command table.
#include "velto/app/reports/ReportWiring.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

#include "platform/ui/CommandTable.h"
#include "platform/win/WinPath.h"
#include "velto/core/HelpFile.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/TfrmCzrz.h"
#include "velto/mainwindow/reports/TfrmAbout.h"
#include "velto/mainwindow/reports/TfrmIE.h"
#include "velto/mainwindow/reports/TfrmPdfReport.h"
#include "velto/mainwindow/reports/TfrmXfnsr.h"
#include "velto/mainwindow/reports/TfrmYctjcx.h"
#include "velto/mainwindow/reports/VehicleScanHost.h"

namespace velto {

// Puts the report windows, two web pages and the outside scanning program behind named commands.
// The functions keep only the owner or the scan host and read the database state and settings when
// they run, so a change after registration takes effect at the next command. Commands that ignore
// their number take it only to fit the table's signature.
void RegisterReportWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kOperationLogForm, [owner](int) {
        // Without a connected data module the command does nothing and shows no message.
        if (dbm != nullptr && dbm->Connected()) ShowOperationLogForm(owner);
    });
    commands.Register(show::kYctjcxForm, [owner](int) { ShowYctjcxForm(owner); });
    commands.Register(show::kPdfReportForm, [owner](int) { ShowPdfReportForm(owner); });
    commands.Register(show::kNoticePage,
                      [owner](int) { ShowWebPage(owner, QString::fromStdString(Sys().SJGGDZ.str())); });
    commands.Register(show::kHelpPage, [owner](int) {
        // The settings folder and the folder of the executable are both handed to the search; when
        // no file is found, no page opens.
        if (auto path = FindHelpFile(Sys().AppFolder.str(), QCoreApplication::applicationDirPath().toStdString()))
            ShowWebPage(owner, QUrl::fromLocalFile(QString::fromStdString(*path)).toString());
    });
    commands.Register(show::kXfnsrForm, [owner](int) { ShowXfnsrForm(owner); });
    commands.Register(show::kAboutBox, [owner](int) { ShowAboutBox(owner); });
    // The host lives as long as the main window; the program ends its child at shutdown.
    auto* scanHost = new VehicleScanHost(platform::win::ProgramFolder(), owner);
    // Both commands hold the same host, so the end command reaches the child that this one
    // started. The host is captured as a plain pointer and is valid only while its owner lives.
    commands.Register(show::kVehicleScanProgram, [scanHost, owner](int kind) { scanHost->Run(owner, kind); });
    commands.Register(show::kEndVehicleScanProgram, [scanHost](int) { scanHost->EndChild(); });
}

}  // namespace velto
