// Message boxes of the whole system: one call with the text, caption, buttons and icon the callers
// name, answering with the button numbers the callers compare against. Tests queue the answers and
// read back what would have been shown, without any window appearing.
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "platform/ui/MessageIcon.h"

class QMessageBox;
class QWidget;

namespace platform::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The answers, numbered as the callers' comparisons expect them.
enum Answer : int { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

// Shows a modal box and returns the button chosen. An empty caption means "no title of its own":
// the box then carries the application's title, as every untitled box of the system does.
int MessageBox(QWidget* parent, const QString& text, const QString& caption = {},
               Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

// The width a box's title bar needs to show the whole title: the title's text and room for the
// window's icon and buttons.
int TitleBarWidth(const QMessageBox& box);
// Widens a box whose text is shorter than its title, which a window manager would otherwise cut.
void WidenForTitle(QMessageBox& box);

// While one of these exists every MessageBox call is answered from its queue (or, when the queue is
// empty, with the first button of the box) and recorded instead of shown.
class MessageBoxScript {
public:
    struct Shown {
        QString text;
        QString caption;  // as the box would carry it
        Buttons buttons;
        Icon icon;
        bool onMainThread = true;  // where the call arrived
    };

    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void Queue(int answer) { answers_.push_back(answer); }
    const std::vector<Shown>& Boxes() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    friend int MessageBox(QWidget*, const QString&, const QString&, Buttons, Icon);
    int Answer(const Shown& box);

    std::deque<int> answers_;
    std::vector<Shown> shown_;
    MessageBoxScript* previous_;
};

}  // namespace platform::ui
