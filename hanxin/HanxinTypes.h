// Result codes and the rounding rule shared by every stage of the Han Xin decoder.
// Routines answer 0 or one of the negative codes below; nothing else crosses a stage boundary.
#pragma once

#include <cmath>

namespace hanxin {

enum ErrorCode : int {
    kOk = 0,
    kInternalError = -1,     // an internal step failed (e.g. an uncorrectable Reed-Solomon word)
    kNothingFound = -2,      // no symbol found, or none decodable
    kNullPointer = -3,       // null record or result pointer
    kNoMemory = -4,
    kBadArgument = -5,       // bad argument or size
    kBadMagic = -6,          // wrong magic number of a record
    kOutsideImage = -7,      // point outside the image
    kBadRecordVersion = -8,  // wrong record version
    kUnreadable = -9,        // unreadable (function information, uncorrectable block)
    kBadDataStream = -10,    // bad data stream
};

// Truncation toward zero, held inside the int range: a degenerate mapping can put a point at
// infinity, and converting such a double is undefined.
inline int TruncateToInt(double value) {
    constexpr double kLimit = 2147483647.0;
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return 2147483647;
    if (value <= -kLimit) return -2147483647;
    return static_cast<int>(value);
}

// Coordinates are rounded by adding one half and truncating toward zero (also for negative values,
// which the sampling geometry relies on).
inline int RoundHalfUp(double value) { return TruncateToInt(value + 0.5); }

}  // namespace hanxin
