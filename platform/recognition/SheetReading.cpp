/*
 * Turns a sheet's doubts into a bit mask and a list of names, both walking the fields by
 * FieldIndex through FieldAt, so its switch, the name table and the enum must keep one order.
 */
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// With code (bit 1) and tax (bit 7) doubtful the mask is 2 + 128 = 130; a doubtful machine number
// adds 256, clear of the field bits.
unsigned SheetReading::DoubtMask() const {
    unsigned mask = 0;
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldAt(*this, i).doubtful) mask |= 1u << i;
    if (machine.doubtful) mask |= 1u << kMachineDoubt;
    return mask;
}

std::string SheetReading::DoubtNames() const {
    std::string names;
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldAt(*this, i).doubtful) names += (names.empty() ? "" : ",") + std::string(FieldName(i));
    if (machine.doubtful) names += names.empty() ? "machine" : ",machine";
    return names;
}

const char* FieldName(int index) {
    static const char* const names[kFieldCount] = {"cipher", "code", "number", "date", "buyer_id", "seller_id", "amount", "tax"};
    return index >= 0 && index < kFieldCount ? names[index] : "";
}

FieldReading& FieldAt(SheetReading& r, int index) {
    return const_cast<FieldReading&>(FieldAt(static_cast<const SheetReading&>(r), index));
}

const FieldReading& FieldAt(const SheetReading& r, int index) {
    switch (index) {
        case kFieldCipher: return r.cipher;
        case kFieldCode: return r.code;
        case kFieldNumber: return r.number;
        case kFieldDate: return r.date;
        case kFieldBuyerId: return r.buyerId;
        case kFieldSellerId: return r.sellerId;
        case kFieldAmount: return r.amount;
        // Index 7 lands here, and so does an index out of range, for which FieldName gives an
        // empty string.
        default: return r.tax;
    }
}

}  // namespace platform::recognition
