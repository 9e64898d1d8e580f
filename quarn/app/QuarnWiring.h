// Quarn's composition: the main window's commands reach the deduction-service session, the printing,
// warning, spreadsheet and scanning windows, and those parts show their notices, questions, progress
// and period through the main window's own dialogs.
#pragma once

class QApplication;

namespace quarn {

// Quarn speaks Chinese in Qt's own dialogs too (the buttons of questions, the open, save and print
// dialogs), and its date pickers and calendars name months and days in Chinese.
void UseChineseTexts(QApplication& application);

class TfrmMain;

void WireMainWindow(TfrmMain& window);

// What the main window shows when a scan window has closed: the statistics, and the invoices selected
// and received today that are not yet certified, with the filters set to match.
void ShowAfterScanWindow(TfrmMain& window);

}  // namespace quarn
