// Block correction and segment decoding of one Han Xin codeword stream.
#include "hanxin/BitStream2DataDecoder.h"

#include <algorithm>
#include <new>

#include "hanxin/BitStreamAnalyser.h"
#include "hanxin/CCodeMatrixExtract.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/RsDecoder.h"

namespace hanxin {

// Takes a symbol's codeword bits to bytes in three steps that depend on their order: undo the
// interleaving, correct each block and pack its data to the front, then decode that packed run as
// segments. The steps share the caller's bit array and rewrite it in place, so running this twice
// on one array would de-interleave bits already put in order. The first step that fails ends the
// work.
int BitStream2DataDecoder::Decode() {
    output_.clear();
    if (bits_ == nullptr || info_.totalCodewords <= 0) return kBadArgument;
    int result = DeinterleaveCodewords(bits_, info_.totalCodewords * 8);
    if (result != kOk) return result;
    result = CorrectBlocks();
    if (result != kOk) return result;
    return DecodeSegments();
}

int BitStream2DataDecoder::CorrectBlock(int offset, const BlockShape& block) const {
    const int result = RsDecoder::DataBlockDecoder().Decode(bits_ + offset, block.codewords * 8,
                                                           (block.codewords - block.data) * 8);
    return result == kOk ? kOk : kUnreadable;
}

int BitStream2DataDecoder::CorrectBlocks() {
    int offset = 0, dataOffset = 0;
    for (const BlockShape& block : info_.blocks) {
        if (offset + block.codewords > info_.totalCodewords) return kBadArgument;
        const int result = CorrectBlock(offset * 8, block);
        if (result != kOk) return result;
        // the data of all blocks one after another from the start of the array
        std::copy(bits_ + offset * 8, bits_ + (offset + block.data) * 8, bits_ + dataOffset * 8);
        // The two offsets drift apart by each block's check codewords: with blocks of 10 codewords
        // holding 6 data, the second is read from codeword 10 and packed at 6.
        offset += block.codewords;
        dataOffset += block.data;
    }
    dataBits_ = info_.dataCodewords * 8;
    return kOk;
}

int BitStream2DataDecoder::DecodeSegments() { return DecodeDataBits(bits_, dataBits_, output_); }

int BitStream2DataDecoder::DecodeDataBits(const uint8_t* bits, int dataBits, std::vector<uint8_t>& out) {
    out.clear();
    BitStreamAnalyser analyser(bits, dataBits);
    int result = analyser.Analyse();
    if (result != kOk) return result;
    try {
        out.reserve(static_cast<std::size_t>(analyser.OutputLength()));
        for (const auto& segment : analyser.Segments()) {
            result = segment->Decode(out);
            if (result != kOk) {
                // Segments append straight to out, so a late failure must also drop what earlier
                // ones wrote.
                out.clear();
                return result;
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return kNoMemory;
    }
    return kOk;
}

}  // namespace hanxin
