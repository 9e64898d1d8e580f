// An HTTP proxy on 127.0.0.1 for tests: it takes absolute-address requests, asks for basic
// authentication when given credentials, records what it saw and forwards each request to its target.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/LoopbackServer.h"

namespace testpeers {

struct ProxiedRequest {
    std::string method;
    std::string target;              // the request line's address, absolute for a proxy
    std::string proxyAuthorization;  // the header as received
};

class LoopbackProxy {
public:
    // With a user, requests without the matching basic credentials are refused with 407.
    LoopbackProxy(std::string user = {}, std::string password = {});
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    bool Start();
    void Stop();
    int Port() const { return server_.Port(); }
    std::vector<ProxiedRequest> Requests() const;

private:
    std::string user_, password_;
    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::vector<ProxiedRequest> requests_;
};

}  // namespace testpeers
