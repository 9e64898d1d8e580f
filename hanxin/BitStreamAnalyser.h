// Splits the corrected data bits of a Han Xin symbol into mode segments and works out how many
// bytes they decode to. Every segment must lie wholly inside the data bits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hanxin/DeMode.h"

namespace hanxin {

class BitStreamAnalyser {
public:
    BitStreamAnalyser(const uint8_t* bits, int dataBits) : bits_(bits), dataBits_(dataBits) {}

    // Answers 0, -4 (no memory) or -10 (a mode indicator of 9-15, an ECI designator of an unknown
    // form, or a segment or unit that would run past the data bits).
    int Analyse();

    const std::vector<std::unique_ptr<DeMode>>& Segments() const { return segments_; }
    int OutputLength() const { return outputLength_; }

private:
    // Reads `count` bits at `position` when they lie inside the data bits.
    bool Read(int position, int count, int& value) const;
    // The end of a run of `width`-bit units after `start` that stops at the first unit >= `endValue`
    // (that unit included); counts units below `endValue` that are not `shiftValue`.
    int UnitRun(int start, int width, int endValue, int shiftValue, int& units, int& lastUnit) const;
    int SkipEciDesignator(int position, int& end) const;

    const uint8_t* bits_;
    int dataBits_;
    std::vector<std::unique_ptr<DeMode>> segments_;
    int outputLength_ = 0;
};

}  // namespace hanxin
