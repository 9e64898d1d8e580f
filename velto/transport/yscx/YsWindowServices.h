// What the transport query and result-list windows take from the rest of the program: the list
// windows' services (progress box, status line, save dialog), the main window's network check and the
// settings file. The program wires them at start-up; each has a default that works without the main
// window (tests replace them).
#pragma once

#include <functional>

#include "platform/ui/ListWindowServices.h"

namespace velto::transport {

struct YsWindowServices : platform::ui::ListWindowServices {
    // The main window's last network check (true: the service was reachable).
    std::function<bool()> networkAvailable;
    // Writes the settings file after the compare-before-print switch changed.
    std::function<void()> saveSettings;
};

// The services in use (defaults until the program or a test replaces members).
YsWindowServices& YsServices();

}  // namespace velto::transport
