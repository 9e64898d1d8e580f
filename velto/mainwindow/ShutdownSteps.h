// What Velto does when its main window goes, once ProgramClosing is set: save the settings, log the
// exit and, when the automatic backup is on, back the open database up.
#pragma once

namespace velto {

void RunShutdownSteps(bool autoBackup);

}  // namespace velto
