// The function information of a Han Xin symbol: where its four 17-module strips lie, and how a
// 34-reading word (one first-half strip, one second-half strip) gives version, level and mask.
#pragma once

#include <cstdint>

namespace hanxin {

constexpr int kInfoStripLength = 17;
constexpr int kInfoWordLength = 2 * kInfoStripLength;

struct ModulePosition {
    int column = 0;
    int row = 0;
};

// Module of reading `reading` (0..16) of the strip beside corner `corner` (0 top left, 1 top right,
// 2 bottom right, 3 bottom left) of an n x n symbol. Corners 0 and 2 carry the first half of the
// word, corners 1 and 3 the second half.
ModulePosition InfoStripModule(int n, int corner, int reading);

// Corrects the first 28 readings (0 or 1 each) as seven 4-bit Reed-Solomon symbols and answers
// version (bits 0-7 minus 20, not range-checked), level (bits 8-9) and mask (bits 10-11): 0, or -1
// when the word cannot be corrected (up to two wrong symbols are corrected).
int DecodeFunctionInformation(const uint8_t readings[kInfoWordLength], int* version, int* level, int* mask);

}  // namespace hanxin
