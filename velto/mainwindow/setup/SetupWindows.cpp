// The message call and the password key filter of the settings dialogs.
#include "velto/mainwindow/setup/SetupWindows.h"

#include <QKeyEvent>

#include "platform/ui/MessageBox.h"

namespace velto {

// Shows the messages of the setup rules in a message box and screens the characters typed into
// password fields, asking PasswordKeyAccepted about each.
void ShowSetupMessage(QWidget* parent, const SetupMessage& message) {
    platform::ui::MessageBox(parent, QString::fromStdString(message.text), QString::fromStdString(message.caption),
                             platform::ui::Buttons::Ok, message.icon);
}

bool PasswordKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) return false;
        const QString text = key->text();
        // Keys without text, such as the arrows, and the paste shortcut go on to the field;
        // returning true for a refused character swallows the whole key event.
        if (!text.isEmpty() && !key->matches(QKeySequence::Paste)) {
            for (QChar c : text)
                if (!PasswordKeyAccepted(c.unicode())) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velto
