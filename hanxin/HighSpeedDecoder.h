// Decodes a Han Xin module matrix whose version, level and mask are known: codeword extraction,
// block correction and data modes.
#pragma once

#include <cstdint>
#include <memory>

#include "hanxin/BitStream2DataDecoder.h"
#include "hanxin/CCodeMatrixExtract.h"

namespace hanxin {

class HighSpeedDecoder {
public:
    // None of the arguments is owned; `info` and `matrix` must outlive Decode.
    HighSpeedDecoder(const VersionInfo& info, int mask, const uint8_t* matrix, int n)
        : info_(info), mask_(mask), matrix_(matrix), n_(n) {}

    // 0, or the first error: -4 (memory), -5 (matrix size), -9 (uncorrectable block), -10 (bad stream).
    int Decode();

    // The decoded bytes after a 0 answer (null and 0 before any decode).
    const uint8_t* Data() const;
    int Length() const;

private:
    const VersionInfo& info_;
    int mask_;
    const uint8_t* matrix_;
    int n_;
    std::unique_ptr<CCodeMatrixExtract> extract_;
    std::unique_ptr<BitStream2DataDecoder> data_;
};

}  // namespace hanxin
