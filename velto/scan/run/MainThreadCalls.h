// The scan worker's way into the main thread: each call is queued to the main thread's event loop and
// the worker blocks until it has run, as a synchronised call does; the main thread never waits for the
// worker. Calls for the window are dropped once the window is gone; a caller that must wait for the
// worker (program exit) serves the queued calls itself, so a blocked worker can never hold it up.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace velto {

class MainThreadCalls : public QObject {
    Q_OBJECT
public:
    enum class Kind { Data, Window };

    // Lives on (and runs its calls in) the thread that creates it: the main thread.
    MainThreadCalls();
    ~MainThreadCalls() override;

    // From the worker: runs `call` on the main thread and waits for it. False when it was not run
    // (the window is gone for a window call, or the run is shutting down).
    bool Call(Kind kind, std::function<void()> call);

    // Main thread: window calls are dropped from now on.
    void DetachWindow();
    // Any thread: every call is refused from now on; a worker waiting on one goes on at once.
    void Close();
    // Main thread: runs the calls queued so far (for a caller that waits for the worker to end).
    void RunPending();

private:
    struct Task {
        Kind kind;
        std::function<void()> call;
        bool done = false;
        bool ran = false;
    };
    void Wake();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool windowAttached_ = true;
    bool closed_ = false;
};

}  // namespace velto
