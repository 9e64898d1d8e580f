// The Han Xin error-correction characteristics and alignment parameters as the symbology's
// standard tabulates them: the raw rows from which VersionLib builds its records.
#pragma once

#include <cstddef>

namespace hanxin {

struct BlockRow {
    int version;
    int level;
    int blocks;     // number of blocks of this shape
    int codewords;  // codewords per block
    int data;       // data codewords per block
    int t;          // correctable errors per block
};

constexpr int kVersionCount = 84;
constexpr int kLevelCount = 4;

// Rows of one version and level are consecutive, in the order of their blocks in the stream.
extern const BlockRow kBlockRows[];
extern const std::size_t kBlockRowCount;

// Alignment parameters r and k by version - 1; versions without alignment patterns have r = n, k = 0.
extern const int kAlignmentR[kVersionCount];
extern const int kAlignmentK[kVersionCount];

}  // namespace hanxin
