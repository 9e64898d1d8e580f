// Message boxes over QMessageBox with the scripting hook for tests.
#include "platform/ui/MessageBox.h"

#include "platform/ui/MainThread.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace platform::ui {
namespace {

// Translates a call in the program's own buttons and icons into a QMessageBox, and the button
// pressed back into the program's numbers. While a script exists the call goes to it instead and
// no box is built. This pointer holds the script in force; each script remembers the one before
// it, so they nest like a stack.
MessageBoxScript* activeScript = nullptr;

// The answer of a script whose queue has run out: a YesNoCancel box gives IdYes, which is 6.
int FirstButton(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return IdOk;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return IdYes;
    case Buttons::RetryCancel: return IdRetry;
    case Buttons::AbortRetryIgnore: return IdAbort;
    }
    return IdOk;
}

QMessageBox::StandardButtons QtButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning:
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Qt numbers its buttons with its own flag values, so a result of exec() must pass through here
// before callers compare it.
int FromQt(int button) {
    switch (button) {
    case QMessageBox::Ok: return IdOk;
    case QMessageBox::Cancel: return IdCancel;
    case QMessageBox::Abort: return IdAbort;
    case QMessageBox::Retry: return IdRetry;
    case QMessageBox::Ignore: return IdIgnore;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    }
    return IdCancel;  // closed with Escape or the close box
}

QString ApplicationTitle() {
    QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// Room beside the title for the window icon and the close, minimise and maximise buttons.
constexpr int kTitleBarChrome = 160;

}  // namespace

// Measured in the box's own font: a title 200 pixels wide gives 360.
int TitleBarWidth(const QMessageBox& box) {
    return box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarChrome;
}

// Call it after the title is set, since the width is taken once. The spacer is 0 high and goes in
// a new last row spanning every column, so it adds width without moving the text or buttons. A box
// whose layout is not a grid is left as it is.
void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    // QMessageBox sizes itself from its text; a spacer row across the grid holds the width.
    grid->addItem(new QSpacerItem(TitleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

MessageBoxScript::MessageBoxScript() : previous_(activeScript) { activeScript = this; }

// Scripts must end in the reverse order of their creation, or the pointer would return to one that
// is already gone.
MessageBoxScript::~MessageBoxScript() { activeScript = previous_; }

// Records the box first, then takes the oldest queued answer. With 6 and 2 queued, the first two
// boxes get IdYes and IdCancel and the third its first button. A queued number is returned without
// a check against the box's buttons.
int MessageBoxScript::Answer(const Shown& box) {
    shown_.push_back(box);
    if (answers_.empty()) return FirstButton(box.buttons);
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    QString title = caption.isEmpty() ? ApplicationTitle() : caption;
    // The title is settled before this branch, so a script records the application's title for an
    // untitled call.
    if (activeScript != nullptr) return activeScript->Answer({text, title, buttons, icon, OnMainThread()});
    QMessageBox box(QtIcon(icon), title, text, QtButtons(buttons), parent);
    WidenForTitle(box);
    return FromQt(box.exec());
}

}  // namespace platform::ui
