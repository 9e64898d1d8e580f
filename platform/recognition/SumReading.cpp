#include "platform/recognition/SumReading.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/recognition/FieldSearch.h"
#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {
namespace {

// Whether a sum and its partner's value fit each other through the rate, `isAmount` telling which of
// the two the sum is.
bool FitsPartner(const std::string& sum, const std::string& partner, bool isAmount) {
    return isAmount ? TaxFitsAmount(sum, partner) : TaxFitsAmount(partner, sum);
}

// The digits the sum's digit `digit`, its symbol `k`, left to its partner, may have been printed as:
// where an upright rule ran along its side (`Value::sideBound`), any other digit; where the rules erased
// from it took ink along its foot alone (`Value::footBound`), those a stroke lost there makes it read as
// (kDigitWithoutFoot); otherwise any a stroke lost or added does (kDigitTakenFor).
std::string BoundDigitRivals(const Value& value, std::size_t k, char digit) {
    if (digit < '0' || digit > '9') return "";
    if (std::find(value.sideBound.begin(), value.sideBound.end(), k) != value.sideBound.end()) {
        std::string others = "0123456789";
        others.erase(static_cast<std::size_t>(digit - '0'), 1);
        return others;
    }
    const bool foot = !value.partnerChose && std::find(value.footBound.begin(), value.footBound.end(), k) != value.footBound.end();
    return foot ? kDigitWithoutFoot[digit - '0'] : kDigitTakenFor[digit - '0'];
}

// The places in a sum's value (offsets past its "¥") of its digits left to its partner
// (`Value::partnerBound`), and where `rivals` is given, the digits each may have been printed as
// (BoundDigitRivals). None where its word is not its "¥" and `sum`.
std::optional<std::vector<std::size_t>> BoundPlaces(const Value& value, const std::string& sum,
                                                    std::vector<std::string>* rivals = nullptr) {
    const std::string yuan = "¥";
    if (value.word.text != yuan + sum) return std::nullopt;
    std::vector<std::size_t> places;
    if (rivals != nullptr) rivals->clear();
    std::size_t at = 0;
    for (std::size_t k = 0; k < value.word.symbols.size(); ++k) {
        const bool bound = std::find(value.partnerBound.begin(), value.partnerBound.end(), k) != value.partnerBound.end();
        if (bound && at < yuan.size()) return std::nullopt;
        if (bound) places.push_back(at - yuan.size());
        if (bound && rivals != nullptr) rivals->push_back(BoundDigitRivals(value, k, sum[places.back()]));
        at += value.word.symbols[k].text.size();
    }
    return places;
}

// The places of a sum's digits left to its partner, and their rivals, as above. None for a sum not
// found, doubtful already, or with another reading of its line (`Value::contested`).
std::optional<std::vector<std::size_t>> PlacesLeftToPartner(const Value& value, const FieldReading& field,
                                                            std::vector<std::string>* rivals = nullptr) {
    if (!value.found || field.doubtful || !value.contested.empty()) return std::nullopt;
    return BoundPlaces(value, field.value, rivals);
}

// The digits the one at `place` of `sum` may be taken for (`takenFor`, kDigitTakenFor where none is
// given) with which the sum still fits, as `fits` tells: the look-alikes a partner cannot refute there
// (none where no digit stands).
std::string RivalsThatFit(const std::string& sum, std::size_t place, const std::function<bool(const std::string&)>& fits,
                          const char* takenFor = nullptr) {
    std::string rivals;
    if (place >= sum.size() || sum[place] < '0' || sum[place] > '9') return rivals;
    for (const char* d = takenFor != nullptr ? takenFor : kDigitTakenFor[sum[place] - '0']; *d != '\0'; ++d) {
        std::string other = sum;
        other[place] = *d;
        if (fits(other)) rivals += *d;
    }
    return rivals;
}

// Whether a sum sure by its own readings but for what it left to its partner (digits, another reading
// of its line) fits `partner` once that is read otherwise: its line's other reading, or one of its digits
// left to the partner read as a digit it may be taken for (kDigitTakenFor). Its not fitting as read is
// then told by what its readings left in question.
bool FitsWhereQuestioned(const Value& value, const FieldReading& field, const std::string& partner, bool isAmount) {
    if (!value.found || field.doubtful || (value.contested.empty() && value.partnerBound.empty())) return false;
    if (!value.contested.empty() && FitsPartner(value.contested, partner, isAmount)) return true;
    const std::optional<std::vector<std::size_t>> places = BoundPlaces(value, field.value);
    if (!places) return false;
    const auto fits = [&](const std::string& sum) { return FitsPartner(sum, partner, isAmount); };
    for (const std::size_t place : *places) {
        const char digit = field.value[place];
        if (digit < '0' || digit > '9') return false;
        if (!RivalsThatFit(field.value, place, fits).empty()) return true;
    }
    return false;
}

// Whether a sum that does not fit its partner, doubtful by its own readings, is rather the one misread:
// it fits the partner once one of its digits is read otherwise, while no single digit of the partner
// read otherwise makes the partner fit it. Two readings alike of a clean print may both take a digit
// for its look-alike (a 1 read as a 4 twice), and a threshold that closed a 5's open side both for a 9,
// which no stroke lost or added makes of it; where one misread digit of either would explain the misfit
// as well, the partner found doubtful is taken for it.
bool MisfitLooksOwn(const std::string& sum, const std::string& partner, bool isAmount) {
    const auto fits = [&](const std::string& other) { return FitsPartner(other, partner, isAmount); };
    bool misread = false;
    for (std::size_t place = 0; place < sum.size() && !misread; ++place)
        misread = !RivalsThatFit(sum, place, fits, "0123456789").empty();
    if (!misread) return false;
    for (std::size_t place = 0; place < partner.size(); ++place) {
        if (partner[place] < '0' || partner[place] > '9') continue;
        std::string other = partner;
        for (char d = '0'; d <= '9'; ++d) {
            other[place] = d;
            if (d != partner[place] && FitsPartner(sum, other, isAmount)) return false;
        }
    }
    return true;
}

// Each one-character symbol of `fellows` (values read surely, in the sums' face) as a sure glyph box
// added to `boxes`, and each digit among them to `digits` once.
void AddFellowGlyphs(const std::vector<ValueGlyphs>& fellows, std::vector<GlyphBox>& boxes, std::string& digits) {
    for (const ValueGlyphs& f : fellows)
        for (std::size_t j = 0; j < f.cells.size() && f.cells.size() == f.symbols.size(); ++j) {
            if (f.symbols[j].size() != 1) continue;
            const char c = f.symbols[j][0];
            boxes.push_back(GlyphBox{c, true, f.cells[j].left, f.cells[j].top, f.cells[j].Width(), f.cells[j].Height()});
            if (std::isdigit(static_cast<unsigned char>(c)) && digits.find(c) == std::string::npos) digits += c;
        }
}

}  // namespace

std::vector<std::size_t> OnlyUnlikeGlyphs(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                          const std::vector<std::string>& first, const CellsReading& apart) {
    const std::size_t n = cells.size();
    if (apart.strayOutside || first.size() != n || apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n)
        return {};
    for (std::size_t k = 0; k < n; ++k)
        if (apart.characters[k] != first[k] || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) return {};
    const std::vector<bool> likeAnother = AlikeAnotherSymbol(page, cells, first);
    if (std::find(likeAnother.begin(), likeAnother.end(), true) != likeAnother.end()) return {};
    const std::vector<Fellows> alike = CompareFellowGlyphs(page, cells, first);
    std::vector<std::size_t> unlike;
    for (std::size_t k = 0; k < n; ++k) {
        if (alike[k] != Fellows::kUnlike) continue;
        if (first[k].size() != 1 || !std::isdigit(static_cast<unsigned char>(first[k][0]))) return {};
        unlike.push_back(k);
    }
    return unlike;
}

namespace {

// Whether `s` is a digit that a rule across runs along the foot of, within its columns.
bool DigitFootOnRule(const std::vector<ErasedRule>& crossing, const Symbol& s) {
    if (s.text.size() != 1 || !std::isdigit(static_cast<unsigned char>(s.text[0]))) return false;
    const InkBlob box{s.left, s.top, s.right + 1, s.bottom + 1};
    return std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) { return RuleAlongFootOf(r, box); });
}

}  // namespace

