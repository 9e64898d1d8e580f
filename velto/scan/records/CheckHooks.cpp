// The field checks' boxes and log lines, through hooks the program installs once at start.
#include "velto/scan/records/CheckHooks.h"

#include <iostream>
#include <mutex>

namespace velto::scan {
namespace {

std::mutex g_hooksLock;
FieldCheckHooks g_hooks;

FieldCheckHooks CurrentHooks() {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return g_hooks;
}

}  // namespace

void SetFieldCheckHooks(FieldCheckHooks hooks) {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_hooks = std::move(hooks);
}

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
