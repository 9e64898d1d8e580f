// The loopback peers' HTTP plumbing over cpp-httplib.
#include "tests/peers/LoopbackServer.h"

#include <httplib.h>

#include <chrono>

namespace testpeers {

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start(int port, Handler handler, const std::vector<std::string>& paths) {
    return Start(std::make_unique<httplib::Server>(), port, std::move(handler), paths);
}

bool LoopbackServer::Start(std::unique_ptr<httplib::Server> server, int port, Handler handler,
                           const std::vector<std::string>& paths) {
    Stop();
    server_ = std::move(server);
    if (!server_->is_valid()) return false;
    if (paths.empty()) server_->Post(R"(.*)", handler);
    for (const std::string& path : paths) server_->Post(path, handler);
    // The port is this peer's alone: a second peer asking for a port in use fails instead of sharing
    // it (the library's default would let both listen and split the requests between them).
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) return false;
    ended_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        ended_ = true;
    });
    // A stop before the server loop runs would be lost and the loop would never end.
    while (!server_->is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running();
}

void LoopbackServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string LoopbackServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace testpeers
