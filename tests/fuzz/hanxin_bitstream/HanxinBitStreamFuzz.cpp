// The data bits of a Han Xin symbol after correction: mode indicators, counts, ECI designators and
// every data mode over any bit string (the input's bytes, most significant bit first).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hanxin/BitStream2DataDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // more data bits than the largest symbol holds
    std::vector<std::uint8_t> bits(size * 8);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (data[i / 8] >> (7 - i % 8)) & 1;
    std::vector<std::uint8_t> out;
    const int result = hanxin::BitStream2DataDecoder::DecodeDataBits(bits.data(), static_cast<int>(bits.size()), out);
    if (result != 0 && !out.empty()) std::abort();
    return 0;
}
