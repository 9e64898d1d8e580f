// The operation log viewer over a real enterprise database: the administration right gates both
// delete commands however they are reached, clearing asks first and leaves exactly one row, and the
// viewer exists at most once.
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "platform/db/Database.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/app/reports/ReportWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/StartPage.h"
#include "velto/mainwindow/TfrmCzrz.h"

using namespace velto;
using namespace platform::db;

using platform::ui::IdCancel;
using platform::ui::IdOk;

namespace {

// Runs the viewer inside the real main window over a database file in the test's temporary folder.
// The global dbm points at the fixture's own module for the length of a test, so the rows written
// by the program and those read back by Actions() are the same.
class OperationLogViewerTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        module.SetDatabasePassword("pw-123456");
        // Both reporter callbacks are empty, so whatever the module reports is dropped.
        module.SetReporter({[](const std::string&, const std::string&, MessageIcon) {}, [](const std::string&) {}});
        std::string enterprise = folder.Path() + "/91440300MA5ABCDE1X/";
        std::filesystem::create_directories(enterprise);
        // Creating takes the full file name, opening below takes just the folder with its final
        // slash.
        module.CreateDatabaseFile(enterprise + kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(enterprise));
        saved = dbm;
        // This has to come before the log rows are written, because they go to the database behind
        // dbm.
        dbm = &module;
        Sys().OperatorCode = "91440300MA5ABCDE1X";
        Sys().OperatorName = "深圳演示有限公司";
        Sys().OperatorRights = "YYYYY";
        // Three rows in a known order; the tests count on both the number and the order.
        for (const char* action : {"登录成功", "成功扫描录入发票 2 份。", "退出系统"}) WriteOperationLog(action);
    }
    void TearDown() override {
        // The window goes while dbm still points at the fixture's module, so nothing in its
        // destruction meets the restored pointer.
        window.reset();
        dbm = saved;
        Sys().OperatorRights = "";
    }
    // Reads the table itself and not the grid, in rowid order, so a test sees what is stored
    // whatever the viewer displays.
    std::vector<std::string> Actions() {
        std::vector<std::string> actions;
        auto s = module.DAODatabase1()->Prepare("SELECT CZ FROM RZ_CZRZ ORDER BY rowid");
        while (s.Step()) actions.push_back(DbValueText(s.Column(0)));
        return actions;
    }
    // Returns whatever OperationLogForm() holds after the menu command, so null means that no
    // viewer opened. The registration is made once for each frame, which lets a test call this
    // repeatedly.
    TfrmCzrz* OpenViewer(TfrmQoTessimor& frame) {
        // The viewer reaches the menu through the program's wiring, as in the program.
        if (!frame.Commands().Has(show::kOperationLogForm)) RegisterReportWindows(frame.Commands(), &frame);
        frame.RunMenuCommand("dxBarButton27");
        return OperationLogForm();
    }
    // Carries out pending deleteLater() calls at once. No event loop runs between the test's
    // steps, so a closed viewer would otherwise linger.
    void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Tdbm module;
    Tdbm* saved = nullptr;
};

}  // namespace

TEST_F(OperationLogViewerTest, OpensOnceAndAgainAfterClosing) {
    TfrmQoTessimor& frame = Open();
    TfrmCzrz* viewer = OpenViewer(frame);
    ASSERT_NE(viewer, nullptr);
    // A second command hands back the same viewer and adds no second tab.
    EXPECT_EQ(OpenViewer(frame), viewer);
    EXPECT_EQ(frame.TabStrip()->count(), 1);
    EXPECT_EQ(frame.TabStrip()->tabText(0), "日志查询");
    EXPECT_EQ(viewer->gridLog->model()->rowCount(), 3);
    EXPECT_FALSE(frame.StartPageWidget()->isVisibleTo(&frame));

    viewer->btnReturn->click();
    // From here on the old viewer pointer is dangling. The reopened viewer is therefore only
    // checked for null and not compared with it, as it could even get the same address.
    Flush();
    EXPECT_EQ(OperationLogForm(), nullptr);
    EXPECT_EQ(frame.TabStrip()->count(), 0);
    EXPECT_TRUE(frame.StartPageWidget()->isVisibleTo(&frame));
    TfrmCzrz* again = OpenViewer(frame);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frame.TabStrip()->count(), 1);
}

TEST_F(OperationLogViewerTest, WithoutTheAdministrationRightNothingIsDeleted) {
    // Only the first letter differs from the fixture's "YYYYY", so it is this position that
    // governs both delete commands.
    Sys().OperatorRights = "NYYYY";
    TfrmQoTessimor& frame = Open();
    TfrmCzrz* viewer = OpenViewer(frame);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->btnDelete->isEnabled());
    EXPECT_FALSE(viewer->btnDeleteAll->isEnabled());
    // Not through the handlers either.
    viewer->gridLog->setCurrentIndex(viewer->gridLog->model()->index(0, 0));
    // Clicking a disabled button does nothing in Qt, so the handlers are called directly to reach
    // their own check of the right.
    viewer->DeleteRecordClick();
    viewer->DeleteAllClick();
    EXPECT_EQ(Actions().size(), 3u);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(OperationLogForm(), viewer);
}

TEST_F(OperationLogViewerTest, DeleteRecordRemovesTheCurrentRowWithoutAsking) {
    TfrmQoTessimor& frame = Open();
    TfrmCzrz* viewer = OpenViewer(frame);
    // Rows count from 0, so index 1 is the scan entry; the login and the exit must remain.
    viewer->gridLog->setCurrentIndex(viewer->gridLog->model()->index(1, 0));
    viewer->btnDelete->click();
    EXPECT_EQ(Actions(), (std::vector<std::string>{"登录成功", "退出系统"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(viewer->gridLog->model()->rowCount(), 2);
}

TEST_F(OperationLogViewerTest, ClearingAsksAndLeavesOneRow) {
    TfrmQoTessimor& frame = Open();
    TfrmCzrz* viewer = OpenViewer(frame);
    // The answer must be queued before the click, since the box is answered while click() is still
    // running.
    boxes.Queue(IdCancel);
    viewer->btnDeleteAll->click();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "是否清除所有操作日志记录？");
    EXPECT_EQ(boxes.Boxes()[0].caption, "清除日志");
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::ui::Buttons::OkCancel);
    // Cancel leaves both the rows and the open viewer alone.
    EXPECT_EQ(Actions().size(), 3u);
    EXPECT_EQ(OperationLogForm(), viewer);

    boxes.Queue(IdOk);
    viewer->btnDeleteAll->click();
    Flush();
    // The one remaining row is written after the clearing, as the three earlier ones are gone. The
    // viewer then closes by itself and the start page returns.
    EXPECT_EQ(Actions(), std::vector<std::string>{"删除成功"});
    EXPECT_EQ(OperationLogForm(), nullptr);
    EXPECT_TRUE(frame.StartPageWidget()->isVisibleTo(&frame));
}

TEST_F(OperationLogViewerTest, ClearingAnEmptyLogAsksNothing) {
    // Emptied before the viewer opens, so it loads no rows at all.
    module.DAODatabase1()->Execute("DELETE FROM RZ_CZRZ");
    TfrmQoTessimor& frame = Open();
    TfrmCzrz* viewer = OpenViewer(frame);
    viewer->btnDeleteAll->click();
    viewer->btnDelete->click();
    EXPECT_TRUE(boxes.Boxes().empty());
    // No "删除成功" row either: with nothing to clear, the command ends before it logs.
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(OperationLogForm(), viewer);
}
