// An HTTPS service on 127.0.0.1 with the certificate and key files it is given (for tests that the
// client verifies the service it talks to). It answers every post with "ok".
#pragma once

#include <string>

#include "tests/peers/LoopbackServer.h"

namespace testpeers {

class TlsPeer {
public:
    TlsPeer(const std::string& certificateFile, const std::string& keyFile);
    ~TlsPeer();
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    bool Start();
    void Stop();
    int Port() const { return server_.Port(); }

private:
    std::string certificateFile_, keyFile_;
    LoopbackServer server_;
};

}  // namespace testpeers
