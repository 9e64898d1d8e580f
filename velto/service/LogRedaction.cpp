// Redaction of request bodies before they are logged.
#include "velto/service/LogRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/text/AsciiText.h"

namespace velto {

namespace {

// Masks secrets in a request body in one pass from left to right. A body that begins with the
// encoded-form prefix is cut to the prefix and the mask; in other bodies each "=" is found in
// turn, the key is read backwards from it, and the value is masked or kept depending on
// IsSecretKey.
constexpr std::string_view kEncodePrefix = "ENCODE=";
constexpr std::string_view kMask = "***";
constexpr std::array<std::string_view, 4> kSecretKeys = {"passwd", "pwd", "newpwd", "password"};

bool IsSecretKey(std::string_view key) {
    return std::any_of(kSecretKeys.begin(), kSecretKeys.end(), [&](std::string_view secret) {
        return platform::text::EqualsIgnoreAsciiCase(key, secret);
    });
}

bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool EndsValue(char c) { return c == '&' || c == '"' || c == '\''; }

}  // namespace

std::string RedactRequestBody(std::string_view body) {
    if (body.substr(0, kEncodePrefix.size()) == kEncodePrefix) return std::string(kEncodePrefix) + std::string(kMask);
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size()) {
        std::size_t eq = body.find('=', i);
        if (eq == std::string_view::npos) break;
        // The key is the run of key characters before "=", never reaching back past i:
        // "user=ab&pwd=x1&n=2" becomes "user=ab&pwd=***&n=2".
        std::size_t keyStart = eq;
        while (keyStart > i && IsKeyChar(body[keyStart - 1])) --keyStart;
        out.append(body.substr(i, eq + 1 - i));
        std::size_t valueEnd = eq + 1;
        while (valueEnd < body.size() && !EndsValue(body[valueEnd])) ++valueEnd;
        if (IsSecretKey(body.substr(keyStart, eq - keyStart))) {
            out.append(kMask);
            i = valueEnd;
        } else {
            // Goes on right after "=", not after the value, so a key inside a value is still
            // found: "a=pwd=x" becomes "a=pwd=***".
            i = eq + 1;
        }
    }
    out.append(body.substr(std::min(i, body.size())));
    return out;
}

}  // namespace velto
