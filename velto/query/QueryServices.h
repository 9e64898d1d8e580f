// What the certification query window and the goods-list window take from the rest of the program:
// the list windows' services (progress box, status line, save dialog), the scan window's correction
// mode and a certification-service session. The program wires them at start-up; each has a default
// that works without the main window (tests replace them).
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ListWindowServices.h"

namespace velto {

class CertificationSession;

struct QueryServices : platform::ui::ListWindowServices {
    // Opens the scan window in a mode (10 corrects the invoice at the current row of the query dataset).
    std::function<void(int mode)> showScanForm;
    std::function<std::unique_ptr<CertificationSession>()> newSession;
};

// The services in use (defaults until the program or a test replaces members).
QueryServices& QueryWindowServices();

}  // namespace velto
