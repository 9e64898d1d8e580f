// What the certification query window and the goods-list window take from the rest of the program:
// the progress box, the status line, the scan window's correction mode, a certification-service
// session and the save dialog. The program wires them at start-up; each has a default that works
// without the main window (tests replace them).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace velto {

class CertificationSession;

struct QueryServices {
    std::function<void(QWidget* owner, const QString& text)> showProgress;
    std::function<void(const QString& text)> setProgressText;
    std::function<void(int position)> setProgressPos;
    std::function<void()> closeProgress;
    std::function<void(const std::string& text)> setStatusText;
    // Opens the scan window in a mode (10 corrects the invoice at the current row of the query dataset).
    std::function<void(int mode)> showScanForm;
    std::function<std::unique_ptr<CertificationSession>()> newSession;
    // The file name the operator chooses; empty when the dialog is cancelled.
    std::function<QString(QWidget* owner)> askSaveFileName;
};

// The services in use (defaults until the program or a test replaces members).
QueryServices& QueryWindowServices();

}  // namespace velto
