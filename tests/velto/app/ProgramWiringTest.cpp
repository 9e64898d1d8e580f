// The program's wiring of the scanning side and the results windows: every window the menus open is
// in the command table, the guarded results windows check the operator's right on their own route,
// and the recognition engine is installed and started with the program and released only after a
// scan run still going has been ended and joined.
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/core/StoreFixture.h"
#include "tests/velto/scan/run/ScriptedEngine.h"
#include "velto/app/WindowWiring.h"
#include "velto/app/scan/ScanWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/results/TfrmPrintzs.h"
#include "velto/scan/window/TfrmScan.h"
#include "velto/transport/yscx/TYSDYForm.h"

using namespace velto;
namespace rec = platform::recognition;

namespace {

class ProgramWiring : public storetest::StoreTest {
protected:
    // The network check looks for a scanner; no backend is loaded, so the machine's own scanners are
    // never probed (nor SANE's unloaded backends reported as leaks).
    scannertest::SaneTestBackend noScanner{""};

    void SetUp() override {
        StoreTest::SetUp();
        Sys().NSRSBH = storetest::kTaxpayer;
        Sys().AppFolder = Folder();
        MainWindowParams params;
        params.programFolder = Folder();
        frame = std::make_unique<TfrmQoTessimor>(params);
        RegisterProgramWindows(frame->Commands(), frame.get());
    }
    void TearDown() override {
        if (ScanForm() != nullptr) ScanForm()->CloseDocument();
        ShutdownScanRun();
        rec::SetRecognitionEngine(nullptr);
        frame.reset();
        Sys().OperatorRights = "";
        Sys().NSRSBH = "";
        Sys().AppFolder = "";
        StoreTest::TearDown();
    }

    // Runs the command; a modal window it opens is closed again. Answers the titles of the modal
    // windows that opened.
    QStringList RunClosingModals(const char* name, int mode) {
        QStringList opened;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start(20);
        frame->Commands().Run(name, mode);
        return opened;
    }

    std::unique_ptr<TfrmQoTessimor> frame;
    platform::ui::MessageBoxScript boxes;
};

TEST_F(ProgramWiring, EveryWindowOfTheScanAndResultsMenusIsRegistered) {
    for (const char* name : {show::kScanForm, show::kDetectScanner, show::kSelectScannerSource, show::kTestScanToFile,
                             show::kPilaxForm, show::kBatchReceive, show::kSbexpoForm, show::kBackup, show::kQueryForm})
        EXPECT_TRUE(frame->Commands().Has(name)) << name;
}

struct RightCase {
    const char* name;
    const char* show;
    int mode;
    const char* rights;
    bool opens;
};

class GuardedResultsWindows : public ProgramWiring, public ::testing::WithParamInterface<RightCase> {};

TEST_P(GuardedResultsWindows, OpenOnlyWithTheirRight) {
    const RightCase& c = GetParam();
    Sys().OperatorRights = c.rights;
    const QStringList opened = RunClosingModals(c.show, c.mode);
    const bool anything = !opened.isEmpty() || !boxes.Boxes().empty();
    EXPECT_EQ(anything, c.opens) << opened.join(",").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rights, GuardedResultsWindows,
    ::testing::Values(RightCase{"NetworkTransferWithoutRight", show::kPilaxForm, 1, "YYYNYYYY", false},
                      RightCase{"DiskTransferWithoutRight", show::kPilaxForm, 2, "YYYNYYYY", false},
                      RightCase{"ErrorFilesForEveryone", show::kPilaxForm, 3, "NNNNNNNN", true},
                      RightCase{"ReceiptWithoutRight", show::kBatchReceive, 1, "YYYNYYYY", false},
                      RightCase{"DiskReceiptWithoutRight", show::kBatchReceive, 2, "YYYN", false},
                      RightCase{"ReceiptWithRight", show::kBatchReceive, 2, "NNNYNNNN", true},
                      RightCase{"ExportWithoutRight", show::kSbexpoForm, 0, "YYYYNYYY", false},
                      RightCase{"ExportWithRight", show::kSbexpoForm, 0, "NNNNYNNN", true},
                      RightCase{"BackupForEveryone", show::kBackup, 0, "NNNNNNNN", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramWiring, TheNetworkCheckReachesBothOpenResultPrintWindows) {
    // No scanner here (the command's scanner probe is not what this test is about).
    frame->Commands().RegisterQuery(show::kDetectScanner, [](int) { return 0; });
    Sys().PrintCompare = 1;
    frame->Commands().Run(show::kPrintList, 0);
    frame->Commands().Run(show::kYsdyForm, 0);
    TfrmPrintzs* list = PrintListForm();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(transport::YSDYForm, nullptr);
    QCheckBox* vat = list->CheckBox1;
    QCheckBox* freight = transport::YSDYForm->cbCmpBeforePrt;
    const int compare = Sys().PrintCompare;
    for (bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "reachable" : "unreachable");
        frame->SetNetTransport([reachable](const std::string&, const std::string&, const std::string&, std::string& code) {
            code = reachable ? "" : "-960011120";
            return reachable;
        });
        boxes.Clear();
        frame->NetworkCheckCommand();
        EXPECT_EQ(vat->isEnabled(), reachable);
        EXPECT_EQ(freight->isEnabled(), reachable);
        if (!reachable) {
            EXPECT_FALSE(vat->isChecked());
            EXPECT_FALSE(freight->isChecked());
        }
    }
    EXPECT_EQ(Sys().PrintCompare, compare) << "the setting behind the boxes stays";
    list->CloseDocument();
    transport::YSDYForm->CloseDocument();
}

TEST_F(ProgramWiring, TheEngineStartsWithTheProgramAndIsReleasedOnlyAfterTheScanRunEnded) {
    const EngineCall engine = ProgramEngineCall();
    ASSERT_NE(engine(11, kEngineStartConstant, 0), -1);
    EXPECT_NE(dynamic_cast<rec::DefaultRecognitionEngine*>(&rec::CurrentRecognitionEngine()), nullptr)
        << "the program's engine is installed";
    EXPECT_EQ(engine(2, 0, 0), 0);
    EXPECT_EQ(engine(4, 2, 0), 0);

    // A scan waiting for its sheet when the program ends.
    scanruntest::ScriptedEngine scripted;
    scripted.block = true;
    rec::SetRecognitionEngine(&scripted);
    Sys().FromFile = 0;
    frame->Commands().Run(show::kScanForm, 0);
    ASSERT_TRUE(ScanWorkerAlive());
    QElapsedTimer timer;
    timer.start();
    while (!scripted.blocked && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_TRUE(scripted.blocked);
    EXPECT_EQ(engine(3, 0, 0), 0);
    EXPECT_TRUE(scripted.cancelled) << "the scan was cancelled";
    EXPECT_FALSE(ScanWorkerAlive()) << "the worker was joined before the engine was released";
}

}  // namespace
