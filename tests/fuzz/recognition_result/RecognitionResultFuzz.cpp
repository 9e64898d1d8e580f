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
    if (!again || again->cipher != result->cipher || again->code != result->code || again->number != result->number ||
        again->date != result->date || again->buyerId != result->buyerId || again->sellerId != result->sellerId ||
        again->amount != result->amount || again->tax != result->tax || again->machine != result->machine ||
        again->buyerName != result->buyerName || again->sellerName != result->sellerName ||
        again->goods.size() != result->goods.size() || again->confidence != result->confidence)
        std::abort();
    for (std::size_t i = 0; i < result->goods.size(); ++i)
        if (again->goods[i].name != result->goods[i].name || again->goods[i].unit != result->goods[i].unit ||
            again->goods[i].quantity != result->goods[i].quantity)
            std::abort();
    return 0;
}
