/*
 * Lets another thread run a function on this object's thread and wait for it. Call queues a task
 * and posts RunPending, which drains the queue; the mutex guards the queue, the flags and the task
 * states, and one condition variable wakes all waiters.
 */
#include "velto/scan/run/MainThreadCalls.h"

#include <QMetaObject>

namespace velto {

MainThreadCalls::MainThreadCalls() = default;

MainThreadCalls::~MainThreadCalls() { Close(); }

// Must not be called on the object's own thread, which would wait for a RunPending it can't get
// to. False means the task was not seen to run.
bool MainThreadCalls::Call(Kind kind, std::function<void()> call) {
    auto task = std::make_shared<Task>(Task{kind, std::move(call)});
    std::unique_lock lock(mutex_);
    if (closed_ || (kind == Kind::Window && !windowAttached_)) return false;
    queue_.push_back(task);
    lock.unlock();
    QMetaObject::invokeMethod(this, [this] { RunPending(); }, Qt::QueuedConnection);
    lock.lock();
    finished_.wait(lock, [&] { return task->done || closed_; });
    return task->ran;
}

void MainThreadCalls::DetachWindow() {
    std::lock_guard lock(mutex_);
    windowAttached_ = false;
}

void MainThreadCalls::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& task : queue_) task->done = true;
    queue_.clear();
    finished_.notify_all();
}

void MainThreadCalls::RunPending() {
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            task = queue_.front();
            queue_.pop_front();
            // Checked again because the window may have been detached after the task was queued.
            if (closed_ || (task->kind == Kind::Window && !windowAttached_)) {
                task->done = true;
                finished_.notify_all();
                continue;
            }
        }
        // Exceptions stay on this side: a failed call counts as run.
        try {
            // Runs without the mutex, so the function may itself call DetachWindow or Close.
            task->call();
        } catch (...) {
        }
        std::lock_guard lock(mutex_);
        task->ran = true;
        task->done = true;
        finished_.notify_all();
    }
}

}  // namespace velto
