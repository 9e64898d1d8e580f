// Every subsystem's windows into the main window's command table, each through its own wiring file
// (one folder per subsystem under velto/app), so that a new window touches only its subsystem's file.
#pragma once

class QWidget;

namespace platform::ui {
class CommandTable;
}

namespace velto {

void RegisterProgramWindows(platform::ui::CommandTable& commands, QWidget* owner);

}  // namespace velto
