// One Han Xin version at one error-correction level: symbol size, alignment parameters and the
// error-correction blocks in the order they follow one another in the codeword stream.
#pragma once

#include <vector>

namespace hanxin {

struct BlockShape {
    int codewords = 0;  // codewords of the block
    int data = 0;       // data codewords of the block
    int t = 0;          // correctable errors, (codewords - data) / 2
};

struct VersionInfo {
    int version = 0;  // 1..84
    unsigned char level = 0;  // 0..3
    int totalCodewords = 0;
    int dataCodewords = 0;
    int blockCount = 0;
    int size = 0;  // n = 21 + 2 x version modules a side
    int r = 0;     // alignment parameters: r = n and k = 0 when the version has no alignment patterns
    int k = 0;
    int m = 0;     // alignment intervals, (n - r) / k, 0 when k is 0
    std::vector<BlockShape> blocks;
};

}  // namespace hanxin
