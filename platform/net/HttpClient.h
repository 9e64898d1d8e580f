// The one HTTP client of the system, over libcurl: posts a body to an address, through the configured
// proxy, with connect and total time-outs. HTTPS peers are verified with libcurl's defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// The longest answer body taken from a service: far above any reply or query result (a month's
// detail query is some megabytes), and a bound on what a broken or hostile peer can make us hold.
inline constexpr std::size_t kMaxReplyBytes = 64u << 20;

struct HttpSettings {
    std::string proxyHost;          // empty = no proxy
    std::uint16_t proxyPort = 80;
    std::string proxyUser;          // with proxyPassword: basic proxy authentication
    std::string proxyPassword;      // never logged
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    // When above 0: an answer that stalls (no byte received) this long fails, however long it runs.
    long stallTimeoutMs = 0;
    // Further request header lines ("Name: value").
    std::vector<std::string> extraHeaders;
};

struct HttpReply {
    bool exchanged = false;  // an HTTP answer arrived (any status)
    long status = 0;         // HTTP status of the answer
    std::string body;        // the answer's body bytes
    std::string error;       // why there is no answer (libcurl's text), empty when exchanged
    bool tooLarge = false;   // the answer's body passed kMaxReplyBytes and was not taken

    // A 2xx answer.
    bool Ok() const { return exchanged && status >= 200 && status < 300; }
};

// Receives libcurl's informational lines (connection, proxy, request and answer header lines);
// bodies never pass through it, and a proxy or server authorisation header is dropped first.
using HttpTrace = std::function<void(std::string_view line)>;

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings);

    // Sets a trace for the following requests (tests and diagnostics).
    void SetTrace(HttpTrace trace) { trace_ = std::move(trace); }

    // Posts body with the given content type. Never throws.
    HttpReply Post(const std::string& url, std::string_view body, const std::string& contentType) const;

private:
    HttpSettings settings_;
    HttpTrace trace_;
};

}  // namespace platform::net
