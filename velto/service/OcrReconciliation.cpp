// Text repairs of recognised invoice names against the service's reference texts, and the mask and
// goods-lines text the anti-counterfeit certification request carries.
#include "velto/service/OcrReconciliation.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/text/TextCodec.h"

namespace velto {

namespace {

// "¤" separates the fields and lines of the goods-lines text.
constexpr std::string_view kGoodsSeparatorGbk = "\xA1\xE8";

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsFullwidthLetter(char16_t c) { return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A); }
bool IsFullwidthDigit(char16_t c) { return c >= 0xFF10 && c <= 0xFF19; }
// Looks at single UTF-16 units, so an ideograph stored as a surrogate pair does not count and
// ReconcileOcrText takes it from the reference like punctuation.
bool IsCjkIdeograph(char16_t c) { return c >= 0x4E00 && c <= 0x9FBF; }

// Characters the recognition reads as text; everything else is punctuation or a separator.
bool IsTextCharacter(char16_t c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || IsCjkIdeograph(c) || IsFullwidthDigit(c) || IsFullwidthLetter(c);
}

// The first GBK byte of the character at position i, upper-cased as ASCII. All fullwidth forms share
// their first byte, so a recognised fullwidth character matches any reference fullwidth letter.
int FirstGbkByteUpper(std::u16string_view text, std::size_t i) {
    // A surrogate pair is converted as a whole, since one half alone is not a character.
    std::size_t n = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
    std::string gbk = platform::text::Utf8ToGbk(platform::text::Utf16ToUtf8(text.substr(i, n)));
    // No byte value equals -1, so a character without a GBK form cannot match a reference letter.
    if (gbk.empty()) return -1;
    return std::toupper(static_cast<unsigned char>(gbk[0]));
}

constexpr std::u16string_view kLookAlikeClasses[] = {
    u"1ILl",
    u"0O\uFF10\uFF2F",
    u"9g",
    u"8R",
};

// Zero is what At returns for a missing position and must not match a class.
bool InClass(std::u16string_view klass, char16_t c) { return c != 0 && klass.find(c) != std::u16string_view::npos; }

char16_t At(std::u16string_view text, std::size_t i) { return i < text.size() ? text[i] : 0; }

// Differing positions over the reference's length; a shorter recognised text differs at each missing
// position.
int CountDifferences(std::u16string_view recognised, std::u16string_view reference) {
    int count = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (At(recognised, i) != reference[i]) ++count;
    return count;
}

std::string ToGbk(std::u16string_view text) { return platform::text::Utf8ToGbk(platform::text::Utf16ToUtf8(text)); }

// The goods-lines text of the lines before the first empty one; lines that would overflow the field
// are left out whole, and the count in front says how many are in.
std::string GoodsLinesText(const InvoiceDetailTexts& texts) {
    std::vector<std::string> lines;
    for (const auto& line : texts.goods) {
        // Stops at the first empty line instead of skipping it, so filled lines after a gap are
        // not sent.
        if (line.name.empty() && line.unit.empty() && line.quantity.empty()) break;
        // A name of one blank keeps its line from counting as empty but is sent as an empty field:
        // with no unit and quantity the line is just two separators.
        std::string text = line.name == u" " ? std::string() : ToGbk(line.name);
        text += kGoodsSeparatorGbk;
        text += ToGbk(line.unit);
        text += kGoodsSeparatorGbk;
        text += line.quantity;
        lines.push_back(std::move(text));
    }
    // Starts with all lines and drops one from the end until the text fits, rebuilding it each
    // time so that the leading count matches. No separator follows the count. If even the first
    // line is too long the result is empty.
    for (std::size_t count = lines.size(); count > 0; --count) {
        std::string joined = std::to_string(count);
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) joined += kGoodsSeparatorGbk;
            joined += lines[k];
        }
        if (joined.size() <= kGoodsLinesTextMaxBytes) return joined;
    }
    return {};
}

}  // namespace

