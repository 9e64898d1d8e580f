// Result codes and the rounding rule shared by every stage of the Han Xin decoder.
// Routines answer 0 or one of the negative codes below; nothing else crosses a stage boundary.
#pragma once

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

// Coordinates are rounded by adding one half and truncating toward zero (also for negative values,
// which the sampling geometry relies on).
inline int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

}  // namespace hanxin
