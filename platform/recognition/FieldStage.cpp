#include "platform/recognition/FieldStage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <tuple>

#include "platform/recognition/CipherCells.h"
#include "platform/recognition/DateReading.h"
#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/FieldSearch.h"
#include "platform/recognition/FieldWindows.h"
#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/GlyphMatch.h"
#include "platform/recognition/NeedlePrint.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/PageInk.h"
#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetLayout.h"
#include "platform/recognition/SumReading.h"
#include "platform/recognition/TaxpayerIdReading.h"

namespace platform::recognition {
namespace {

namespace sh = sheet;

// Taxpayer numbers (unified social credit codes) leave out I, O, S, V and Z.
constexpr char kTaxpayerIdCharacters[] = "0123456789ABCDEFGHJKLMNPQRTUWXY";
constexpr char kDigits[] = "0123456789";
constexpr char kMoneyCharacters[] = "0123456789.-¥";
// Why a value is doubtful when a character of its reading stayed under the confidence bar; a taxpayer
// number so doubtful is read again apart (ConfirmTaxpayerId).
constexpr char kBelowTheBar[] = "a character below the bar";
// Why a value is doubtful when no word of its shape was found in its window.
constexpr char kNotFound[] = "not found in its window";
// Why a value is doubtful when another word of its shape stands in its window away from its place.
constexpr char kRivalled[] = "another value of its shape in its window";
// Why a taxpayer number of 18 read alike by its line and its cells is doubtful: its check fails.
constexpr char kCheckFails[] = "its check character fails";

// The words read in each window, once per window and character set (the amount and the tax share
// their window, so do the code and the machine number).
class WindowWords {
public:
    WindowWords(tesseract::TessBaseAPI& api, const PageText& text) : api_(api), text_(text) {}
    const std::vector<Word>& Of(const Zone& zone, const char* whitelist) {
        const auto key = std::make_tuple(zone.left, zone.top, zone.width, zone.height, std::string(whitelist));
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, text_.Words(api_, zone, whitelist, tesseract::PSM_SINGLE_BLOCK)).first;
        return it->second;
    }

private:
    tesseract::TessBaseAPI& api_;
    const PageText& text_;
    std::map<std::tuple<int, int, int, int, std::string>, std::vector<Word>> cache_;
};

// Whether a stroke of the word's characters may have been erased with a rule crossing it: ink ended
// on the rule inside the word (a rule that only crossed its strokes, or passed between its
// characters, took nothing of them).
bool RuleMayHaveTakenStroke(const std::vector<ErasedRule>& crossing, const Word& word) {
    for (const ErasedRule& r : crossing) {
        const bool across = r.right - r.left >= r.bottom - r.top;
        const int from = across ? word.left : word.top, to = across ? word.right : word.bottom;
        if (std::any_of(r.ends.begin(), r.ends.end(), [&](int at) { return at >= from && at < to; })) return true;
    }
    return false;
}

// Whether a rule across of `crossing` runs along the foot of `cell` (RuleAlongFootOf).
bool FootInRules(const std::vector<ErasedRule>& crossing, const InkBlob& cell) {
    return std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) { return RuleAlongFootOf(r, cell); });
}

// Whether a digit of a sum (one cell of `cells` each) stood with its foot in a rule across that shows
// no ink ending on it there: a rule along the foot takes with it the stroke lying there, and a curve
// closing within the rule's rows leaves its ink above and below meeting only through the rule, each
// side's near the other's as a slanting stroke's that crossed it (a 0 whose foot the erasing took,
// its left side left open and its arc below joined to its right side, reads as a 9). True where a
// digit a lost curved foot makes of another (kDigitWithoutFoot: a 9 of a 0 or an 8, a 5 of a 6, a 3
// of an 8, a 6 of a dotted 0) has its cell reaching into a rule that runs along its lowest quarter, and no ink ended on
// that rule within its columns (where it did, the rule's ends tell what it may have taken).
bool DigitFootInRule(const std::vector<ErasedRule>& crossing, const Word& word, const std::vector<InkBlob>& cells) {
    if (cells.size() != word.symbols.size()) return false;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& s = word.symbols[k].text;
        if (s.size() != 1 || !std::isdigit(static_cast<unsigned char>(s[0]))) continue;
        // A 2's flat foot lost leaves the stroke above it ending on the rule, which its ends show.
        if (std::strpbrk(kDigitWithoutFoot[s[0] - '0'], "068") == nullptr) continue;
        const InkBlob& c = cells[k];
        const bool inRule = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
            const bool ended = std::any_of(r.ends.begin(), r.ends.end(), [&](int at) { return at >= c.left - 2 && at < c.right + 2; });
            return RuleAlongFootOf(r, c) && !ended;
        });
        if (inRule) return true;
    }
    return false;
}

// A sum's point read apart: set alone on the strip, the small dot may be read as nothing, or unsure.
// Where the cell before a sum's last two digits is a dot by its shape, on the digits' line, and the
// reading apart put nothing else there, that cell reads as the point. With `whatever`, it reads as
// the point whatever was read there: a rule the sum was printed over runs through the dot on the
// page with its rules (read there as a "-", a "7" or crowded), yet what is a dot without the rule was
// one with it, since a rule's erasing leaves the strokes of any character across it.
void SettlePoint(const std::vector<InkBlob>& cells, CellsReading& apart, bool whatever = false) {
    if (cells.size() < 4 || apart.characters.size() != cells.size()) return;
    const std::size_t k = cells.size() - 3;
    if (!PointShaped(cells, k)) return;
    if (!whatever && ((!apart.characters[k].empty() && apart.characters[k] != ".") || apart.crowded[k])) return;
    apart.characters[k] = ".";
    apart.crowded[k] = false;
    apart.confidence[k] = 100;
    apart.Recount();
    apart.complete = apart.complete && !apart.strayOutside;
}

// A stub of a rule erased across a sum, left past its last digit where the rule runs on (read apart
// as a "-" or a "."), taken off its cells: a sum ends with its second decimal, and the stub stands not
// half as high as the sum's characters. False where the last cell is no such stub.
bool TrailingStubDropped(std::vector<InkBlob>& cells, CellsReading& apart) {
    const std::size_t n = cells.size();
    if (n < 5 || apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n) return false;
    if (apart.characters[n - 1] != "-" && apart.characters[n - 1] != ".") return false;
    std::vector<int> heights;
    for (std::size_t k = 0; k + 1 < n; ++k) heights.push_back(cells[k].Height());
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
    if (2 * cells[n - 1].Height() >= heights[heights.size() / 2]) return false;
    cells.pop_back();
    apart.characters.pop_back(), apart.confidence.pop_back(), apart.crowded.pop_back();
    apart.Recount();
    return true;
}

// Each digit is printed in one stroke (a dotted 0 in two). Noise or a threshold may break a stroke once
// and leave the digit's shape, but ink that stays in three pieces or more with its gaps of two pixels
// closed has lost strokes: a 1 whose hairline stem fell apart into dots leaves a flag and a foot that
// read as a 2. So has ink with a quarter of its height or more of empty rows across it, unless a rule
// erased across the value (`ruled`) took them: every digit's stroke runs from its head to its foot, and
// a 1 whose stem the threshold took between its flag and its foot, left in two pieces, reads as a 2 as
// well.
bool DigitsWhole(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                 const std::vector<std::string>& symbols, bool ruled) {
    if (cells.size() != symbols.size()) return true;
    const std::vector<GlyphBreaks> breaks = GlyphPieces(page, cells);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& s = symbols[k];
        if (s.size() != 1 || !std::isdigit(static_cast<unsigned char>(s[0]))) continue;
        const bool strokeLost = !ruled && 4 * breaks[k].emptyRows >= cells[k].Height();
        if (breaks[k].pieces > (s[0] == '0' ? 3 : 2) || strokeLost) return false;
    }
    return true;
}

// Cell `k` as a symbol of its reading apart: its character and confidence there, its box the cell's.
Symbol CellSymbol(const std::vector<InkBlob>& cells, const CellsReading& apart, std::size_t k) {
    Symbol c;
    c.text = apart.characters[k];
    c.confidence = apart.confidence[k];
    c.left = cells[k].left, c.top = cells[k].top, c.right = cells[k].right, c.bottom = cells[k].bottom;
    return c;
}

// A sum's word (`near`) whose reading took its signs amiss (a point read as a digit, as a "-" or
// twice, the "¥" as a digit) made again from its cells as they read apart (`apart`, a sum): each
// digit's cell must hold exactly one character of the word's reading, the digit read apart. The
// point's cell, a dot by its shape, may hold whatever the word read there (a point read as "-0"), and
// the "¥"'s, no part of the sum, one character. Empty where the two readings differ on any digit.
Word AlignedToCells(const Word& near, const std::vector<InkBlob>& cells, const CellsReading& apart) {
    const std::size_t n = cells.size();
    if (n < 4 || !apart.complete || apart.characters.size() != n || apart.characters[n - 3] != "." || !PointShaped(cells, n - 3)) return {};
    std::vector<std::vector<const Symbol*>> in(n);
    for (const Symbol& s : near.symbols) {
        const int middle = (s.left + s.right) / 2;
        std::size_t k = 0;
        while (k < n && !(middle >= cells[k].left - 2 && middle < cells[k].right + 2)) ++k;
        if (k < n) in[k].push_back(&s);
        else if (s.text != "." && s.text != "-") return {};
    }
    Word out;
    out.confidence = near.confidence;
    for (std::size_t k = 0; k < n; ++k) {
        Symbol c = CellSymbol(cells, apart, k);
        const bool sign = k == n - 3 || (k == 0 && c.text == "¥");
        if (!sign) {
            if (in[k].size() != 1 || in[k].front()->text != c.text) return {};
            c.confidence = in[k].front()->confidence;
        } else if (k == 0 && in[k].size() > 1) {
            return {};
        }
        out.Add(c);
    }
    return out;
}

// A word's glyphs on the page `on` it was read from: its cells, each with its symbol.
ValueGlyphs WordGlyphs(const PageText& on, const Word& word) {
    ValueGlyphs g;
    g.cells = ValueCells(on.Page(), on, word).cells;
    for (const Symbol& c : word.symbols) g.symbols.push_back(c.text);
    return g;
}

bool SameCells(const std::vector<InkBlob>& a, const std::vector<InkBlob>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const InkBlob& x, const InkBlob& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    });
}

// The value of a field: found by its content in its window, then read a second time from cells of
// our own; sure only when both readings agree and nothing foreign crosses it. Where no word of the
// window fits but one `nearly` does (a sum split by the block's reading, or whose point it lost), that
// word's line is read again in its column (`columnLeft` to `columnRight`), then its cells.
Value ReadValueOnce(tesseract::TessBaseAPI& latin, const PageText& text, WindowWords& words, const Zone& window,
                    const char* whitelist, const std::regex& pattern, const std::vector<Word>& taken, const std::regex* nearly,
                    int columnLeft, int columnRight, bool (*checked)(const std::string&), const ErasedRules* erased, bool onInkLines);

// The value as ReadValueOnce reads it. On a page scanned at another resolution than the sheet's, a
// value left in question there is read once more, every reading of it at the sheet's own size: sure
// there by all the same checks, it is that reading's.
Value ReadValue(tesseract::TessBaseAPI& latin, const PageText& text, WindowWords& words, const Zone& window,
                const char* whitelist, const std::regex& pattern, const std::vector<Word>& taken = {},
                const std::regex* nearly = nullptr, int columnLeft = 0, int columnRight = 1 << 30,
                bool (*checked)(const std::string&) = nullptr, const ErasedRules* erased = nullptr, bool onInkLines = false) {
    Value v = ReadValueOnce(latin, text, words, window, whitelist, pattern, taken, nearly, columnLeft, columnRight, checked, erased, onInkLines);
    if (!v.reading.doubtful || !OffSheetSize(text.Form())) return v;
    const FormPlacement sheetSize = ReadAtSheetSize(text.Form());
    const PageText resized(text.Page(), sheetSize, text.Monitor());
    WindowWords resizedWords(latin, resized);
    Value again = ReadValueOnce(latin, resized, resizedWords, window, whitelist, pattern, taken, nearly, columnLeft, columnRight, checked,
                                erased, onInkLines);
    return again.found && !again.reading.doubtful ? again : v;
}

