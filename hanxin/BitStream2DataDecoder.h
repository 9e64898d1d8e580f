// From the codeword bits read off a Han Xin symbol to its data bytes: de-interleaving, block-wise
// Reed-Solomon correction over GF(2^8), then the data-mode segments.
#pragma once

#include <cstdint>
#include <vector>

#include "hanxin/VersionInfo.h"

namespace hanxin {

class BitStream2DataDecoder {
public:
    // `bits` (total codewords x 8 bits, one a byte) is corrected in place; neither it nor `info` is
    // owned.
    BitStream2DataDecoder(uint8_t* bits, const VersionInfo& info) : bits_(bits), info_(info) {}

    // 0, -4 (memory), -9 (a block cannot be corrected) or -10 (bad data stream).
    int Decode();

    const std::vector<uint8_t>& Output() const { return output_; }

    // The bytes of corrected data bits (the segments from the start up to `dataBits`): 0, -4 or -10;
    // `out` is empty unless the answer is 0.
    static int DecodeDataBits(const uint8_t* bits, int dataBits, std::vector<uint8_t>& out);

private:
    int CorrectBlocks();
    int CorrectBlock(int offset, const BlockShape& block) const;
    int DecodeSegments();

    uint8_t* bits_;
    const VersionInfo& info_;
    int dataBits_ = 0;
    std::vector<uint8_t> output_;
};

}  // namespace hanxin