bool LeftToPartnerWhereRulesCross(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                  const std::vector<std::string>& withRules, const FieldReading& ruled, bool isSum, Value& v) {
    if (!isSum || !ruled.value.empty() || first.size() != v.word.symbols.size()) return false;
    const std::optional<std::vector<std::size_t>> digits = DigitsRulesMayHaveChanged(crossing, v.word);
    if (!digits || digits->empty()) return false;
    std::vector<std::size_t> changed = *digits;
    if (!withRules.empty()) {
        if (withRules.size() != first.size()) return false;
        for (std::size_t k = 0; k < first.size(); ++k) {
            const bool point = k + 3 == first.size() && first[k] == ".";
            if (withRules[k] == first[k] || point || std::find(changed.begin(), changed.end(), k) != changed.end())
                continue;
            // A digit standing with its foot in a rule along the line is read with that rule's ink run
            // into its foot (an 8 read as a 2): it is left to the partner as well, as any digit the
            // rule may have changed.
            if (!DigitFootOnRule(crossing, v.word.symbols[k])) return false;
            changed.push_back(k);
        }
    }
    for (const std::size_t k : changed)
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    return true;
}

bool LeftToPartnerWhereRuledLineDiffers(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                        const std::vector<std::string>& withRules, const FieldReading& ruled, bool isSum, Value& v) {
    const std::string& value = v.reading.value;
    const std::size_t n = v.word.symbols.size();
    if (!isSum || ruled.value.empty() || ruled.value == value || ruled.value.size() != value.size() || first.size() != n || n < 2 ||
        v.word.text != "¥" + value)
        return false;
    const std::optional<std::vector<std::size_t>> digits = DigitsRulesMayHaveChanged(crossing, v.word);
    if (!digits || digits->empty()) return false;
    const auto changed = [&](std::size_t k) { return std::find(digits->begin(), digits->end(), k) != digits->end(); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The value's characters follow its "¥" one to a symbol.
    for (std::size_t k = 1; k < n; ++k) {
        if (v.word.symbols[k].text.size() != 1) return false;
        const std::size_t at = k - 1;
        if (ruled.value[at] != value[at] && (!digit(ruled.value[at]) || !digit(value[at]) || !changed(k))) return false;
    }
    if (!withRules.empty()) {
        if (withRules.size() != n) return false;
        for (std::size_t k = 0; k < n; ++k) {
            const bool point = k + 3 == n && first[k] == ".";
            if (withRules[k] != first[k] && !point && !changed(k)) return false;
        }
    }
    v.contested = ruled.value;
    for (const std::size_t k : *digits)
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    return true;
}

bool LeftToPartnerWhereCellsDifferOnRule(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                         const CellsReading& apart, const std::regex& pattern, Value& v) {
    const std::size_t n = first.size();
    if (crossing.empty() || n < 5 || apart.strayOutside || !apart.complete || apart.characters.size() != n ||
        apart.confidence.size() != n || apart.crowded.size() != n)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) return false;
    std::smatch m;
    if (!std::regex_match(apart.text, m, pattern) || m.size() < 2) return false;
    const FieldReading cells{m[1].str(), apart.lowest, false};
    return LeftToPartnerWhereRuledLineDiffers(crossing, first, {}, cells, true, v);
}

bool LeftToPartnerWhereInkEndsOnRules(const std::vector<ErasedRule>& crossing, Value& v) {
    const std::optional<std::vector<std::size_t>> changed = DigitsRulesMayHaveChanged(crossing, v.word, true);
    if (!changed) return false;
    for (const std::size_t k : *changed) {
        const std::string& digit = v.word.symbols[k].text;
        if (digit != "0" && digit != "8" && digit != "9") continue;
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    }
    return true;
}

void LeftToPartnerWhereRuleAlongTops(const std::vector<ErasedRule>& crossing, Value& v) {
    const int margin = 2;
    for (std::size_t k = 0; k < v.word.symbols.size(); ++k) {
        const Symbol& s = v.word.symbols[k];
        if (s.text != "0" && s.text != "8" && s.text != "9") continue;
        const int h = std::max(1, s.bottom - s.top);
        const bool alongTop = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
            const bool across = r.right - r.left >= r.bottom - r.top;
            return across && r.left < s.right + margin && r.right > s.left - margin && r.bottom >= s.top - margin && r.top <= s.top + h / 3;
        });
        if (alongTop && std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    }
}

void OfferWhereReadingsDiffer(const std::vector<InkBlob>& cells, const std::vector<std::string>& first, const std::vector<int>& firstConfidence,
                              const CellsReading& apart, const std::regex& pattern, const char* whitelist, Value& v) {
    const std::size_t n = cells.size();
    if (n < 5 || first.size() != n || firstConfidence.size() != n || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.strayOutside || !apart.complete)
        return;
    if (first[0] != "¥" || apart.characters[0] != "¥" || first[n - 3] != "." || apart.characters[n - 3] != "." || !PointShaped(cells, n - 3))
        return;
    const auto digit = [](const std::string& c) { return c.size() == 1 && std::isdigit(static_cast<unsigned char>(c[0])); };
    CellsReading offer = apart;
    std::vector<std::size_t> agreed;
    bool fromCells = false, fromLine = false;
    for (std::size_t k = 0; k < n; ++k) {
        if (apart.crowded[k]) return;
        const bool lineSure = firstConfidence[k] >= kConfidentCharacter, apartSure = apart.confidence[k] >= kConfidentCharacter;
        if (k == 0 || k == n - 3) {
            if (!lineSure && !apartSure) return;
            offer.confidence[k] = std::max(firstConfidence[k], apart.confidence[k]);
            continue;
        }
        if (!digit(first[k]) || !digit(apart.characters[k])) return;
        const bool same = first[k] == apart.characters[k];
        if (same && lineSure && apartSure) {
            agreed.push_back(k);
            offer.confidence[k] = std::min(firstConfidence[k], apart.confidence[k]);
        } else if (!same && apartSure) {
            fromCells = true;
        } else if (lineSure) {
            fromLine = fromLine || !same;
            offer.characters[k] = first[k];
            offer.confidence[k] = firstConfidence[k];
        } else {
            return;
        }
    }
    if (agreed.size() + 2 == n || (fromCells && fromLine)) return;
    offer.Recount();
    std::smatch m, cellsRead;
    if (!std::regex_match(offer.text, m, pattern) || m.size() < 2) return;
    std::string other;
    if (fromCells) other = v.reading.value;
    else if (fromLine && std::regex_match(apart.text, cellsRead, pattern) && cellsRead.size() > 1) other = cellsRead[1].str();
    else if (fromLine) return;
    v.contested = other;
    v.reading.value = m[1].str();
    v.reading.doubtful = true;
    v.why = "read as \"" + v.word.text + "\" and apart as \"" + apart.text + "\"";
    v.offeredFromCells = true;
    v.apart = Value::Apart{cells, whitelist, false, offer};
    v.agreedCells = std::move(agreed);
    v.agreedOneToOne = true;
}

void OfferCellsWhereLineCountDiffers(const std::vector<InkBlob>& cells, const std::vector<std::string>& first, const CellsReading& apart,
                                     const std::regex& pattern, const char* whitelist, Value& v, tesseract::TessBaseAPI* latin,
                                     const ErasedRules* erased) {
    const std::size_t n = cells.size();
    const std::vector<ErasedRule> crossing = erased != nullptr ? erased->Crossing(v.word) : std::vector<ErasedRule>{};
    if (n < 5 || (crossing.empty() && first.size() == n) || v.offeredFromCells || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.strayOutside || !apart.complete)
        return;
    if (apart.characters[0] != "¥" || apart.characters[n - 3] != "." || !PointShaped(cells, n - 3)) return;
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& c = apart.characters[k];
        if (apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) return;
        if (k != 0 && k != n - 3 && (c.size() != 1 || !std::isdigit(static_cast<unsigned char>(c[0])))) return;
    }
    std::smatch m;
    if (!std::regex_match(apart.text, m, pattern) || m.size() < 2 || m[1].str() == v.reading.value) return;
    if (!crossing.empty()) {
        if (latin == nullptr || erased->original == nullptr) return;
        const Word read = CellsAsWord(cells, apart);
        const std::vector<std::string> withRules =
            ReadApartWithRules(*latin, *erased->original, crossing, read, cells, whitelist, !RuleThroughCharacters(crossing, read));
        if (withRules != apart.characters) return;
    }
    v.contested = v.reading.value;
    v.reading.value = m[1].str();
    v.reading.doubtful = true;
    v.why = "read as \"" + v.word.text + "\" and apart as \"" + apart.text + "\"";
    v.offeredFromCells = true;
    v.apart = Value::Apart{cells, whitelist, false, apart};
    v.agreedCells.clear();
}