Value ReadValueOnce(tesseract::TessBaseAPI& latin, const PageText& text, WindowWords& words, const Zone& window,
                    const char* whitelist, const std::regex& pattern, const std::vector<Word>& taken, const std::regex* nearly,
                    int columnLeft, int columnRight, bool (*checked)(const std::string&), const ErasedRules* erased, bool onInkLines) {
    Value v;
    bool rivalled = false;
    const std::vector<Word>& read = words.Of(window, whitelist);
    v.reading = NearestMatch(read, window, pattern, &v.word, taken, &rivalled);
    v.found = !v.reading.value.empty();
    // A block reading may run two columns into one word (the amount under a seal joined to the tax
    // beside it): a match that stands in the other column is not this field's value.
    if (v.found && !rivalled && (v.word.left < columnLeft || v.word.left >= columnRight)) {
        v.reading = FieldReading{};
        v.found = false;
    }
    if (rivalled) {
        v.why = kRivalled;
        return v;
    }
    // Not found as read, a sum may be there with a fleck read beside it.
    if (!v.found && nearly != nullptr) {
        Word cut;
        bool cutRivalled = false;
        const FieldReading withoutFlecks = NearestMatch(SumsWithoutFlecks(read, pattern), window, pattern, &cut, taken, &cutRivalled);
        if (!withoutFlecks.value.empty() && !cutRivalled && cut.left >= columnLeft && cut.left < columnRight)
            v.reading = withoutFlecks, v.word = cut, v.found = true;
    }
    // Read in its block, a value may have leant on ink beside it: its own line is read alone.
    const auto readLine = [&](const Word& word, Word& again) {
        const int h = std::max(1, word.bottom - word.top);
        const Zone line = text.Clipped(word.left - h / 3, word.top - h / 2, word.right - word.left + 2 * (h / 3), 2 * h,
                                       window.centreX, window.centreY);
        return NearestMatch(text.Words(latin, line, whitelist, tesseract::PSM_SINGLE_LINE), line, pattern, &again);
    };
    Value offered;  // a sum whose cells read apart otherwise than its word
    const auto lookNearly = [&](const std::vector<Word>& from) {
        Word near;
        const FieldReading nearReading = NearestMatch(from, window, *nearly, &near, taken);
        if (!nearReading.value.empty()) {
            // Its line alone, from its column's edge on (the block's reading may have split it or
            // lost its point), leaving out the other column.
            const int h = std::max(1, near.bottom - near.top);
            const int left = std::max(columnLeft, near.left - 2 * h), right = std::min(columnRight, near.right + 8 * h);
            const Zone line = text.Clipped(left, near.top - h / 2, right - left, 2 * h, window.centreX, window.centreY);
            Word again;
            std::vector<Word> lineWords = text.Words(latin, line, whitelist, tesseract::PSM_SINGLE_LINE);
            for (Word& w : SumsWithoutFlecks(lineWords, pattern)) lineWords.push_back(std::move(w));
            const FieldReading retry = NearestMatch(lineWords, line, pattern, &again, taken);
            if (!retry.value.empty() && again.left >= columnLeft && again.left < columnRight)
                v.reading = retry, v.word = again, v.found = true;
        }
        ValueInk ink = nearReading.value.empty() || v.found ? ValueInk{} : ValueCells(text.Page(), text, near);
        if (!nearReading.value.empty() && !v.found && !ink.foreign && !ink.cells.empty()) {
            if (ink.cells.size() >= 3 && !PointShaped(ink.cells, ink.cells.size() - 3))
                ink.cells = WithPointBefore(text.Page(), text, ink.cells, ink.cells.size() - 2);
            // The point of a sum stands where its two decimals say: read apart, its cells must give the
            // word's characters with the point between them.
            CellsReading apart = ReadCellsApart(latin, text, ink.cells, whitelist);
            SettlePoint(ink.cells, apart);
            if (TrailingStubDropped(ink.cells, apart)) SettlePoint(ink.cells, apart);
            std::string withoutPoint = apart.text;
            withoutPoint.erase(std::remove(withoutPoint.begin(), withoutPoint.end(), '.'), withoutPoint.end());
            std::smatch m;
            if (apart.complete && std::regex_match(apart.text, m, pattern)) {
                // Where the two readings differ by more than the point (a point read as a digit), the
                // cells' reading is offered, doubtful, unless the line read alone on its ink finds it.
                offered.word = near;
                offered.reading = FieldReading{m.size() > 1 ? m[1].str() : m[0].str(), std::min(nearReading.confidence, apart.lowest),
                                               nearReading.doubtful || withoutPoint != near.text};
                offered.found = true;
                const Word aligned = AlignedToCells(near, ink.cells, apart);
                if (!aligned.symbols.empty()) {
                    // The two readings agree on every digit: the sum is read on, as the cells show it.
                    offered.word = aligned;
                    offered.reading.doubtful = aligned.lowest < kConfidentCharacter;
                    v = offered;
                } else if (withoutPoint != near.text) {
                    offered.why = "read as \"" + near.text + "\" and apart as \"" + apart.text + "\"";
                    offered.offeredFromCells = true;
                    offered.apart = Value::Apart{ink.cells, whitelist, false, apart};
                } else {
                    v = offered;
                }
            } else if (erased != nullptr) {
                OfferWherePointLostToRule(ink.cells, apart, erased->Crossing(near), whitelist, near, offered);
            }
        }
    };
    if (!v.found && nearly != nullptr) lookNearly(read);
    // Not found by the window's reading, a sum, a taxpayer number or the invoice number (`onInkLines`)
    // is looked for on the window's lines of print (the code's window holds the machine number's line,
    // which most sheets leave empty).
    if (!v.found && (nearly != nullptr || checked != nullptr || onInkLines)) {
        Word again;
        const FieldReading onLine = MatchOnInkLines(latin, text, window, whitelist, pattern, columnLeft, columnRight, taken, again);
        if (!onLine.value.empty()) v.reading = onLine, v.word = again, v.found = true;
    }
    // Found by none of these, a sum may lie in a word the block's reading ran over the column's edge
    // (joined to the other sum, or to noise between them): that word's part on this side is looked at
    // alone, as a word that nearly fits is.
    if (!v.found && !offered.found && nearly != nullptr) {
        std::vector<Word> cut;
        for (const Word& w : read)
            if (Word part = w; CutToColumn(part, columnLeft, columnRight)) cut.push_back(std::move(part));
        if (!cut.empty()) lookNearly(cut);
    }
    // Still not found, a sum's line read alone may show it with a fleck beside it or its point lost.
    if (!v.found && !offered.found && nearly != nullptr)
        SumLinesReadUntilFound(latin, text, window, whitelist, columnLeft, columnRight, [&](const std::vector<Word>& lineWords) {
            Word cut;
            bool cutRivalled = false;
            const FieldReading withoutFlecks = NearestMatch(SumsWithoutFlecks(lineWords, pattern), window, pattern, &cut, taken, &cutRivalled);
            if (!withoutFlecks.value.empty() && !cutRivalled && cut.left >= columnLeft && cut.left < columnRight)
                v.reading = withoutFlecks, v.word = cut, v.found = true;
            else
                lookNearly(lineWords);
            return v.found || offered.found;
        });
    if (!v.found && offered.found) return offered;
    if (!v.found) {
        v.why = kNotFound;
        return v;
    }
    if (v.reading.doubtful) {
        Word again;
        const FieldReading retry = readLine(v.word, again);
        // Its line read alone may run into the other column: a value found there is not this one.
        if (!retry.value.empty() && !retry.doubtful && again.left >= columnLeft && again.left < columnRight) v.reading = retry, v.word = again;
    }
    if (v.reading.doubtful) v.why = kBelowTheBar;
    ValueInk ink = ValueCells(text.Page(), text, v.word, 1.9, nearly != nullptr);
    if (ink.foreign) {
        v.reading.doubtful = true;
        v.why = ink.why;
        return v;
    }
    // A sum's character under the bar may be read apart above it: sure then where each such character
    // reads the same alone in its cell, confidently, and the whole as any value's readings must agree
    // (and the sum fits its partner besides).
    std::vector<std::string> first;
    std::vector<int> firstConfidence;
    for (const Symbol& c : v.word.symbols) first.push_back(c.text), firstConfidence.push_back(c.confidence);
    if (nearly != nullptr) SumCellsCutToTheirLine(ink.cells);
    // A rule erased across the "¥"'s arms may leave the tip of one a cell of its own.
    if (nearly != nullptr && !first.empty() && first.front() == "¥" && erased != nullptr && !erased->Crossing(v.word).empty())
        YuanArmJoined(ink.cells, first.size());
    if (nearly != nullptr && first.size() >= 4 && first[first.size() - 3] == "." && std::count(first.begin(), first.end(), ".") == 1)
        SumFlecksBetweenCharactersLeftOut(ink.cells, first.size());
    // A sum's point is too small a blob to be one of its cells in a small face: it is looked for where
    // the first reading put it, before the last two digits.
    if (nearly != nullptr && first.size() >= 4 && first[first.size() - 3] == "." && ink.cells.size() + 1 == first.size())
        ink.cells = WithPointBefore(text.Page(), text, ink.cells, ink.cells.size() - 2);
    const bool underBar = std::any_of(firstConfidence.begin(), firstConfidence.end(), [](int c) { return c < kConfidentCharacter; });
    if (v.reading.doubtful && (nearly == nullptr || v.why != kBelowTheBar || !underBar || ink.cells.size() != first.size())) return v;
    // A sum has its partner to fit and an id its check character; the code and the number have only
    // their readings.
    const bool check = checked != nullptr && checked(v.reading.value);
    const bool smaller = nearly == nullptr && !check;
    CellsReading again = ReadCellsApart(latin, text, ink.cells, whitelist, smaller);
    if (nearly != nullptr && first.size() >= 4 && first.size() == ink.cells.size() && first[first.size() - 3] == ".") SettlePoint(ink.cells, again);
    v.apart = Value::Apart{ink.cells, whitelist, smaller, again};
    if (v.reading.doubtful) {
        if (!UnderBarCharactersConfirmed(first, firstConfidence, again)) {
            // Under the bar only where a rule crossed the sum: its partner may settle those digits.
            const std::optional<CellsReading> left =
                nearly != nullptr && erased != nullptr ? UnderBarLeftToPartner(erased->Crossing(v.word), first, firstConfidence, again, v) : std::nullopt;
            if (!left) return v;
            again = *left;
        }
        v.reading.doubtful = false;
        v.why.clear();
    }
    // Only a value that may hold a Q or a J has characters that reach below the line: below the digits
    // of a code, a number or a sum lies a fleck (a toner dot joined to a foot), no character's tail.
    const bool descenders = whitelist == nullptr || std::strpbrk(whitelist, "QJ") != nullptr;
    if (descenders && !CellsFitCharacters(ink.cells, again.text)) {
        v.reading.doubtful = true;
        v.why = "a character reaching below the line read as \"" + again.text + "\"";
        return v;
    }
    if (!ReadingsAgree(text.Page(), ink.cells, first, again, check, v.why, {}, static_cast<std::size_t>(-1), &v.checkSettled) &&
        !(nearly != nullptr && SumAgreesWithCellsReadAlone(latin, text, ink.cells, first, firstConfidence, whitelist, v.apart->reading, v.why))) {
        // A sum read alike twice whose only fault is a glyph unlike the value's others read as its
        // digit goes on, its partner to settle that digit.
        v.partnerBound = nearly != nullptr ? OnlyUnlikeGlyphs(text.Page(), ink.cells, first, again) : std::vector<std::size_t>{};
        if (v.partnerBound.empty()) {
            v.reading.doubtful = true;
            v.reading.confidence = std::min(v.reading.confidence, again.lowest) / 2;
            if (nearly != nullptr && (erased == nullptr || erased->Crossing(v.word).empty())) {
                OfferWhereReadingsDiffer(ink.cells, first, firstConfidence, again, pattern, whitelist, v);
                OfferCellsWhereLineCountDiffers(ink.cells, first, again, pattern, whitelist, v);
            } else if (nearly != nullptr) {
                OfferCellsWhereLineCountDiffers(ink.cells, first, again, pattern, whitelist, v, &latin, erased);
                // Read otherwise apart only in digits the rule may have changed, the cells' glyphs alike as
                // they read, it is its partner's to settle. The rule's erasing may leave grains beside a
                // digit that crowd its cell: such a cell is read alone, and must give its digit there.
                CellsReading alone = again;
                ReadUnsureCellsAlone(latin, text, ink.cells, again.characters, again.confidence, whitelist, alone, 2);
                std::string cellsWhy;
                if (!v.offeredFromCells &&
                    ReadingsAgree(text.Page(), ink.cells, alone.characters, alone, false, cellsWhy) &&
                    LeftToPartnerWhereCellsDifferOnRule(erased->Crossing(v.word), first, alone, pattern, v)) {
                    v.reading.doubtful = false;
                    v.reading.confidence = std::min(v.reading.confidence, alone.lowest);
                    v.apart->reading = alone;
                }
            }
            if (v.reading.doubtful) return v;
        }
        v.why.clear();
    }
    // An id of 18 whose check character fails, read alike by its line and its cells, was misread alike
    // in both (a J taken for a U): it stays in question here, for its cells and the check to settle.
    if (checked != nullptr && v.reading.value.size() == 18 && !TaxpayerIdHolds(v.reading.value)) {
        v.reading.doubtful = true;
        v.why = kCheckFails;
        return v;
    }
    // Two readings alike are no witness for a broken print: both read what is left of it.
    const bool ruled = erased != nullptr && !erased->Crossing(v.word).empty();
    if (nearly != nullptr && !DigitsWhole(text.Page(), ink.cells, first, ruled)) {
        v.reading.doubtful = true;
        v.why = "a digit's ink in more pieces than its print has";
        return v;
    }
    // A value printed over a rule was read with the rule erased, and with it any stroke of its own
    // that lay along the rule (the bar of a 7 read as a 1): where ink ended on the rule inside a
    // character that a lost stroke could have made, read with the rule it must say the same.
    const std::vector<ErasedRule> crossing = erased != nullptr ? erased->Crossing(v.word) : std::vector<ErasedRule>{};
    const std::vector<std::size_t> boundBeforeRules = v.partnerBound;
    const std::string cellsContested = v.contested;  // the cells' other reading, where they gave one
    // So is a sum with a digit whose foot stood in a rule along the line where no ink ended on it, and
    // a taxpayer number with any character so standing: its letters are told apart by their feet as
    // well (a J whose hook went with the rule reads as a 1, a 0 whose lower arc went as a 9).
    const bool idFootInRule = checked != nullptr && std::any_of(ink.cells.begin(), ink.cells.end(), [&](const InkBlob& c) {
        return FootInRules(crossing, c);
    });
    if (!crossing.empty() && erased->original != nullptr && ((RuleMayHaveTakenStroke(crossing, v.word) &&
        !NoStrokeLostToRules(crossing, v.word, ink.cells, true)) || RuleThroughCharacters(crossing, v.word) ||
        (nearly != nullptr && DigitFootInRule(crossing, v.word, ink.cells)) || idFootInRule)) {
        const int h = std::max(1, v.word.bottom - v.word.top);
        const Zone line = erased->original->Clipped(v.word.left - h, v.word.top - h / 2, v.word.right - v.word.left + 2 * h, 2 * h,
                                                    window.centreX, window.centreY);
        Word withRule;
        const FieldReading ruled =
            NearestMatch(erased->original->Words(latin, line, whitelist, tesseract::PSM_SINGLE_LINE), line, pattern, &withRule);
        // A rule through the line may leave the line's reading nothing at all, or lead it astray (a 5
        // with the rule through its bowl read as a 9): a sum's characters are read then one by one with
        // the rule across each, and where the line read otherwise, its partner must fit the value and
        // not the line's reading.
        // A rule through the characters' bodies is a poor witness for them: it closes a 5 into a 6 on
        // the page with it as surely as it opened one on the copy without it. There the cells must
        // read as the value, point and all, and nothing else is taken from them.
        const bool through = RuleThroughCharacters(crossing, v.word);
        const std::vector<std::string> withRules = ruled.value != v.reading.value && nearly != nullptr
                                                       ? ReadApartWithRules(latin, *erased->original, crossing, v.word, ink.cells, whitelist, !through)
                                                       : std::vector<std::string>{};
        const bool settled = !withRules.empty() && withRules == first;
        // Through the characters' tops a rule closes on its page what its erasing opened on the copy
        // without it (a 6 whose top arc lay along it read as a 0 on both): read alike there, the digits
        // whose ink ended on the rule are left to the partner, and a sign so touched to the operator.
        if (through && nearly != nullptr && ruled.value == v.reading.value && !LeftToPartnerWhereInkEndsOnRules(crossing, v)) {
            v.reading.doubtful = true;
            v.why = "a sign whose ink ended on the rule through it";
        }
        if (through && nearly != nullptr && ruled.value == v.reading.value && !v.reading.doubtful) LeftToPartnerWhereRuleAlongTops(crossing, v);
        if (settled && !ruled.value.empty()) v.contested = ruled.value;
        // Read alike with the rule along their feet and without it (the line, or its cells one by one),
        // a sum's 2s on which ink ended there may still be 3s that lost their lowest arc to it: each is
        // left to the partner as such.
        if (nearly != nullptr && !through && (ruled.value == v.reading.value || settled) && ink.cells.size() == v.word.symbols.size())
            for (const std::size_t k : TwosOnFootRules(crossing, v.word, ink.cells)) {
                if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
                if (std::find(v.footBound.begin(), v.footBound.end(), k) == v.footBound.end()) v.footBound.push_back(k);
            }
        // Both readings with the rule agree on another sum (the rule took a stroke of an 8 on the
        // copy without it, leaving a 3), each character above the bar read in its cell: that sum is
        // the value, the reading without the rule the other one its partner must tell it from.
        std::string ruledCells;
        for (const std::string& c : withRules) ruledCells += c;
        std::smatch m;
        if (!settled && !through && !ruled.value.empty() && std::regex_match(ruledCells, m, pattern) && m.size() > 1 &&
            m[1].str() == ruled.value) {
            Word read;
            read.confidence = v.word.confidence;
            for (std::size_t k = 0; k < withRules.size(); ++k) {
                Symbol c = v.word.symbols[k];
                c.text = withRules[k];
                read.Add(c);
            }
            v.contested = v.reading.value;
            v.reading.value = ruled.value;
            v.word = read;
        } else if (ruled.value != v.reading.value && !settled && !LeftToPartnerWhereRulesCross(crossing, first, withRules, ruled, nearly != nullptr, v) &&
                   !LeftToPartnerWhereRuledLineDiffers(crossing, first, withRules, ruled, nearly != nullptr, v)) {
            v.reading.doubtful = true;
            v.why = "read \"" + ruled.value + "\" with the rule it was printed over";
        }
        // The partner weighs one other reading only: the cells' and the line's with the rule must be one.
        if (!cellsContested.empty() && v.contested != cellsContested && !v.reading.doubtful) {
            v.reading.doubtful = true;
            v.why = "read \"" + cellsContested + "\" apart and \"" + ruled.value +
                    "\" with the rule it was printed over";
        }
    }
    if (nearly != nullptr && !v.reading.doubtful) LeftToPartnerWhereUprightRuleAlongSide(crossing, ink.cells, v);
    // A digit left to the partner where the rules took no ink of it but along its foot lost no stroke
    // but one lying there.
    if (nearly != nullptr && erased != nullptr && erased->original != nullptr && ink.cells.size() == v.word.symbols.size())
        for (const std::size_t k : v.partnerBound)
            if (std::find(boundBeforeRules.begin(), boundBeforeRules.end(), k) == boundBeforeRules.end() && k < ink.cells.size() &&
                FootAloneLostToRules(text.Page(), erased->original->Page(), ink.cells[k], crossing))
                v.footBound.push_back(k);
    return v;
}

// A taxpayer number's cells with a character noise broke in two joined, or a fleck between two
// characters left out (see TaxpayerIdReading.h); as they are where neither or both fit.
std::vector<InkBlob> IdCellsMended(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    std::vector<InkBlob> joined = BrokenCharacterJoined(cells, line), dropped = StrayFleckDropped(cells, line);
    if (joined.empty() == dropped.empty()) return cells;
    return joined.empty() ? dropped : joined;
}

// A number's cells with a fleck between two characters left out (see StrayFleckDropped): a blob that
// small is no character of any taxpayer number, with a check character or without; as they are where
// there is none or more than one.
std::vector<InkBlob> FleckLeftOut(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    std::vector<InkBlob> dropped = StrayFleckDropped(cells, line);
    return dropped.empty() ? cells : dropped;
}

// Photocopy characters in question (see ReadFields): each sure value of `values` read again on its line
// with the reader's choices; a value whose letters and digits read otherwise (a number whose check
// holds but in one character, which is then in question: OneCharacterReadOtherwise), or one of whose
// letters or digits is in question and looks like no other glyph read as it in the values given,
// becomes doubtful. The signs of a sum ("¥", ".", "-") are not questioned. A value whose check character
// holds (`checkCovers`) may leave one character in question that no other glyph is read as, or two,
// to its check (see CheckLeavesOpen). A sum given `leftToPartner` leaves there instead each digit in question that no
// other glyph is read as, and that the third reading offered no other digit for than one a stroke lost
// or added makes of it (kDigitTakenFor): a digit printed once has no print to look like, and its
// partner, which a fleck's change to it would no longer fit, must settle it (SumsSettled).
struct QuestionedValue {
    const Value* value;
    FieldReading* field;
    const char* whitelist;
    bool checkCovers = false;
    std::vector<std::size_t>* leftToPartner = nullptr;
};

// Whether the check character of a taxpayer number read surely may settle its characters `open`
// (cells of it; the `k`th below), which the photocopy's third reading left in question and no other
// glyph of the page is read as (a letter printed once): a fleck that changed the character changed it in every reading alike, and broke the
// check then, but for one change in 31. Only where the check settles nothing else: the number was not
// confirmed with another cell left to the check (`checkSettled`), nor mended, and its cells read apart
// gave every character of it, one to a cell, so that no other cell leant on the check to stand (the
// `k`th may hold more than one: a Q's tail read as a character of its own leaves it to the check
// alone). A cell of a number read on its line that its reading apart gave otherwise, or crowded, and
// that is none the check settled, leant on no check either: its glyph's likeness to the number's other
// prints of its symbol, both readings confirming those, settled it (ReadingsAgree), and a misreading
// there too would keep the check but by chance. A number taken from its cells (`fromCells`) is held to the reading apart that confirmed it:
// where it took a character against that reading (the line's, or the one its check named), the check
// chose among the readings and settles nothing more. The
// `k`th cell itself confirmed on the check is the same one character settled by it: the third reading
// doubts what the check already vouched for, and its reading apart may have read it otherwise.
// Two such characters, or one beside a cell the check already settled, the check settles as it
// settles two cells a number was confirmed with (CheckSettlesTwo): where no pair of look-alikes
// misread in them, nor what the reading apart or the third reading (`offered`, one string per cell of
// `open`) saw there, keeps it holding; so the two changed by flecks would break it but by chance.
bool CheckLeavesOpen(const Value& v, const FieldReading& field, const std::vector<InkBlob>& own, std::vector<std::size_t> open,
                     std::vector<std::string> offered) {
    if (field.value.size() != 18 || !TaxpayerIdHolds(field.value) || !v.apart || field.value != v.word.text || offered.size() != open.size())
        return false;
    const auto isOpen = [&](std::size_t k) { return std::find(open.begin(), open.end(), k) != open.end(); };
    const auto settled = [&](std::size_t k) { return std::find(v.checkSettled.begin(), v.checkSettled.end(), k) != v.checkSettled.end(); };
    // Read alike by every reading, a cell the third reading opened is in question only for a fleck.
    std::vector<bool> fleck;
    for (const std::size_t k : open) fleck.push_back(!settled(k));
    // The cells the check settled when the number was confirmed are among those it must settle now.
    for (const std::size_t k : v.checkSettled)
        if (!isOpen(k)) open.push_back(k), offered.emplace_back(), fleck.push_back(false);
    const CellsReading& apart = v.apart->reading;
    const std::size_t n = v.word.symbols.size();
    if (open.empty() || open.size() > 2 || own.size() != n || !SameCells(v.apart->cells, own) || apart.strayOutside ||
        apart.characters.size() != n || apart.crowded.size() != n)
        return false;
    for (std::size_t j = 0; j < n; ++j) {
        if (!isOpen(j) && (apart.characters[j] != v.word.symbols[j].text || apart.crowded[j]) && v.fromCells) return false;
        if (isOpen(j) && !settled(j) && apart.characters[j] != v.word.symbols[j].text) return false;
    }
    if (open.size() == 1) return open.front() < n;
    std::vector<std::string> symbols;
    for (const Symbol& c : v.word.symbols) symbols.push_back(c.text);
    return open[0] < n && open[1] < n &&
           CheckSettlesTwo(symbols, apart, open[0], open[1], offered[0], offered[1], fleck[0], fleck[1]);
}

// Whether `digit` is a digit and each of `rivals` (what a reading offered for it, itself among them or
// not) is that digit or one a stroke lost or added makes of it (kDigitTakenFor): the rivals a partner's
// fit weighs (PartnerSinglesOut).
bool TakenForByStrokes(const std::string& digit, const std::string& rivals) {
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return false;
    const std::string takenFor = kDigitTakenFor[digit[0] - '0'];
    return std::all_of(rivals.begin(), rivals.end(), [&](char r) { return r == digit[0] || takenFor.find(r) != std::string::npos; });
}

