// What was read from one scanned sheet: each printed field with its confidence and whether it is
// doubtful, the printed cipher cell by cell (symbol, confidence, place on the page), the names and
// goods lines, and the page the places refer to.
#pragma once

#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"

namespace platform::recognition {

struct GoodsLine {
    std::string name, unit, quantity;  // UTF-8
};

// The positions of the field flags: a doubtful field fails its flag.
enum FieldIndex : int {
    kFieldCipher = 0,
    kFieldCode = 1,
    kFieldNumber = 2,
    kFieldDate = 3,
    kFieldBuyerId = 4,
    kFieldSellerId = 5,
    kFieldAmount = 6,
    kFieldTax = 7,
    kFieldCount = 8,
};

// The bit of the doubt mask past the field flags: the machine number (printed with a 112-character
// cipher) could not be read surely. It has no flag of its own; the sheet goes to the operator.
inline constexpr int kMachineDoubt = 8;

struct FieldReading {
    std::string value;   // as stored: date "yymmdd", amounts without the currency sign
    int confidence = 0;  // 0 to 100
    bool doubtful = true;
};

// A cipher cell read below this confidence is doubtful (the editor draws it in the doubtful colour).
inline constexpr int kConfidentCipherCell = 75;

struct CipherCell {
    char symbol = ' ';
    int confidence = 0;  // 0 to 100
    int x = 0, y = 0, width = 0, height = 0;  // on `page`
};

struct SheetReading {
    int result = 0;  // the sheet result (0 read)
    FieldReading cipher, code, number, date, buyerId, sellerId, amount, tax;
    FieldReading machine{"", 0, false};  // none printed is not in doubt
    std::vector<CipherCell> cells;  // one per cipher character, or empty
    std::string buyerName, sellerName;  // UTF-8
    std::vector<GoodsLine> goods;
    platform::image::GreyImage page;  // the page the cells lie on (turned upright)

    // The doubtful fields as a mask of FieldIndex bits, and kMachineDoubt.
    unsigned DoubtMask() const;
    // Their names ("code", "amount", ..., "machine") in flag order, comma-separated.
    std::string DoubtNames() const;
};

// The names of the fields in flag order, as the tool prints them.
const char* FieldName(int index);
FieldReading& FieldAt(SheetReading& reading, int index);
const FieldReading& FieldAt(const SheetReading& reading, int index);

}  // namespace platform::recognition