bool SumAgreesWithCellsReadAlone(tesseract::TessBaseAPI& latin, const PageText& text, const std::vector<InkBlob>& cells,
                                 const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const char* whitelist,
                                 CellsReading& apart, std::string& why) {
    const std::size_t n = cells.size();
    if (first.size() != n || apart.characters.size() != n || apart.crowded.size() != n || apart.strayOutside) return false;
    for (std::size_t k = 0; k < n; ++k)
        if (apart.characters[k] != first[k]) return false;
    CellsReading alone = apart;
    ReadUnsureCellsAlone(latin, text, cells, first, firstConfidence, whitelist, alone, 2);
    if (alone.characters == apart.characters && alone.confidence == apart.confidence && alone.crowded == apart.crowded) return false;
    std::string again;
    if (!ReadingsAgree(text.Page(), cells, first, alone, false, again)) return false;
    apart = alone;
    why.clear();
    return true;
}

std::vector<Word> SumsWithoutFlecks(const std::vector<Word>& words, const std::regex& pattern) {
    std::vector<Word> out;
    const auto sign = [](const Symbol& c) { return c.text == "." || c.text == "-"; };
    for (const Word& w : words) {
        const std::vector<Symbol>& s = w.symbols;
        std::size_t from = 0, to = s.size();
        while (to > from && sign(s[to - 1])) --to;
        int narrowest = 1 << 30;
        for (std::size_t k = from; k < to; ++k)
            if (s[k].text.size() == 1 && std::isdigit(static_cast<unsigned char>(s[k].text[0]))) narrowest = std::min(narrowest, s[k].right - s[k].left);
        while (from < to && sign(s[from]) && (s[from].text == "." || 2 * (s[from].right - s[from].left) < narrowest)) ++from;
        if (from >= to || s[from].text != "¥") continue;
        // Nor is a point right after the "¥": a digit at least stands before a sum's point.
        std::size_t after = from + 1;
        while (after < to && s[after].text == ".") ++after;
        if (from == 0 && to == s.size() && after == from + 1) continue;
        Word part;
        part.confidence = w.confidence;
        part.Add(s[from]);
        for (std::size_t k = after; k < to; ++k) part.Add(s[k]);
        if (std::regex_match(part.text, pattern)) out.push_back(std::move(part));
    }
    return out;
}

void SumLinesReadUntilFound(tesseract::TessBaseAPI& latin, const PageText& text, const Zone& window, const char* whitelist, int columnLeft,
                            int columnRight, const std::function<bool(const std::vector<Word>&)>& found) {
    const int left = std::max(window.left, columnLeft), right = std::min(window.Right(), columnRight);
    for (const PrintLine& l : PrintLines(text, window, columnLeft, columnRight)) {
        if (l.blobs < 3) continue;
        const int h = l.bottom - l.top;
        const int from = std::max(left, l.left - h), to = std::min(right, l.right + h);
        if (to <= from) continue;
        const Zone zone = text.Clipped(from, l.top - h / 2, to - from, 2 * h, window.centreX, window.centreY);
        if (found(text.Words(latin, zone, whitelist, tesseract::PSM_SINGLE_LINE))) return;
    }
}

bool SumCellsCutToTheirLine(std::vector<InkBlob>& cells) {
    if (cells.size() < 4) return false;
    const double h = MiddleHeight(cells);
    std::vector<std::size_t> tall;  // the characters', not a point's or a fleck's
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (cells[k].Height() >= 0.75 * h && cells[k].Height() <= 1.25 * h) tall.push_back(k);
    if (tall.size() < 3) return false;
    std::vector<double> slopes;
    for (std::size_t i = 0; i < tall.size(); ++i)
        for (std::size_t j = i + 1; j < tall.size(); ++j)
            if (cells[tall[j]].left != cells[tall[i]].left)
                slopes.push_back(static_cast<double>(cells[tall[j]].bottom - cells[tall[i]].bottom) / (cells[tall[j]].left - cells[tall[i]].left));
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double slope = slopes.empty() ? 0.0 : median(slopes);
    const auto foot = [&](const InkBlob& at) {
        std::vector<double> feet;
        for (const std::size_t k : tall) feet.push_back(cells[k].bottom - slope * (cells[k].left - at.left));
        return median(feet);
    };
    const double play = std::max(2.0, 0.1 * h);
    bool changed = false;
    std::vector<InkBlob> kept;
    for (InkBlob c : cells) {
        const double line = foot(c);
        if (c.top > line + play) {
            changed = true;
            continue;
        }
        if (c.bottom > line + play && c.top < line - 0.5 * h) {
            c.bottom = static_cast<int>(std::lround(line + play / 2));
            changed = true;
        }
        kept.push_back(c);
    }
    if (changed) cells = std::move(kept);
    return changed;
}

bool YuanArmJoined(std::vector<InkBlob>& cells, std::size_t count) {
    if (count < 4 || cells.size() != count + 1) return false;
    const InkBlob& yuan = cells[0];
    const InkBlob& piece = cells[1];
    const double h = MiddleHeight(cells);
    if (2 * piece.Height() >= h || piece.left >= yuan.right || piece.right <= yuan.right || piece.top < yuan.top - 2 ||
        2 * piece.bottom > yuan.top + yuan.bottom)
        return false;
    InkBlob& joined = cells[0];
    joined.right = piece.right, joined.top = std::min(joined.top, piece.top), joined.bottom = std::max(joined.bottom, piece.bottom);
    joined.pixels += piece.pixels;
    cells.erase(cells.begin() + 1);
    return true;
}

bool SumFlecksBetweenCharactersLeftOut(std::vector<InkBlob>& cells, std::size_t count) {
    if (cells.size() <= count || count < 4) return false;
    const double h = MiddleHeight(cells);
    const auto dotSized = [&](const InkBlob& c) { return c.Height() <= 0.35 * h && c.Width() <= 0.45 * h; };
    // A sum ends with its second decimal: a dot past it, wherever it stands on the line, is none of its
    // characters.
    std::vector<InkBlob> within = cells;
    while (within.size() > count && dotSized(within.back()) && within.back().left >= within[within.size() - 2].right) within.pop_back();
    if (within.size() == count) {
        cells = std::move(within);
        return true;
    }
    // The line of the characters' feet, by the median.
    std::vector<int> feet;
    for (const InkBlob& c : within) feet.push_back(c.bottom);
    std::sort(feet.begin(), feet.end());
    const double line = feet[feet.size() / 2];
    std::vector<std::size_t> dots;
    for (std::size_t k = 1; k + 1 < within.size(); ++k) {
        const InkBlob& dot = within[k];
        // Round, or no wider than a point: a faded or blurred point may print flat, ink lost along its
        // top and its foot.
        const bool round = (dot.Width() <= 2.5 * dot.Height() || dot.Width() <= 0.35 * h) && dot.Height() <= 2.5 * dot.Width();
        if (dotSized(dot) && round && dot.bottom >= line - 0.3 * h && dot.top >= line - 0.45 * h) dots.push_back(k);
    }
    if (dots.size() != within.size() - count + 1) return false;
    std::vector<InkBlob> chosen;
    int choices = 0;
    for (const std::size_t keep : dots) {
        std::vector<InkBlob> left;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < within.size(); ++k) {
            if (k != keep && std::find(dots.begin(), dots.end(), k) != dots.end()) continue;
            if (k == keep) kept = left.size();
            left.push_back(within[k]);
        }
        if (left.size() == count && kept + 3 == count) ++choices, chosen = std::move(left);
    }
    if (choices != 1) return false;
    cells = std::move(chosen);
    return true;
}

