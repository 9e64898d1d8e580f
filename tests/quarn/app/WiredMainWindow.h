// Quarn's main window as the program composes it (its notices, questions and service steps wired to
// it), shown on the local data: the session start has tests of its own.
#pragma once

#include <QApplication>
#include <memory>

#include "quarn/app/QuarnWiring.h"
#include "quarn/window/TfrmMain.h"

namespace quarntest {

inline std::unique_ptr<quarn::TfrmMain> OpenWiredMainWindow() {
    auto window = std::make_unique<quarn::TfrmMain>();
    quarn::WireMainWindow(*window);
    window->Wait = [](int) {};
    window->Commands().RegisterQuery(quarn::commands::kInit, [](int) { return 1; });
    window->show();
    QApplication::processEvents();
    return window;
}

}  // namespace quarntest
