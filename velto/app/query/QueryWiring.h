// Wiring of the local certification query window and its goods-list window into the main window's command table: each show function registered under its
// name (velto/core/ShowFunctions.h). Only this file links those windows into the program.
#pragma once

class QWidget;

namespace platform::ui {
class CommandTable;
}

namespace velto {

// `owner` is the main window, the owner the show functions take.
void RegisterQueryWindows(platform::ui::CommandTable& commands, QWidget* owner);

}  // namespace velto
