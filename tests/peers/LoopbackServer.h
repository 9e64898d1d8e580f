// The HTTP plumbing every loopback peer shares: a server on 127.0.0.1 that owns its port alone, runs
// on a thread of its own, and hands each post to the peer's handler.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testpeers {

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers posts to `paths` (every path when empty; any other is 404) with `handler` on 127.0.0.1 at
    // `port` (0 = a free port); false when it cannot bind.
    bool Start(int port, Handler handler, const std::vector<std::string>& paths = {});
    // The same with a server of the caller's making (an HTTPS one); false too when it is not valid.
    bool Start(std::unique_ptr<httplib::Server> server, int port, Handler handler,
               const std::vector<std::string>& paths = {});
    void Stop();
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Url() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    int port_ = 0;
};

}  // namespace testpeers
