// What a window that lists rows takes from the rest of its program: the progress box, the status line
// and the save dialog. Each program wires them at start-up; a window's own services add to these.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace platform::ui {

struct ListWindowServices {
    std::function<void(QWidget* owner, const QString& text)> showProgress;
    std::function<void(const QString& text)> setProgressText;
    std::function<void(int position)> setProgressPos;
    std::function<void()> closeProgress;
    std::function<void(const std::string& text)> setStatusText;
    // The file name the operator chooses; empty when the dialog is cancelled.
    std::function<QString(QWidget* owner)> askSaveFileName;

    // Shows the progress box at 0 with a text.
    void StartProgress(QWidget* owner, const QString& text) const {
        showProgress(owner, text);
        setProgressPos(0);
        setProgressText(text);
    }
    // Puts the progress box at 99 and closes it.
    void EndProgress() const {
        setProgressPos(99);
        closeProgress();
    }
};

// Services that do nothing but ask for a file name with a plain save dialog (no filter and no default
// extension: the exports append their own), with the status line given.
ListWindowServices QuietListWindowServices(std::function<void(const std::string& text)> setStatusText);

}  // namespace platform::ui
