// What the loopback-service commands share: the "--port" value and running until the clerk stops them.
#pragma once

#include <signal.h>

#include <string>

namespace velto_tool {

// Reads a "--port" value, a number from 0 to 65535 (0 = a free port): 0 when it is one, else the exit
// code of Fail with the reason.
int ParsePort(const std::string& text, int& port);

// Blocks SIGINT and SIGTERM from its making on; made before any thread starts, so that only Wait
// receives them.
class StopSignals {
public:
    StopSignals();
    // Returns when one of the two arrives.
    void Wait();

private:
    sigset_t set_;
};

}  // namespace velto_tool
