// Where the certification-service client shows its message boxes and writes its log lines. Both are
// replaceable: the main window routes boxes to the UI layer (onto the main thread) and log lines to
// the daily logs; tests capture them. All texts are UTF-8.
#pragma once

#include <functional>
#include <string>

#include "velto/service/MessageIcon.h"

namespace velto {

// A modal box: the call returns when the operator has closed it. An empty caption shows none.
using MessageBoxHandler = std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)>;

struct ServiceLogSink {
    // The daily log of a category, one line with a title.
    std::function<void(const std::string& title, const std::string& category, const std::string& text)> daily;
    // The daily log of a category inside the given folder.
    std::function<void(const std::string& folder, const std::string& category, const std::string& text)> folder;
    // The submission log of the given folder.
    std::function<void(const std::string& folder, const std::string& text)> submit;
};

// Replaces the handler (an empty one restores the default, which writes the box to stderr).
void SetMessageBoxHandler(MessageBoxHandler handler);
void ShowServiceMessage(const std::string& text, const std::string& caption, MessageIcon icon);

// Replaces the log sink (members left empty drop their lines).
void SetServiceLogSink(ServiceLogSink sink);
void LogDaily(const std::string& title, const std::string& category, const std::string& text);
void LogFolder(const std::string& folder, const std::string& category, const std::string& text);
void LogSubmit(const std::string& folder, const std::string& text);

}  // namespace velto
