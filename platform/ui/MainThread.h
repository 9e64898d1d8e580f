// Calls from worker threads into the windows: the call runs on the main thread and the worker waits
// until it has run (a blocking queued call), as the worker's synchronised calls do. The main thread
// never waits for a worker, so this cannot deadlock as long as that rule holds.
#pragma once

#include <functional>

namespace platform::ui {

// True on the thread that owns the application object (or when there is none).
bool OnMainThread();

// Runs `call` on the main thread and returns once it has run: directly when called there (or when
// no application object exists), else through a blocking queued call.
void RunOnMainThread(const std::function<void()>& call);

}  // namespace platform::ui