bool CutToColumn(Word& word, int columnLeft, int columnRight) {
    if (word.symbols.empty()) return false;
    bool cut = false;
    if (word.left < columnLeft && word.right > columnLeft) word = SplitAt(word, columnLeft).second, cut = true;
    if (word.left < columnRight && word.right > columnRight) word = SplitAt(word, columnRight).first, cut = true;
    return cut && !word.symbols.empty();
}

void LeftToPartnerWhereUprightRuleAlongSide(const std::vector<ErasedRule>& crossing, const std::vector<InkBlob>& cells, Value& v) {
    if (cells.size() != v.word.symbols.size()) return;
    const int margin = 2;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& c = v.word.symbols[k].text;
        if (c.size() != 1 || !std::isdigit(static_cast<unsigned char>(c[0]))) continue;
        const InkBlob& cell = cells[k];
        const bool along = std::any_of(crossing.begin(), crossing.end(), [&](const ErasedRule& r) {
            const bool upright = r.right - r.left < r.bottom - r.top;
            const bool leftIn = cell.left >= r.left - margin && cell.left <= r.right + margin;
            const bool rightIn = cell.right >= r.left - margin && cell.right <= r.right + margin;
            return upright && (leftIn || rightIn) && r.top < cell.bottom && r.bottom > cell.top;
        });
        if (!along) continue;
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
        if (std::find(v.sideBound.begin(), v.sideBound.end(), k) == v.sideBound.end()) v.sideBound.push_back(k);
    }
}

std::optional<CellsReading> UnderBarLeftToPartner(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                                 const std::vector<int>& firstConfidence, const CellsReading& apart, Value& v) {
    const std::size_t n = first.size();
    if (crossing.empty() || n != v.word.symbols.size() || firstConfidence.size() != n || apart.characters.size() != n ||
        apart.confidence.size() != n || apart.crowded.size() != n || apart.strayOutside)
        return std::nullopt;
    const std::optional<std::vector<std::size_t>> changed = DigitsRulesMayHaveChanged(crossing, v.word);
    if (!changed) return std::nullopt;
    CellsReading settled = apart;
    std::vector<std::size_t> bound;
    for (std::size_t k = 0; k < n; ++k) {
        if (firstConfidence[k] >= kConfidentCharacter) continue;
        if (std::find(changed->begin(), changed->end(), k) == changed->end() || apart.characters[k] != first[k] || apart.crowded[k])
            return std::nullopt;
        settled.confidence[k] = 100;
        bound.push_back(k);
    }
    if (bound.empty()) return std::nullopt;
    settled.Recount();
    for (const std::size_t k : bound)
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    return settled;
}

bool OfferWherePointLostToRule(const std::vector<InkBlob>& cells, const CellsReading& apart, const std::vector<ErasedRule>& crossing,
                               const char* whitelist, const Word& near, Value& offered) {
    const std::string value = SumWithPointLostToRule(cells, apart, crossing);
    if (value.empty()) return false;
    offered = Value{};
    offered.word = near;
    offered.reading = FieldReading{value, apart.lowest, true};
    offered.found = true;
    offered.why = "its point lost to a rule, read apart as \"" + apart.text + "\"";
    offered.offeredFromCells = true;
    offered.pointOnRule = true;
    offered.apart = Value::Apart{cells, whitelist, false, apart};
    return true;
}

void ConfirmOfferedSum(const platform::image::GreyImage& page, Value& v, const std::vector<ValueGlyphs>& fellows,
                       const FieldReading* partner, bool isAmount) {
    if (!v.found || !v.reading.doubtful || !v.offeredFromCells || !v.apart) return;
    const std::vector<InkBlob>& cells = v.apart->cells;
    const CellsReading& apart = v.apart->reading;
    const std::size_t n = cells.size();
    if (n < 5 || !apart.complete || apart.strayOutside || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.characters[0] != "¥" || apart.characters[n - 3] != "." || !PointShaped(cells, n - 3))
        return;
    std::vector<GlyphBox> boxes;
    std::vector<std::size_t> places;  // each box's place in the value
    std::string value;
    for (std::size_t k = 1; k < n; ++k) {
        const std::string& c = apart.characters[k];
        if (c.size() != 1 || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) return;
        value += c;
        if (k == n - 3) continue;
        if (!std::isdigit(static_cast<unsigned char>(c[0]))) return;
        // A cell both readings agree on is a print of its digit, among the glyphs the others are
        // measured against (never against itself).
        const bool agreed = std::find(v.agreedCells.begin(), v.agreedCells.end(), k) != v.agreedCells.end();
        boxes.push_back(GlyphBox{c[0], agreed, cells[k].left, cells[k].top, cells[k].Width(), cells[k].Height()});
        places.push_back(value.size() - 1);
    }
    if (value != v.reading.value) return;
    const std::size_t own = boxes.size();
    std::string digits;
    for (const GlyphBox& b : boxes)
        if (b.sure && digits.find(b.symbol) == std::string::npos) digits += b.symbol;
    AddFellowGlyphs(fellows, boxes, digits);
    // A glyph can only be voted a digit printed among the fellows: a 6 among fellows without a 6 may
    // look markedly more like their 0 than like anything else. The digits each of the sum's could be
    // taken for must be there to choose from.
    // The cells both readings agree on stand already as any sure sum's do: their glyphs need only not
    // be voted another digit.
    std::vector<std::pair<std::size_t, char>> absent;
    for (std::size_t k = 0; k < own; ++k) {
        if (boxes[k].sure) continue;
        for (const char* d = kDigitTakenFor[boxes[k].symbol - '0']; *d != '\0'; ++d)
            if (digits.find(*d) == std::string::npos) absent.emplace_back(places[k], *d);
    }
    // The partner must refute each such digit instead. A digit of the amount's cents moves the tax by
    // less than the cent the fit allows: there the partner refutes nothing.
    const auto fits = [&](const std::string& sum) {
        return FitsPartner(sum, partner->value, isAmount);
    };
    if (!absent.empty() && (partner == nullptr || !PartnerRefutesRivals(value, absent, fits))) return;
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    for (std::size_t k = 0; k < own; ++k)
        if (votes[k].symbol != boxes[k].symbol && (!boxes[k].sure || votes[k].symbol != 0)) return;
    // The line's other reading of as many characters, differing in digits only, each of which the
    // fellows print: every such cell was voted its own digit over the prints of the line's, the third
    // reading siding with the cells. The partner need not tell the two apart (a tax of 1 % fits an
    // amount's cents either way).
    const std::string& other = v.contested;
    bool votedDown = !other.empty() && other.size() == value.size();
    for (std::size_t p = 0; p < other.size() && votedDown; ++p)
        if (other[p] != value[p])
            votedDown = std::isdigit(static_cast<unsigned char>(other[p])) &&
                        std::isdigit(static_cast<unsigned char>(value[p])) &&
                        digits.find(other[p]) != std::string::npos;
    if (votedDown) v.contested.clear();
    Word word = CellsAsWord(cells, apart);
    word.confidence = apart.lowest;
    v.word = word;
    v.reading.confidence = apart.lowest;
    v.reading.doubtful = false;
    v.why.clear();
}

