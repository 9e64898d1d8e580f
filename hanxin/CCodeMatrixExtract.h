// Reads the codeword bits of a Han Xin module matrix: every data module in reading order (rows top
// to bottom, columns left to right) through the data mask. Also the de-interleaving of the stream.
#pragma once

#include <cstdint>
#include <vector>

#include "hanxin/CCodeMatrixOperator.h"

namespace hanxin {

// True when the data mask inverts the module at 1-based row i and column j.
bool MaskBit(int mask, int i, int j);

// Puts the codewords read from the matrix (stream positions 0, 13, 26, ..., then 1, 14, ...) back
// in stream order: block after block, data before check codewords. `bits` holds one bit a byte.
int DeinterleaveCodewords(uint8_t* bits, int bitCount);

class CCodeMatrixExtract : public CCodeMatrixOperator {
public:
    // `matrix` (n x n bytes, 1 dark, 0 light) and `info` are not owned and are never changed.
    CCodeMatrixExtract(const uint8_t* matrix, int n, const VersionInfo& info, int mask);

    // Answers 0, -4 (no memory) or -5 (the matrix does not fit the version).
    int Extract();

    std::vector<uint8_t>& Bits() { return bits_; }
    int BitCount() const { return static_cast<int>(bits_.size()); }

private:
    const uint8_t* matrix_;
    int matrixSize_;
    int mask_;
    std::vector<uint8_t> bits_;
};

}  // namespace hanxin
