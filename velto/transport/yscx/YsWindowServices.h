// What the transport query and result-list windows take from the rest of the program: the progress
// box, the status line and the save dialog. The program wires them at start-up; each has a default
// that works without the main window (tests replace them).
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace velto::transport {

struct YsWindowServices {
    std::function<void(QWidget* owner, const QString& text)> showProgress;
    std::function<void(const QString& text)> setProgressText;
    std::function<void(int position)> setProgressPos;
    std::function<void()> closeProgress;
    std::function<void(const std::string& text)> setStatusText;
    // The file name the operator chooses; empty when the dialog is cancelled.
    std::function<QString(QWidget* owner)> askSaveFileName;
    // The main window's last network check (true: the service was reachable).
    std::function<bool()> networkAvailable;
    // Writes the settings file after the compare-before-print switch changed.
    std::function<void()> saveSettings;
};

// The services in use (defaults until the program or a test replaces members).
YsWindowServices& YsServices();

}  // namespace velto::transport
