// Edits with key filters.
#include "quarn/window/KeyFilterEdit.h"

#include <QKeyEvent>

namespace quarn {

// Puts a caller's filter in front of a line edit: key events and TypeKey both ask it before the
// text changes.
KeyFilterEdit::KeyFilterEdit(QWidget* parent, const QString& name, Filter filter)
    : QLineEdit(parent), filter_(std::move(filter)) {
    setObjectName(name);
}

namespace {
char32_t KeyOf(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) return 8;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return 13;
    const QString text = event->text();
    if (text.isEmpty()) return 0;
    QList<uint> codes = text.toUcs4();
    return codes.isEmpty() ? 0 : static_cast<char32_t>(codes.front());
}
}  // namespace

void KeyFilterEdit::keyPressEvent(QKeyEvent* event) {
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    char32_t key = KeyOf(event);
    // With no filter, a key without text or a shortcut such as Ctrl+C, the event goes straight to
    // QLineEdit.
    if (filter_ && key != 0 && !shortcut && !filter_(key, text(), cursorPosition())) {
        // Accepting stops a refused Enter from travelling on to the parent dialog.
        event->accept();  // dropped
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool KeyFilterEdit::TypeKey(char32_t key) {
    if (filter_ && !filter_(key, text(), cursorPosition())) return false;
    if (key == 8) {
        backspace();
    } else if (key == 13) {
        emit returnPressed();
    } else if (key != 127) {
        // insert replaces a selection and respects maxLength, as typing does.
        insert(QString::fromUcs4(&key, 1));
    }
    return true;
}

}  // namespace quarn
