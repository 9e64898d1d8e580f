// Wiring of the transport batch window into the main window's command table: its show function
// registered under its name (velto/core/ShowFunctions.h). Only this file links the window into the
// program.
#pragma once

class QWidget;

namespace platform::ui {
class CommandTable;
}

namespace velto {

// `owner` is the main window, the owner the show function takes.
void RegisterTransportBatchWindows(platform::ui::CommandTable& commands, QWidget* owner);

}  // namespace velto