void CharactersQuestioned(tesseract::TessBaseAPI& latin, const PageText& text, std::initializer_list<QuestionedValue> values,
                          const std::vector<ValueGlyphs>& witnesses = {}) {
    const auto lettersAndDigitsOf = [](const std::string& s) {
        std::string d;
        for (const char c : s)
            if (std::isalnum(static_cast<unsigned char>(c))) d += c;
        return d;
    };
    std::vector<InkBlob> cells;
    std::vector<std::string> symbols;
    struct Questioned {
        std::size_t cell;  // among `cells`
        const QuestionedValue* value;
        std::size_t k;  // among the value's own cells
        std::string rivals;  // what the third reading offered for it instead
        bool zeroForQ = false;  // a 0 the third reading took for a Q (ZerosReadAsQ)
    };
    std::vector<Questioned> questioned;
    for (const QuestionedValue& q : values) {
        if (!q.value->found || q.field->doubtful) continue;
        const Word& w = q.value->word;
        const int h = std::max(1, w.bottom - w.top);
        const Zone line = text.Clipped(w.left - h / 3, w.top - h / 2, w.right - w.left + 2 * (h / 3), 2 * h, w.left, w.top);
        std::vector<bool> inQuestion;
        std::string again;
        std::vector<Symbol> againSymbols;
        std::vector<std::string> rivals;
        for (const Symbol& s : text.Symbols(latin, line, q.whitelist, tesseract::PSM_SINGLE_LINE, true)) {
            if (s.text.size() != 1 || !std::isalnum(static_cast<unsigned char>(s.text[0]))) continue;
            again += s.text;
            againSymbols.push_back(s);
            std::string named;
            for (std::size_t k = 0; k < s.alternatives.size() && k < s.alternativeConfidence.size(); ++k)
                if (std::isalnum(static_cast<unsigned char>(s.alternatives[k])) && s.alternativeConfidence[k] >= kPhotocopyRivalBar)
                    named += s.alternatives[k];
            inQuestion.push_back(!named.empty() || s.confidence < kPhotocopyDigitBar);
            rivals.push_back(s.text + named);
        }
        std::vector<InkBlob> own = ValueCells(text.Page(), text, w).cells;
        // A number whose check holds has its cells mended as when it was confirmed (ConfirmTaxpayerId).
        if (q.checkCovers && q.field->value.size() == 18 && TaxpayerIdHolds(q.field->value)) own = IdCellsMended(own, w.symbols);
        else if (q.checkCovers) own = FleckLeftOut(own, w.symbols);
        // A taxpayer number read again into another count of characters is placed in its cells.
        const auto placedInCells = [&] {
            return q.checkCovers && q.field->value == w.text && own.size() == w.symbols.size() &&
                   AgainPlacedInCells(own, againSymbols, std::vector<bool>(inQuestion), w.text, inQuestion);
        };
        // A 0 read as a Q where nothing else settles the number (no check, or more than one character).
        bool zerosForQ = false;
        const auto zerosReadAsQ = [&] {
            return zerosForQ = q.checkCovers && q.field->value == w.text && own.size() == w.symbols.size() &&
                               ZerosReadAsQ(own, again, w.text, inQuestion);
        };
        if (again != lettersAndDigitsOf(w.text) && !(q.value->fromCells && AgainAsItsLineRead(again, w.text, q.value->lineRead, inQuestion)) &&
            !(q.checkCovers && q.field->value == w.text && OneCharacterReadOtherwise(again, w.text, inQuestion)) && !zerosReadAsQ() &&
            !placedInCells()) {
            q.field->doubtful = true;
            continue;
        }
        // Where the third reading gave a symbol for each character, what it offered instead is known.
        const bool rivalsKnown = rivals.size() == lettersAndDigitsOf(w.text).size();
        std::size_t character = 0;
        bool unsettled = false;
        for (std::size_t k = 0; k < w.symbols.size(); ++k) {
            const std::string& t = w.symbols[k].text;
            if (t.size() != 1 || !std::isalnum(static_cast<unsigned char>(t[0]))) continue;
            const std::size_t c = character++;
            if (inQuestion[c]) {
                // Its glyph is needed to settle it: without cells of its own the value stays in doubt.
                if (own.size() != w.symbols.size()) unsettled = true;
                else
                    questioned.push_back({cells.size() + k, &q, k, rivalsKnown ? rivals[c] : std::string(),
                                          zerosForQ && c < again.size() && again[c] == 'Q' && t == "0"});
            }
        }
        if (unsettled) {
            q.field->doubtful = true;
            continue;
        }
        if (own.size() != w.symbols.size()) continue;
        cells.insert(cells.end(), own.begin(), own.end());
        for (const Symbol& c : w.symbols) symbols.push_back(c.text);
    }
    if (questioned.empty()) return;
    std::vector<Fellows> fellows = CompareFellowGlyphs(text.Page(), cells, symbols);
    for (const Questioned& q : questioned)
        if (fellows[q.cell] == Fellows::kNone) fellows[q.cell] = ComparedWithWitnesses(text.Page(), cells[q.cell], symbols[q.cell], witnesses);
    // A 0 the third reading took for a Q must be as close to another 0 as prints of one 0 come: a Q
    // whose tail stays within the line stands further from it.
    const bool zeroForQ = std::any_of(questioned.begin(), questioned.end(), [](const Questioned& q) { return q.zeroForQ; });
    const std::vector<Fellows> sameZero = zeroForQ ? CompareFellowGlyphs(text.Page(), cells, symbols, kSameZero) : std::vector<Fellows>{};
    // A value's cells in `cells`, from its questioned character `q`.
    const auto cellsOf = [&](const Questioned& q) {
        const std::size_t first = q.cell - q.k;
        return std::vector<InkBlob>(cells.begin() + static_cast<long>(first),
                                    cells.begin() + static_cast<long>(first + q.value->value->word.symbols.size()));
    };
    // Of each value whose check may cover it, its characters printed once that nothing else settled.
    std::vector<std::pair<const QuestionedValue*, std::vector<const Questioned*>>> leftOpen;
    for (const Questioned& q : questioned) {
        if (fellows[q.cell] == Fellows::kAlike && (!q.zeroForQ || sameZero[q.cell] == Fellows::kAlike)) continue;
        if (fellows[q.cell] == Fellows::kAlike) {
            q.value->field->doubtful = true;
            continue;
        }
        // A letter of a taxpayer number printed once on the page has no print to look like: its own
        // shape may tell it from every look-alike a fleck could have made of it, and from what the
        // third reading offered instead (a lone J's hook, which no 7, T, 3 or U has). One that no
        // fleck makes of another symbol (an X, a W) is what its first two readings agreed it is.
        if (fellows[q.cell] == Fellows::kNone && q.value->checkCovers && !q.rivals.empty() && symbols[q.cell].size() == 1 &&
            (FleckCannotMake(symbols[q.cell][0]) ||
             OwnShapeTellsFromAll(text.Page(), cellsOf(q), q.k, symbols[q.cell][0], q.rivals)))
            continue;
        if (fellows[q.cell] == Fellows::kNone && q.value->leftToPartner != nullptr && !q.rivals.empty() && TakenForByStrokes(symbols[q.cell], q.rivals)) {
            q.value->leftToPartner->push_back(q.k);
            continue;
        }
        // A glyph unlike the others read as its symbol was misread in one of them: no check settles it.
        if (fellows[q.cell] == Fellows::kNone && q.value->checkCovers) {
            auto at = std::find_if(leftOpen.begin(), leftOpen.end(), [&](const auto& l) { return l.first == q.value; });
            if (at == leftOpen.end()) at = leftOpen.insert(leftOpen.end(), {q.value, {}});
            at->second.push_back(&q);
            continue;
        }
        q.value->field->doubtful = true;
    }
    for (const auto& [value, open] : leftOpen) {
        std::vector<std::size_t> places;
        std::vector<std::string> offered;
        for (const Questioned* q : open) places.push_back(q->k), offered.push_back(q->rivals);
        if (!CheckLeavesOpen(*value->value, *value->field, cellsOf(*open.front()), places, offered)) value->field->doubtful = true;
    }
}

// True when the zone holds ink the size of a character's stroke. A line of paper alone is not given
// to tesseract: on a noisy scan its thresholding would part the noise itself into thousands of
// flecks and read them for seconds into nothing.
bool HoldsText(const PageText& text, const Zone& zone) {
    const int stroke = std::max(8, static_cast<int>(text.Length(12)));
    for (const InkBlob& b : InkBlobs(text.Page(), zone, 0))
        if (b.Width() >= stroke || b.Height() >= stroke) return true;
    return false;
}

// A taxpayer number is sure only at a length numbers are issued in: 15, 17, 18 (with its check
// character) or 20.
bool TaxpayerIdLengthHolds(const std::string& id) {
    const std::size_t n = id.size();
    return (n == 15 || n == 17 || n == 18 || n == 20) && TaxpayerIdHolds(id);
}

// A value's cells, where ink beside its word may be a character of it at an end: one the line left
// out, or one its reader boxed short of its ink. The word is then taken a character's room wider on
// both sides, where nothing else is foreign then.
ValueInk CellsWithCharacterBeside(const PageText& text, const Word& word) {
    ValueInk ink = ValueCells(text.Page(), text, word);
    if (!ink.foreign || ink.why != kInkBesideValue) return ink;
    Word wider = word;
    const int h = std::max(1, word.bottom - word.top);
    wider.left -= h, wider.right += h;
    return ValueCells(text.Page(), text, wider);
}

// A taxpayer number left doubtful by its reading apart, or by a character of its first reading under
// the bar, is read apart once more when the page's other values are known, and the cells that reading
// leaves unsure are read alone: each character under the bar must come out the same and above the bar
// there, and the whole agree as any value's readings must,
// where a cell the reading apart leaves unconfirmed may now look like a glyph of the print's sure values
// (`fellows`) read as its symbol. Nothing else that made it doubtful (a rival in its window, foreign
// ink, a tail below the line read without one) is settled here.
void ConfirmTaxpayerId(tesseract::TessBaseAPI& latin, const PageText& text, bool (*checked)(const std::string&), Value& v,
                       const std::vector<ValueGlyphs>& fellows) {
    // Readings alike of a number of 18 whose check character fails confirm nothing of it: it is left to
    // its cells (TaxpayerIdFromItsCells).
    if (!v.found || !v.reading.doubtful || v.why == kRivalled) return;
    if (v.reading.value.size() == 18 && !TaxpayerIdHolds(v.reading.value)) return;
    // Ink beside the number that is a character of it its line read, boxed short of its ink, leaves
    // as many cells as the line read characters; a character the line left out, one more.
    ValueInk ink = CellsWithCharacterBeside(text, v.word);
    // A character broken in two by noise is one cell again where its check character can catch a
    // wrong join; a fleck between two characters is no cell of any number.
    if (!ink.foreign && checked(v.reading.value)) ink.cells = IdCellsMended(ink.cells, v.word.symbols);
    else if (!ink.foreign) ink.cells = FleckLeftOut(ink.cells, v.word.symbols);
    if (ink.foreign || ink.cells.size() != v.word.symbols.size() || v.word.text != v.reading.value) return;
    const bool smaller = !checked(v.reading.value);
    const bool known = v.apart && std::strcmp(v.apart->whitelist, kTaxpayerIdCharacters) == 0 && v.apart->smaller == smaller && SameCells(v.apart->cells, ink.cells);
    CellsReading again = known ? v.apart->reading : ReadCellsApart(latin, text, ink.cells, kTaxpayerIdCharacters, smaller);
    // A cell reaching below the line holds a tail (a Q, a J): the number must read so there. Where a
    // check character holds, the reading apart may have taken such a cell for another symbol, which
    // leaves it the one cell the check settles (ReadingsAgree).
    // On a photocopy a fleck of toner clinging to a character's foot makes its cell reach below the
    // line as a tail does: where the check holds, both readings give the cell one symbol confidently
    // and it is the only cell so reaching, it is the one cell left to the check, which a Q or a J
    // misread there would break.
    const std::size_t fleckFoot = text.Form().greyGround && checked(v.reading.value) ? FootBelowLineAlone(ink.cells, v.reading.value, v.word.symbols, again)
                                                                                    : ink.cells.size();
    if ((fleckFoot == ink.cells.size() && !CellsFitCharacters(ink.cells, v.reading.value)) ||
        (!checked(v.reading.value) && !CellsFitCharacters(ink.cells, again.text)))
        return;
    std::vector<std::string> first;
    std::vector<int> confidence;
    for (const Symbol& c : v.word.symbols) first.push_back(c.text), confidence.push_back(c.confidence);
    // A cell left unsure in both lines is read by itself before the number is left to the operator.
    // Read alone, a 7 of a number without a check character was taken surely for a T: such a number's
    // look-alikes are then held to their own shapes (LookAlikesConfirmed), a T to its centred stem.
    ReadUnsureCellsAlone(latin, text, ink.cells, first, confidence, kTaxpayerIdCharacters, again);
    std::string why;
    // With a check character that holds, one character under the bar may be left to the check.
    const bool check = checked(v.reading.value);
    std::size_t leftToCheck = ink.cells.size();
    if (!UnderBarCharactersSettled(text.Page(), ink.cells, first, confidence, again, fellows, check ? &leftToCheck : nullptr)) return;
    if (fleckFoot != ink.cells.size()) {
        if (leftToCheck != ink.cells.size() && leftToCheck != fleckFoot) return;
        leftToCheck = fleckFoot;
    }
    if (!ReadingsAgree(text.Page(), ink.cells, first, again, check, why, fellows, leftToCheck, &v.checkSettled, true)) return;
    v.reading.doubtful = false;
    v.why.clear();
    // The cells and their reading that confirmed it are the number's now (see CheckLeavesOpen).
    v.apart = Value::Apart{ink.cells, kTaxpayerIdCharacters, smaller, again};
}

// A value's window may reach another field's line of digits: the number's down to the date's line,
// whose digits read alone (年月日 dropped or read as digits) make a number's eight, and the code's down
// to the machine number's line, whose twelve digits make a code. A value found off its own line beside
// such a word was left rivalled. Words nearer the other line (`otherMiddle`) than the value's own are
// that field's, no rival: the value is looked for again among the others, and kept only where one of
// them is found; a value printed nearer the other line than its own is left as it was, a guess.
void RivalOnAnotherLineLeftOut(tesseract::TessBaseAPI& latin, const PageText& text, WindowWords& words, const Zone& window, double otherMiddle,
                               const std::regex& pattern, const ErasedRules& erased, bool onInkLines, Value& v) {
    if (v.why != kRivalled) return;
    const auto nearerOther = [&](const Word& w) {
        const double middle = (w.top + w.bottom) / 2.0;
        return std::fabs(middle - otherMiddle) < std::fabs(middle - window.centreY);
    };
    std::vector<Word> otherLine;
    for (const Word& w : words.Of(window, kDigits))
        if (nearerOther(w)) otherLine.push_back(w);
    if (otherLine.empty()) return;
    Value again = ReadValue(latin, text, words, window, kDigits, pattern, otherLine, nullptr, 0, 1 << 30, nullptr, &erased, onInkLines);
    if (again.found && again.why != kRivalled && !nearerOther(again.word)) v = std::move(again);
}

// Where the form prints its caption "No" before the invoice number, with room about it for the
// caption's face and place on the forms in use (the sheet's coordinates, without the print layer's
// shift).
constexpr sh::Box kNumberCaption{1680, 60, 56, 48};
// Where the form prints its caption 密码区 upright before the cipher area's rule, at the right end of
// the buyer's view, likewise.
constexpr sh::Box kCipherCaption{1256, 296, 42, 268};

// A copy of the page with the blobs of the form's caption at `caption` taken off: each wholly in the
// caption's place on the form, none in `keep` (where given, a value's box). None where no blob stands
// so.
std::optional<platform::image::GreyImage> CaptionTakenOff(const PageText& text, const sh::Box& caption, const Word* keep) {
    FormPlacement onForm = text.Form();
    onForm.printOffsetX = onForm.printOffsetY = 0;
    const PageText form(text.Page(), onForm, text.Monitor());
    const int left = static_cast<int>(std::floor(form.X(caption.x))), right = static_cast<int>(std::ceil(form.X(caption.Right())));
    const int top = static_cast<int>(std::floor(form.Y(caption.y))), bottom = static_cast<int>(std::ceil(form.Y(caption.Bottom())));
    const int pad = std::max(2, std::min(right - left, bottom - top) / 4);
    const Zone around = text.Clipped(left - pad, top - pad, right - left + 2 * pad, bottom - top + 2 * pad, 0, 0);
    if (around.width < 2 || around.height < 2) return std::nullopt;
    platform::image::GreyImage copy = text.Page();
    bool taken = false;
    for (const InkBlob& b : InkBlobs(text.Page(), around, 0)) {
        if (b.left < left || b.right > right || b.top < top || b.bottom > bottom) continue;
        if (keep != nullptr && b.left < keep->right && b.right > keep->left && b.top < keep->bottom && b.bottom > keep->top) continue;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) copy.pixels[static_cast<std::size_t>(y) * copy.width + x] = 255;
        taken = true;
    }
    if (!taken) return std::nullopt;
    return copy;
}

// The invoice number found with ink beside it where the print layer, shifted left, set it against the
// form's "No" before it: the caption's blobs (none in the number's box) are taken off a copy of the
// page, and the number is read there again as any value is. Kept only where that reading is sure and
// the same: ink of the caption joined to a digit is no blob of its own and leaves the number doubtful.
// Where the word found stands nearer the date's line (at `dateMiddle`) than the number's own, it is the
// date's digits, found because the number's line read with the caption fitted no number: the number
// read surely without the caption on its own line, clear right of the caption, is the number then.
void NumberBesideCaption(tesseract::TessBaseAPI& latin, const PageText& text, const Zone& window, const std::regex& pattern,
                         const ErasedRules& erased, double dateMiddle, Value& v) {
    if (!v.found || !v.reading.doubtful || v.why != kInkBesideValue) return;
    const std::optional<platform::image::GreyImage> copy = CaptionTakenOff(text, kNumberCaption, &v.word);
    if (!copy) return;
    const PageText without(*copy, text.Form(), text.Monitor());
    WindowWords words(latin, without);
    Value again = ReadValue(latin, without, words, window, kDigits, pattern, {}, nullptr, 0, 1 << 30, nullptr, &erased, true);
    if (!again.found || again.reading.doubtful) return;
    const auto onDateLine = [&](const Word& w) {
        const double middle = (w.top + w.bottom) / 2.0;
        return std::fabs(middle - dateMiddle) < std::fabs(middle - window.centreY);
    };
    FormPlacement onForm = text.Form();
    onForm.printOffsetX = onForm.printOffsetY = 0;
    const PageText form(text.Page(), onForm, text.Monitor());
    const bool dateTaken = onDateLine(v.word) && !onDateLine(again.word) && again.word.left >= form.X(kNumberCaption.Right());
    if (again.reading.value == v.reading.value || dateTaken) v = std::move(again);
}

