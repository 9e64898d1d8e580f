// The acceptance framework's Linux form over the HTTP client.
#include "velto/service/HttpAcceptFramework.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/text/Base64.h"
#include "platform/text/TextCodec.h"
#include "velto/service/AcceptTransport.h"

namespace velto {

namespace {

// Carries the acceptance framework's calls as HTTP posts and turns each answer into a return code
// with either a payload or an error text. Sending, uploading and content transfer meet in
// Exchange, which asks for the endpoint, posts the body and splits the answer; the two calls that
// start from a file load it whole first. A payload reaches the caller's file or buffer only after
// code 0. Encoding and decoding work locally in Base64, without the network.
constexpr char kContentType[] = "application/octet-stream";
// Longest code line: a sign and ten digits.
constexpr std::size_t kMaxCodeLength = 11;

// For messages composed here in UTF-8. The buffer is zeroed and the GBK text limited to one byte
// less than its size, so a terminating NUL always remains.
void SetError(AcceptFramework::ErrorText& errorText, const std::string& utf8) {
    errorText.fill('\0');
    std::string gbk = platform::text::CutGbk(platform::text::Utf8ToGbk(utf8), errorText.size() - 1);
    std::memcpy(errorText.data(), gbk.data(), gbk.size());
}

// For text that arrives from the other side already in GBK and so must not be converted again. It
// is used up to its first NUL, or whole if it has none.
void SetErrorBytes(AcceptFramework::ErrorText& errorText, std::string_view gbk) {
    errorText.fill('\0');
    std::string cut = platform::text::CutGbk(std::string(gbk.substr(0, gbk.find('\0'))), errorText.size() - 1);
    std::memcpy(errorText.data(), cut.data(), cut.size());
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush belongs to the result: data still in the stream's buffer could otherwise fail to
    // be written in the destructor, where nobody would notice.
    return static_cast<bool>(out.flush());
}

// The usable size of a caller's buffer: its span, no more than the size word says.
std::size_t Room(std::span<char> buffer, std::int32_t sizeWord) {
    // A buffer of 100 with a size word of 40 gives 40, and a word of 0 or less gives 0, so a
    // negative word never turns into a huge unsigned size.
    return std::min<std::size_t>(buffer.size(), sizeWord > 0 ? static_cast<std::size_t>(sizeWord) : 0);
}

std::string Joined(const std::string& address, const char* operation) {
    std::string url = address;
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes are removed first, so an address with or without them leads to the same
    // path.
    return url + "/acceptframework/" + operation;
}

// The proxy's password stays on this machine: this framework goes through the proxy itself, and the
// other side has no use for it.
std::string WithoutProxyPassword(std::string_view techMessage) {
    std::string message(techMessage);
    static const std::string open = "<proxyAuthPassword>", close = "</proxyAuthPassword>";
    std::size_t a = message.find(open);
    if (a == std::string::npos) return message;
    std::size_t b = message.find(close, a + open.size());
    // Only the text between the tags goes; the tags stay, so the element is still there, but
    // empty.
    if (b != std::string::npos) message.erase(a + open.size(), b - a - open.size());
    return message;
}

}  // namespace

// Strict about the first line: it must end in a line feed, be 1 to 11 characters long and hold
// digits after an optional minus. A lone "-" and a leading "+" are refused.
std::optional<FrameworkAnswer> ParseFrameworkAnswer(std::string_view body) {
    std::size_t end = body.find('\n');
    if (end == std::string_view::npos || end == 0 || end > kMaxCodeLength) return std::nullopt;
    std::string_view line = body.substr(0, end);
    std::size_t digits = line.front() == '-' ? 1 : 0;
    if (digits == line.size()) return std::nullopt;
    for (std::size_t i = digits; i < line.size(); ++i)
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc() || ptr != line.data() + line.size()) return std::nullopt;
    // Checked in the wider type before narrowing: 4294967296 has only ten digits and would
    // otherwise wrap to 0, which means success.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // Everything after the first line feed is payload, which may be empty or contain further line
    // feeds.
    return FrameworkAnswer{static_cast<std::int32_t>(value), std::string(body.substr(end + 1))};
}

std::string FrameworkRequestBody(std::string_view techMessage, std::string_view data) {
    // Counts bytes, not characters, so the receiver can split message and data without a
    // separator. Message "<a/>" with data "xy" gives 4, a line feed, then "<a/>xy".
    std::string body = std::to_string(techMessage.size());
    body += '\n';
    body.append(techMessage);
    body.append(data);
    return body;
}

HttpAcceptFramework::HttpAcceptFramework(std::function<AcceptFrameworkEndpoint()> endpoint)
    : endpoint_(std::move(endpoint)) {}

std::int32_t HttpAcceptFramework::Exchange(const char* operation, std::string_view techMessage,
                                           std::string_view data, std::string& payload,
                                           ErrorText& errorText) const {
    // An unset function counts the same as an empty address.
    AcceptFrameworkEndpoint endpoint = endpoint_ ? endpoint_() : AcceptFrameworkEndpoint{};
    if (endpoint.address.empty()) {
        SetError(errorText, "acceptance framework not installed");
        return kFrameworkUnavailable;
    }
    platform::net::HttpClient client(endpoint.http);
    // The password is taken out before the body is built, so the byte count in front matches the
    // shortened message.
    platform::net::HttpReply reply = client.Post(Joined(endpoint.address, operation),
                    FrameworkRequestBody(WithoutProxyPassword(techMessage), data), kContentType);
    if (!reply.exchanged) {
        SetError(errorText, "受理框架连接失败：" + reply.error);
        return kFrameworkNetworkDown;
    }
    if (!reply.Ok()) {
        SetError(errorText, "受理框架应答状态：" + std::to_string(reply.status));
        // The HTTP status itself becomes the code, so a status of 503 returns 503.
        return static_cast<std::int32_t>(reply.status);
    }
    std::optional<FrameworkAnswer> answer = ParseFrameworkAnswer(reply.body);
    if (!answer) {
        SetError(errorText, "受理框架应答格式错误");
        return kFrameworkBadOutput;
    }
    // The payload of a non-zero code is an error text, so it goes to errorText and the caller's
    // payload stays as it was.
    if (answer->code != 0) {
        SetErrorBytes(errorText, answer->payload);
        return answer->code;
    }
    payload = std::move(answer->payload);
    return 0;
}

