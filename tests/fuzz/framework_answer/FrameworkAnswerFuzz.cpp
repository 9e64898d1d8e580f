// The acceptance framework's answer: a code line and a payload from the other side of the exchange.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velto/service/HttpAcceptFramework.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto answer = velto::ParseFrameworkAnswer(body);
    if (!answer) return 0;
    // A parsed answer is a short code line and the rest, byte for byte; the code reads back as
    // the line's number.
    std::size_t line = body.find('\n');
    if (line == std::string_view::npos || line > 11 || answer->payload != body.substr(line + 1)) std::abort();
    if (std::stoll(std::string(body.substr(0, line))) != answer->code) std::abort();
    return 0;
}
