// The loopback HTTPS service.
#include "tests/peers/TlsPeer.h"

#include <httplib.h>

namespace testpeers {

// Serves HTTPS by handing a certificate-loaded SSLServer to LoopbackServer, which runs it on a
// free port.
TlsPeer::TlsPeer(const std::string& certificateFile, const std::string& keyFile)
    : certificateFile_(certificateFile), keyFile_(keyFile) {}

TlsPeer::~TlsPeer() { Stop(); }

bool TlsPeer::Start() {
    // Unusable certificate or key files make the SSLServer invalid, and Start then returns false.
    return server_.Start(std::make_unique<httplib::SSLServer>(certificateFile_.c_str(), keyFile_.c_str()), 0,
                         [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
}

void TlsPeer::Stop() { server_.Stop(); }

}  // namespace testpeers
