// Shared pieces of the settings dialogs: the message call over the rules' messages and the filter that
// lets only backspace, digits and ASCII letters be typed into a password field.
#pragma once

#include <QObject>

#include "velto/mainwindow/setup/SetupRules.h"

class QWidget;

namespace velto {

// Shows a rules message in the system's message box.
void ShowSetupMessage(QWidget* parent, const SetupMessage& message);

// Discards typed keys the service's password rule does not take (pasting is not filtered).
class PasswordKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velto
