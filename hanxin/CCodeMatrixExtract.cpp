// Unmasking and reading the data modules, and the codeword de-interleaving.
#include "hanxin/CCodeMatrixExtract.h"

#include <new>

#include "hanxin/HanxinTypes.h"

namespace hanxin {

namespace {

// Collects the codeword bits from a module matrix and, as a separate step, restores their stream
// order. The extractor draws the version's function map to tell data modules from patterns and
// undoes the mask as it reads. Its bits come out still interleaved, so DeinterleaveCodewords has
// to run before blocks are corrected.
constexpr int kInterleavePeriod = 13;

}  // namespace

bool MaskBit(int mask, int i, int j) {
    switch (mask) {
        case 1: return (i + j) % 2 == 0;
        case 2: return ((i + j) % 3 + j % 3) % 2 == 0;
        case 3: return (i % j + j % i + i % 3 + j % 3) % 2 == 0;
        default: return false;
    }
}

// With 30 codewords, the first four read go to positions 0, 13, 26 and 1. The copy is needed
// because writing in place would overwrite codewords not yet moved.
int DeinterleaveCodewords(uint8_t* bits, int bitCount) {
    const int total = bitCount / 8;
    std::vector<uint8_t> copy;
    try {
        copy.assign(bits, bits + static_cast<std::size_t>(total) * 8);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    int read = 0;
    for (int start = 0; start < kInterleavePeriod; ++start) {
        for (int position = start; position < total; position += kInterleavePeriod, ++read) {
            for (int b = 0; b < 8; ++b) bits[position * 8 + b] = copy[static_cast<std::size_t>(read * 8 + b)];
        }
    }
    return kOk;
}

CCodeMatrixExtract::CCodeMatrixExtract(const uint8_t* matrix, int n, const VersionInfo& info, int mask)
    : CCodeMatrixOperator(info), matrix_(matrix), matrixSize_(n), mask_(mask) {}

int CCodeMatrixExtract::Extract() {
    if (matrix_ == nullptr || matrixSize_ != n_ || info_.totalCodewords <= 0) return kBadArgument;
    std::vector<uint8_t> map;
    try {
        bits_.assign(static_cast<std::size_t>(info_.totalCodewords) * 8, 0);
        DrawFunctionMap(map);
    } catch (const std::bad_alloc&) {
        bits_.clear();
        return kNoMemory;
    }
    std::size_t next = 0;
    for (int row = 0; row < n_ && next < bits_.size(); ++row) {
        for (int column = 0; column < n_ && next < bits_.size(); ++column) {
            const std::size_t index = static_cast<std::size_t>(row * n_ + column);
            if (map[index] != kDataModule) continue;
            const bool dark = matrix_[index] != 0;
            // A dark module under an inverting mask reads as 0. Counting rows and columns from 1
            // also keeps mask 3 from dividing by zero.
            bits_[next++] = static_cast<uint8_t>(dark != MaskBit(mask_, row + 1, column + 1));
        }
    }
    return kOk;
}

}  // namespace hanxin
