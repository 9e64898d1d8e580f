// Decodes a whole Han Xin module matrix: reads version, level and mask from the matrix's own
// function information, then decodes the data with a HighSpeedDecoder.
#pragma once

#include <cstdint>
#include <memory>

#include "hanxin/HighSpeedDecoder.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

class SymbolDecoder {
public:
    // `matrix`: width x height bytes, rows in order, 1 dark, 0 light. Answers 0; -5 (no matrix, not
    // square, smaller than 23 x 23, or not the size its version states); -2 (no function information
    // decodes to a version in the table); or the error of the data decoding.
    int Decode(const uint8_t* matrix, int width, int height);

    const uint8_t* Data() const { return decoder_ ? decoder_->Data() : nullptr; }
    int Length() const { return decoder_ ? decoder_->Length() : 0; }
    // Version, level and mask of the last matrix whose function information decoded.
    int Version() const { return info_.version; }
    int Level() const { return info_.level; }
    int Mask() const { return mask_; }

private:
    VersionInfo info_;
    int mask_ = 0;
    std::unique_ptr<HighSpeedDecoder> decoder_;
};

}  // namespace hanxin