// The buyer's taxpayer number printed at the right end of its view, against the form's caption
// 密码区, which left it doubtful: ink beside it, or a glyph of the caption read as a character of it;
// or not found at all, the caption's glyph read on as a character of a number then too long. The
// caption's blobs are taken off a copy of the page (the one beside the number too, even where its
// line read it as the number's) and the number is read there again as any is. Kept where that reading
// is sure at any length but 17: a character of the number in the caption's place would have gone with
// the caption's ink, and what is left of a number of 18 is 17 long (of 20 or 15, no length a number
// is issued in). Found there still doubtful, at any length but 17 as well, with nothing foreign
// about it on the copy (the caption's glyph gone from beside it), and not rivalled, that reading is
// the number's, and the copy (`captionFree`) is where its confirmation once the page's other values
// are known reads it: on the page as printed the caption's ink beside it would refuse it again.
void TaxpayerIdBesideCaption(tesseract::TessBaseAPI& latin, const PageText& text, const Zone& window, const std::regex& pattern,
                             bool (*checked)(const std::string&), Value& v, std::optional<platform::image::GreyImage>& captionFree) {
    const bool notFound = !v.found && v.why == kNotFound;
    if (!notFound && (!v.found || !v.reading.doubtful || v.why == kRivalled)) return;
    FormPlacement onForm = text.Form();
    onForm.printOffsetX = onForm.printOffsetY = 0;
    const PageText form(text.Page(), onForm, text.Monitor());
    // Only a number ending within a character's room of the caption.
    if (!notFound && v.word.right + (v.word.bottom - v.word.top) < form.X(kCipherCaption.x)) return;
    std::optional<platform::image::GreyImage> copy = CaptionTakenOff(text, kCipherCaption, nullptr);
    if (!copy) return;
    const PageText without(*copy, text.Form(), text.Monitor());
    WindowWords words(latin, without);
    Value again = ReadValue(latin, without, words, window, kTaxpayerIdCharacters, pattern, {}, nullptr, 0, 1 << 30, checked);
    text.SetPage(latin);
    if (!again.found || again.reading.value.size() == 17 || again.why == kRivalled) return;
    // Not found on the page, a number found on the copy ends within a character's room of the caption.
    if (notFound && again.word.right + (again.word.bottom - again.word.top) < form.X(kCipherCaption.x)) return;
    if (!again.reading.doubtful) {
        v = std::move(again);
        return;
    }
    if (ValueCells(without.Page(), without, again.word).foreign) return;
    v = std::move(again);
    captionFree = std::move(copy);
}

// The invoice number (or the code) left doubtful only by a digit its line read under the bar (a fleck or
// a thin stroke lowers one digit's confidence on an otherwise plain line) is read apart: each such digit
// must come out the same there and above the bar, or look to the pixel like a print of its digit read
// surely (in the value itself or in the other of the two, `fellows`), and the whole agree as any value's
// readings must. Neither has a check of its own, so nothing else is settled here: not a rival in its
// window, not foreign ink, and not a value printed over a rule (a stroke erased with the rule leaves
// another digit read alike twice).
void ConfirmDigitsUnderBar(tesseract::TessBaseAPI& latin, const PageText& text, const ErasedRules& erased, Value& v,
                           const std::vector<ValueGlyphs>& fellows) {
    if (!v.found || !v.reading.doubtful || v.why != kBelowTheBar || !erased.Crossing(v.word).empty()) return;
    const ValueInk ink = ValueCells(text.Page(), text, v.word);
    if (ink.foreign || ink.cells.size() != v.word.symbols.size() || v.word.text != v.reading.value) return;
    const CellsReading again = ReadCellsApart(latin, text, ink.cells, kDigits, true);
    if (!again.complete || !CellsFitCharacters(ink.cells, again.text)) return;
    std::vector<std::string> first;
    std::vector<int> confidence;
    for (const Symbol& c : v.word.symbols) first.push_back(c.text), confidence.push_back(c.confidence);
    std::string why;
    if (!UnderBarCharactersSettled(text.Page(), ink.cells, first, confidence, again, fellows) ||
        !ReadingsAgree(text.Page(), ink.cells, first, again, false, why, fellows))
        return;
    v.reading.doubtful = false;
    v.why.clear();
}

// The invoice number (or the code) read alike on its line, every digit above the bar, and apart in its
// cells, left doubtful only because a cell's glyph stood unconfirmed: a cell where the strip's reader saw
// two characters (a glyph it split) is read alone on clean paper, and must give the line's digit there,
// surely; a glyph with no print of its digit among the value's own (its one 5, a noisy 8 unlike its
// other 8) may find one among the glyphs of the other of the two read surely (`fellows`), from the same
// printer in the same face and size; a dot of toner beside a digit is left out of its cells. The whole
// must then agree as any value's readings must. Not for a value printed over a rule, nor one whose
// cells read apart give other characters or another count of them.
void ConfirmDigitsByFellowPrints(tesseract::TessBaseAPI& latin, const PageText& text, const ErasedRules& erased, Value& v,
                               const std::vector<ValueGlyphs>& fellows) {
    if (!v.found || !v.reading.doubtful || !v.apart || v.why == kBelowTheBar || !erased.Crossing(v.word).empty()) return;
    std::vector<InkBlob> cells = v.apart->cells;
    CellsReading again = v.apart->reading;
    // A dot of toner beside a digit, a cell of its own that read nothing, is left out.
    const std::vector<InkBlob> withoutDot = StrayFleckDropped(cells, v.word.symbols);
    if (!withoutDot.empty() && again.characters.size() == cells.size() && again.confidence.size() == cells.size() &&
        again.crowded.size() == cells.size()) {
        std::size_t k = 0;
        while (k < withoutDot.size() && SameCells({cells[k]}, {withoutDot[k]})) ++k;
        if (!again.characters[k].empty() || again.crowded[k]) return;
        again.characters.erase(again.characters.begin() + static_cast<long>(k));
        again.confidence.erase(again.confidence.begin() + static_cast<long>(k));
        again.crowded.erase(again.crowded.begin() + static_cast<long>(k));
        again.Recount();
        cells = withoutDot;
    }
    if (v.word.text != v.reading.value || again.text != v.reading.value || cells.size() != v.word.symbols.size() ||
        again.strayOutside || again.characters.size() != cells.size() || !CellsFitCharacters(cells, again.text))
        return;
    std::vector<std::string> first;
    for (const Symbol& c : v.word.symbols) {
        if (c.confidence < kConfidentCharacter) return;
        first.push_back(c.text);
    }
    // A cell where the strip's reader saw two characters (a glyph it split) is read alone on clean
    // paper: one character there, the line's, surely, and the cell stands as any other.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k >= again.crowded.size() || !again.crowded[k]) continue;
        const CellsReading alone = ReadCellsApart(latin, text, {cells[k]}, kDigits);
        if (!alone.complete || alone.strayOutside || alone.characters.size() != 1 || alone.characters.front() != first[k] ||
            alone.crowded.front() || alone.confidence.front() < kConfidentCharacter)
            continue;
        again.crowded[k] = false;
        again.confidence[k] = alone.confidence.front();
    }
    std::string why;
    if (!ReadingsAgree(text.Page(), cells, first, again, false, why, fellows)) return;
    v.reading.doubtful = false;
    v.why.clear();
}

// The invoice number (or the code) whose line took a digit confidently for another of nearly its
// shape (a thin face's 7 for a 1, its 5 for a 9, a dotted 0 for a 9), where its cells read apart gave
// every digit surely: the cells' reading is the value where each digit the two readings differ on is
// read so again in its cell alone, surely, and its glyph says so too. The page's glyphs both readings
// gave confidently (the value's own, and those of `fellows`: the other of the two, read surely, from
// the same printer) must take it markedly for that digit by their shape (MatchGlyphs), and it must be
// a print of one of them read as that digit (within `kOneGlyph`, in a box of its size to the pixel)
// or, where the line's digit has prints there too, look like the prints of its digit and unlike every
// print of the line's: a thin face's strokes fall on the pixels otherwise from print to print, so that
// two prints of one digit seldom come within `kOneGlyph`, but a misread glyph looks like the prints of
// what it is. Nowhere may it look like a print of the line's digit. Two readings of the reader and the
// page's own prints stand then against the line alone. At most two such digits: more, and the readings
// lost their way over a run of them. The whole must then agree as any value's readings must. Not for a
// value printed over a rule (a stroke erased with the rule makes a digit a print of another).
void DigitsTakenFromCellsOverLine(tesseract::TessBaseAPI& latin, const PageText& text, const ErasedRules& erased,
                                  Value& v, const std::vector<ValueGlyphs>& fellows) {
    if (!v.found || !v.reading.doubtful || !v.apart || v.why == kBelowTheBar || v.why == kRivalled ||
        !erased.Crossing(v.word).empty())
        return;
    const std::vector<InkBlob>& cells = v.apart->cells;
    const CellsReading& again = v.apart->reading;
    const std::size_t n = cells.size();
    if (v.word.text != v.reading.value || v.word.symbols.size() != n || !again.complete || again.strayOutside ||
        again.characters.size() != n || again.confidence.size() != n || again.crowded.size() != n ||
        again.text.size() != n || !CellsFitCharacters(cells, again.text))
        return;
    std::vector<std::size_t> differ;
    ValueGlyphs agreed;
    for (std::size_t k = 0; k < n; ++k) {
        if (again.crowded[k] || again.characters[k].size() != 1 || again.confidence[k] < kConfidentCharacter) return;
        const Symbol& line = v.word.symbols[k];
        if (line.text != again.characters[k]) differ.push_back(k);
        else if (line.confidence >= kConfidentCharacter)
            agreed.cells.push_back(cells[k]), agreed.symbols.push_back(line.text);
    }
    if (differ.empty() || differ.size() > 2) return;
    std::vector<ValueGlyphs> prints = fellows;
    prints.push_back(agreed);
    // The glyphs in question matched to the means of those both readings gave and of the fellows'.
    std::vector<GlyphBox> boxes;
    const auto box = [](const InkBlob& c, char symbol, bool sure) {
        return GlyphBox{symbol, sure, c.left, c.top, c.Width(), c.Height()};
    };
    for (std::size_t k = 0; k < n; ++k) {
        const bool inQuestion = std::find(differ.begin(), differ.end(), k) != differ.end();
        const bool sure = !inQuestion && v.word.symbols[k].confidence >= kConfidentCharacter;
        boxes.push_back(box(cells[k], again.characters[k][0], sure));
    }
    for (const ValueGlyphs& f : fellows)
        for (std::size_t j = 0; j < f.cells.size() && f.cells.size() == f.symbols.size(); ++j)
            if (f.symbols[j].size() == 1) boxes.push_back(box(f.cells[j], f.symbols[j][0], true));
    const std::vector<GlyphVote> votes = MatchGlyphs(text.Page(), boxes);
    for (const std::size_t k : differ) {
        const std::string& digit = again.characters[k];
        const Fellows asLine = ComparedWithWitnesses(text.Page(), cells[k], v.word.symbols[k].text, prints);
        if (asLine == Fellows::kAlike || asLine == Fellows::kThinAlike || votes[k].symbol != digit[0]) return;
        const bool likeItsDigit = ComparedWithWitnesses(text.Page(), cells[k], digit, prints) == Fellows::kAlike;
        const bool printOfItsDigit = PrintOfFellow(text.Page(), cells[k], digit, prints);
        if (!printOfItsDigit && !(asLine == Fellows::kUnlike && likeItsDigit)) return;
        const CellsReading alone = ReadCellsApart(latin, text, {cells[k]}, kDigits);
        if (!alone.complete || alone.strayOutside || alone.characters.size() != 1 || alone.crowded.front() ||
            alone.characters.front() != digit || alone.confidence.front() < kConfidentCharacter)
            return;
    }
    std::string why;
    if (!ReadingsAgree(text.Page(), cells, again.characters, again, false, why, fellows)) return;
    Word read;
    read.confidence = v.word.confidence;
    for (std::size_t k = 0; k < n; ++k) {
        Symbol c = v.word.symbols[k];
        if (c.text != again.characters[k]) c.text = again.characters[k], c.confidence = again.confidence[k];
        read.Add(std::move(c));
    }
    v.word = std::move(read);
    v.reading.value = again.text;
    v.reading.confidence = std::min(v.reading.confidence, v.word.lowest);
    v.reading.doubtful = false;
    v.why.clear();
}

// A number printed across the frame's rule, which joins its characters into one blob (or a blob
// spanning them all): its cells found through the rule (see CellsAcrossRule), where they are as many
// as a number has characters; none otherwise.
CellsAlongRule JoinedByRule(const PageText& text, const Word& word, const ValueInk& ink) {
    const bool joined = (!ink.foreign && ink.cells.size() == 1) || (ink.foreign && ink.why == "ink spanning several characters");
    if (!joined) return {};
    CellsAlongRule cells = CellsAcrossRule(text.Page(), text, word);
    if (cells.cells.size() != 18 && cells.cells.size() != 20) return {};
    // Each a character's size: a stroke of a pen across the line, or a seal's, leaves a cell taller or
    // wider than the others where it leaves the straight run.
    std::vector<int> heights, widths;
    for (const InkBlob& c : cells.cells) heights.push_back(c.Height()), widths.push_back(c.Width());
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
    std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
    const double height = heights[heights.size() / 2], width = widths[widths.size() / 2];
    for (const InkBlob& c : cells.cells)
        if (c.Height() < 0.6 * height || c.Height() > 1.35 * height || c.Width() > 1.6 * width) return {};
    return cells;
}

// Whether `id`, read in cells found through a rule, is sure whatever the rule did to its glyphs. A
// character whose ink goes on from the rule could be another symbol's glyph with a stroke along the
// rule, or hide one in it, and both readings and the page's fellows saw it rule and all: no witness
// for it. Which symbols those are depends on where the rule crosses the glyph: along its foot (an F
// with a foot is an E, a 7 a Z or 2, an I or 1 an L, a U an O or 0), its top (a U closed into an O,
// an I barred into a T), or its middle (a C barred into a G or E, an O into an 8 or B, a 5, 6 or 9
// into an 8, an H's bar lost). One such character may stand on the check character alone, where the
// number has one and the line read every other character as the cells did, confidently.
bool SureDespiteRule(const CellsAlongRule& along, const std::string& id, const std::vector<Symbol>& line) {
    const SymbolsInCells placed = PlaceSymbols(along.cells, line);
    std::size_t open = along.cells.size();
    for (std::size_t k = 0; k < along.cells.size() && k < id.size(); ++k) {
        if (!along.touching[k]) continue;
        const InkBlob& c = along.cells[k];
        const double middle = (along.ruleTop + along.ruleBottom) / 2.0, at = (middle - c.top) / std::max(1, c.Height());
        const char* changed = at >= 0.75 ? "EFLIT1J2Z7U0ODCGQ" : at <= 0.25 ? "T7JI1FEPZ2U0ODCGRH" : "CGEFPRB80ODQ3HA1ILT74569";
        if (std::strchr(changed, id[k]) == nullptr) continue;
        if (open != along.cells.size()) return false;
        open = k;
    }
    if (open == along.cells.size()) return true;
    if (id.size() != 18 || along.cells.size() != 18) return false;
    for (std::size_t k = 0; k < 18; ++k)
        if (k != open && (placed.symbols[k] != std::string(1, id[k]) || placed.confidence[k] < kConfidentCharacter)) return false;
    return true;
}

// A taxpayer number still doubtful, read again from its cells (see TaxpayerIdFromCells): the cells'
// reading takes the line's place, sure, where the page's glyphs confirm it character by character.
// Otherwise, where the line's reading fails the check character and the cells' holds it, the cells'
// is offered to the operator instead, doubtful.
void TaxpayerIdFromItsCells(tesseract::TessBaseAPI& latin, const PageText& text, Value& v, const std::vector<ValueGlyphs>& fellows) {
    if (!v.found || !v.reading.doubtful || v.why == kRivalled) return;
    // A character the line left out at an end stands beside its word.
    ValueInk ink = CellsWithCharacterBeside(text, v.word);
    // A dot of noise among the cells, or beside them in the wider look, is no character of it.
    if (!ink.foreign && (ink.cells.size() == 19 || ink.cells.size() == 21)) ink.cells = DotLeftOut(ink.cells);
    // A thin face a threshold broke into pieces is joined under the line's symbols, where the line read
    // as many as a number has characters.
    if (!ink.foreign && ink.cells.size() > v.word.symbols.size() && (v.word.symbols.size() == 18 || v.word.symbols.size() == 20))
        if (std::vector<InkBlob> joined = FragmentsJoined(ink.cells, v.word.symbols); !joined.empty()) ink.cells = std::move(joined);
    const CellsAlongRule alongRule = JoinedByRule(text, v.word, ink);
    if (!alongRule.cells.empty()) ink.cells = alongRule.cells, ink.foreign = false;
    if (ink.foreign || (ink.cells.size() != 18 && ink.cells.size() != 20)) return;
    const bool known = v.apart && std::strcmp(v.apart->whitelist, kTaxpayerIdCharacters) == 0 && SameCells(v.apart->cells, ink.cells);
    CellsReading apart = known ? v.apart->reading : ReadCellsApart(latin, text, ink.cells, kTaxpayerIdCharacters);
    // The reading apart may lose its way over a run of the strip's cells (after a glyph it took for
    // two, the cells beyond read with little or no confidence), leaving five or six of them unsure:
    // each is read alone, and every character so read is confirmed below as any other of the cells'.
    constexpr std::size_t kMostReadAlone = 6;
    ReadUnsureCellsAgain(latin, text, ink.cells, kTaxpayerIdCharacters, apart, kMostReadAlone);
    std::vector<std::size_t> leftToTheCheck;
    std::string id = TaxpayerIdFromCells(text.Page(), ink.cells, v.word.symbols, apart, fellows, &leftToTheCheck);
    // One character the line read confidently against the cells, whose reading holds the check where
    // the line's cannot: read alone on clean paper as the cells read it, a third reading outvotes the
    // line there, and the check, with the glyph matched to no other symbol, settles the cell as it
    // settles one the line did not read.
    if (const std::size_t k = LineRefutedByTheCheckIn(ink.cells, v.word.symbols, apart); id.empty() && k < ink.cells.size()) {
        const CellsReading alone = ReadCellsApart(latin, text, {ink.cells[k]}, kTaxpayerIdCharacters);
        if (alone.complete && !alone.strayOutside && alone.characters.size() == 1 && alone.characters.front() == apart.characters[k] &&
            !alone.crowded.front() && alone.confidence.front() >= kConfidentCharacter) {
            std::vector<Symbol> outvoted;
            for (const Symbol& s : v.word.symbols)
                if (const int middle = (s.left + s.right) / 2; middle < ink.cells[k].left || middle >= ink.cells[k].right) outvoted.push_back(s);
            id = TaxpayerIdFromCells(text.Page(), ink.cells, outvoted, apart, fellows, &leftToTheCheck);
        }
    }
    // Flecks of noise over the glyphs may have led the reading apart astray: it is read again without them.
    if (id.empty()) {
        CellsReading clean;
        id = TaxpayerIdFromFleckFreeCells(latin, text, ink.cells, v.word.symbols, apart, kTaxpayerIdCharacters, fellows, clean, &leftToTheCheck);
        if (!id.empty()) apart = clean;
    }
    if (!id.empty() && !alongRule.cells.empty() && !SureDespiteRule(alongRule, id, v.word.symbols)) return;
    if (id.empty()) {
        if (apart.complete && apart.text.size() == 18 && TaxpayerIdHolds(apart.text) && !TaxpayerIdLengthHolds(v.reading.value))
            v.reading.value = apart.text;
        return;
    }
    const SymbolsInCells placed = PlaceSymbols(ink.cells, v.word.symbols);
    v.lineRead = placed.symbols;
    for (std::size_t k = 0; k < ink.cells.size(); ++k)
        if (placed.confidence[k] < kConfidentCharacter) v.lineRead[k].clear();
    Word cells;
    for (std::size_t k = 0; k < ink.cells.size(); ++k) {
        Symbol s;
        s.text = std::string(1, id[k]);
        s.confidence = apart.confidence[k];
        s.left = ink.cells[k].left, s.top = ink.cells[k].top, s.right = ink.cells[k].right, s.bottom = ink.cells[k].bottom;
        cells.Add(s);
    }
    cells.confidence = cells.lowest;
    v.word = cells;
    v.reading.value = id;
    v.reading.confidence = cells.lowest;
    v.reading.doubtful = false;
    v.why.clear();
    v.fromCells = true;
    // The cells and their reading that confirmed it, and the cells it left to its check character, are
    // the number's now (see CheckLeavesOpen).
    v.apart = Value::Apart{ink.cells, kTaxpayerIdCharacters, false, apart};
    v.checkSettled = leftToTheCheck;
}


