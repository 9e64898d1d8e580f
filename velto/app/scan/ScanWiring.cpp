// Scan windows, scanner commands and the recognition engine in the program.
#include "velto/app/scan/ScanWiring.h"

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/DocumentHost.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/FieldCheckSetup.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SysParams.h"
#include "velto/query/TfrmQuery.h"
#include "velto/scan/device/ScannerDetection.h"
#include "velto/scan/run/ScanRun.h"
#include "velto/scan/window/TfrmScan.h"

namespace velto {

namespace {

namespace rec = platform::recognition;

// The engine lives as long as the program: a scan worker may still hold it while the program ends.
rec::DefaultRecognitionEngine& ProgramEngine() {
    static auto* engine = new rec::DefaultRecognitionEngine([] {
        rec::EngineOptions options;
        options.scanner = [] { return ChosenScannerDevice(); };
        options.scannerClass = [] { return static_cast<int>(Sys().ScannerClass); };
        options.cipherCheck = EngineCipherCheck;
        return options;
    }());
    return *engine;
}

}  // namespace

void RegisterScanWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    commands.Register(show::kScanForm, [](int mode) {
        if (platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main()) ShowScanForm(*host, mode);
    });
    commands.RegisterQuery(show::kDetectScanner, [](int) { return DetectScanner(); });
    commands.Register(show::kSelectScannerSource, [](int) { SelectScannerSource(); });
    commands.Register(show::kTestScanToFile, [](int) { TestScanToFile(); });
    // " 返回 " after correcting the query window's invoice shows that window's rows again.
    SetCorrectionClosedHook([] { RefreshQueryForm(); });

    // The field checks of the scan window's editors show their boxes over the main window; a scan
    // worker routes its own through its window calls.
    InstallFieldCheckHooks([owner](const std::string& text, const std::string& caption) {
        platform::ui::RunOnMainThread([&] {
            platform::ui::MessageBox(owner, QString::fromStdString(text), QString::fromStdString(caption),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        });
    });
}

EngineCall ProgramEngineCall() {
    return [](int ordinal, int argument1, int argument2) -> int {
        switch (ordinal) {
            case 11:
                rec::SetRecognitionEngine(&ProgramEngine());
                return ProgramEngine().Prepare(static_cast<std::uint32_t>(argument1), argument2);
            case 2: return ProgramEngine().Start();
            case 4: ProgramEngine().SetMode(argument1); return 0;
            case 3:
                ShutdownScanRun();
                ProgramEngine().Release(argument1);
                return 0;
            default: return -1;
        }
    };
}

}  // namespace velto
