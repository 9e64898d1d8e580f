// The program's one set of hooks: a certification-client failure raised on a worker thread, a
// transport error and a data-module message all show their boxes on the main thread through the one
// message-box call, and the data module's status text reaches the main window's status line.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "velto/app/Program.h"
#include "velto/core/ProgramHooks.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/ServiceHooks.h"

using namespace velto;

namespace {

// Runs `work` on a worker thread while the main thread keeps handling events.
void OnWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    for (int i = 0; i < 20000 && !done; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    worker.join();
}

}  // namespace

TEST(ProgramHooks, BoxesRaisedOnAWorkerAreShownOnTheMainThread) {
    testsupport::TempDir home;
    ResetSysParams();
    MainWindowParams params;
    params.programFolder = home.Path() + "/";
    TfrmQoTessimor frame(params);
    Tdbm module;
    InstallMainThreadHooks(&module);
    platform::ui::MessageBoxScript boxes;

    OnWorker([] {
        // Nothing listens on this loopback address: the client reports the failure itself.
        CertificationSettings settings;
        settings.serverUrl = "http://127.0.0.1:1";
        settings.connectTimeoutMs = 2000;
        settings.totalTimeoutMs = 2000;
        CertificationSession session(settings);
        EXPECT_LT(session.rzStatQuery(1916), 0);
    });
    OnWorker([&module] {
        ShowServiceMessage("框架返回错误", "系统提示", MessageIcon::Warning);
        module.ShowMessage("数据库错误", "RuRid9a.mdb", MessageIcon::Error);
        module.SetStatusText("错误: 数据库错误");
    });

    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, "网络连接错误");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::ui::Icon::Error);
    EXPECT_EQ(boxes.Boxes()[1].caption, "系统提示");
    EXPECT_EQ(boxes.Boxes()[2].caption, "RuRid9a.mdb");
    for (const auto& box : boxes.Boxes()) EXPECT_TRUE(box.onMainThread) << box.text.toStdString();
    EXPECT_EQ(frame.StatusPanelText(0), "错误: 数据库错误");

    InstallProgramHooks({}, nullptr);
}
