// The replaceable message-box and log routes of the certification-service client.
#include "velto/service/ServiceHooks.h"

#include <iostream>
#include <mutex>

namespace velto {

namespace {

// Holds the process-wide message-box handler and log sink and passes calls on to them. The setters
// replace them under one mutex; the show and log functions take a copy under it and call the copy
// after releasing it. A handler may therefore call back into these functions, and an open box does
// not hold up other threads.
std::mutex gHooksMutex;
MessageBoxHandler gMessageBox;
ServiceLogSink gLogSink;

MessageBoxHandler CurrentHandler() {
    std::lock_guard lock(gHooksMutex);
    return gMessageBox;
}

ServiceLogSink CurrentSink() {
    std::lock_guard lock(gHooksMutex);
    return gLogSink;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(gHooksMutex);
    gMessageBox = std::move(handler);
}

void ShowServiceMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    MessageBoxHandler handler = CurrentHandler();
    if (handler) {
        handler(text, caption, icon);
        return;
    }
    // A caption goes in brackets before the text, as in "[caption] text"; an empty one leaves no
    // brackets.
    std::cerr << (caption.empty() ? std::string() : "[" + caption + "] ") << text << '\n';
}

void SetServiceLogSink(ServiceLogSink sink) {
    std::lock_guard lock(gHooksMutex);
    gLogSink = std::move(sink);
}

void LogDaily(const std::string& title, const std::string& category, const std::string& text) {
    ServiceLogSink sink = CurrentSink();
    // An unset member drops the line silently.
    if (sink.daily) sink.daily(title, category, text);
}

void LogFolder(const std::string& folder, const std::string& category, const std::string& text) {
    ServiceLogSink sink = CurrentSink();
    if (sink.folder) sink.folder(folder, category, text);
}

void LogSubmit(const std::string& folder, const std::string& text) {
    ServiceLogSink sink = CurrentSink();
    if (sink.submit) sink.submit(folder, text);
}

}  // namespace velto
