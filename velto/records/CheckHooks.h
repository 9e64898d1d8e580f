// Where the field checks show their error boxes and write their log lines. The program routes boxes
// to the window layer (on the main thread, the caller waiting until the box is closed) and log lines to
// the folder logs; tests capture both. Texts are UTF-8, folders in the system's Windows form.
#pragma once

#include <functional>
#include <string>

namespace velto::scan {

struct FieldCheckHooks {
    // A modal box with an error icon and one OK button.
    std::function<void(const std::string& text, const std::string& caption)> errorBox;
    // One line in the daily log of a category inside a folder.
    std::function<void(const std::string& folder, const std::string& category, const std::string& text)> folderLog;
};

// Replaces the hooks; members left empty fall back to the defaults (boxes to standard error, log
// lines dropped).
void SetFieldCheckHooks(FieldCheckHooks hooks);
// For the calling thread only, while the object lives: the checks run on this thread show their boxes
// and write their log lines through these hooks instead of the program's (a scan worker routes them
// through its own calls into the main thread, which it can drop once its window is gone). Members
// left empty fall back to the program's hooks.
class ThreadCheckHooks {
public:
    explicit ThreadCheckHooks(FieldCheckHooks hooks);
    ~ThreadCheckHooks();
    ThreadCheckHooks(const ThreadCheckHooks&) = delete;
    ThreadCheckHooks& operator=(const ThreadCheckHooks&) = delete;

private:
    FieldCheckHooks hooks_;
    const FieldCheckHooks* previous_;
};

void ShowCheckError(const std::string& text, const std::string& caption);
void WriteCheckLog(const std::string& folder, const std::string& category, const std::string& text);

}  // namespace velto::scan
