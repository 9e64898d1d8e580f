// The main window keeps its size while the query window shows rows in it, and after it closes: the
// status line that follows the window's width must not widen the window it follows.
#include <QElapsedTimer>

#include "tests/velto/query/WindowFixture.h"
#include "velto/mainwindow/TfrmQoTessimor.h"
#include "velto/query/rules/QueryModes.h"

namespace {

using namespace querytest;

class MainWindowSize : public QueryWindowTest {
protected:
    void SetUp() override {
        QueryWindowTest::SetUp();
        savedMain = platform::ui::DocumentHost::Main();
    }
    void TearDown() override {
        platform::ui::DocumentHost::SetMain(savedMain);
        QueryWindowTest::TearDown();
    }
    static void ProcessEventsFor(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    platform::ui::DocumentHost* savedMain = nullptr;
};

TEST_F(MainWindowSize, StaysPutWithTheQueryWindowOpenAndAfter) {
    for (int i = 1; i <= 40; ++i) Insert(Invoice(QString::number(i).rightJustified(8, '0').toStdString()));
    velto::MainWindowParams params;
    params.programFolder = Folder();
    velto::TfrmQoTessimor frame(params);
    platform::ui::DocumentHost::SetMain(&frame);
    frame.show();
    delete window;  // the fixture's own window, in a frame of its own
    velto::ShowQueryForm(&frame, velto::query::kModeQuery);
    ASSERT_NE(velto::frmQuery, nullptr);
    velto::frmQuery->dtfromTick->setChecked(false);
    velto::frmQuery->dtto2Tick->setChecked(false);
    velto::frmQuery->btnQuery->trigger();
    ASSERT_EQ(velto::frmQuery->LocalQueryCount(), 40);
    QCoreApplication::processEvents();
    // The size the frame took to hold the window (its status line shown); from here on it holds.
    const QSize before = frame.size();
    ProcessEventsFor(2000);
    EXPECT_EQ(frame.size(), before);

    velto::frmQuery->dxBarButton6->trigger();
    ProcessEventsFor(300);
    EXPECT_EQ(velto::frmQuery, nullptr);
    // The start page shown again may ask for height of its own; the width is the window's.
    EXPECT_EQ(frame.width(), before.width());
}

}  // namespace