std::int32_t HttpAcceptFramework::ExchangeFile(const char* operation, std::string_view techMessage,
                                               const std::string& path, std::string& payload,
                                               ErrorText& errorText) const {
    errorText.fill('\0');
    std::string bytes;
    // An unreadable file ends the call before anything is sent.
    if (!ReadWhole(path, bytes)) {
        SetError(errorText, "文件无法读取：" + path);
        return kFrameworkBadOutput;
    }
    return Exchange(operation, techMessage, bytes, payload, errorText);
}

std::int32_t HttpAcceptFramework::SendData(std::string_view techMessage, std::string_view data,
                                           const std::string& outputPath, ErrorText& errorText) {
    // Cleared up front, so a successful call leaves an empty error text.
    errorText.fill('\0');
    std::string payload;
    std::int32_t code = Exchange("send", techMessage, data, payload, errorText);
    if (code != 0) return code;
    // With an empty path the reply is dropped and the call still succeeds. A write failure comes
    // after the other side has answered with code 0, so repeating the call sends the data a second
    // time.
    if (!outputPath.empty() && !WriteWhole(outputPath, payload)) {
        SetError(errorText, "应答文件无法写入：" + outputPath);
        return kFrameworkBadOutput;
    }
    return 0;
}

std::int32_t HttpAcceptFramework::UploadFile(std::string_view techMessage, const std::string& filePath,
                                             std::span<char> answer, std::int32_t& answerLength,
                                             ErrorText& errorText) {
    std::string payload;
    std::int32_t code = ExchangeFile("upload", techMessage, filePath, payload, errorText);
    if (code != 0) return code;
    // A long answer is shortened to fit and the call still returns 0.
    CopyUploadAnswer(payload, answer, answerLength);
    return 0;
}

void CopyUploadAnswer(std::string_view payload, std::span<char> answer, std::int32_t& answerLength) {
    // Worked out first, because the length word is both the size on entry and the result on
    // return.
    const std::size_t room = Room(answer, answerLength);
    if (room == 0) return;
    // Keeps one byte for the NUL: with a word of 10 and a payload of 25 bytes, 9 are copied and
    // the word becomes 9.
    const std::size_t n = std::min(payload.size(), room - 1);
    std::fill(answer.begin(), answer.end(), '\0');
    std::memcpy(answer.data(), payload.data(), n);
    answerLength = static_cast<std::int32_t>(n);
}

std::int32_t HttpAcceptFramework::EncodeData(std::string_view data, std::span<char> out, std::int32_t& outSize) {
    std::string encoded = platform::text::Base64EncodeText(data);
    std::size_t room = Room(out, outSize);
    // The terminating NUL needs room too, so 12 encoded characters require 13 bytes. If they do
    // not fit, neither the buffer nor the size word is changed. The size returned does not count
    // the NUL.
    if (encoded.size() + 1 > room) return kFrameworkBadOutput;
    std::memcpy(out.data(), encoded.data(), encoded.size());
    out[encoded.size()] = '\0';
    outSize = static_cast<std::int32_t>(encoded.size());
    return 0;
}

std::int32_t HttpAcceptFramework::SendContentFile(std::string_view techMessage, const std::string& contentPath,
                                                  const std::string& replyPath, ErrorText& errorText) {
    std::string payload;
    std::int32_t code = ExchangeFile("content", techMessage, contentPath, payload, errorText);
    if (code != 0) return code;
    // Unlike SendData, this writes without testing for an empty path, so the caller has to name a
    // reply file.
    if (!WriteWhole(replyPath, payload)) {
        SetError(errorText, "应答文件无法写入：" + replyPath);
        return kFrameworkBadOutput;
    }
    return 0;
}

std::int32_t HttpAcceptFramework::DecodeText(std::string_view encoded, std::span<char> out, std::int32_t& outSize) {
    // Only the alphabet and the fill: anything else is not this framework's encoding.
    for (char c : encoded) {
        // Spaces and line breaks are refused as well, so wrapped text must be joined before the
        // call.
        bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
        if (!alphabet) return kFrameworkBadOutput;
    }
    // Base64 comes in groups of four characters. The upper limit keeps the conversion of the
    // length to int from overflowing.
    if (encoded.size() % 4 != 0 || encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
        return kFrameworkBadOutput;
    const int count = static_cast<int>(encoded.size());
    std::vector<unsigned char> decoded(static_cast<std::size_t>(platform::text::Base64DecodedCapacity(count)) + 1);
    // A string_view need not end in NUL, so the text is copied to get a terminated one for the
    // decoder.
    std::string text(encoded);
    int n = count == 0 ? 0 : platform::text::Base64Decode(decoded.data(), text.c_str(), count);
    std::size_t room = Room(out, outSize);
    // No NUL is added here, so the result may fill the buffer completely: 8 characters without
    // fill decode to 6 bytes and fit a room of 6. Callers must go by outSize.
    if (n < 0 || static_cast<std::size_t>(n) > room) return kFrameworkBadOutput;
    std::memcpy(out.data(), decoded.data(), static_cast<std::size_t>(n));
    outSize = n;
    return 0;
}

}  // namespace velto
