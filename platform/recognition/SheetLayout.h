// Where things stand on a VAT special invoice, in pixels of a 2400 x 1400 sheet at 254 dots an inch
// (the sheet the scan window's image spots are given in; other resolutions scale). The form itself
// (frame, rules, captions) is pre-printed; the values are printed onto it later by the tax printer and
// may sit tens of pixels off their boxes, so a reader looks for each value near its box, not in it.
#pragma once

namespace platform::recognition::sheet {

inline constexpr int kWidth = 2400, kHeight = 1400, kDotsPerInch = 254;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr int Right() const { return x + width; }
    constexpr int Bottom() const { return y + height; }
};

// The outer frame of the form and its long rules across the whole frame.
inline constexpr Box kFrame{100, 260, 2200, 1040};
inline constexpr int kRuleBelowBuyer = 580;   // under the buyer block and the cipher area
inline constexpr int kRuleAboveTotals = 1000;
inline constexpr int kRuleBelowTotals = 1080;
// The short rule left of the cipher area (from the frame's top to kRuleBelowBuyer).
inline constexpr int kCipherAreaRule = 1300;

// The value boxes (the nominal place of each printed value's text line).
inline constexpr Box kCode{300, 60, 520, 60};
inline constexpr Box kNumber{1830, 60, 330, 60};
inline constexpr Box kDate{1880, 180, 420, 56};
inline constexpr Box kMachine{300, 180, 420, 56};
inline constexpr Box kBuyerName{460, 310, 800, 52};
inline constexpr Box kBuyerId{460, 380, 800, 52};
inline constexpr Box kAmount{1560, 1015, 400, 56};
inline constexpr Box kTax{2020, 1015, 260, 56};
inline constexpr Box kSellerName{460, 1100, 800, 52};
inline constexpr Box kSellerId{460, 1170, 800, 52};
// The cipher area: four rows of printed cipher symbols, or the four Han Xin codes.
inline constexpr Box kCipherArea{1310, 330, 980, 240};
inline constexpr int kCipherRowPitch = 58, kCipherFirstRow = 338, kCipherRowHeight = 50;
// Goods lines: name, unit and quantity columns of line i at kGoodsFirstLine + i x kGoodsLinePitch.
inline constexpr int kGoodsFirstLine = 640, kGoodsLinePitch = 48, kGoodsLineHeight = 44, kGoodsLines = 7;
inline constexpr Box kGoodsName{140, 0, 560, 44};
inline constexpr Box kGoodsUnit{900, 0, 140, 44};
inline constexpr Box kGoodsQuantity{1080, 0, 200, 44};

// The part of the sheet the scan window shows for a field: a 900 x 360 view whose top-left corner is
// the field's spot, held inside the sheet as the window holds it. A printed value stands somewhere in
// its field's view, not always on its box.
struct Spot {
    int x = 0, y = 0;
};
inline constexpr int kViewWidth = 900, kViewHeight = 360;
inline constexpr Spot kCipherSpot{1528, 330}, kCodeSpot{200, 50}, kDateSpot{1888, 168}, kNumberSpot{1650, 50},
    kBuyerSpot{400, 300}, kAmountSpot{1500, 1000}, kTaxSpot{2200, 1000}, kSellerSpot{400, 1158};
// How far the tax printer may place its print layer off the form, either way.
inline constexpr int kPrintPlay = 100;

}  // namespace platform::recognition::sheet
