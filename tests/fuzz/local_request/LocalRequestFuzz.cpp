// The bytes a peer sends the first copy over the local socket: at most one line of bounded length is
// taken, a longer stream is refused, and a request is a raise with a UTF-8 title or a message number
// of at most six digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/SingleInstance.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace platform::win;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view received = fuzzsupport::AsText(data, size);
    const std::size_t limit = static_cast<std::size_t>(kMaxRequestBytes);
    const std::size_t feed = received.substr(0, limit).find('\n');
    std::string line;
    switch (FirstRequestLine(received, line)) {
        case RequestLine::Incomplete:
            if (received.size() >= limit || feed != std::string_view::npos) std::abort();
            return 0;
        case RequestLine::TooLong:
            if (received.size() < limit || feed != std::string_view::npos) std::abort();
            return 0;
        case RequestLine::Complete:
            if (feed == std::string_view::npos || line.size() > feed || line.find('\n') != std::string::npos) std::abort();
            break;
    }
    const LocalRequest request = ParseLocalRequest(line);
    switch (request.kind) {
        case LocalRequest::Kind::None:
            if (!request.title.empty() || request.message != 0) std::abort();
            break;
        case LocalRequest::Kind::Raise:
            if (line.rfind("raise:", 0) != 0 || request.title.size() > 3 * line.size()) std::abort();
            break;
        case LocalRequest::Kind::Message: {
            if (line.rfind("message:", 0) != 0) std::abort();
            const std::string digits = line.substr(8);
            if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(digits) != request.message)
                std::abort();
            break;
        }
    }
    return 0;
}
