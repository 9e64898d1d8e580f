// Bringing the recognised buyer name, seller name and goods lines of an anti-counterfeit invoice into
// line with the reference texts the certification service returns: punctuation, letter case and
// look-alike characters are repaired, a 9-character mask records what still differs, and the goods
// lines are joined into the GBK text sent as miwen4. Wide texts are UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// The texts of an invoice's names and goods lines that take part (the first 7 lines).
struct InvoiceDetailTexts {
    struct GoodsLine {
        std::u16string name;
        std::u16string unit;
        std::string quantity;  // GBK
    };
    std::u16string buyerName;
    std::u16string sellerName;
    std::array<GoodsLine, 7> goods;
};

// Room of the goods-lines text field, without its NUL.
inline constexpr std::size_t kGoodsLinesTextMaxBytes = 513;

// Finds the first occurrence of pattern in text at or after *start (from the beginning when *start is
// negative). True with *start and *end the first and last position of the match; otherwise false with
// both -1. An empty pattern, or one longer than the searched part, is never found.
bool FindWideSubstring(std::u16string_view text, std::u16string_view pattern, int* start, int* end);

// Over the reference's length: punctuation and separators are taken from the reference, missing
// positions become blanks, and the letter case of a letter is taken from the reference. The
// recognised text grows to the reference's length when it is shorter.
void ReconcileOcrText(std::u16string& recognised, std::u16string_view reference);

// Over the positions both texts have: a recognised character becomes the reference's when one of the
// engine's two alternative candidates for that position equals it, or when the reference character
// and the recognised one or a candidate fall in the same look-alike class (1 I L l; 0 O ０ Ｏ; 9 g; 8 R).
void ResolveOcrConfusions(std::u16string& recognised, std::u16string_view candidates1,
                          std::u16string_view candidates2, std::u16string_view reference);

// Compares the recognised texts with the reference and writes the mask (9 characters "0"/"1": seller
// name, buyer name, goods lines 1 to 7) and the goods-lines text (GBK, at most
// kGoodsLinesTextMaxBytes, cut before a whole line when longer). When exactly one character differs
// in all, the differing field takes the reference text and the mask is all "0". Goods lines are
// compared only when referenceGoods is not empty.
void CompareInvoiceTexts(InvoiceDetailTexts& recognised, const InvoiceDetailTexts& reference,
                         std::u16string_view referenceGoods, std::string& mask, std::string& goodsText);

}  // namespace velto
