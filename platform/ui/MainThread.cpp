// Blocking queued calls onto the main thread.
#include "platform/ui/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::ui {

// Compares the calling thread with the application's to choose between a direct and a queued call.
bool OnMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnMainThread(const std::function<void()>& call) {
    if (OnMainThread()) {
        call();
        return;
    }
    // Capturing by reference works because the worker stays blocked here until the lambda has run.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&call] { call(); }, Qt::BlockingQueuedConnection);
}

}  // namespace platform::ui
