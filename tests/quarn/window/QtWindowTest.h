// The application object of Quarn's window tests and a helper that acts on the modal window once it
// is shown.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "tests/platform/ui/QtTestApp.h"

namespace quarntest {

// Runs `act` on the active modal window as soon as the event loop of its exec() runs.
inline void WhenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

}  // namespace quarntest
