// An HTTPS service on 127.0.0.1 with the certificate and key files it is given (for tests that the
// client verifies the service it talks to). It answers every post with "ok".
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace testpeers {

class TlsPeer {
public:
    TlsPeer(const std::string& certificateFile, const std::string& keyFile);
    ~TlsPeer();
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    bool Start();
    void Stop();
    int Port() const { return port_; }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testpeers