// The symbols a stroke lying along a character's foot, erased with the rule it lay on, leaves the
// character read as, and what it was then: an E without its foot reads as an F, an L as a 1, a 2
// without its base as a 7 (or, its arc the rest, a 1), a J without its hook as a T, a 1 or a 7, a B or
// an 8 opened at the foot as an R, a P, a 9 or a 3, a 6 as a 5, a G as a C, a U as a J, and a Q whose
// tail lay on the rule as a 0.
const char* FootStrokeRivals(char read) {
    switch (read) {
        case 'F': return "E";
        case '1': return "L2J";
        case '7': return "2J";
        case '0': return "Q";
        case 'T': return "J";
        case 'R': return "B";
        case 'P': return "B";
        case '9': return "8";
        case '3': return "8";
        case '5': return "6";
        case 'C': return "G";
        case 'J': return "U";
        default: return "";
    }
}

// A taxpayer number found on a copy of the page without the rules (its characters' feet on the frame's
// rule), left doubtful there by its line read otherwise with the rule (the rule joined to the feet is
// no witness) or by a character under the bar. A rule along the feet took a stroke of a character
// only where the stroke lay along it, and left the character's ink ending there (`ends`); a stroke
// that crossed the rule kept all but the rule's rows. Sure where its readings on the copy confirm it
// as any number's must (ConfirmTaxpayerId), and each character with ink ending on the rule is a print
// of the page's sure glyphs of its symbol (`fellows`), the rule's rows left out of both, standing
// clearly apart from the prints of every symbol a stroke lost along the foot would leave read as it
// (each such symbol must have prints: without one nothing shows what its glyph so cut looks like).
// Where the check character holds, one such character may stand on the check alone, if no other cell
// was left to it; a number of a length that carries no check (15, 17 or 20 characters) has each
// such character a print. Not where the rule runs through the characters' bodies, above their feet:
// there every character lost strokes, and a stroke that only touched the rule leaves no end on it to
// tell.
void TaxpayerIdAlongRule(tesseract::TessBaseAPI& latin, const PageText& unruled, const ErasedRules& erased, bool (*checked)(const std::string&),
                         Value& v, const std::vector<ValueGlyphs>& fellows) {
    static const std::string kReadWithRule = " with the rule it was printed over";
    const std::string& why = v.why;
    const bool withRule = why.size() > kReadWithRule.size() && why.compare(why.size() - kReadWithRule.size(), kReadWithRule.size(), kReadWithRule) == 0;
    if (!v.found || !v.reading.doubtful || !(withRule || why == kBelowTheBar) || erased.original == nullptr) return;
    const bool check = checked(v.reading.value);
    if (!(check || (v.reading.value.size() != 18 && TaxpayerIdLengthHolds(v.reading.value)))) return;
    // A rule a pixel or two under the feet may have taken what stood on it (a Q's tail) as well.
    Word near = v.word;
    near.top -= 2, near.bottom += 2;
    const std::vector<ErasedRule> crossing = erased.Crossing(near);
    if (crossing.empty() || RuleThroughCharacters(crossing, v.word)) return;
    for (const ErasedRule& r : crossing)
        if (r.right - r.left < r.bottom - r.top) return;
    // Its readings on the copy must confirm it as any number's do; the rule's reading is no witness.
    Value trial = v;
    trial.why = kBelowTheBar;
    ConfirmTaxpayerId(latin, unruled, checked, trial, fellows);
    erased.original->SetPage(latin);
    if (trial.reading.doubtful || !trial.apart || trial.apart->cells.size() != trial.reading.value.size()) return;
    const int margin = 2;
    for (std::size_t k = 0; k < trial.apart->cells.size(); ++k) {
        const InkBlob& c = trial.apart->cells[k];
        const bool ends = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
            return std::any_of(r.ends.begin(), r.ends.end(), [&](int at) { return at >= c.left - margin && at < c.right + margin; });
        });
        const char symbol = trial.reading.value[k];
        // A character standing with its foot in the rule may have lost there, with no ink ending on
        // the rule, a stroke it is told by: a J's hook (left a 1), a 0's lower arc (left a 9). Such a
        // character is a print of its fellows only where each symbol it could have been shows a print
        // of its own to stand apart from: nothing else on the page tells them apart.
        std::string rivals = FootStrokeRivals(symbol);
        if (std::isdigit(static_cast<unsigned char>(symbol)) != 0)
            for (const char* r = kDigitWithoutFoot[symbol - '0']; *r != '\0'; ++r)
                if (rivals.find(*r) == std::string::npos) rivals += *r;
        const bool footInRule = !rivals.empty() && FootInRules(crossing, c);
        if (!ends && !footInRule) continue;
        const bool letter = std::isalpha(static_cast<unsigned char>(symbol)) != 0 || !ends;
        const char* shown = ends ? FootStrokeRivals(symbol) : rivals.c_str();
        if (PrintOfFellowBesideRules(unruled.Page(), erased.original->Page(), c, symbol, shown, fellows, crossing, letter))
            continue;
        if (!check || !trial.checkSettled.empty()) return;
        trial.checkSettled = {k};
    }
    v = trial;
}

// A value's glyphs (`print`, its word's symbols on their cells) with the symbol left out of each its
// line and its cells apart read as two symbols. A glyph only under the bar keeps its symbol: read so
// apart as well, it is a print of it all the same (a seller's J under the bar, refused for another
// character, is the one J that tells a buyer's three Js read as 3s).
ValueGlyphs SplitReadingsLeftOut(const Value& v, ValueGlyphs print) {
    const std::vector<Symbol>& read = v.word.symbols;
    if (!v.apart || print.symbols.size() != read.size() || v.apart->reading.characters.size() != read.size()) return print;
    for (std::size_t k = 0; k < read.size(); ++k)
        if (v.apart->reading.characters[k] != read[k].text) print.symbols[k].clear();
    return print;
}

// The sums and the taxpayer numbers are printed in one face and size: a glyph of one that stands
// markedly nearer a print read as another symbol in any of them than its own symbol's nearest print
// there was misread, in its value or in the other (both readings of a sum may take a serifed 1 for a
// 4 where no other 4 or 1 stands in the sum to compare it with). A value already doubtful still shows
// prints of other symbols to the taxpayer numbers (a J of a seller's number refused for another
// character is a J a buyer's three Js read alike as 3s stand near), though it vouches for no glyph;
// the sums, which their partner must fit besides, are not weighed against a reading that may be
// wrong. Nor is a number whose check character refutes what the doubtful value's prints suggest.
void DoubtGlyphsLikeAnotherSymbol(const platform::image::GreyImage& page, std::initializer_list<std::pair<const ValueGlyphs*, FieldReading*>> sums,
                                  std::initializer_list<std::pair<const ValueGlyphs*, FieldReading*>> ids) {
    std::vector<std::pair<const ValueGlyphs*, FieldReading*>> values(sums);
    values.insert(values.end(), ids.begin(), ids.end());
    // A number's glyph that is a print of its symbol in another value read surely (within `kOneGlyph`,
    // which only two prints of one symbol come) is that symbol by two readings that owe each other
    // nothing: a doubtful value's glyph beside it read as another symbol was misread there, not it. A
    // number's glyphs alike among themselves vouch for none of them: a buyer's three Js read alike as
    // 3s are one misreading thrice.
    const auto printedInAnotherSure = [&](std::size_t own, const InkBlob& cell, const std::string& symbol) {
        if (own < sums.size()) return false;
        std::vector<ValueGlyphs> others;
        for (std::size_t v = 0; v < values.size(); ++v)
            if (v != own && !values[v].second->doubtful) others.push_back(*values[v].first);
        return !others.empty() && PrintOfFellow(page, cell, symbol, others);
    };
    // Which values hold a glyph so misread, with the doubtful values' glyphs as witnesses or without.
    const auto weigh = [&](bool withDoubtful) {
        std::vector<InkBlob> cells;
        std::vector<std::string> symbols;
        std::vector<std::size_t> of;
        std::vector<bool> witnessOnly;
        for (std::size_t v = 0; v < values.size(); ++v) {
            const auto& [glyphs, reading] = values[v];
            if ((reading->doubtful && !withDoubtful) || glyphs->cells.size() != glyphs->symbols.size()) continue;
            cells.insert(cells.end(), glyphs->cells.begin(), glyphs->cells.end());
            symbols.insert(symbols.end(), glyphs->symbols.begin(), glyphs->symbols.end());
            of.insert(of.end(), glyphs->cells.size(), v);
            witnessOnly.insert(witnessOnly.end(), glyphs->cells.size(), reading->doubtful);
        }
        std::vector<std::string> likeWitness;
        const std::vector<bool> alike = AlikeAnotherSymbol(page, cells, symbols, witnessOnly, &likeWitness);
        std::vector<bool> misread(values.size(), false);
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (alike[k] && !witnessOnly[k] && !(withDoubtful && printedInAnotherSure(of[k], cells[k], symbols[k]))) misread[of[k]] = true;
        // A number whose check character holds, marked only for glyphs near prints of a doubtful
        // value (whose readings may be wrong: a J it read as a 7, a 0 as a Q), was not misread where
        // the check refutes the look-alikes: no change of those glyphs to the symbols they stand near
        // keeps it holding, and a doubtful value vouches for nothing more. A symbol misread once is
        // misread wherever it is so printed: its other prints in the number, marked or not, are taken
        // for the same look-alike too.
        for (std::size_t v = sums.size(); v < values.size(); ++v) {
            if (!misread[v]) continue;
            std::string id;
            std::vector<std::string> like;
            bool witnessedOnly = true;
            for (std::size_t k = 0; k < cells.size(); ++k) {
                if (of[k] != v) continue;
                id += symbols[k];
                like.push_back(alike[k] ? likeWitness[k] : std::string());
                witnessedOnly = witnessedOnly && (!alike[k] || !likeWitness[k].empty());
            }
            for (std::size_t j = 0; j < like.size() && id.size() == like.size(); ++j)
                for (std::size_t i = 0; i < like.size(); ++i)
                    if (!like[j].empty() && like[i].empty() && id[i] == id[j]) like[i] = like[j];
            if (witnessedOnly && id == values[v].second->value && CheckRefutesLookAlikes(id, like)) misread[v] = false;
        }
        return misread;
    };
    const std::vector<bool> amongSure = weigh(false);
    const bool anyDoubtful = std::any_of(values.begin(), values.end(), [](const auto& v) { return v.second->doubtful; });
    const std::vector<bool> withDoubtful = anyDoubtful ? weigh(true) : std::vector<bool>(values.size(), false);
    for (std::size_t v = 0; v < values.size(); ++v)
        if (amongSure[v] || (v >= sums.size() && withDoubtful[v])) values[v].second->doubtful = true;
}

// Whether each of `dots` within the box of `word` (its middle there: the codes' modules beside it
// hold dots in loops too) stands in a character read as 0, and in no character read otherwise.
bool DotsReadAsZeros(const Word& word, const std::vector<InkBlob>& dots) {
    for (const InkBlob& d : dots) {
        const int x = (d.left + d.right) / 2, y = (d.top + d.bottom) / 2;
        if (x < word.left || x >= word.right || y < word.top || y >= word.bottom) continue;
        bool zero = false, otherwise = false;
        for (const Symbol& c : word.symbols)
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) (c.text == "0" ? zero : otherwise) = true;
        if (!zero || otherwise) return false;
    }
    return true;
}

}  // namespace

Word CellsAsWord(const std::vector<InkBlob>& cells, const CellsReading& apart) {
    Word word;
    for (std::size_t k = 0; k < cells.size(); ++k) word.Add(CellSymbol(cells, apart, k));
    return word;
}

bool RuleThroughCharacters(const std::vector<ErasedRule>& crossing, const Word& word) {
    return std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
        const bool across = r.right - r.left >= r.bottom - r.top;
        return across && 4 * (r.top + r.bottom) < 2 * word.top + 6 * word.bottom;
    });
}

std::optional<std::vector<std::size_t>> DigitsRulesMayHaveChanged(const std::vector<ErasedRule>& crossing, const Word& word, bool endsOnly) {
    const int margin = 2;
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < word.symbols.size(); ++k) {
        const Symbol& s = word.symbols[k];
        const bool changed = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
            if (r.left >= s.right + margin || r.right <= s.left - margin) return false;
            const bool across = r.right - r.left >= r.bottom - r.top;
            if (!across || (!endsOnly && 4 * (r.top + r.bottom) < 2 * word.top + 6 * word.bottom)) return true;
            return std::any_of(r.ends.begin(), r.ends.end(), [&](int at) { return at >= s.left - margin && at < s.right + margin; });
        });
        if (!changed || s.text == "¥" || s.text == ".") continue;
        if (s.text.size() != 1 || !std::isdigit(static_cast<unsigned char>(s.text[0]))) return std::nullopt;
        out.push_back(k);
    }
    return out;
}

std::vector<std::string> ReadApartWithRules(tesseract::TessBaseAPI& latin, const PageText& original, const std::vector<ErasedRule>& crossing,
                                            const Word& word, const std::vector<InkBlob>& cells, const char* whitelist, bool pointAsShaped) {
    if (cells.size() < 4 || cells.size() != word.symbols.size()) return {};
    const double pitch = static_cast<double>((cells.back().left + cells.back().right) - (cells.front().left + cells.front().right)) /
                         (2.0 * static_cast<double>(cells.size() - 1));
    const int h = std::max(1, word.bottom - word.top);
    std::vector<InkBlob> widened;
    for (const InkBlob& c : cells) {
        InkBlob w = c;
        const double middle = (c.left + c.right) / 2.0;
        w.left = std::min(c.left, static_cast<int>(std::ceil(middle - pitch / 2)) + 1);
        w.right = std::max(c.right, static_cast<int>(std::floor(middle + pitch / 2)));
        for (const ErasedRule& r : crossing) {
            const bool across = r.right - r.left >= r.bottom - r.top;
            if (!across || r.left >= w.right || r.right <= w.left || r.bottom < word.top - h / 3 || r.top > word.bottom + h / 3) continue;
            w.top = std::min(w.top, r.top), w.bottom = std::max(w.bottom, r.bottom);
        }
        widened.push_back(w);
    }
    CellsReading apart = ReadCellsApart(latin, original, widened, whitelist);
    // The point is no stroke a rule could have taken: only the digits must read the same.
    SettlePoint(cells, apart, pointAsShaped && word.symbols[cells.size() - 3].text == ".");
    if (!apart.complete || apart.strayOutside || apart.lowest < kConfidentCharacter) return {};
    return apart.characters;
}

bool TaxpayerIdHolds(const std::string& id) {
    if (id.size() != 18) return true;
    static const std::string credit = kTaxpayerIdCharacters;
    static const int creditWeights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
    int sum = 0;
    bool creditCode = true;
    for (std::size_t i = 0; i < 17 && creditCode; ++i) {
        const std::size_t v = credit.find(id[i]);
        if (v == std::string::npos) creditCode = false;
        else sum += static_cast<int>(v) * creditWeights[i];
    }
    if (creditCode && credit[static_cast<std::size_t>((31 - sum % 31) % 31)] == id[17]) return true;
    static const int personWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
        sum += (id[i] - '0') * personWeights[i];
    }
    return "10X98765432"[sum % 11] == id[17];
}

std::vector<std::size_t> TaxpayerIdTwinsTheCheckMisses(const std::string& id) {
    std::vector<std::size_t> twins;
    if (id.size() != 18) return twins;
    // The weights of the seventeen characters and of the check character, which counts once.
    static const int weights[18] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28, 1};
    for (std::size_t i = 0; i < 18; ++i)
        for (std::size_t j = i + 1; j < 18; ++j)
            if ((weights[i] + weights[j]) % 31 == 0 && id[i] == id[j]) twins.insert(twins.end(), {i, j});
    return twins;
}

bool CheckRefutesLookAlikes(const std::string& id, const std::vector<std::string>& like) {
    if (id.size() != 18 || like.size() != id.size() || !TaxpayerIdHolds(id)) return false;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < like.size(); ++k) {
        if (like[k].empty()) continue;
        if (like[k].size() != 1) return false;
        at.push_back(k);
    }
    if (at.size() > 6) return false;
    for (unsigned subset = 1; subset < (1u << at.size()); ++subset) {
        std::string changed = id;
        for (std::size_t j = 0; j < at.size(); ++j)
            if ((subset >> j) & 1u) changed[at[j]] = like[at[j]][0];
        if (changed != id && TaxpayerIdHolds(changed)) return false;
    }
    return true;
}

