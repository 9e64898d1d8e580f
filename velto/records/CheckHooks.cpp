// The field checks' boxes and log lines, through hooks the program installs once at start.
#include "velto/records/CheckHooks.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace velto::scan {
namespace {

// Passes the checks' error boxes and log lines to installed functions. One set is shared by the
// whole program under a lock; a thread can lay its own over it, and each call merges the two
// member by member.
std::mutex g_hooksLock;
FieldCheckHooks g_hooks;
thread_local const FieldCheckHooks* t_threadHooks = nullptr;

// Returns a copy, so the hook runs after the lock is released: a box left open does not block
// other threads.
FieldCheckHooks CurrentHooks() {
    FieldCheckHooks hooks;
    {
        std::lock_guard<std::mutex> lock(g_hooksLock);
        hooks = g_hooks;
    }
    if (t_threadHooks != nullptr) {
        if (t_threadHooks->errorBox) hooks.errorBox = t_threadHooks->errorBox;
        if (t_threadHooks->folderLog) hooks.folderLog = t_threadHooks->folderLog;
    }
    return hooks;
}

}  // namespace

void SetFieldCheckHooks(FieldCheckHooks hooks) {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_hooks = std::move(hooks);
}

ThreadCheckHooks::ThreadCheckHooks(FieldCheckHooks hooks) : hooks_(std::move(hooks)), previous_(t_threadHooks) {
    t_threadHooks = &hooks_;
}

// Nested objects on one thread must end in reverse order of creation, or the pointer would name
// hooks already destroyed.
ThreadCheckHooks::~ThreadCheckHooks() { t_threadHooks = previous_; }

void ShowCheckError(const std::string& text, const std::string& caption) {
    FieldCheckHooks hooks = CurrentHooks();
    if (hooks.errorBox)
        hooks.errorBox(text, caption);
    else
        std::cerr << caption << ": " << text << '\n';
}

void WriteCheckLog(const std::string& folder, const std::string& category, const std::string& text) {
    FieldCheckHooks hooks = CurrentHooks();
    if (hooks.folderLog) hooks.folderLog(folder, category, text);
}

}  // namespace velto::scan
