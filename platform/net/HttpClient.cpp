// HTTP posts over libcurl for the certification and transfer services.
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/text/AsciiText.h"

namespace platform::net {
namespace {

// No service answer comes near this; a larger body is refused rather than held in memory.

void GlobalInit() {
    static std::once_flag once;
    // libcurl's global set-up must be finished before a handle is made; call_once makes clients
    // constructed at the same time on other threads wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer collects. WriteBody sets overflow before it breaks the transfer off, since
// libcurl then reports a plain write error and Post could not tell an oversized body from another
// failure.
struct Sink {
    std::string body;
    bool overflow = false;
};

// Called by libcurl for each piece of the body, in order. Returning a count other than the one
// offered makes libcurl abort the transfer. The sum is tested before the append, so a body of
// exactly 67108864 bytes passes and one byte more is refused.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t n = size * count;
    if (sink->body.size() + n > kMaxReplyBytes) {
        sink->overflow = true;
        return 0;
    }
    sink->body.append(data, n);
    return n;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    return platform::text::StartsWithIgnoreAsciiCase(line, prefix);
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const auto& trace = *static_cast<const HttpTrace*>(user);
    // The piece has a length and no closing NUL, and may hold several lines: "A: 1\r\nB: 2\r\n"
    // reaches the trace as "A: 1" and then "B: 2".
    std::string_view all(data, size);
    while (!all.empty()) {
        std::size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (StartsWithNoCase(line, "Proxy-Authorization:") || StartsWithNoCase(line, "Authorization:")) continue;
        trace(line);
    }
    return 0;
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) { GlobalInit(); }

HttpReply HttpClient::Post(const std::string& url, std::string_view body, const std::string& contentType) const {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        reply.error = "cannot start an HTTP session";
        return reply;
    }
    Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    // A header named without a value is taken out of the request: otherwise libcurl may send
    // Expect: 100-continue with a larger body and hold the body back for an interim answer.
    headers = curl_slist_append(headers, "Expect:");
    for (const std::string& line : settings_.extraHeaders) headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, so body must stay alive until curl_easy_perform returns;
    // the size goes separately because a string_view need not end in a NUL.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
    if (settings_.stallTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // libcurl counts in whole seconds here: 2500 ms becomes 2, and 400 ms would become 0,
        // which switches the check off, so 1 is the least.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, settings_.stallTimeoutMs / 1000));
    }
    // Only the settings choose a proxy: the environment's proxy variables are not consulted.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (settings_.proxyHost.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, settings_.proxyHost.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(settings_.proxyPort));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (!settings_.proxyUser.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, settings_.proxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, settings_.proxyPassword.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }
    if (trace_) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &trace_);
    }

    CURLcode rc = curl_easy_perform(curl);
    // No option set above makes a bad HTTP status a failure, so a 404 also comes back as CURLE_OK:
    // exchanged is true and Ok() false.
    if (rc == CURLE_OK) {
        reply.exchanged = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.body = std::move(sink.body);
    } else if (sink.overflow) {
        reply.tooLarge = true;
        reply.error = "the reply is larger than 64 MB";
    } else {
        // libcurl does not fill the buffer for every error; its general text for the code stands
        // in then.
        reply.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

}  // namespace platform::net
