// Reed-Solomon decoding in place over GF(2^m) for words held one bit per byte: corrects up to t
// wrong symbols of a word with 2t check symbols (roots alpha^1 .. alpha^2t).
#pragma once

#include <cstdint>

#include "hanxin/GaloisField.h"

namespace hanxin {

class RsDecoder {
public:
    explicit RsDecoder(int m);

    // `bits` holds `bitCount` bits (0 or 1 a byte); every m bits, most significant first, are one
    // symbol, the first symbol the coefficient of the highest power; the last `checkBits` bits are
    // check symbols. Answers 0 (no error, or all corrected in place), -1 (uncorrectable: the word
    // is left unchanged) or -5 (a length the field cannot hold). Keeps no state between calls, so
    // one decoder may serve several threads.
    int Decode(uint8_t* bits, int bitCount, int checkBits) const;

    const GaloisField& Field() const { return field_; }

    // The process-wide decoders: GF(2^4) for the function information, GF(2^8) for data blocks.
    // Built on first use, safely from any thread.
    static const RsDecoder& FunctionInformationDecoder();
    static const RsDecoder& DataBlockDecoder();

private:
    GaloisField field_;
};

}  // namespace hanxin