void ContestedReadingChosenByPartner(Value& v, const Value& partner, bool isAmount) {
    if (!v.found || v.reading.doubtful || v.offeredFromCells || v.contested.empty() || v.partnerChose) return;
    if (!partner.found || partner.reading.doubtful || partner.offeredFromCells || !partner.contested.empty() || !partner.partnerBound.empty())
        return;
    const std::string value = v.reading.value, other = v.contested;
    const std::size_t n = v.word.symbols.size();
    if (other.size() != value.size() || other == value || v.word.text != "¥" + value || n != value.size() + 1) return;
    const auto fits = [&](const std::string& sum) { return FitsPartner(sum, partner.reading.value, isAmount); };
    if (fits(value) || !fits(other)) return;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The places (in the value) in question: where the two readings differ, and the digits left to the
    // partner already; the value's characters follow its "¥" one to a symbol.
    std::vector<std::size_t> places, differing;
    for (std::size_t k = 1; k < n; ++k) {
        if (v.word.symbols[k].text.size() != 1) return;
        const std::size_t at = k - 1;
        const bool bound = std::find(v.partnerBound.begin(), v.partnerBound.end(), k) != v.partnerBound.end();
        if (other[at] != value[at]) {
            if (!digit(other[at]) || !digit(value[at])) return;
            differing.push_back(k);
        }
        if (other[at] != value[at] || bound) places.push_back(at);
    }
    if (!PartnerSinglesOut(other, places, fits)) return;
    for (const std::size_t k : differing) {
        v.word.symbols[k].text = std::string(1, other[k - 1]);
        if (std::find(v.partnerBound.begin(), v.partnerBound.end(), k) == v.partnerBound.end()) v.partnerBound.push_back(k);
    }
    Word word;
    word.confidence = v.word.confidence;
    for (const Symbol& c : v.word.symbols) word.Add(c);
    v.word = word;
    v.contested = value;
    v.reading.value = other;
    v.partnerChose = true;
}

void OfferedSumSettledByPartner(const platform::image::GreyImage& page, Value& v, const Value& partner, bool isAmount, const ErasedRules& erased,
                                const std::vector<ValueGlyphs>& fellows) {
    if (!v.found || !v.reading.doubtful || !v.offeredFromCells || !v.apart) return;
    if (!partner.found || partner.reading.doubtful || partner.offeredFromCells || !partner.contested.empty() || !partner.partnerBound.empty())
        return;
    const std::vector<InkBlob>& cells = v.apart->cells;
    const CellsReading& apart = v.apart->reading;
    const std::size_t n = cells.size();
    // The point's cell, where the cells hold one.
    const std::size_t point = v.pointOnRule ? n : n - 3;
    if (n < 4 || !apart.complete || apart.strayOutside || apart.characters.size() != n || apart.confidence.size() != n ||
        apart.crowded.size() != n || apart.characters[0] != "¥" || (!v.pointOnRule && (apart.characters[point] != "." || !PointShaped(cells, point))))
        return;
    const Word read = CellsAsWord(cells, apart);
    const std::optional<std::vector<std::size_t>> ruled = DigitsRulesMayHaveChanged(erased.Crossing(read), read);
    if (!ruled) return;
    // A cell the line read as the cells did: one symbol of the line's word stands over it, read as its
    // digit above the bar (the line may have read more characters or fewer, a point as a digit). Where
    // the offered reading took some cells from the line, only the cells both readings agreed on.
    const auto agreed = [&](std::size_t k) {
        if (v.agreedOneToOne) return std::find(v.agreedCells.begin(), v.agreedCells.end(), k) != v.agreedCells.end();
        const Symbol* over = nullptr;
        for (const Symbol& c : v.word.symbols) {
            const int middle = (c.left + c.right) / 2;
            if (middle < cells[k].left || middle >= cells[k].right) continue;
            if (over != nullptr) return false;
            over = &c;
        }
        return over != nullptr && over->text == apart.characters[k] && over->confidence >= kConfidentCharacter;
    };
    // The digits in question, each at its place in the value (its offset past the "¥") as each digit it
    // may have been printed as: one the line read otherwise as any its look-alikes (kDigitTakenFor); one
    // both read alike that the rules erased ink of, as a stroke lost with them makes it read, which where
    // they took ink along its foot alone is a stroke lying there (kDigitWithoutFoot, as for a sum read
    // on its line).
    const std::vector<ErasedRule> crossing = erased.Crossing(read);
    std::string value;
    std::vector<std::pair<std::size_t, char>> rivals;
    for (std::size_t k = 1; k < n; ++k) {
        const std::string& c = apart.characters[k];
        if (c.size() != 1 || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) return;
        if (v.pointOnRule && k + 2 == n) value += '.';
        if (k != point) {
            if (!std::isdigit(static_cast<unsigned char>(c[0]))) return;
            const bool bothRead = agreed(k);
            if (!bothRead || std::find(ruled->begin(), ruled->end(), k) != ruled->end()) {
                const bool footAlone = bothRead && erased.original != nullptr &&
                                       FootAloneLostToRules(page, erased.original->Page(), cells[k], crossing);
                const char* printedAs = footAlone ? kDigitWithoutFoot[c[0] - '0'] : kDigitTakenFor[c[0] - '0'];
                for (const char* d = printedAs; *d != '\0'; ++d) rivals.emplace_back(value.size(), *d);
            }
        }
        value += c;
    }
    if (value != v.reading.value) return;
    const std::string& other = partner.reading.value;
    const auto fits = [&](const std::string& sum) { return FitsPartner(sum, other, isAmount); };
    if ((!v.contested.empty() && fits(v.contested)) || !PartnerRefutesRivals(value, rivals, fits)) return;
    std::vector<GlyphBox> boxes;
    for (std::size_t k = 1; k < n; ++k)
        if (k != point) boxes.push_back(GlyphBox{apart.characters[k][0], true, cells[k].left, cells[k].top, cells[k].Width(), cells[k].Height()});
    const std::size_t own = boxes.size();
    std::string fellowDigits;
    AddFellowGlyphs(fellows, boxes, fellowDigits);
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    for (std::size_t k = 0; k < own; ++k)
        if (votes[k].symbol != 0 && votes[k].symbol != boxes[k].symbol) return;
    Word word = read;
    word.confidence = apart.lowest;
    v.word = word;
    v.reading.confidence = apart.lowest;
    v.reading.doubtful = false;
    v.why.clear();
}

void ConfirmOfferedSumsTogether(const platform::image::GreyImage& page, Value& amount, Value& tax, const std::vector<ValueGlyphs>& ids) {
    const auto offered = [](const Value& v) { return v.found && v.reading.doubtful && v.offeredFromCells && v.apart; };
    if (!offered(amount) || !offered(tax)) return;
    Value a = amount, t = tax;
    ConfirmOfferedSum(page, a, ids);
    ConfirmOfferedSum(page, t, ids);
    if (a.reading.doubtful || t.reading.doubtful || !TaxFitsAmount(a.reading.value, t.reading.value)) return;
    amount = std::move(a);
    tax = std::move(t);
}

bool SumStandsOnItsReadings(const Value& v, const ErasedRules& erased) {
    return v.found && !v.reading.doubtful && erased.Crossing(v.word).empty() && v.partnerBound.empty() && v.contested.empty() &&
           !v.offeredFromCells && !v.partnerChose;
}

void MoneyChecks(const Value& amountValue, const Value& taxValue, bool amountUnread, bool taxUnread, FieldReading& amount,
                 FieldReading& tax, bool amountStands, bool taxStands) {
    for (const auto& [value, field] : {std::pair<const Value*, FieldReading*>{&amountValue, &amount}, {&taxValue, &tax}})
        if (value->found && value->word.text.rfind("¥", 0) != 0) field->doubtful = true;
    // Each doubtful by its own readings, before the two are weighed together, or in question where they
    // left a digit or another reading to the other that, read otherwise, fits it.
    const bool amountDoubted = amount.doubtful || FitsWhereQuestioned(amountValue, amount, tax.value, true);
    const bool taxDoubted = tax.doubtful || FitsWhereQuestioned(taxValue, tax, amount.value, false);
    // One found alone has nothing to fit: it may be the other's value, found on its line (the tax
    // read as the amount where the amount itself was not found). Only where the other's column shows
    // that sum there, unread, is the one found its own, and sure as its own readings make it.
    if (!amountValue.found || !taxValue.found) {
        if (!amountValue.found || !taxUnread) amount.doubtful = true;
        if (!taxValue.found || !amountUnread) tax.doubtful = true;
        return;
    }
    const double a = std::stod(amount.value), t = std::stod(tax.value);
    // They must fit each other, even where one of them is doubtful already: a rule through a printed sum
    // can take a stroke from a digit (the bar of a 4) so that both readings agree on another digit, and
    // the reading of its doubtful partner is then the one witness left against it. A sum that stands on
    // its own readings beside a partner doubtful by its own has no such stroke to lose: the two not
    // fitting tells the partner's misreading only.
    const bool misfit = (a < 0) != (t < 0) || std::fabs(t) > 0.17 * std::fabs(a) + 0.01 || !TaxFitsAmount(amount.value, tax.value);
    if (!misfit) return;
    if (!(amountStands && !amountDoubted && taxDoubted) || MisfitLooksOwn(amount.value, tax.value, true))
        amount.doubtful = true;
    if (!(taxStands && !taxDoubted && amountDoubted) || MisfitLooksOwn(tax.value, amount.value, false))
        tax.doubtful = true;
}

