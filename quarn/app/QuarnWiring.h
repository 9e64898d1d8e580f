// Quarn's composition: the main window's commands reach the deduction-service session, the printing,
// warning, spreadsheet and scanning windows, and those parts show their notices, questions, progress
// and period through the main window's own dialogs.
#pragma once

namespace quarn {

class TfrmMain;

void WireMainWindow(TfrmMain& window);

}  // namespace quarn
