// The loopback HTTP proxy.
#include "tests/peers/LoopbackProxy.h"

#include <httplib.h>


namespace testpeers {
namespace {

// Relays HTTP posts sent in proxy form. Start installs one handler on the LoopbackServer; for each
// post it records the request, checks the credentials, splits the absolute address into host, port
// and path, and sends the body on with a fresh client. Base64 builds the expected credentials. The
// record is shared between the handler and Requests, so both take the mutex.
std::string Base64(const std::string& in) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                     static_cast<unsigned char>(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One or two bytes remain, and the missing bits count as zero: "a" gives "YQ==", and two bytes
    // give three characters and one "=".
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

LoopbackProxy::LoopbackProxy(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

// Stop joins the server thread here, while the mutex and the record that the handler uses still
// exist; both are destroyed before server_.
LoopbackProxy::~LoopbackProxy() { Stop(); }

bool LoopbackProxy::Start() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        ProxiedRequest seen{req.method, req.target, req.get_header_value("Proxy-Authorization")};
        {
            // Recording comes before the credential check, so Requests also shows posts refused
            // with 407 or 400.
            std::lock_guard lock(mutex_);
            requests_.push_back(seen);
        }
        if (!user_.empty() && seen.proxyAuthorization != "Basic " + Base64(user_ + ":" + password_)) {
            res.status = 407;
            res.set_header("Proxy-Authenticate", "Basic realm=\"loopback\"");
            return;
        }
        // Absolute address: http://host:port/path
        const std::string prefix = "http://";
        if (req.target.rfind(prefix, 0) != 0) {
            res.status = 400;
            return;
        }
        std::size_t slash = req.target.find('/', prefix.size());
        std::string hostPort = req.target.substr(prefix.size(), slash - prefix.size());
        std::string path = slash == std::string::npos ? "/" : req.target.substr(slash);
        std::size_t colon = hostPort.rfind(':');
        std::string host = hostPort.substr(0, colon);
        int port = colon == std::string::npos ? 80 : std::stoi(hostPort.substr(colon + 1));
        httplib::Client client(host, port);
        auto answer = client.Post(path.c_str(), req.body, req.get_header_value("Content-Type").c_str());
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
    };
    return server_.Start(0, handler);
}

void LoopbackProxy::Stop() { server_.Stop(); }

std::vector<ProxiedRequest> LoopbackProxy::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace testpeers