void RuledSumWithoutPartnerDoubted(const ErasedRules& erased, const Value& value, const Value& partner, FieldReading& field) {
    if (value.found && !partner.found && !erased.Crossing(value.word).empty()) field.doubtful = true;
}

namespace {

// Of the digits a sum's digit `digit` (its glyph in `cell`, its ink at `threshold` or darker) may be
// taken for, those its own shape does not rule out (ShapeRulesOut). Beside rules across it, whose
// erasing takes whole rows of ink and adds no stroke, an 8 still drawn as one down its left side is no
// 3 or 5, and a 3 whose left side stands open between its arms no 8: those need no print of their own
// to stand apart from (one face's 3 and 8 share their right side, and beside a rule's rows differ by
// little more than two prints of one digit). An upright rule's erasing may open a side: the glyph is
// then compared beside its columns, every rival shown.
std::string RivalsItsShapeLeaves(const platform::image::GreyImage& page, const InkBlob& cell, char digit,
                                 const std::string& rivals, int threshold) {
    const GlyphShapeEvidence shape =
        ShapeEvidence(page, GlyphBox{digit, false, cell.left, cell.top, cell.Width(), cell.Height()}, threshold);
    std::string left;
    for (const char r : rivals)
        if (!ShapeRulesOut(digit, r, shape)) left += r;
    return left;
}

// A digit of a sum a rule across it was erased from, a print of a fellow's glyph of that digit in the
// rows the rule left it, clearly apart from prints of `rivals` (see PrintOfFellowBesideRules).
bool PrintBesideRules(const platform::image::GreyImage& page, const InkBlob& cell, const std::string& symbol, const std::string& rivals,
                      const std::vector<ValueGlyphs>& prints, const ErasedRules& erased) {
    if (erased.original == nullptr || symbol.size() != 1 || !std::isdigit(static_cast<unsigned char>(symbol[0]))) return false;
    return PrintOfFellowBesideRules(page, erased.original->Page(), cell, symbol[0], rivals.c_str(), prints, erased.rules);
}

}  // namespace

namespace {

// A sum's cells, one to each of its characters: where its word's ink holds more (a fleck beside a
// digit, past its last decimal), the cells its readings agreed on with the flecks left out.
std::vector<InkBlob> SumCells(const platform::image::GreyImage& page, const PageText& text, const Value& v) {
    std::vector<InkBlob> cells = ValueCells(page, text, v.word).cells;
    if (cells.size() != v.word.symbols.size() && v.apart && v.apart->cells.size() == v.word.symbols.size()) cells = v.apart->cells;
    return cells;
}

}  // namespace

void BoundDigitsSettledByPrints(const platform::image::GreyImage& page, const PageText& text, Value& v, const std::vector<ValueGlyphs>& prints,
                                const ErasedRules& erased) {
    if (!v.found || v.reading.doubtful || v.partnerBound.empty() || !v.contested.empty()) return;
    const std::vector<InkBlob> cells = SumCells(page, text, v);
    if (cells.size() != v.word.symbols.size()) return;
    const int threshold = InkThreshold(cells);
    std::vector<std::size_t> still;
    for (const std::size_t k : v.partnerBound) {
        if (k < cells.size() && PrintOfFellow(page, cells[k], v.word.symbols[k].text, prints)) continue;
        const char digit = k < cells.size() && !v.word.symbols[k].text.empty() ? v.word.symbols[k].text[0] : '\0';
        const std::string rivals =
            k < cells.size() ? RivalsItsShapeLeaves(page, cells[k], digit, BoundDigitRivals(v, k, digit), threshold)
                             : "";
        if (k >= cells.size() || !PrintBesideRules(page, cells[k], v.word.symbols[k].text, rivals, prints, erased))
            still.push_back(k);
    }
    v.partnerBound = still;
}

void UnprintedSumWithoutPartnerDoubted(const platform::image::GreyImage& page, const PageText& text, const Value& value,
                                       const Value& partner, const std::vector<ValueGlyphs>& prints,
                                       FieldReading& field) {
    if (!value.found || partner.found || field.doubtful) return;
    const std::vector<InkBlob> cells = SumCells(page, text, value);
    if (cells.size() != value.word.symbols.size()) {
        field.doubtful = true;
        return;
    }
    // A digit no print of theirs may still be voted its own digit by its glyph among theirs, where they
    // print that digit and each digit it may be taken for (kDigitTakenFor).
    std::vector<GlyphBox> boxes;
    std::string printed;
    AddFellowGlyphs(prints, boxes, printed);
    const std::size_t own = boxes.size();
    for (std::size_t k = 0; k < cells.size(); ++k)
        boxes.push_back(GlyphBox{value.word.symbols[k].text.size() == 1 ? value.word.symbols[k].text[0] : ' ', false,
                                 cells[k].left, cells[k].top, cells[k].Width(), cells[k].Height()});
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& symbol = value.word.symbols[k].text;
        if (symbol.size() != 1 || std::isdigit(static_cast<unsigned char>(symbol[0])) == 0) continue;
        if (PrintOfFellow(page, cells[k], symbol, prints)) continue;
        const char d = symbol[0];
        bool voted = printed.find(d) != std::string::npos && votes[own + k].symbol == d && !votes[own + k].alone;
        for (const char* r = kDigitTakenFor[d - '0']; *r != '\0' && voted; ++r)
            voted = printed.find(*r) != std::string::npos;
        if (!voted) {
            field.doubtful = true;
            return;
        }
    }
}

void BoundDigitsVotedByGlyphs(const platform::image::GreyImage& page, const PageText& text, Value& v, const std::vector<ValueGlyphs>& prints,
                              const ErasedRules& erased) {
    if (!v.found || v.reading.doubtful || v.partnerBound.empty() || !v.contested.empty()) return;
    const std::optional<std::vector<std::size_t>> ruled = DigitsRulesMayHaveChanged(erased.Crossing(v.word), v.word);
    if (!ruled) return;
    const std::vector<InkBlob> cells = SumCells(page, text, v);
    if (cells.size() != v.word.symbols.size()) return;
    const auto bound = [&](std::size_t k) { return std::find(v.partnerBound.begin(), v.partnerBound.end(), k) != v.partnerBound.end(); };
    const auto digit = [](const std::string& c) { return c.size() == 1 && std::isdigit(static_cast<unsigned char>(c[0])); };
    std::vector<GlyphBox> boxes;
    std::vector<std::size_t> own;  // the value's cell of each of its boxes
    std::string digits;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& c = v.word.symbols[k].text;
        if (!digit(c)) continue;
        const bool sure = !bound(k);
        boxes.push_back(GlyphBox{c[0], sure, cells[k].left, cells[k].top, cells[k].Width(), cells[k].Height()});
        own.push_back(k);
        if (sure && digits.find(c[0]) == std::string::npos) digits += c[0];
    }
    const std::size_t mine = boxes.size();
    AddFellowGlyphs(prints, boxes, digits);
    if (boxes.size() == mine) return;
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    std::vector<std::size_t> still;
    for (const std::size_t k : v.partnerBound) {
        const auto at = std::find(own.begin(), own.end(), k);
        bool settled = at != own.end() && digits.find(v.word.symbols[k].text[0]) != std::string::npos &&
                       std::find(ruled->begin(), ruled->end(), k) == ruled->end();
        if (settled) {
            const std::size_t b = static_cast<std::size_t>(at - own.begin());
            for (const char* d = kDigitTakenFor[boxes[b].symbol - '0']; *d != '\0' && settled; ++d) settled = digits.find(*d) != std::string::npos;
            settled = settled && votes[b].symbol == boxes[b].symbol && !votes[b].alone;
        }
        if (!settled) still.push_back(k);
    }
    v.partnerBound = still;
}

