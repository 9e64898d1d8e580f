// The recognition result file reader on any bytes: it answers a result or an error, never reads past
// the text, and whatever it accepts is written back and read again to the same result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/recognition/ResultFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::recognition;
    std::string error;
    auto result = ParseRecognitionResult(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!result) return 0;
    auto again = ParseRecognitionResult(FormatRecognitionResult(*result), error);
    if (!again || again->cipher != result->cipher || again->goods.size() != result->goods.size() ||
        again->confidence != result->confidence)
        std::abort();
    return 0;
}
