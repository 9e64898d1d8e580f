// The loopback HTTPS service.
#include "tests/peers/TlsPeer.h"

#include <httplib.h>

#include <chrono>

namespace testpeers {

TlsPeer::TlsPeer(const std::string& certificateFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())) {}

TlsPeer::~TlsPeer() { Stop(); }

bool TlsPeer::Start() {
    if (!server_->is_valid()) return false;
    server_->Post(R"(.*)", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the server loop runs would be lost and the loop would never end.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void TlsPeer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace testpeers
