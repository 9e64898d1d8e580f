// The posting library's entry point: one request to a service address over HTTP, the reply text into
// the caller's buffer and, when a file path is named, into that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/HttpClient.h"

namespace platform::net {

// Status values of PostData; callers test the low byte for kPostOk.
enum PostStatus : unsigned char {
    kPostFailed = 0,        // no answer (connection refused, time-out, proxy refused)
    kPostOk = 1,
    kPostHttpError = 2,     // the service answered with a status other than 2xx
    kPostReplyTooLarge = 3, // the reply does not fit the buffer with its NUL, passes kMaxReplyBytes, or holds a NUL
    kPostBadArgument = 4,   // a null text or buffer, or no address to post to
    kPostFileError = 5,     // the reply arrived but the reply file could not be written
};

// What PostData takes from the settings rather than from its arguments.
struct PostingSettings {
    std::string proxyUser;
    std::string proxyPassword;
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    // Where a request handed an empty address goes (the service's JSON address).
    std::string emptyAddressUrl;
    HttpTrace trace;  // optional
};

// Settings for calls that do not pass their own.
void SetPostingSettings(PostingSettings settings);
PostingSettings CurrentPostingSettings();

// Posts `request` (NUL-terminated GBK text: a JSON request or a form text) to `url`, through the proxy
// `proxyHost`:`proxyPort` when proxyHost is not empty. On kPostOk the reply text stands NUL-terminated
// in `reply` (replySize bytes, never written past) and, when `replyFile` is a path with a folder, in
// that file, replacing an older one; a bare file name is not written (the caller reads the buffer).
// A reply too long for the buffer is kPostReplyTooLarge, though the named file still receives it whole.
// On any other status `reply` holds the failure's message (UTF-8). The three unused texts of the
// library's entry point are kept so that call sites read as they always have. Never throws.
unsigned char PostData(const char* taxpayerNumber, const char* unused1, const char* unused2, const char* url,
                       const char* proxyHost, std::uint16_t proxyPort, const char* request, char* reply,
                       std::size_t replySize, const char* replyFile, const char* unused3);

// The same with explicit settings instead of the process-wide ones.
unsigned char PostData(const PostingSettings& settings, const char* taxpayerNumber, const char* unused1,
                       const char* unused2, const char* url, const char* proxyHost, std::uint16_t proxyPort,
                       const char* request, char* reply, std::size_t replySize, const char* replyFile,
                       const char* unused3);

// The same with the reply as one whole text: on kPostOk `reply` holds the reply (at most
// kMaxReplyBytes) and the named reply file the same bytes; on any other status `reply` holds the
// failure's message (UTF-8). The form every reader of the reply envelope uses.
unsigned char PostData(const PostingSettings& settings, const char* taxpayerNumber, const char* unused1,
                       const char* unused2, const char* url, const char* proxyHost, std::uint16_t proxyPort,
                       const char* request, std::string& reply, const char* replyFile, const char* unused3);

// Content type of a posted request: JSON for a text that starts with "{", else a form.
std::string RequestContentType(const std::string& request);

}  // namespace platform::net
