// The message call and the password key filter of the settings dialogs.
#include "velto/mainwindow/setup/SetupWindows.h"

#include <QKeyEvent>

#include "platform/ui/MessageBox.h"

namespace velto {

void ShowSetupMessage(QWidget* parent, const SetupMessage& message) {
    platform::ui::Icon icon = platform::ui::Icon::None;
    switch (message.icon) {
        case MessageIcon::Information: icon = platform::ui::Icon::Information; break;
        case MessageIcon::Warning:
        case MessageIcon::Exclamation: icon = platform::ui::Icon::Warning; break;
        case MessageIcon::Error: icon = platform::ui::Icon::Error; break;
        case MessageIcon::None: break;
    }
    platform::ui::MessageBox(parent, QString::fromStdString(message.text), QString::fromStdString(message.caption),
                             platform::ui::Buttons::Ok, icon);
}

bool PasswordKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) return false;
        const QString text = key->text();
        if (!text.isEmpty() && !key->matches(QKeySequence::Paste)) {
            for (QChar c : text)
                if (!PasswordKeyAccepted(c.unicode())) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velto