void UntoldDigitsLikeARival(const platform::image::GreyImage& page, const ValueGlyphs& print, FieldReading& field, const FieldReading& partner,
                            bool isAmount, const std::vector<ValueGlyphs>& prints, const std::vector<ValueGlyphs>& doubtfulPrints) {
    if (field.doubtful || partner.doubtful || print.cells.size() != print.symbols.size()) return;
    const std::string yuan = "¥";
    const std::size_t first = !print.symbols.empty() && print.symbols[0] == yuan ? 1 : 0;
    std::string read;
    for (std::size_t k = first; k < print.symbols.size(); ++k) {
        if (print.symbols[k].size() != 1) return;
        read += print.symbols[k];
    }
    if (read != field.value) return;
    std::vector<InkBlob> cells = print.cells;
    std::vector<std::string> symbols = print.symbols;
    for (const ValueGlyphs& p : prints)
        if (p.cells.size() == p.symbols.size()) {
            cells.insert(cells.end(), p.cells.begin(), p.cells.end());
            symbols.insert(symbols.end(), p.symbols.begin(), p.symbols.end());
        }
    const std::size_t sure = cells.size();
    for (const ValueGlyphs& p : doubtfulPrints)
        if (p.cells.size() == p.symbols.size()) {
            cells.insert(cells.end(), p.cells.begin(), p.cells.end());
            symbols.insert(symbols.end(), p.symbols.begin(), p.symbols.end());
        }
    const auto fits = [&](const std::string& sum) { return FitsPartner(sum, partner.value, isAmount); };
    for (std::size_t place = 0; place < read.size(); ++place) {
        const std::string rivals = RivalsThatFit(read, place, fits);
        if (rivals.empty()) continue;
        std::vector<std::string> seen = symbols;
        for (std::size_t j = sure; j < seen.size(); ++j)
            if (seen[j].size() != 1 || rivals.find(seen[j][0]) == std::string::npos) seen[j].clear();
        if (AloneAndLikeARival(page, cells, seen, first + place, rivals)) {
            field.doubtful = true;
            return;
        }
    }
}

void BoundDigitsSettledBesidePartner(const platform::image::GreyImage& page, const PageText& text, Value& v, const FieldReading& field,
                                     const Value& partner, const FieldReading& other, bool isAmount,
                                     const std::vector<ValueGlyphs>& prints, const ErasedRules& erased) {
    if (!v.found || field.doubtful || v.partnerBound.empty() || erased.original == nullptr) return;
    if (!partner.found || other.doubtful || !partner.contested.empty()) return;
    // The partner's own digits left to this sum may be any digit (as SumsHeldTogether weighs them): a
    // reading of this one fits where it fits the partner with some digits there.
    const std::optional<std::vector<std::size_t>> open = BoundPlaces(partner, other.value);
    if (!open || open->size() > 3) return;
    const auto fits = [&](const std::string& sum) {
        std::string variant = other.value;
        long long combinations = 1;
        for (std::size_t i = 0; i < open->size(); ++i) combinations *= 10;
        for (long long c = 0; c < combinations; ++c) {
            long long rest = c;
            for (const std::size_t place : *open) variant[place] = static_cast<char>('0' + rest % 10), rest /= 10;
            if (FitsPartner(sum, variant, isAmount)) return true;
        }
        return false;
    };
    // Its line's other reading on the page with the rules (a 3 the rule closed into an 8) is the
    // partner's to refute, at once, as any of its look-alikes the partner refutes: the glyph is held to
    // the ones left.
    if (field.value != v.reading.value || !fits(field.value) || (!v.contested.empty() && fits(v.contested))) return;
    const std::vector<InkBlob> cells = SumCells(page, text, v);
    if (!BoundPlaces(v, field.value) || cells.size() != v.word.symbols.size()) return;
    // Each symbol's place in the value (the word is its "¥" and the value, one character to a symbol).
    const std::string yuan = "¥";
    std::vector<std::size_t> placeOf;
    std::size_t at = 0;
    for (const Symbol& c : v.word.symbols) {
        placeOf.push_back(at < yuan.size() ? field.value.size() : at - yuan.size());
        at += c.text.size();
    }
    const int threshold = InkThreshold(cells);
    std::vector<std::size_t> still;
    for (const std::size_t k : v.partnerBound) {
        const std::size_t place = k < placeOf.size() ? placeOf[k] : field.value.size();
        const char digit = place < field.value.size() ? field.value[place] : '\0';
        // A digit an upright rule ran along the side of may have been any other.
        const bool side = std::find(v.sideBound.begin(), v.sideBound.end(), k) != v.sideBound.end();
        const std::string anyOther = side ? BoundDigitRivals(v, k, digit) : std::string{};
        const std::string rivals = RivalsThatFit(field.value, place, fits, side ? anyOther.c_str() : nullptr);
        const std::string unruled = RivalsItsShapeLeaves(page, cells[k], digit, rivals, threshold);
        // Under an upright rule of the form (the frame's edge through the tax's last digit) the glyph is
        // compared beside the columns the rule took instead.
        const bool settled =
            !rivals.empty() && (PrintOfFellowBesideRules(page, erased.original->Page(), cells[k], digit,
                                                         unruled.c_str(), prints, erased.rules, true) ||
                                PrintOfFellowBesideUprightRule(page, erased.original->Page(), cells[k], digit,
                                                               rivals.c_str(), prints, erased.rules));
        if (!settled) still.push_back(k);
    }
    v.partnerBound = still;
}

