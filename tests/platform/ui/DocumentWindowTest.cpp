// The document-window protocol against a frame that records what it is asked to do.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "platform/ui/DocumentWindow.h"
#include "tests/platform/ui/QtTestApp.h"

using platform::ui::DocumentHost;
using platform::ui::DocumentWindow;

namespace {

// Runs real DocumentWindow widgets in a frame that logs register and unregister calls and keeps
// the flags the windows switch. The tests open windows, close or delete them, and read log and
// flags afterwards: the start page gives way to the first document and returns with the last one
// gone, the status line the other way round.
class RecordingHost : public DocumentHost {
public:
    void AddDocumentWindow(QWidget* window) override {
        QMdiSubWindow* sub = area.addSubWindow(window);
        // Without this attribute a closed subwindow is only hidden, and it would stay in the
        // area's list.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    bool RegisterChildWindow(QWidget*, const QString& caption) override {
        calls << "register " + caption;
        // A caption is held once however often it is registered, so the count is of distinct
        // captions.
        if (!captions.contains(caption)) captions << caption;
        return true;
    }
    void UnregisterChildWindow(const QString& caption) override {
        calls << "unregister " + caption;
        captions.removeAll(caption);
    }
    int ChildWindowCount() const override { return static_cast<int>(captions.size()); }
    void SetStartPageVisible(bool visible) override { startPage = visible; }
    void SetStatusLineVisible(bool visible) override { statusLine = visible; }
    bool IsProgramClosing() const override { return closing; }

    QMdiArea area;
    QStringList calls;
    QStringList captions;
    bool startPage = true;
    bool statusLine = false;
    bool closing = false;
};

}  // namespace

TEST(DocumentWindow, CreationAndCloseFollowTheProtocol) {
    RecordingHost host;
    auto* first = new DocumentWindow(host, "日志查询");
    EXPECT_FALSE(host.startPage);
    EXPECT_TRUE(host.statusLine);
    auto* second = new DocumentWindow(host, "结果查询");
    first->ShowDocument();
    second->ShowDocument(true);

    QPointer<QWidget> firstGuard(first);
    first->CloseDocument();
    // No event loop runs here, so the posted delete has to be delivered by hand before the guard
    // can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_FALSE(host.startPage);  // another window is still open
    EXPECT_TRUE(host.statusLine);

    // Closing the window itself (not its frame) takes the frame away too.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.area.subWindowList().isEmpty());
    EXPECT_TRUE(host.startPage);
    EXPECT_FALSE(host.statusLine);
    EXPECT_EQ(host.calls, QStringList({"register 日志查询", "register 结果查询", "unregister 日志查询",
                                       "unregister 结果查询"}));
}

TEST(DocumentWindow, DestroyedWithoutCloseLeavesUnlessTheProgramIsEnding) {
    RecordingHost host;
    auto* window = new DocumentWindow(host, "IE浏览器");
    // Deleting the frame destroys the window inside it with no close request, so unregistering
    // cannot depend on a close event.
    delete window->parentWidget();
    EXPECT_EQ(host.calls.last(), "unregister IE浏览器");
    EXPECT_TRUE(host.startPage);

    auto* late = new DocumentWindow(host, "统计查询");
    host.closing = true;
    // Drops the entries logged so far, so that whatever the log holds afterwards comes from the
    // destruction.
    host.calls.clear();
    delete late->parentWidget();
    EXPECT_TRUE(host.calls.isEmpty());  // the frame may be half gone: nothing is touched
}
