// The acceptance framework on Linux. The tax authority's library reaches the service through a
// channel opened with the taxpayer's tax-control device; Linux has no such device, so this form
// carries the same technical messages over HTTP(S) to the configured acceptance address, where the
// framework's own side (the loopback certification service in tests and the demo) answers them.
//
// The exchange. Every call is one POST, over the one HTTP client (TLS verified, time-outs):
//
//   <address>/acceptframework/send     entry 8: technical message and data text
//   <address>/acceptframework/upload   entry 9: technical message and the bytes of the file to upload
//   <address>/acceptframework/content  entry 10: technical message and the bytes of the content file
//
//   Content-Type: application/octet-stream
//   body:  <decimal byte count of the technical message> "\n" <technical message> <data bytes>
//
// The answer is HTTP 200 with the body
//
//   <decimal code, optionally signed> "\n" <payload>
//
// where code 0 means success and the payload is the reply file's bytes (send, content) or the answer
// text (upload); a non-zero code is the framework's error code and the payload its error text (GBK).
// No answer at all is the framework's "network unreachable" code; an answer with another HTTP status
// gives that status as the code; an answer whose first line is not a code gives kFrameworkBadOutput.
//
// The message goes as composed, except that the proxy's password is left out (this side goes through
// the proxy itself). Entries 18 and 19 (encoding and decoding of transport batch data) are local: standard Base64.
// Without an acceptance address every call fails with kFrameworkUnavailable, as on a machine where
// the framework is not installed.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "velto/service/AcceptFramework.h"

namespace velto {

// The framework's code when its channel cannot reach the other side ("网络不通。").
inline constexpr std::int32_t kFrameworkNetworkDown = -960011120;

// Where the framework reaches its other side, read at each call.
struct AcceptFrameworkEndpoint {
    std::string address;  // e.g. "https://host:port"; empty = no framework
    platform::net::HttpSettings http;
};

// An answer of the exchange, split into its code and payload.
struct FrameworkAnswer {
    std::int32_t code = 0;
    std::string payload;
};

// Splits an answer body; nullopt when its first line is not a decimal code that fits 32 bits.
std::optional<FrameworkAnswer> ParseFrameworkAnswer(std::string_view body);

// Copies an upload's answer text into the caller's buffer: at most the buffer's size less one byte
// (the length word holds the size on entry; a word of 0 or less, or an empty buffer, takes nothing),
// the rest of the buffer zeroed, and the count copied into the length word.
void CopyUploadAnswer(std::string_view payload, std::span<char> answer, std::int32_t& answerLength);

// The request body of one call: the message's byte count, a line feed, the message, the data.
std::string FrameworkRequestBody(std::string_view techMessage, std::string_view data);

class HttpAcceptFramework final : public AcceptFramework {
public:
    explicit HttpAcceptFramework(std::function<AcceptFrameworkEndpoint()> endpoint);

    std::int32_t SendData(std::string_view techMessage, std::string_view data, const std::string& outputPath,
                          ErrorText& errorText) override;
    std::int32_t UploadFile(std::string_view techMessage, const std::string& filePath, std::span<char> answer,
                            std::int32_t& answerLength, ErrorText& errorText) override;
    std::int32_t EncodeData(std::string_view data, std::span<char> out, std::int32_t& outSize) override;
    std::int32_t SendContentFile(std::string_view techMessage, const std::string& contentPath,
                                 const std::string& replyPath, ErrorText& errorText) override;
    std::int32_t DecodeText(std::string_view encoded, std::span<char> out, std::int32_t& outSize) override;

private:
    // One exchange; on success `payload` holds the answer's payload, else errorText the reason.
    std::int32_t Exchange(const char* operation, std::string_view techMessage, std::string_view data,
                          std::string& payload, ErrorText& errorText) const;
    // The same with the bytes of a file as the data.
    std::int32_t ExchangeFile(const char* operation, std::string_view techMessage, const std::string& path,
                              std::string& payload, ErrorText& errorText) const;

    std::function<AcceptFrameworkEndpoint()> endpoint_;
};

}  // namespace velto
