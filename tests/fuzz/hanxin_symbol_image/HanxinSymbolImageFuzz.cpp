// The Han Xin image entry over one window: finder search, candidate records, sampling (corner
// mapping, shifted resampling, alignment net) and decoding. Input: width - 1 and height - 1 (one byte
// each), then grey pixels row by row (missing pixels white); the window is binarised at 128 and
// handed over with its grey image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "hanxin/SymbologyModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::InputReader input(data, size);
    const int width = input.Byte() + 1;
    const int height = input.Byte() + 1;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 255);
    for (std::size_t i = 0; i < grey.size() && i < input.RestSize(); ++i) grey[i] = input.Rest()[i];
    std::vector<std::uint8_t> binary(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) binary[i] = grey[i] < 128 ? 0 : 255;

    hanxin::SymbolImageParams params{};
    params.magic = hanxin::kSymbolImageParamsMagic;
    params.version = hanxin::kParamsVersion;
    params.width = static_cast<std::uint32_t>(width);
    params.stride = static_cast<std::uint32_t>(width);
    params.height = static_cast<std::uint32_t>(height);
    params.image = binary.data();
    params.greyImage = grey.data();
    hanxin::SymbolResult* result = nullptr;
    int count = 0;
    if (hanxin::DecodeSymbolImage(0, 0, &params, &result, &count) == 0) {
        if (result == nullptr || count != 1 || result->length < 0) std::abort();
        hanxin::FreeSymbolResults(result, count);
    }
    return 0;
}
