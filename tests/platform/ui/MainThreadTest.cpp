// Calls from a worker thread run on the main thread while the worker waits for them.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"

using namespace platform::ui;

TEST(MainThread, AWorkersCallRunsOnTheMainThreadAndTheWorkerWaits) {
    MessageBoxScript boxes;
    QThread* mainThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    bool boxShownBeforeReturn = false;
    std::thread worker([&] {
        EXPECT_FALSE(OnMainThread());
        RunOnMainThread([&] {
            ranOn = QThread::currentThread();
            MessageBox(nullptr, QStringLiteral("网络连接错误"), QStringLiteral("提示"), Buttons::Ok, Icon::Error);
        });
        // The call has run when RunOnMainThread returns.
        boxShownBeforeReturn = boxes.Boxes().size() == 1;
        returned = true;
    });
    for (int i = 0; i < 5000 && !returned; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_TRUE(boxShownBeforeReturn);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].onMainThread);

    // On the main thread the call runs at once.
    bool direct = false;
    RunOnMainThread([&] { direct = true; });
    EXPECT_TRUE(direct);
}
