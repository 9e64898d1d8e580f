// Strip geometry and Reed-Solomon correction of the function information.
#include "hanxin/FunctionInformation.h"

#include <array>

#include "hanxin/HanxinTypes.h"
#include "hanxin/RsDecoder.h"

namespace hanxin {

namespace {

// Locates the modules of the function information and decodes the word read from them. The two
// functions share no state: the caller samples modules at the positions given by the first and
// passes the collected readings to the second.
constexpr int kCorrectedBits = 28;  // seven 4-bit symbols: three data, four check
constexpr int kCheckBits = 16;
constexpr int kVersionOffset = 20;

int BitsValue(const uint8_t* bits, int first, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | (bits[first + i] & 1);
    return value;
}

}  // namespace

// Each strip is an L of 9 modules and then 8, and each next corner is the previous strip turned a
// quarter clockwise. At corner 0, reading 8 is the bend (8, 8) and reading 9 is (8, 7).
ModulePosition InfoStripModule(int n, int corner, int reading) {
    const bool first = reading < 9;
    const int i = first ? reading : reading - 9;
    switch (corner & 3) {
        case 0: return first ? ModulePosition{i, 8} : ModulePosition{8, 7 - i};
        case 1: return first ? ModulePosition{n - 9, i} : ModulePosition{n - 8 + i, 8};
        case 2: return first ? ModulePosition{n - 1 - i, n - 9} : ModulePosition{n - 9, n - 8 + i};
        default: return first ? ModulePosition{8, n - 1 - i} : ModulePosition{7 - i, n - 9};
    }
}

int DecodeFunctionInformation(const uint8_t readings[kInfoWordLength], int* version, int* level, int* mask) {
    std::array<uint8_t, kCorrectedBits> bits{};
    for (int i = 0; i < kCorrectedBits; ++i) bits[i] = readings[i] & 1;
    // Correction works on the local copy, leaving the readings untouched.
    if (RsDecoder::FunctionInformationDecoder().Decode(bits.data(), kCorrectedBits, kCheckBits) != kOk)
        return kInternalError;
    // Outputs may be null and are written only after a successful correction; a first byte of 21
    // means version 1.
    if (version) *version = BitsValue(bits.data(), 0, 8) - kVersionOffset;
    if (level) *level = BitsValue(bits.data(), 8, 2);
    if (mask) *mask = BitsValue(bits.data(), 10, 2);
    return kOk;
}

}  // namespace hanxin