std::string TaxpayerIdMended(const std::string& id) {
    if (id.size() != 18 || TaxpayerIdHolds(id)) return "";
    static const char* const kShapes[] = {"0QD9", "1JT7", "8B", "6G"};
    const auto divisionKept = [](const std::string& m) {
        const bool identity = std::all_of(m.begin(), m.begin() + 17, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        return identity || std::all_of(m.begin() + 2, m.begin() + 8, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    std::string mended;
    for (std::size_t k = 0; k < id.size(); ++k)
        for (const char* shapes : kShapes) {
            if (std::strchr(shapes, id[k]) == nullptr) continue;
            for (const char* r = shapes; *r != '\0'; ++r) {
                if (*r == id[k]) continue;
                std::string m = id;
                m[k] = *r;
                if (!TaxpayerIdHolds(m) || !divisionKept(m)) continue;
                if (!mended.empty()) return "";
                mended = m;
            }
        }
    return mended;
}

namespace {

// A value's glyphs on a copy of the page scaled by `factor`: each cell's box scaled with it and drawn
// in to the ink it holds there (ink as InkThreshold tells it), so that glyphs are compared in boxes
// as tight as the page's own.
ValueGlyphs GlyphsScaled(const platform::image::GreyImage& scaled, const ValueGlyphs& glyphs, double factor) {
    ValueGlyphs out;
    out.symbols = glyphs.symbols;
    const int threshold = InkThreshold(glyphs.cells);
    for (const InkBlob& c : glyphs.cells) {
        InkBlob s = c;
        const int left = std::max(0, static_cast<int>(std::floor(c.left * factor)));
        const int top = std::max(0, static_cast<int>(std::floor(c.top * factor)));
        const int right = std::min(scaled.width, static_cast<int>(std::ceil(c.right * factor)));
        const int bottom = std::min(scaled.height, static_cast<int>(std::ceil(c.bottom * factor)));
        s.left = right, s.top = bottom, s.right = left, s.bottom = top;
        s.pixels = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x] <= threshold) {
                    s.left = std::min(s.left, x), s.right = std::max(s.right, x + 1);
                    s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y + 1);
                    ++s.pixels;
                }
        if (s.pixels == 0) s.left = left, s.top = top, s.right = right, s.bottom = bottom;
        out.cells.push_back(s);
    }
    return out;
}

// A value read on a copy of the page scaled by 1 / `factor`, its boxes brought back onto the page
// (each scaled by `factor`).
Value ValueScaledBack(Value v, double factor) {
    const auto back = [factor](int& at) { at = static_cast<int>(std::lround(at * factor)); };
    for (int* at : {&v.word.left, &v.word.top, &v.word.right, &v.word.bottom}) back(*at);
    for (Symbol& c : v.word.symbols)
        for (int* at : {&c.left, &c.top, &c.right, &c.bottom, &c.wordLeft, &c.wordTop, &c.wordRight, &c.wordBottom}) back(*at);
    if (v.apart)
        for (InkBlob& c : v.apart->cells) {
            for (int* at : {&c.left, &c.top, &c.right, &c.bottom}) back(*at);
            c.pixels = static_cast<int>(std::lround(c.pixels * factor * factor));
        }
    return v;
}

}  // namespace