bool FindWideSubstring(std::u16string_view text, std::u16string_view pattern, int* start, int* end) {
    std::size_t from = (start == nullptr || *start < 0) ? 0 : static_cast<std::size_t>(*start);
    std::size_t found = std::u16string_view::npos;
    // The order of the tests matters: the unsigned subtraction would wrap if from lay beyond the
    // end of the text.
    if (!pattern.empty() && from <= text.size() && pattern.size() <= text.size() - from) found = text.find(pattern, from);
    if (found == std::u16string_view::npos) {
        if (start) *start = -1;
        if (end) *end = -1;
        return false;
    }
    if (start) *start = static_cast<int>(found);
    // The end is inclusive: "BC" in "ABCD" gives start 1 and end 2.
    if (end) *end = static_cast<int>(found + pattern.size() - 1);
    return true;
}

void ReconcileOcrText(std::u16string& recognised, std::u16string_view reference) {
    for (std::size_t i = 0; i < reference.size(); ++i) {
        char16_t r = reference[i];
        // The zero is only a placeholder; the same pass replaces it with the reference's
        // punctuation or a blank.
        if (i >= recognised.size()) recognised.push_back(0);
        if (!IsTextCharacter(r)) {
            recognised[i] = r;
            continue;
        }
        if (recognised[i] == 0) recognised[i] = u' ';
        // Only reference letters are repaired here, "a" against "A" becoming "A"; differing digits
        // and ideographs stay as recognised.
        if ((IsAsciiLetter(r) || IsFullwidthLetter(r)) &&
            FirstGbkByteUpper(recognised, i) == FirstGbkByteUpper(reference, i))
            recognised[i] = r;
    }
}

void ResolveOcrConfusions(std::u16string& recognised, std::u16string_view candidates1,
                          std::u16string_view candidates2, std::u16string_view reference) {
    std::size_t n = std::min(recognised.size(), reference.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t r = reference[i], c = recognised[i], a1 = At(candidates1, i), a2 = At(candidates2, i);
        if (c == r) continue;
        // A candidate that equals the reference settles the position before the look-alike classes
        // are tried.
        if (a1 == r || a2 == r) {
            recognised[i] = r;
            continue;
        }
        for (std::u16string_view klass : kLookAlikeClasses) {
            // The reference character itself must be in the class. With reference "0", recognised
            // "Q" and candidate "O", the second class matches and the position becomes "0".
            if (InClass(klass, r) && (InClass(klass, c) || InClass(klass, a1) || InClass(klass, a2))) {
                recognised[i] = r;
                break;
            }
        }
    }
}

// Counts the differences over all fields before changing anything, because the single-character
// repair depends on the total and not on one field.
void CompareInvoiceTexts(InvoiceDetailTexts& recognised, const InvoiceDetailTexts& reference,
                         std::u16string_view referenceGoods, std::string& mask, std::string& goodsText) {
    std::string m(9, '0');
    int count = 0;
    auto compare = [&](std::u16string_view rec, std::u16string_view ref, std::size_t maskIndex) {
        if (ref.empty()) return false;
        // Only the reference's length is compared, so "AB12" against "AB" counts as equal.
        int d = CountDifferences(rec, ref);
        if (d == 0) return false;
        count += d;
        m[maskIndex] = '1';
        return true;
    };
    bool sellerDiffers = compare(recognised.sellerName, reference.sellerName, 0);
    bool buyerDiffers = compare(recognised.buyerName, reference.buyerName, 1);
    int nameLine = -1, unitLine = -1;
    if (!referenceGoods.empty()) {
        for (std::size_t k = 0; k < recognised.goods.size(); ++k) {
            // Name and unit share the mask position k + 2, so the mask tells which line differs
            // but not which of its fields. Positions 2 to 8 cover the seven lines.
            if (compare(recognised.goods[k].name, reference.goods[k].name, k + 2)) nameLine = static_cast<int>(k);
            if (compare(recognised.goods[k].unit, reference.goods[k].unit, k + 2)) unitLine = static_cast<int>(k);
        }
    }
    // A total of 1 means exactly one comparison failed, so only one of the branches below can
    // apply and the remembered line index is the right one.
    if (count == 1) {
        m.assign(9, '0');
        if (sellerDiffers) recognised.sellerName = reference.sellerName;
        else if (buyerDiffers) recognised.buyerName = reference.buyerName;
        else if (nameLine >= 0) recognised.goods[nameLine].name = reference.goods[nameLine].name;
        else if (unitLine >= 0) recognised.goods[unitLine].unit = reference.goods[unitLine].unit;
    }
    mask = m;
    // Built after the repair, so a corrected name or unit is what goes into the text.
    goodsText = GoodsLinesText(recognised);
}

}  // namespace velto
