// The cipher area of a scanned page: band search, the threshold attempts, window split and the four
// symbol reads. Input: mode and scanner class (one byte: low bit mode 0 or 2, next bits the class),
// width and height (16-bit little-endian each, cut to 1..800 and 1..400), then grey pixels row by row
// (missing pixels white).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "hanxin/CipherAreaDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::InputReader input(data, size);
    const std::uint8_t choice = input.Byte();
    const int mode = (choice & 1) != 0 ? 2 : 0;
    const int scannerClass = (choice >> 1) % 6;
    const int width = input.Little16() % 800 + 1;
    const int height = input.Little16() % 400 + 1;
    std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height, 255);
    for (std::size_t i = 0; i < page.size() && i < input.RestSize(); ++i) page[i] = input.Rest()[i];

    std::vector<std::uint8_t> payloads(hanxin::kCipherCodes * hanxin::kPayloadSlotSize);
    std::int32_t lengths[hanxin::kCipherCodes] = {};
    hanxin::Point corners[hanxin::kCipherCodes] = {};
    const int result = hanxin::DecodeCipherAreaCodes(page.data(), width, height, width, payloads.data(), lengths,
                                                     corners, mode, scannerClass);
    if (result == hanxin::kAllCodesRead)
        for (std::int32_t length : lengths)
            if (length < 0 || length > hanxin::kPayloadSlotSize) std::abort();
    return 0;
}