bool DigitLostToUprightRule(const platform::image::GreyImage& page, const std::vector<Word>& column, const ErasedRules& erased,
                            const Value& partner, bool isAmount, const std::vector<ValueGlyphs>& prints, Value& v) {
    if ((v.found && !v.reading.doubtful) || !SumStandsOnItsReadings(partner, erased)) return false;
    static const std::regex figures(R"(\d{1,9}\.\d\d)");
    const auto fits = [&](const std::string& sum) { return FitsPartner(sum, partner.reading.value, isAmount); };
    const auto middle = [](const Symbol& c) { return (c.left + c.right) / 2.0; };
    const auto wellFormed = [](const std::string& sum) {
        return std::regex_match(sum, figures) && (sum[0] != '0' || sum[1] == '.');
    };
    std::optional<Value> found;
    Word seen;  // the word it was found in
    for (const Word& w : column) {
        if (w.symbols.size() < 3 || w.symbols[0].text != "¥") continue;
        // The amount's and the tax's windows are one view: a word may come twice.
        if (found && w.left == seen.left && w.top == seen.top && w.text == seen.text) continue;
        std::vector<ErasedRule> upright;
        for (const ErasedRule& r : erased.Crossing(w))
            if (r.right - r.left < r.bottom - r.top) upright.push_back(r);
        if (upright.size() != 1) continue;
        const ErasedRule& rule = upright[0];
        const int margin = 2;
        if (rule.left - margin < w.symbols[0].right) continue;
        // The characters the rule cut: those it touches, and the pieces of them read as characters of
        // their own beside them (the left of a 3 read as a 9 over the 3's box), or joined to the digit
        // beside them (a 6 read over the half of the 0 the rule left).
        int cutLeft = rule.left - margin, cutRight = rule.right + margin;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t k = 1; k < w.symbols.size(); ++k) {
                const Symbol& c = w.symbols[k];
                if (c.left >= cutRight || c.right <= cutLeft || (c.left >= cutLeft && c.right <= cutRight)) continue;
                cutLeft = std::min(cutLeft, c.left), cutRight = std::max(cutRight, c.right);
                grew = true;
            }
        }
        std::vector<int> heights;
        for (std::size_t k = 1; k < w.symbols.size(); ++k)
            if (w.symbols[k].text.size() == 1 && std::isdigit(static_cast<unsigned char>(w.symbols[k].text[0])))
                heights.push_back(w.symbols[k].bottom - w.symbols[k].top);
        if (heights.empty()) continue;
        std::sort(heights.begin(), heights.end());
        const int height = heights[heights.size() / 2];
        std::vector<Symbol> before, after;  // the characters clear of the rule, either side of it
        bool readable = true;
        for (std::size_t k = 1; k < w.symbols.size() && readable; ++k) {
            const Symbol& c = w.symbols[k];
            if (c.left < cutRight && c.right > cutLeft) continue;
            const bool digit = c.text.size() == 1 && std::isdigit(static_cast<unsigned char>(c.text[0]));
            // A point is told by its shape as well: a dot at the digits' feet, whatever the reader's
            // confidence in it (a point beside a rule's erasing reads weakly).
            const bool dot = c.text == "." && 3 * (c.bottom - c.top) <= height && 3 * (c.right - c.left) <= height;
            readable = (digit || c.text == ".") && (c.confidence >= kConfidentCharacter || dot);
            (middle(c) < (cutLeft + cutRight) / 2.0 ? before : after).push_back(c);
        }
        if (!readable || before.empty() || after.empty()) continue;
        // The pitch of the print: its characters stand one to a pitch, the point too.
        std::vector<double> steps;
        for (const std::vector<Symbol>* side : {&before, &after})
            for (std::size_t k = 1; k < side->size(); ++k) steps.push_back(middle((*side)[k]) - middle((*side)[k - 1]));
        if (steps.size() < 2) continue;
        std::sort(steps.begin(), steps.end());
        const double pitch = steps[steps.size() / 2];
        if (pitch <= 0 || steps.front() < 0.75 * pitch || steps.back() > 1.25 * pitch) continue;
        // The room left between the characters either side of the rule: one character, or two (the
        // point, or the digit the rule's cut was read joined to, one of them).
        const double room = (middle(after.front()) - middle(before.back())) / pitch - 1;
        const long lost = std::lround(room);
        if ((lost != 1 && lost != 2) || std::fabs(room - static_cast<double>(lost)) > 0.25) continue;
        std::string left, right;
        for (const Symbol& c : before) left += c.text;
        for (const Symbol& c : after) right += c.text;
        // The room's characters: a digit, or the point and a digit; two digits only where the rule's
        // cut reaches over more than a character's room (a thin rule takes no two digits whole). The
        // digits are what the partner fits.
        std::vector<std::string> shapes = {"#"};
        if (lost == 2) shapes = {"#.", ".#"};
        if (lost == 2 && cutRight - cutLeft > pitch) shapes.push_back("##");
        const auto fillings = [](const std::string& shape, const std::function<void(const std::string&)>& each) {
            std::vector<std::size_t> holes;
            for (std::size_t k = 0; k < shape.size(); ++k)
                if (shape[k] == '#') holes.push_back(k);
            std::size_t count = 1;
            for (std::size_t k = 0; k < holes.size(); ++k) count *= 10;
            for (std::size_t n = 0; n < count; ++n) {
                std::string room = shape;
                std::size_t rest = n;
                for (const std::size_t h : holes) room[h] = static_cast<char>('0' + rest % 10), rest /= 10;
                each(room);
            }
        };
        std::string sum, shapeFound;
        int fitting = 0;
        for (const std::string& shape : shapes)
            fillings(shape, [&](const std::string& room) {
                const std::string candidate = left + room + right;
                if (!wellFormed(candidate) || !fits(candidate)) return;
                ++fitting;
                sum = candidate, shapeFound = shape;
            });
        if (fitting != 1) continue;
        // A digit read beside the rule that the partner cannot tell from another, whatever digits stand
        // in the rule's room (the tax's last digit, the amount's cents), is told by its glyph: a print
        // of one read surely as it in another value of the print.
        bool singled = true;
        std::size_t at = 0;  // the place in `sum` of each character read
        for (const std::vector<Symbol>* side : {&before, &after}) {
            if (side == &after) at += static_cast<std::size_t>(lost);
            for (const Symbol& c : *side) {
                const std::size_t p = at++;
                if (!singled || sum[p] == '.') continue;
                bool rivalFits = false;
                for (char r = '0'; r <= '9' && !rivalFits; ++r) {
                    if (r == sum[p]) continue;
                    fillings(shapeFound, [&](const std::string& room) {
                        std::string other = left + room + right;
                        other[p] = r;
                        rivalFits = rivalFits || (wellFormed(other) && fits(other));
                    });
                }
                if (rivalFits && !PrintOfFellow(page, InkBlob{c.left, c.top, c.right + 1, c.bottom + 1}, c.text, prints)) singled = false;
            }
        }
        if (!singled || found) return false;
        Value read;
        read.found = true;
        read.word.Add(w.symbols[0]);
        for (const Symbol& c : before) read.word.Add(c);
        std::vector<std::size_t> lostAt;
        for (std::size_t p = left.size(); p < left.size() + static_cast<std::size_t>(lost); ++p) {
            Symbol c = before.back();
            c.text = std::string(1, sum[p]);
            c.left = static_cast<int>(std::lround(middle(before.back()) + (p - left.size() + 1) * pitch - pitch / 2));
            c.right = c.left + before.back().right - before.back().left;
            if (sum[p] != '.') lostAt.push_back(read.word.symbols.size());
            read.word.Add(c);
        }
        for (const Symbol& c : after) read.word.Add(c);
        read.word.confidence = w.confidence;
        read.reading.value = sum;
        read.reading.confidence = w.confidence;
        read.reading.doubtful = false;
        read.partnerBound = lostAt;
        found = std::move(read);
        seen = w;
    }
    if (!found) return false;
    v = std::move(*found);
    return true;
}

void SumsSettled(const Value& amountValue, const Value& taxValue, FieldReading& amount, FieldReading& tax) {
    const auto settled = [](const Value& value, const FieldReading& field, const Value& partner, const FieldReading& other, bool isAmount) {
        if ((value.contested.empty() && value.partnerBound.empty()) || field.doubtful) return true;
        if (!partner.found || other.doubtful || !partner.contested.empty() || !partner.partnerBound.empty()) return false;
        const auto fits = [&](const std::string& sum) { return FitsPartner(sum, other.value, isAmount); };
        if (!fits(field.value) || (!value.contested.empty() && fits(value.contested))) return false;
        // Each questioned digit's place in the value (the word is the value after its "¥").
        const std::string yuan = "¥";
        const std::string& printed = value.word.text;
        const std::size_t skip = printed.rfind(yuan, 0) == 0 ? yuan.size() : 0;
        if (printed.substr(skip) != field.value) return false;
        std::size_t at = 0;
        std::vector<std::pair<std::size_t, char>> rivals;
        for (std::size_t k = 0; k < value.word.symbols.size(); ++k) {
            if (std::find(value.partnerBound.begin(), value.partnerBound.end(), k) != value.partnerBound.end()) {
                if (at < skip) return false;
                const std::size_t place = at - skip;
                const char digit = place < field.value.size() ? field.value[place] : '\0';
                if (digit < '0' || digit > '9') return false;
                for (const char d : BoundDigitRivals(value, k, digit)) rivals.emplace_back(place, d);
            }
            at += value.word.symbols[k].text.size();
        }
        return PartnerRefutesRivals(field.value, rivals, fits);
    };
    bool amountHolds = settled(amountValue, amount, taxValue, tax, true);
    bool taxHolds = settled(taxValue, tax, amountValue, amount, false);
    // Each with digits left to the other, neither settles the other alone: the two are weighed
    // together, every digit in question in either at once, each as read or as a digit it may have
    // been printed as (as one sum is weighed against a partner owing it nothing). A rule across both
    // sums' lines leaves most of their digits to each other, and with any digit in each of those places
    // some other pair always fits; a stroke lost or added makes only a look-alike of a digit.
    if (!amountHolds || !taxHolds) {
        std::vector<std::string> amountRivals, taxRivals;
        const auto amountPlaces = PlacesLeftToPartner(amountValue, amount, &amountRivals);
        const auto taxPlaces = PlacesLeftToPartner(taxValue, tax, &taxRivals);
        if (amountPlaces && taxPlaces) {
            const SumsHeld held =
                SumsHeldTogether(amount.value, *amountPlaces, tax.value, *taxPlaces, amountRivals, taxRivals);
            amountHolds = amountHolds || held.amount;
            taxHolds = taxHolds || held.tax;
        }
    }
    if (!amountHolds) amount.doubtful = true;
    if (!taxHolds) tax.doubtful = true;
}

}  // namespace platform::recognition