void ReadFields(const TextModels& models, const FormPlacement& form, bool printedCipher, bool names,
                const CipherCheck& check, SheetReading& reading, const PageBeforeTurn* before) {
    // Needle print is read with its dots joined into strokes, a copy with its loose toner dots taken
    // off (the names excepted, below).
    const bool needles = NeedlePrinted(PageText(reading.page, form));
    const bool copied = !needles && form.greyGround;
    const platform::image::GreyImage joined = needles  ? DotsJoined(reading.page, 1)
                                              : copied ? LooseDotsRemoved(reading.page, form.scaleY)
                                                       : platform::image::GreyImage{};
    PageText text(needles || copied ? joined : reading.page, form, models.monitor);
    tesseract::TessBaseAPI& latin = models.latin;
    text.SetPage(latin);
    WindowWords words(latin, text);

    // A taxpayer number holds the six digits of its administrative division near its start: from the
    // third character of a unified social credit code, from the first of the numbers made from a
    // division code and an organisation code or an identity card number. Another line of its window
    // read with its alphabet (a name's Chinese read as Latin letters) does not.
    static const std::regex id(R"(((?=[0-9A-Z]{0,2}\d{6})[0-9A-Z]{15,20}))");
    // A sum is taken with the yuan sign before it: where the sign was not read as such, it was most
    // often read as a digit of the sum.
    static const std::regex code(R"((\d{10}|\d{12}))"), number(R"((\d{8}))"),
        money(R"(¥(-?\d{1,9}\.\d\d))"), moneyLike(R"(.*(¥|\d\d).*)"), machine(R"((\d{12}))"), digitRun(R"(\d{8,})");
    // The code and the machine number under it are looked for in one pass over both their lines.
    Zone codeWindow = FieldWindow(text, sh::kCodeSpot, sh::kCode);
    const Zone machineLine = FieldWindow(text, sh::kCodeSpot, sh::kMachine);
    codeWindow.height = std::max(codeWindow.Bottom(), machineLine.Bottom()) - codeWindow.top;
    const Zone numberWindow = FieldWindow(text, sh::kNumberSpot, sh::kNumber);
    // The amount and the tax share their view, on any free line of it.
    const Zone amountWindow = FieldViewWindow(text, sh::kAmountSpot, sh::kAmount), taxWindow = FieldViewWindow(text, sh::kTaxSpot, sh::kTax);
    const Zone dateWindow = FieldWindow(text, sh::kDateSpot, sh::kDate);
    // These values are read on a copy of the page without the form's rules in their windows: a value
    // printed over a rule would be read with it, or not found at all.
    const auto eraseRules = [&](platform::image::GreyImage& page, std::initializer_list<Zone> windows) {
        const double formX = text.Form().printOffsetX * text.Form().scaleX, formY = text.Form().printOffsetY * text.Form().scaleY;
        std::vector<int> rows, columns;
        for (const int y : {sh::kFrame.y, sh::kRuleBelowBuyer, sh::kRuleAboveTotals, sh::kRuleBelowTotals, sh::kFrame.Bottom()})
            rows.push_back(static_cast<int>(std::lround(text.Y(y) - formY)));
        for (const int x : {sh::kFrame.x, sh::kCipherAreaRule, sh::kFrame.Right()})
            columns.push_back(static_cast<int>(std::lround(text.X(x) - formX)));
        const int length = static_cast<int>(text.Length(150)), play = static_cast<int>(text.Length(12));
        const int thickest = std::max(3, static_cast<int>(text.Length(10)));
        std::vector<ErasedRule> rules;
        for (const Zone& window : windows)
            for (const ErasedRule& r : EraseFormRules(page, window, rows, columns, length, play, thickest)) rules.push_back(r);
        return rules;
    };
    platform::image::GreyImage unruled = text.Page();
    const ErasedRules erased{&text, eraseRules(unruled, {codeWindow, numberWindow, amountWindow, taxWindow, dateWindow})};
    RuleCrossingStubsErased(unruled, erased.rules, 2, {amountWindow, taxWindow});
    const PageText valueText(unruled, form, models.monitor);
    WindowWords valueWords(latin, valueText);
    Value codeValue = ReadValue(latin, valueText, valueWords, codeWindow, kDigits, code, {}, nullptr, 0, 1 << 30, nullptr, &erased);
    RivalOnAnotherLineLeftOut(latin, valueText, valueWords, codeWindow, text.Y(sh::kMachine.y + sh::kMachine.height / 2.0), code, erased,
                              false, codeValue);
    // A twelve-digit number on the machine number's line may be that number as well as a code: such a
    // code found nearer that line than its own is a guess.
    const auto codeRead = [&] {
        reading.code = codeValue.reading;
        if (codeValue.found && codeValue.reading.value.size() == 12) {
            const double middle = (codeValue.word.top + codeValue.word.bottom) / 2.0;
            const double machineMiddle = text.Y(sh::kMachine.y + sh::kMachine.height / 2.0);
            if (std::fabs(middle - machineMiddle) < std::fabs(middle - codeWindow.centreY)) reading.code.doubtful = true;
            // The machine number is printed under the code: a word of a code's shape on a line above the
            // one taken (a print layer or a form placed otherwise than the sheet's places tell) makes
            // the one taken the machine number as likely as the code.
            for (const Word& w : valueWords.Of(codeWindow, kDigits))
                if (w.bottom <= codeValue.word.top && std::regex_match(w.text, code)) reading.code.doubtful = true;
        }
    };
    codeRead();
    Value numberValue =
        ReadValue(latin, valueText, valueWords, numberWindow, kDigits, number, {}, nullptr, 0, 1 << 30, nullptr, &erased, true);
    RivalOnAnotherLineLeftOut(latin, valueText, valueWords, numberWindow, text.Y(sh::kDate.y + sh::kDate.height / 2.0), number, erased, true,
                              numberValue);
    NumberBesideCaption(latin, valueText, numberWindow, number, erased, text.Y(sh::kDate.y + sh::kDate.height / 2.0), numberValue);
    // The code comes from the same printer as the number: in their one face and size the glyphs of
    // either read surely are prints of the other's digits (a glyph of another size matches none).
    const auto printOf = [&](const Value& v, const FieldReading& field) {
        std::vector<ValueGlyphs> print(1);
        if (v.found && !field.doubtful && v.contested.empty()) {
            print[0].cells = ValueCells(valueText.Page(), valueText, v.word).cells;
            for (const Symbol& c : v.word.symbols) print[0].symbols.push_back(c.text);
        }
        return print;
    };
    if (!needles && numberValue.reading.doubtful) {
        const std::vector<ValueGlyphs> codePrint = printOf(codeValue, reading.code);
        ConfirmDigitsUnderBar(latin, valueText, erased, numberValue, codePrint);
        ConfirmDigitsByFellowPrints(latin, valueText, erased, numberValue, codePrint);
        DigitsTakenFromCellsOverLine(latin, valueText, erased, numberValue, codePrint);
    }
    reading.number = numberValue.reading;
    // The number's window reaches down to the date's line, which read in digits alone ("2026年05月19日"
    // without 年月日) has a number's eight: a number found nearer that line than its own is a guess.
    if (numberValue.found) {
        const double middle = (numberValue.word.top + numberValue.word.bottom) / 2.0;
        const double dateMiddle = text.Y(sh::kDate.y + sh::kDate.height / 2.0);
        if (std::fabs(middle - dateMiddle) < std::fabs(middle - numberWindow.centreY)) reading.number.doubtful = true;
    }
    // The code so doubtful is confirmed the same ways by the number's glyphs, where the number is sure.
    if (!needles && codeValue.reading.doubtful && !reading.number.doubtful) {
        const std::vector<ValueGlyphs> numberPrint = printOf(numberValue, reading.number);
        ConfirmDigitsUnderBar(latin, valueText, erased, codeValue, numberPrint);
        ConfirmDigitsByFellowPrints(latin, valueText, erased, codeValue, numberPrint);
        DigitsTakenFromCellsOverLine(latin, valueText, erased, codeValue, numberPrint);
        if (!codeValue.reading.doubtful) codeRead();
    }
    for (auto [value, field] : {std::pair{&codeValue, &reading.code}, std::pair{&numberValue, &reading.number}})
        if (!field->doubtful && field->value == value->word.text &&
            LoopSymbolWithoutLoop(valueText.Page(), printOf(*value, *field)[0]))
            field->doubtful = true;
    const auto checked = [](const std::string& id) { return id.size() == 18 && TaxpayerIdHolds(id); };
    // A taxpayer number may stand on any line of its view, as the sums may: told by its content from
    // the name and the address above and below it, nearest its own line.
    Value buyerValue = ReadValue(latin, text, words, FieldViewWindow(text, sh::kBuyerSpot, sh::kBuyerId), kTaxpayerIdCharacters, id,
                                 {}, nullptr, 0, 1 << 30, checked);
    Value sellerValue = ReadValue(latin, text, words, FieldViewWindow(text, sh::kSellerSpot, sh::kSellerId), kTaxpayerIdCharacters, id,
                                  {}, nullptr, 0, 1 << 30, checked);
    // The copy of the page without the caption 密码区 the buyer's number was found on, doubtful.
    std::optional<platform::image::GreyImage> buyerCaptionFree;
    TaxpayerIdBesideCaption(latin, text, FieldViewWindow(text, sh::kBuyerSpot, sh::kBuyerId), id, checked, buyerValue, buyerCaptionFree);
    // A number printed on a rule of the form (a print layer shifted onto the frame's bottom rule) is
    // not found with the rule joining its characters: it is looked for again on a copy without the
    // rules in its view, and read there as a value printed over a rule is. Where ink ended on the rule
    // it stays doubtful: a bar along the rule (an E's foot) went with it, and the cells read with the
    // rule are no witness (a 9 standing on it was read as a Q). A number found beside a rule (its feet
    // on it, a pixel or two above it, or a Q's tail reaching down onto it) yet left doubtful is read
    // there again as well: the rule's ink joined to its characters' made cells of no character's
    // shape, and its line read through it.
    // The copies a number was found on without the rules, and those rules, kept for its confirmation
    // once the page's other values are known (TaxpayerIdAlongRule).
    std::optional<platform::image::GreyImage> idPages[2];
    ErasedRules idRules[2];
    for (auto [value, spot, box, at] : {std::tuple{&buyerValue, sh::kBuyerSpot, sh::kBuyerId, 0}, std::tuple{&sellerValue, sh::kSellerSpot, sh::kSellerId, 1}}) {
        const bool doubtedBesideRule = value->found && value->reading.doubtful && value->why != kRivalled;
        if (!doubtedBesideRule && (value->found || value->why != kNotFound)) continue;
        const Zone window = FieldViewWindow(text, spot, box);
        platform::image::GreyImage idPage = text.Page();
        const ErasedRules idErased{&text, eraseRules(idPage, {window})};
        if (idErased.rules.empty()) continue;
        if (value->found) {
            Word beside = value->word;
            const int reach = std::max(3, static_cast<int>(text.Length(4)));
            // A tail below the line (a Q's) reaches lower than the word's box, by up to a third of
            // its height: joined to a rule there, its ink made a stroke taller than the characters.
            const int tail = std::max(reach, (beside.bottom - beside.top) / 3);
            beside.top -= reach, beside.bottom += tail, beside.left -= reach, beside.right += reach;
            if (idErased.Crossing(beside).empty()) continue;
        }
        const PageText idText(idPage, form, models.monitor);
        WindowWords idWords(latin, idText);
        Value again = ReadValue(latin, idText, idWords, window, kTaxpayerIdCharacters, id, {}, nullptr, 0, 1 << 30, checked, &idErased);
        // Read there still doubtful, a number found on the page as printed keeps that reading, unless
        // its doubt is one the page's other values may settle (TaxpayerIdAlongRule).
        const bool settledLater = again.why == kBelowTheBar || again.why.find(" with the rule it was printed over") != std::string::npos;
        if (again.found && (!value->found || !again.reading.doubtful || settledLater)) {
            *value = again;
            if (at == 0) buyerCaptionFree.reset();
            if (value->reading.doubtful) idPages[at] = std::move(idPage), idRules[at] = idErased;
        }
    }
    // Which numbers the sums may lean on below: one read surely so far lends its glyphs to them.
    const bool lentToSums[2] = {buyerValue.found && !buyerValue.reading.doubtful,
                                sellerValue.found && !sellerValue.reading.doubtful};
    // Each of the amount and the tax is looked for only in its own column, left or right of the middle
    // between the amount's box and the tax's, so that one missing never takes the other's value.
    const double between = text.X((sh::kAmount.Right() + sh::kTax.x) / 2.0);
    std::vector<Word> taxSide, amountSide;
    const int middle = static_cast<int>(between);
    std::vector<Word> sumWords = valueWords.Of(amountWindow, kMoneyCharacters);
    for (const Word& w : valueWords.Of(taxWindow, kMoneyCharacters)) sumWords.push_back(w);
    const SumColumns columns = ColumnsAroundSumAcross(sumWords, middle, money);
    // A word the block's reading ran across the middle (the amount joined to the tax) has a part in each.
    for (const Zone* window : {&amountWindow, &taxWindow})
        for (const Word& w : valueWords.Of(*window, kMoneyCharacters)) {
            // A whole sum across the middle that one column takes goes there whole.
            if (!columns.across.symbols.empty() && w.left == columns.across.left && w.top == columns.across.top && w.text == columns.across.text) {
                (columns.toTax ? taxSide : amountSide).push_back(w);
                continue;
            }
            if (w.left >= middle || w.right <= middle || w.symbols.empty()) {
                (w.left > between ? taxSide : amountSide).push_back(w);
                continue;
            }
            // A part with neither a "¥" nor two digits is no sum's (noise read beside a sum, whose box
            // may reach over the other column's sum and hide it from that sum's search). Each part goes
            // to its side as split, by its characters' middles: the tax's "¥" may reach left of the middle.
            auto [left, right] = SplitAt(w, middle);
            // A fleck run into a character may make it wider than any digit, reaching over the middle
            // from its side: a part claims no more than its own column, lest it hide the sum beside it.
            left.right = std::min(left.right, middle), right.left = std::max(right.left, middle);
            for (auto [part, side] : {std::pair{&left, &amountSide}, std::pair{&right, &taxSide}})
                if (!part->symbols.empty() && std::regex_match(part->text, moneyLike)) side->push_back(std::move(*part));
        }
    Value amountValue = ReadValue(latin, valueText, valueWords, amountWindow, kMoneyCharacters, money, taxSide, &moneyLike, 0,
                                  columns.amountRight, nullptr, &erased);
    Value taxValue = ReadValue(latin, valueText, valueWords, taxWindow, kMoneyCharacters, money, amountSide, &moneyLike,
                               columns.taxLeft, 1 << 30, nullptr, &erased);
    // A sum offered from its cells is read by its glyphs beside its partner's and the taxpayer numbers'
    // read surely; its partner must be sure by its own readings, owing nothing to it.
    {
        const auto glyphsOf = [&](const Value& other) {
            if (!other.found || other.reading.doubtful || !other.contested.empty() || !other.partnerBound.empty())
                return ValueGlyphs{};
            return WordGlyphs(valueText, other.word);
        };
        for (auto [value, partner] : {std::pair{&amountValue, &taxValue}, std::pair{&taxValue, &amountValue}}) {
            const ValueGlyphs partnerGlyphs = glyphsOf(*partner);
            if (partnerGlyphs.cells.empty() || value->reading.doubtful == false) continue;
            ConfirmOfferedSum(valueText.Page(), *value, {partnerGlyphs, glyphsOf(buyerValue), glyphsOf(sellerValue)}, &partner->reading,
                              value == &amountValue);
        }
        OfferedSumSettledByPartner(valueText.Page(), amountValue, taxValue, true, erased,
                                   {glyphsOf(taxValue), glyphsOf(buyerValue), glyphsOf(sellerValue)});
        OfferedSumSettledByPartner(valueText.Page(), taxValue, amountValue, false, erased,
                                   {glyphsOf(amountValue), glyphsOf(buyerValue), glyphsOf(sellerValue)});
        ConfirmOfferedSumsTogether(valueText.Page(), amountValue, taxValue, {glyphsOf(buyerValue), glyphsOf(sellerValue)});
        ContestedReadingChosenByPartner(amountValue, taxValue, true);
        ContestedReadingChosenByPartner(taxValue, amountValue, false);
        // Not found, or found only doubtful, where an upright rule took one of its digits, a sum is
        // found by its partner.
        for (auto [value, partner, column] : {std::tuple{&amountValue, &taxValue, &amountSide}, std::tuple{&taxValue, &amountValue, &taxSide}})
            if ((!value->found || value->reading.doubtful) && partner->found)
                DigitLostToUprightRule(valueText.Page(), *column, erased, *partner, value == &amountValue,
                                       {glyphsOf(*partner), glyphsOf(buyerValue), glyphsOf(sellerValue)}, *value);
    }
    reading.amount = amountValue.reading;
    reading.tax = taxValue.reading;
    // Another sum, with its "¥" or without, standing in a value's own column (the tax printed far from
    // its place, on the amount's side of a print layer placed astray) leaves which is the value a guess.
    static const std::regex sum(R"((?:¥)?-?\d{1,9}\.\d\d)");
    const auto anotherSum = [&](const Value& value, const std::vector<Word>& column) {
        return value.found && std::any_of(column.begin(), column.end(), [&](const Word& w) {
                   const bool apart = std::min(w.right, value.word.right) <= std::max(w.left, value.word.left) ||
                                      std::min(w.bottom, value.word.bottom) <= std::max(w.top, value.word.top);
                   return apart && std::regex_match(w.text, sum);
               });
    };
    if (anotherSum(amountValue, amountSide)) reading.amount.doubtful = true;
    if (anotherSum(taxValue, taxSide)) reading.tax.doubtful = true;
    // A sum not found, yet there unread in its column beside `found`, the other sum, which stands
    // wholly in its own column: a word there with a "¥" or digits that is no sum, or a line of print
    // apart from the found one (a pen's stroke through a sum may hide it from the window's reading).
    const auto unread = [&](const Value& value, const Value& found, const std::vector<Word>& column, const Zone& window, int left,
                            int right) {
        const Word& f = found.word;
        if (value.found || !found.found || (f.right > left && f.left < right)) return false;
        const bool word = std::any_of(column.begin(), column.end(), [&](const Word& w) {
            return std::regex_match(w.text, moneyLike) && !std::regex_match(w.text, sum) && (w.right <= f.left || w.left >= f.right);
        });
        if (word) return true;
        const std::vector<PrintLine> lines = PrintLines(valueText, window, left, right);
        return std::any_of(lines.begin(), lines.end(), [&](const PrintLine& l) { return l.blobs >= 3 && (l.right <= f.left || l.left >= f.right); });
    };
    // A dot of the noise clinging to a digit can make both readings of a sum take it for another (a 1
    // with a dot beside its stem read as 4 twice); the partner's fit is the one witness against that,
    // so on a page with loose dots a sum found without its partner is never sure on its own readings.
    const bool partnerWitnessNeeded = form.looseDots;
    // Beside a partner doubtful by its own readings, a sum stands on its own only where two readings
    // alike witness for it: not on a photocopy, whose flecks cling as loose dots do, nor in needle
    // print, whose dotted glyphs both readings may take for another alike.
    const bool readingsWitness = !partnerWitnessNeeded && !form.greyGround && !needles;
    MoneyChecks(amountValue, taxValue, !partnerWitnessNeeded && unread(amountValue, taxValue, amountSide, amountWindow, 0, middle),
                !partnerWitnessNeeded && unread(taxValue, amountValue, taxSide, taxWindow, middle, 1 << 30), reading.amount, reading.tax,
                readingsWitness && SumStandsOnItsReadings(amountValue, erased), readingsWitness && SumStandsOnItsReadings(taxValue, erased));
    RuledSumWithoutPartnerDoubted(erased, amountValue, taxValue, reading.amount);
    RuledSumWithoutPartnerDoubted(erased, taxValue, amountValue, reading.tax);
    // A sum without its partner is held to the taxpayer numbers read surely before the sums lent them
    // any glyph.
    if (!amountValue.found || !taxValue.found) {
        std::vector<ValueGlyphs> idPrints;
        for (const Value* id : {&buyerValue, &sellerValue}) {
            if (!id->found || id->reading.doubtful) continue;
            ValueGlyphs g = WordGlyphs(valueText, id->word);
            if (g.cells.size() == g.symbols.size()) idPrints.push_back(std::move(g));
        }
        UnprintedSumWithoutPartnerDoubted(valueText.Page(), valueText, amountValue, taxValue, idPrints, reading.amount);
        UnprintedSumWithoutPartnerDoubted(valueText.Page(), valueText, taxValue, amountValue, idPrints, reading.tax);
    }
    // A sum's 6, 8 or 9 clear of the rules must close its loop, as a code's must: a thin 0 a threshold
    // broke open at its side reads as a 9 twice alike, and a tax that fits the amount's cents either way
    // cannot tell. A 0 so broken is still read as the ring it is; a rule's erasing opens loops of its own.
    for (auto [value, field] : {std::pair{&amountValue, &reading.amount}, std::pair{&taxValue, &reading.tax}}) {
        if (field->doubtful || !value->found || !erased.Crossing(value->word).empty()) continue;
        ValueGlyphs glyphs = WordGlyphs(valueText, value->word);
        std::replace(glyphs.symbols.begin(), glyphs.symbols.end(), std::string("0"), std::string());
        if (LoopSymbolWithoutLoop(valueText.Page(), glyphs)) field->doubtful = true;
    }
    // On a photocopy a toner fleck clinging to a digit can make both readings take it for another (a
    // "1" with a fleck on its stem read as "4" twice), and so can a stroke erased with a rule (a 2
    // without its foot read as "7"): there the code and the number, and the amount and the tax, are
    // read once more each on its own line, with the reader's second choices. A digit it gives below the
    // bar, or with another digit as a choice, must look like another read as it.
    // A photocopy's sum digits in question that only the partner can settle (see QuestionedValue).
    std::vector<std::size_t> amountLeftToPartner, taxLeftToPartner;
    if (form.greyGround) {
        CharactersQuestioned(latin, valueText, {{&codeValue, &reading.code, kDigits}, {&numberValue, &reading.number, kDigits}});
        // A sum's digit so questioned of which the sums hold no other print may look like a print of it
        // in a taxpayer number read surely whose check character holds (in the same face and size).
        const auto checkedId = [&](const Value& id) {
            const bool sure = id.found && !id.reading.doubtful && TaxpayerIdHolds(id.reading.value);
            if (!sure || id.reading.value != id.word.text) return ValueGlyphs{};
            ValueGlyphs g = WordGlyphs(valueText, id.word);
            if (g.cells.size() != g.symbols.size()) g = ValueGlyphs{};
            return g;
        };
        CharactersQuestioned(latin, valueText,
                             {{&amountValue, &reading.amount, kMoneyCharacters, false, &amountLeftToPartner},
                              {&taxValue, &reading.tax, kMoneyCharacters, false, &taxLeftToPartner}},
                             {checkedId(buyerValue), checkedId(sellerValue)});
    }
    // Only a page with a digit left to the partner looks for its prints.
    if (!amountValue.partnerBound.empty() || !taxValue.partnerBound.empty()) {
        // The prints a digit left to the partner may be one of: the taxpayer numbers read surely, and the
        // partner's digits that nothing questions, where it is sure by its own readings.
        const auto sure = [&](const Value& other, const FieldReading& field) {
            ValueGlyphs g;
            if (!other.found || field.doubtful || !other.contested.empty()) return g;
            const std::vector<InkBlob> cells = ValueCells(valueText.Page(), valueText, other.word).cells;
            if (cells.size() != other.word.symbols.size()) return g;
            for (std::size_t k = 0; k < cells.size(); ++k)
                if (std::find(other.partnerBound.begin(), other.partnerBound.end(), k) == other.partnerBound.end())
                    g.cells.push_back(cells[k]), g.symbols.push_back(other.word.symbols[k].text);
            return g;
        };
        const ValueGlyphs buyerPrints = sure(buyerValue, buyerValue.reading), sellerPrints = sure(sellerValue, sellerValue.reading);
        const ValueGlyphs amountPrints = sure(amountValue, reading.amount), taxPrints = sure(taxValue, reading.tax);
        BoundDigitsSettledByPrints(valueText.Page(), valueText, amountValue, {buyerPrints, sellerPrints, taxPrints}, erased);
        BoundDigitsSettledByPrints(valueText.Page(), valueText, taxValue, {buyerPrints, sellerPrints, amountPrints}, erased);
        BoundDigitsVotedByGlyphs(valueText.Page(), valueText, amountValue, {buyerPrints, sellerPrints, taxPrints}, erased);
        BoundDigitsVotedByGlyphs(valueText.Page(), valueText, taxValue, {buyerPrints, sellerPrints, amountPrints}, erased);
        // Beside its partner a digit is weighed against the sum's own digits as well: a short tax's other
        // digits may be the page's only prints of the one its last digit could be taken for.
        BoundDigitsSettledBesidePartner(valueText.Page(), valueText, amountValue, reading.amount, taxValue, reading.tax, true,
                                        {buyerPrints, sellerPrints, taxPrints, amountPrints}, erased);
        BoundDigitsSettledBesidePartner(valueText.Page(), valueText, taxValue, reading.tax, amountValue, reading.amount, false,
                                        {buyerPrints, sellerPrints, amountPrints, taxPrints}, erased);
    }
    // Digits the photocopy's third reading left to the partner are weighed with the others left to it,
    // after the prints above, which settle digits a rule's erasing changed and are no witness for these.
    for (auto [value, left] : {std::pair{&amountValue, &amountLeftToPartner}, std::pair{&taxValue, &taxLeftToPartner}})
        for (const std::size_t k : *left) {
            if (std::find(value->partnerBound.begin(), value->partnerBound.end(), k) == value->partnerBound.end()) value->partnerBound.push_back(k);
            // Questioned for a fleck as well, it may be any digit a stroke lost or added makes of it.
            value->footBound.erase(std::remove(value->footBound.begin(), value->footBound.end(), k), value->footBound.end());
        }
    SumsSettled(amountValue, taxValue, reading.amount, reading.tax);
    // The taxpayer numbers are printed in the same face and size as the sums: a character of one that
    // its reading apart left unconfirmed may look like a glyph of a sum read surely, or of the other
    // number, read as its symbol.
    // A value's glyphs as printed on `on`, the page it was read from.
    const auto printedOn = [&](const Value& v, const PageText& on) {
        if (!v.found) return ValueGlyphs{};
        ValueGlyphs p = WordGlyphs(on, v.word);
        // A sum's glyphs that show another digit than the one its partner chose are no prints of it.
        if (v.partnerChose)
            for (const std::size_t k : v.partnerBound)
                if (k < p.symbols.size()) p.symbols[k].clear();
        // A number confirmed on its cells with a fleck between its characters left out is printed on those.
        if (p.cells.size() != p.symbols.size() && v.apart && v.apart->cells.size() == p.symbols.size() && !v.reading.doubtful &&
            std::strcmp(v.apart->whitelist, kTaxpayerIdCharacters) == 0)
            p.cells = v.apart->cells;
        return p;
    };
    const auto printed = [&](const Value& v) { return printedOn(v, text); };
    std::vector<ValueGlyphs> sums;
    if (!reading.amount.doubtful) sums.push_back(printed(amountValue));
    if (!reading.tax.doubtful) sums.push_back(printed(taxValue));
    // A number's fellows: the sums read surely, and the other number where it is sure.
    const auto fellowsBeside = [&](const Value& other) {
        std::vector<ValueGlyphs> fellows = sums;
        if (!other.reading.doubtful) fellows.push_back(printed(other));
        return fellows;
    };
    // A buyer's number found without the caption beside it is confirmed on that copy.
    const std::optional<PageText> captionFreeText =
        buyerCaptionFree ? std::optional<PageText>(std::in_place, *buyerCaptionFree, form, models.monitor) : std::nullopt;
    const PageText& buyerText = captionFreeText ? *captionFreeText : text;
    for (auto [value, other, on] : {std::tuple{&buyerValue, &sellerValue, &buyerText}, std::tuple{&sellerValue, &buyerValue, static_cast<const PageText*>(&text)}})
        ConfirmTaxpayerId(latin, *on, checked, *value, fellowsBeside(*other));
    // Still doubtful, the line's reading may be wrong where the cells' is right.
    for (auto [value, other, on] : {std::tuple{&buyerValue, &sellerValue, &buyerText}, std::tuple{&sellerValue, &buyerValue, static_cast<const PageText*>(&text)}})
        TaxpayerIdFromItsCells(latin, *on, *value, fellowsBeside(*other));
    text.SetPage(latin);
    // On a page of another resolution than the sheet's, a number still in question is read once more
    // with its line and its cells at the sheet's own size (see OffSheetSize): found there anew, or as
    // the page read it, and confirmed there by the same checks, it is that reading's.
    // The page scaled to the sheet's size, made once where a number asks for it.
    std::optional<platform::image::GreyImage> sheetSizePage;
    if (OffSheetSize(form)) {
        const FormPlacement atSheetSize = ReadAtSheetSize(form);
        const PageText sheetSize(text.Page(), atSheetSize, models.monitor);
        WindowWords sheetSizeWords(latin, sheetSize);
        for (auto [value, other, spot, box] : {std::tuple{&buyerValue, &sellerValue, sh::kBuyerSpot, sh::kBuyerId},
                                               std::tuple{&sellerValue, &buyerValue, sh::kSellerSpot, sh::kSellerId}}) {
            if (!value->reading.doubtful) continue;
            Value anew = ReadValueOnce(latin, sheetSize, sheetSizeWords, FieldViewWindow(text, spot, box), kTaxpayerIdCharacters, id, {},
                                       nullptr, 0, 1 << 30, checked, nullptr, false);
            Value asRead = *value;
            asRead.apart.reset();  // read apart at the page's size
            for (Value* trial : {&anew, &asRead}) {
                ConfirmTaxpayerId(latin, sheetSize, checked, *trial, fellowsBeside(*other));
                TaxpayerIdFromItsCells(latin, sheetSize, *trial, fellowsBeside(*other));
                if (trial->found && !trial->reading.doubtful) {
                    *value = std::move(*trial);
                    break;
                }
            }
        }
        // Still in question, a number is read and confirmed once more on the page scaled to the sheet's
        // size, its fellows' glyphs with it: there its glyphs are compared at the size their measures
        // were made for, where on a coarse scan a glyph's box falls a pixel either way, a good part of
        // a stroke's width. Sure there by the same checks, it is that reading's, brought back onto the page.
        const double factor = 1.0 / form.scaleY;
        const FormPlacement scaledForm = ScaledBy(form, factor);
        for (auto [value, other, spot, box] : {std::tuple{&buyerValue, &sellerValue, sh::kBuyerSpot, sh::kBuyerId},
                                               std::tuple{&sellerValue, &buyerValue, sh::kSellerSpot, sh::kSellerId}}) {
            if (!value->reading.doubtful) continue;
            if (!sheetSizePage) sheetSizePage = Scaled(text.Page(), factor);
            const PageText scaled(*sheetSizePage, scaledForm, models.monitor);
            WindowWords scaledWords(latin, scaled);
            std::vector<ValueGlyphs> fellows;
            for (const ValueGlyphs& g : fellowsBeside(*other)) fellows.push_back(GlyphsScaled(*sheetSizePage, g, factor));
            Value anew = ReadValueOnce(latin, scaled, scaledWords, FieldViewWindow(scaled, spot, box), kTaxpayerIdCharacters, id, {}, nullptr, 0,
                                       1 << 30, checked, nullptr, false);
            ConfirmTaxpayerId(latin, scaled, checked, anew, fellows);
            TaxpayerIdFromItsCells(latin, scaled, anew, fellows);
            if (anew.found && !anew.reading.doubtful) *value = ValueScaledBack(std::move(anew), form.scaleY);
        }
    }
    for (auto [value, other, at] : {std::tuple{&buyerValue, &sellerValue, 0}, std::tuple{&sellerValue, &buyerValue, 1}})
        if (idPages[at]) TaxpayerIdAlongRule(latin, PageText(*idPages[at], form, models.monitor), idRules[at], checked, *value, fellowsBeside(*other));
    // On a black-and-white scan the dot of a dotted 0 stands alone in a ring whose thin strokes the
    // threshold broke or thickened, and the reader takes the two for a Q, a G, or nothing at all. No
    // other character holds a dot in its loop: a number with such a dot among its characters outside
    // one read as 0 was read wrong, and goes in question. A number in question there is read
    // once more, and confirmed by the same checks, on a copy without such dots, where each 0 is a plain
    // ring as in the faces that print it so; taken where sure there with every dot in a 0.
    for (auto [value, other, spot, box] : {std::tuple{&buyerValue, &sellerValue, sh::kBuyerSpot, sh::kBuyerId},
                                           std::tuple{&sellerValue, &buyerValue, sh::kSellerSpot, sh::kSellerId}}) {
        const Zone window = FieldViewWindow(text, spot, box);
        if (!TwoLevelled(text.Page(), window.left, window.top, window.width, window.height)) continue;
        const std::vector<InkBlob> dots = DotsInsideLoops(text.Page(), window);
        if (dots.empty()) continue;
        if (value->found && !DotsReadAsZeros(value->word, dots)) value->reading.doubtful = true;
        if (!value->reading.doubtful) continue;
        platform::image::GreyImage plain = text.Page();
        for (const InkBlob& d : dots)
            for (int y = d.top; y < d.bottom; ++y)
                std::fill_n(plain.pixels.begin() + static_cast<std::ptrdiff_t>(y) * plain.width + d.left, d.Width(), std::uint8_t{255});
        const PageText plainText(plain, form, models.monitor);
        WindowWords plainWords(latin, plainText);
        Value anew = ReadValueOnce(latin, plainText, plainWords, window, kTaxpayerIdCharacters, id, {}, nullptr, 0, 1 << 30, checked, nullptr, false);
        ConfirmTaxpayerId(latin, plainText, checked, anew, fellowsBeside(*other));
        TaxpayerIdFromItsCells(latin, plainText, anew, fellowsBeside(*other));
        if (anew.found && !anew.reading.doubtful && DotsReadAsZeros(anew.word, dots)) *value = std::move(anew);
    }
    // The numbers as read on `on`, settled: each checked for its length and its check character, and its
    // glyphs weighed against the other number's and the sums' read surely; with them, where `sumsToo`,
    // the sums' digits weighed against the numbers'.
    const auto idsSettled = [&](const PageText& on, const Value& buyer, const Value& seller, FieldReading& buyerId,
                                FieldReading& sellerId, FieldReading& amount, FieldReading& tax, bool sumsToo) {
        buyerId = buyer.reading;
        sellerId = seller.reading;
        for (FieldReading* taxpayer : {&buyerId, &sellerId}) {
            if (!taxpayer->doubtful && !TaxpayerIdLengthHolds(taxpayer->value)) taxpayer->doubtful = true;
            // Offered to the operator mended, and doubtful: the check itself chose the character.
            const std::string mended = TaxpayerIdMended(taxpayer->value);
            if (!mended.empty()) taxpayer->value = mended, taxpayer->doubtful = true;
        }
        // An id without its check character: its letters and digits of one shape must show by their own
        // shape, or look like others so read, which they are (in the other id, or in a sum read surely:
        // printed in the same face and size, a sum holds digits only, each a print of the digit read).
        const ValueGlyphs buyerPrint = printedOn(buyer, on), sellerPrint = printedOn(seller, on);
        // A number read from its cells does not witness for the other: its glyphs settled by likeness
        // would confirm a look-alike by likeness again (a Q without its tail beside a 0 so settled).
        for (auto [id, print, other, otherValue, otherId] :
             {std::tuple{&buyerId, &buyerPrint, &sellerPrint, &seller, &sellerId},
              std::tuple{&sellerId, &sellerPrint, &buyerPrint, &buyer, &buyerId}}) {
            // A number whose check holds is held to the shapes of the characters its check may miss alone.
            const std::vector<std::size_t> twins =
                checked(id->value) ? TaxpayerIdTwinsTheCheckMisses(id->value) : std::vector<std::size_t>{};
            if (id->doubtful || (checked(id->value) && twins.empty())) continue;
            std::vector<ValueGlyphs> fellows;
            if (!otherValue->fromCells) fellows.push_back(*other);
            // The other number's glyphs make prints of their symbols only where it is sure itself.
            const std::vector<bool> fellowsSure(fellows.size(), !otherId->doubtful);
            // On a page of another resolution than the sheet's, a glyph's strokes stand a pixel finer or
            // coarser than at the sheet's size, where its shape was measured: what the shapes leave in
            // question there is looked at once more on the page scaled to the sheet's size.
            const auto atSheetSize = [&] {
                if (!OffSheetSize(form)) return false;
                const double factor = 1.0 / form.scaleY;
                if (!sheetSizePage) sheetSizePage = Scaled(text.Page(), factor);
                std::vector<ValueGlyphs> fellowsThere, sumsThere;
                for (const ValueGlyphs& g : fellows) fellowsThere.push_back(GlyphsScaled(*sheetSizePage, g, factor));
                for (const ValueGlyphs& g : sums) sumsThere.push_back(GlyphsScaled(*sheetSizePage, g, factor));
                return LookAlikesConfirmed(*sheetSizePage, GlyphsScaled(*sheetSizePage, *print, factor), fellowsThere,
                                           sumsThere, twins, fellowsSure);
            };
            if (!LookAlikesConfirmed(on.Page(), *print, fellows, sums, twins, fellowsSure) && !atSheetSize())
                id->doubtful = true;
        }
        for (auto [id, print] : {std::pair{&buyerId, &buyerPrint}, std::pair{&sellerId, &sellerPrint}}) {
            std::string printedAs;
            for (const std::string& s : print->symbols) printedAs += s;
            if (!id->doubtful && printedAs == id->value &&
                (LoopSymbolWithoutLoop(on.Page(), *print) || OwnShapeRefutesUYT4(on.Page(), *print)))
                id->doubtful = true;
        }
        {
            const ValueGlyphs amountPrint = printedOn(amountValue, on), taxPrint = printedOn(taxValue, on);
            // A doubtful value's glyph its own readings took for two symbols shows neither: an amount's 1
            // read as a 4 in its line and as a 1 apart witnesses against no 1 of a number, nor a buyer's
            // 6 read as a G in its line against the seller's 6s.
            const auto seen = [](const Value& v, const FieldReading& field, const ValueGlyphs& print) {
                return field.doubtful ? SplitReadingsLeftOut(v, print) : print;
            };
            const ValueGlyphs amountSeen = seen(amountValue, amount, amountPrint),
                              taxSeen = seen(taxValue, tax, taxPrint);
            const ValueGlyphs buyerSeen = seen(buyer, buyerId, buyerPrint),
                              sellerSeen = seen(seller, sellerId, sellerPrint);
            DoubtGlyphsLikeAnotherSymbol(on.Page(), {{&amountSeen, &amount}, {&taxSeen, &tax}},
                                         {{&buyerSeen, &buyerId}, {&sellerSeen, &sellerId}});
            if (!sumsToo) return;
            std::vector<ValueGlyphs> idPrints;
            if (!buyerId.doubtful) idPrints.push_back(buyerPrint);
            if (!sellerId.doubtful) idPrints.push_back(sellerPrint);
            const bool amountSure = !amount.doubtful, taxSure = !tax.doubtful;
            std::vector<ValueGlyphs> doubtfulIds;
            if (buyerId.doubtful) doubtfulIds.push_back(buyerSeen);
            if (sellerId.doubtful) doubtfulIds.push_back(sellerSeen);
            std::vector<ValueGlyphs> besideAmount = idPrints, besideTax = idPrints;
            if (taxSure) besideAmount.push_back(taxPrint);
            if (amountSure) besideTax.push_back(amountPrint);
            UntoldDigitsLikeARival(on.Page(), amountPrint, amount, tax, true, besideAmount, doubtfulIds);
            if (amountSure) UntoldDigitsLikeARival(on.Page(), taxPrint, tax, amount, false, besideTax, doubtfulIds);
        }
    };
    idsSettled(text, buyerValue, sellerValue, reading.buyerId, reading.sellerId, reading.amount, reading.tax, true);
    // On a photocopy a fleck can close a letter into another as well (a J's hook into a U): an id's
    // letters and digits are questioned as the digits above are. A digit printed once in the numbers
    // may look like one of the sums read surely, and of a number whose check character holds one
    // character printed once there may stay in question: the check catches a fleck's change to it.
    if (form.greyGround)
        CharactersQuestioned(latin, text, {{&buyerValue, &reading.buyerId, kTaxpayerIdCharacters, true}, {&sellerValue, &reading.sellerId, kTaxpayerIdCharacters, true}}, sums);
    // A skewed page was turned upright with the nearest pixel, whose shift of a row sideways steps where
    // it falls: a step through a line of print breaks its upright stems into stairs, which the reader
    // takes for other characters (a 1 for a 4, a D for a 0). A number left in question is read once
    // more, by all the same checks, on its view turned with its stems straight (TurnUnkinked), the rest
    // of the page as it was read. Only a number the sums did not lean on is so read: the sums' glyphs
    // witness for it there, and they are not weighed again beside it.
    if (before != nullptr && !before->page.pixels.empty() && !needles && !copied && !OffSheetSize(form)) {
        // On a black-and-white scan a dot standing in a loop decides what the number is (a dotted 0 or
        // another character), and it is weighed only on the copy without such dots (above): there the
        // number is left as it stands.
        const auto straightened = [&](const FieldReading& field, bool lent, sh::Spot spot, const sh::Box& box) {
            if (!field.doubtful || lent) return false;
            const Zone window = FieldViewWindow(text, spot, box);
            return !TwoLevelled(text.Page(), window.left, window.top, window.width, window.height) ||
                   DotsInsideLoops(text.Page(), window).empty();
        };
        const std::tuple<Value*, const Value*, FieldReading*, sh::Spot, sh::Box, bool> ids[2] = {
            {&buyerValue, &sellerValue, &reading.buyerId, sh::kBuyerSpot, sh::kBuyerId,
             straightened(reading.buyerId, lentToSums[0], sh::kBuyerSpot, sh::kBuyerId)},
            {&sellerValue, &buyerValue, &reading.sellerId, sh::kSellerSpot, sh::kSellerId,
             straightened(reading.sellerId, lentToSums[1], sh::kSellerSpot, sh::kSellerId)}};
        if (std::get<5>(ids[0]) || std::get<5>(ids[1])) {
            platform::image::GreyImage straight = text.Page();
            for (const auto& [value, other, field, spot, box, again] : ids) {
                if (!again) continue;
                const Zone window = FieldViewWindow(text, spot, box);
                const int left = std::max(0, window.left), top = std::max(0, window.top);
                const int right = std::min(straight.width, window.Right()),
                          bottom = std::min(straight.height, window.Bottom());
                if (right <= left || bottom <= top) continue;
                const platform::image::GreyImage band = UnkinkedBand(*before, left, top, right - left, bottom - top);
                for (int y = 0; y < band.height; ++y)
                    std::copy_n(band.pixels.begin() + static_cast<std::ptrdiff_t>(y) * band.width, band.width,
                                straight.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * straight.width + left);
            }
            const PageText straightText(straight, form, models.monitor);
            WindowWords straightWords(latin, straightText);
            Value trials[2] = {buyerValue, sellerValue};
            bool anySure = false;
            for (std::size_t at = 0; at < 2; ++at) {
                const auto& [value, other, field, spot, box, again] = ids[at];
                if (!again) continue;
                const Zone window = FieldViewWindow(text, spot, box);
                Value anew = ReadValueOnce(latin, straightText, straightWords, window, kTaxpayerIdCharacters, id, {},
                                           nullptr, 0, 1 << 30, checked, nullptr, false);
                ConfirmTaxpayerId(latin, straightText, checked, anew, fellowsBeside(*other));
                TaxpayerIdFromItsCells(latin, straightText, anew, fellowsBeside(*other));
                if (anew.found && !anew.reading.doubtful) trials[at] = std::move(anew), anySure = true;
            }
            if (anySure) {
                // Settled beside each other and the sums as the page's numbers are; the sums as they stand.
                FieldReading settled[2], amount = reading.amount, tax = reading.tax;
                idsSettled(straightText, trials[0], trials[1], settled[0], settled[1], amount, tax, false);
                for (std::size_t at = 0; at < 2; ++at) {
                    const auto& [value, other, field, spot, box, again] = ids[at];
                    // A number read again is taken where sure there; one that was not may only fall in question.
                    if (again && !settled[at].doubtful)
                        *field = settled[at], *value = std::move(trials[at]);
                    else if (!again && settled[at].doubtful)
                        field->doubtful = true;
                }
            }
        }
    }
    std::vector<Word> taken;
    // The machine number stands under the code, in the code's window.
    Zone machineWindow = codeWindow;
    machineWindow.centreX = text.X(sh::kMachine.x);
    machineWindow.centreY = text.Y(sh::kMachine.y + sh::kMachine.height / 2.0);
    taken.clear();
    if (codeValue.found) taken.push_back(codeValue.word);
    const int machineTop = static_cast<int>(text.Y(sh::kMachine.y - sh::kPrintPlay));
    const int machineBottom = static_cast<int>(text.Y(sh::kMachine.Bottom() + sh::kPrintPlay));
    for (const Word& w : valueWords.Of(codeWindow, kDigits)) {
        const int middle = (w.top + w.bottom) / 2;
        if (middle < machineTop || middle > machineBottom) taken.push_back(w);
    }
    const Value machineValue =
        ReadValue(latin, valueText, valueWords, machineWindow, kDigits, machine, taken, nullptr, 0, 1 << 30, nullptr, &erased);
    reading.machine = machineValue.reading;
    // Needle print: a dotted glyph may be read as another symbol twice alike; its value stays sure
    // only where its glyphs look like the page's other glyphs of their symbols.
    if (needles)
        DoubtUnconfirmedGlyphs(text.Page(), {{&reading.code, codeValue.word},
                                             {&reading.number, numberValue.word},
                                             {&reading.buyerId, buyerValue.word},
                                             {&reading.sellerId, sellerValue.word},
                                             {&reading.amount, amountValue.word},
                                             {&reading.tax, taxValue.word},
                                             {&reading.machine, machineValue.word}});
    // A number printed on the machine number's line that could not be read is a doubtful machine
    // number, not a missing one.
    bool machinePrinted = !reading.machine.value.empty();
    for (const Word& w : valueWords.Of(codeWindow, kDigits)) {
        const double middle = (w.top + w.bottom) / 2.0;
        const bool nearerMachine = std::abs(middle - machineWindow.centreY) < std::abs(middle - codeWindow.centreY);
        const bool isCode = codeValue.found && w.left == codeValue.word.left && w.top == codeValue.word.top;
        const bool onLine = middle >= machineTop && middle <= machineBottom;
        if (nearerMachine && onLine && !isCode && std::regex_search(w.text, digitRun)) machinePrinted = true;
    }

    tesseract::TessBaseAPI& chinese = models.chinese;
    text.SetPage(chinese);
    {
        std::string why;
        // Needle print's date is read on its joined dots as they are: on the copy with the rules erased
        // a dotted 6 was read surely as an 8.
        // On a photocopy a digit the date prints once may look like a print of it in the code or the
        // number read surely.
        std::vector<ValueGlyphs> prints;
        for (auto [value, field] : {std::pair<const Value*, const FieldReading*>{&codeValue, &reading.code}, {&numberValue, &reading.number}}) {
            if (!form.greyGround || !value->found || field->doubtful || field->value != value->word.text) continue;
            ValueGlyphs g = printedOn(*value, valueText);
            if (g.cells.size() == g.symbols.size()) prints.push_back(std::move(g));
        }
        reading.date = needles ? ReadDate(chinese, latin, text, text, dateWindow, {}, why)
                               : ReadDate(chinese, latin, text, valueText, dateWindow, erased.rules, why, prints);
        // Both of its readings see the same joined dots, and a date has no check or partner to catch a
        // digit they make another alike (a 3 joined into a 4, a 6 into an 8), nor fellow glyphs of its
        // face on the page: a needle-printed date goes to the operator.
        if (needles) reading.date.doubtful = true;
    }
    if (names) {
        // A Han character's dots stand loose as a toner fleck does: the names are read on the page
        // with its dots.
        const PageText dotted(reading.page, form, models.monitor);
        const PageText& nameText = copied ? dotted : text;
        auto line = [&](const sh::Box& box, int growY) {
            const Zone zone = nameText.ZoneOf(box, 24, growY);
            if (!HoldsText(nameText, zone)) return std::string();
            int confidence = 0;
            std::string found = NearestLine(nameText.Words(chinese, zone, "", tesseract::PSM_SINGLE_BLOCK), zone, confidence);
            // The frame's rules next to a name are no part of it.
            found.erase(std::remove(found.begin(), found.end(), '|'), found.end());
            return found;
        };
        reading.buyerName = line(sh::kBuyerName, 20);
        reading.sellerName = line(sh::kSellerName, 20);
        reading.goods.clear();
        for (int i = 0; i < sh::kGoodsLines; ++i) {
            const int y = sh::kGoodsFirstLine + i * sh::kGoodsLinePitch;
            const auto at = [&](sh::Box b) { return sh::Box{b.x, y, b.width, b.height}; };
            GoodsLine g{line(at(sh::kGoodsName), 8), line(at(sh::kGoodsUnit), 8), {}};
            const Zone quantity = text.ZoneOf(at(sh::kGoodsQuantity), 24, 8);
            int confidence = 0;
            if (HoldsText(text, quantity))
                g.quantity = NearestLine(text.Words(latin, quantity, "0123456789.-", tesseract::PSM_SINGLE_LINE), quantity, confidence);
            if (g.name.empty() && g.unit.empty() && g.quantity.empty()) break;
            reading.goods.push_back(std::move(g));
        }
    }
    // The cipher is read from an image of its area alone: the page need not be set again for it.
    if (printedCipher) {
        ReadCipher(latin, text, check, reading);
        // On a page of another resolution, a cipher in question is read again at the sheet's size:
        // its lines and cells by the text reader, then, still in question, the whole cipher on the
        // page scaled to the sheet's size, where its glyphs are matched at the size their measures
        // were made for (at 200 dpi a glyph's box falls a pixel either way, a good part of its width).
        if (reading.cipher.doubtful && OffSheetSize(text.Form())) {
            const FieldReading first = reading.cipher;
            std::vector<CipherCell> firstCells = reading.cells;
            const FormPlacement sheetSize = ReadAtSheetSize(text.Form());
            ReadCipher(latin, PageText(text.Page(), sheetSize, models.monitor), check, reading);
            if (reading.cipher.doubtful) {
                const double factor = 1.0 / text.Form().scaleY;
                const platform::image::GreyImage scaledPage = Scaled(text.Page(), factor);
                const FormPlacement scaledForm = ScaledBy(text.Form(), factor);
                ReadCipher(latin, PageText(scaledPage, scaledForm, models.monitor), check, reading);
                for (CipherCell& c : reading.cells) {
                    const int right = static_cast<int>(std::lround((c.x + c.width) / factor));
                    const int bottom = static_cast<int>(std::lround((c.y + c.height) / factor));
                    c.x = static_cast<int>(std::lround(c.x / factor)), c.y = static_cast<int>(std::lround(c.y / factor));
                    c.width = right - c.x, c.height = bottom - c.y;
                }
            }
            if (reading.cipher.doubtful) reading.cipher = first, reading.cells = std::move(firstCells);
        }
    }
    // Needle print: a cipher has its dotted glyphs held to the page's other glyphs of their symbols as
    // the values' are; a "+" whose upright dots stood apart was read surely as a "-" in one of 112
    // (which no check covers), and in one of 84 a dotted 0 read as a 6 and a 9 as a 3 kept its check.
    if (printedCipher && needles && !reading.cipher.doubtful) {
        Word cells;
        for (const CipherCell& c : reading.cells) {
            Symbol glyph;
            glyph.text = std::string(1, c.symbol);
            glyph.confidence = c.confidence;
            glyph.left = c.x, glyph.top = c.y, glyph.right = c.x + c.width, glyph.bottom = c.y + c.height;
            cells.symbols.push_back(glyph);
        }
        DoubtUnconfirmedGlyphs(text.Page(), {{&reading.cipher, cells}});
    }
    // On a page of another resolution than the sheet's, the sums, the code and the number left in
    // question are read once more on the page scaled to the sheet's size, every value of it read and
    // weighed there as on the page: the rules erased at the width they were measured for, the cells and
    // the glyphs compared at the size their measures were made for. A value sure there, by all the same
    // checks, is that reading's; a sum beside a partner sure here that it does not fit leaves neither sure.
    if (OffSheetSize(form) && (reading.amount.doubtful || reading.tax.doubtful || reading.code.doubtful || reading.number.doubtful)) {
        const double factor = 1.0 / form.scaleY;
        SheetReading there;
        there.page = sheetSizePage && !needles && !copied ? *sheetSizePage : Scaled(reading.page, factor);
        ReadFields(models, ScaledBy(form, factor), false, false, check, there);
        bool taken = false;
        for (auto [field, anew] : {std::pair{&reading.amount, &there.amount}, std::pair{&reading.tax, &there.tax}})
            if (field->doubtful && !anew->doubtful && !anew->value.empty()) *field = *anew, taken = true;
        for (auto [field, anew] : {std::pair{&reading.code, &there.code}, std::pair{&reading.number, &there.number}})
            if (field->doubtful && !anew->doubtful && !anew->value.empty()) *field = *anew;
        if (taken && !reading.amount.doubtful && !reading.tax.doubtful && !TaxFitsAmount(reading.amount.value, reading.tax.value))
            reading.amount.doubtful = reading.tax.doubtful = true;
    }
    // A machine number is printed only with a 112-character cipher, whose rows of 28 begin with a
    // column the cipher of 108 does not have: another length read beside a printed machine number
    // lost a column (a first column faded into the area's rule), and what is left may even hold the
    // check of 108.
    if (printedCipher && machinePrinted && !reading.cipher.value.empty() && reading.cipher.value.size() != 112)
        reading.cipher.doubtful = true;
    if (reading.cipher.value.size() == 112) machinePrinted = true;
    if (!machinePrinted) reading.machine = FieldReading{"", 0, false};
}

}  // namespace platform::recognition

