// Extraction then bit-stream decoding; the matrix is never altered, so a retry with another mask
// reads the same modules.
#include "hanxin/HighSpeedDecoder.h"

#include <new>

#include "hanxin/HanxinTypes.h"

namespace hanxin {

int HighSpeedDecoder::Decode() {
    try {
        data_.reset();
        extract_ = std::make_unique<CCodeMatrixExtract>(matrix_, n_, info_, mask_);
        int result = extract_->Extract();
        if (result != kOk) return result;
        data_ = std::make_unique<BitStream2DataDecoder>(extract_->Bits().data(), info_);
        return data_->Decode();
    } catch (const std::bad_alloc&) {
        data_.reset();
        return kNoMemory;
    }
}

const uint8_t* HighSpeedDecoder::Data() const {
    return data_ ? data_->Output().data() : nullptr;
}

int HighSpeedDecoder::Length() const {
    return data_ ? static_cast<int>(data_->Output().size()) : 0;
}

}  // namespace hanxin
