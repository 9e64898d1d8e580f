#include "platform/recognition/TaxpayerIdReading.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/recognition/FieldStage.h"
#include "platform/recognition/GlyphMatch.h"

namespace platform::recognition {

SymbolsInCells PlaceSymbols(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    SymbolsInCells out;
    out.symbols.assign(cells.size(), std::string());
    out.confidence.assign(cells.size(), 0);
    std::vector<int> count(cells.size(), 0);
    for (const Symbol& s : line) {
        const int middle = (s.left + s.right) / 2;
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (middle >= cells[k].left && middle < cells[k].right) {
                if (++count[k] == 1) out.symbols[k] = s.text, out.confidence[k] = s.confidence;
                break;
            }
    }
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (count[k] != 1) out.symbols[k].clear(), out.confidence[k] = 0;
    return out;
}

std::size_t LineRefutedByTheCheckIn(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line, const CellsReading& apart) {
    const std::size_t n = cells.size();
    if (n != 18 || line.size() != n || !apart.complete || apart.strayOutside || apart.characters.size() != n ||
        apart.confidence.size() != n || apart.crowded.size() != n || apart.text.size() != n || !TaxpayerIdHolds(apart.text))
        return n;
    const SymbolsInCells placed = PlaceSymbols(cells, line);
    std::size_t refuted = n;
    for (std::size_t k = 0; k < n; ++k) {
        if (placed.symbols[k].size() != 1 || placed.confidence[k] < kConfidentCharacter || apart.crowded[k] ||
            apart.confidence[k] < kConfidentCharacter)
            return n;
        if (placed.symbols[k] == apart.characters[k]) continue;
        if (refuted != n) return n;
        refuted = k;
    }
    return refuted;
}

namespace {

// Whether each symbol of the line stands alone in its own cell, in order.
bool EachSymbolInItsCell(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    if (cells.size() != line.size()) return false;
    const SymbolsInCells placed = PlaceSymbols(cells, line);
    for (std::size_t j = 0; j < line.size(); ++j)
        if (line[j].text.empty() || placed.symbols[j] != line[j].text) return false;
    return true;
}

}  // namespace

std::vector<InkBlob> StrayFleckDropped(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    const std::size_t n = cells.size();
    if (n < 3 || n != line.size() + 1) return {};
    const int height = MiddleHeight(cells);
    std::vector<InkBlob> dropped;
    for (std::size_t k = 0; k < n; ++k) {
        if (3 * cells[k].Height() > height || 3 * cells[k].Width() > height) continue;
        std::vector<InkBlob> candidate = cells;
        candidate.erase(candidate.begin() + static_cast<long>(k));
        if (!EachSymbolInItsCell(candidate, line)) continue;
        if (!dropped.empty()) return {};
        dropped = std::move(candidate);
    }
    return dropped;
}

std::vector<InkBlob> DotLeftOut(const std::vector<InkBlob>& cells) {
    if (cells.size() < 3) return cells;
    const int height = MiddleHeight(cells);
    std::size_t dot = cells.size();
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (3 * cells[k].Height() > height || 3 * cells[k].Width() > height) continue;
        if (dot != cells.size()) return cells;
        dot = k;
    }
    if (dot == cells.size()) return cells;
    std::vector<InkBlob> out = cells;
    out.erase(out.begin() + static_cast<long>(dot));
    return out;
}

std::vector<InkBlob> BrokenCharacterJoined(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    const std::size_t n = cells.size();
    if (n < 3 || n != line.size() + 1) return {};
    const int height = MiddleHeight(cells);
    std::vector<InkBlob> joined;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const InkBlob &a = cells[k], &b = cells[k + 1];
        if (10 * a.Height() < 7 * height || 10 * b.Height() < 7 * height || b.left > a.right + 1) continue;
        int widest = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (j != k && j != k + 1) widest = std::max(widest, cells[j].Width());
        InkBlob whole = a;
        whole.left = std::min(a.left, b.left), whole.right = std::max(a.right, b.right);
        whole.top = std::min(a.top, b.top), whole.bottom = std::max(a.bottom, b.bottom);
        whole.pixels = a.pixels + b.pixels, whole.coreGrey = std::min(a.coreGrey, b.coreGrey);
        if (whole.Width() > widest) continue;
        std::vector<InkBlob> candidate(cells.begin(), cells.begin() + static_cast<long>(k));
        candidate.push_back(whole);
        candidate.insert(candidate.end(), cells.begin() + static_cast<long>(k) + 2, cells.end());
        if (!EachSymbolInItsCell(candidate, line)) continue;
        if (!joined.empty()) return {};
        joined = std::move(candidate);
    }
    return joined;
}

std::vector<InkBlob> FragmentsJoined(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line) {
    const std::size_t n = line.size();
    if (n < 3 || cells.size() <= n) return {};
    // The characters' height from the line's symbols: the pieces' own may be any part of it.
    std::vector<int> heights;
    for (const Symbol& s : line) heights.push_back(s.bottom - s.top);
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(n / 2), heights.end());
    const int height = heights[n / 2];
    if (height <= 0) return {};
    const auto dot = [&](const InkBlob& c) { return 3 * c.Height() <= height && 3 * c.Width() <= height; };
    const auto tall = [&](const InkBlob& c) { return 10 * c.Height() >= 7 * height; };
    std::vector<std::vector<InkBlob>> under(n);
    for (const InkBlob& c : cells) {
        const int middle = (c.left + c.right) / 2;
        std::size_t j = 0;
        while (j < n && !(middle >= line[j].left && middle < line[j].right)) ++j;
        if (j < n) under[j].push_back(c);
        else if (!dot(c)) return {};
    }
    // The characters standing whole, alone under their symbols, set how wide a character is.
    int widest = 0;
    std::vector<int> widths;
    for (const std::vector<InkBlob>& pieces : under) {
        if (pieces.empty()) return {};
        if (pieces.size() == 1 && tall(pieces.front())) widest = std::max(widest, pieces.front().Width()), widths.push_back(pieces.front().Width());
    }
    if (2 * widths.size() < n) return {};
    std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
    const int usual = widths[widths.size() / 2];
    std::vector<InkBlob> joined;
    bool anyJoined = false;
    for (std::vector<InkBlob>& pieces : under) {
        if (pieces.size() == 1) {
            joined.push_back(pieces.front());
            continue;
        }
        // From the tallest piece, the chain of pieces touching it, a pixel apart at most.
        std::sort(pieces.begin(), pieces.end(), [](const InkBlob& a, const InkBlob& b) { return a.Height() > b.Height(); });
        InkBlob whole = pieces.front();
        std::vector<bool> taken(pieces.size(), false);
        taken[0] = true;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = 1; i < pieces.size(); ++i) {
                const InkBlob& c = pieces[i];
                if (taken[i] || c.left > whole.right + 1 || c.right + 1 < whole.left || c.top > whole.bottom + 1 || c.bottom + 1 < whole.top)
                    continue;
                whole.left = std::min(whole.left, c.left), whole.right = std::max(whole.right, c.right);
                whole.top = std::min(whole.top, c.top), whole.bottom = std::max(whole.bottom, c.bottom);
                whole.pixels += c.pixels, whole.coreGrey = std::min(whole.coreGrey, c.coreGrey);
                taken[i] = grew = true;
            }
        }
        int characters = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!taken[i] && !dot(pieces[i])) return {};
            if (taken[i] && tall(pieces[i]) && 10 * pieces[i].Width() >= 7 * usual) ++characters;
        }
        if (characters > 1 || !tall(whole) || whole.Width() > widest) return {};
        anyJoined = anyJoined || std::count(taken.begin(), taken.end(), true) > 1;
        joined.push_back(whole);
    }
    if (!anyJoined || !EachSymbolInItsCell(joined, line)) return {};
    return joined;
}

void ReadUnsureCellsAgain(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells, const char* whitelist,
                          CellsReading& apart, std::size_t most) {
    const std::size_t n = cells.size();
    if (apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n) return;
    std::vector<std::size_t> unsure;
    for (std::size_t k = 0; k < n; ++k)
        if (apart.characters[k].empty() || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter) unsure.push_back(k);
    if (unsure.empty() || unsure.size() > most) return;
    for (const std::size_t k : unsure) {
        const CellsReading alone = ReadCellsApart(api, text, {cells[k]}, whitelist);
        if (!alone.complete || alone.strayOutside || alone.confidence.front() < kConfidentCharacter) continue;
        apart.characters[k] = alone.characters.front();
        apart.confidence[k] = alone.confidence.front();
        apart.crowded[k] = false;
    }
    apart.Recount();
}

bool AgainAsItsLineRead(const std::string& again, const std::string& id, const std::vector<std::string>& lineRead,
                        std::vector<bool>& inQuestion) {
    const std::size_t n = id.size();
    if (again.size() != n || lineRead.size() != n || inQuestion.size() != n) return false;
    std::vector<std::size_t> asTheLine;
    for (std::size_t k = 0; k < n; ++k) {
        if (again[k] == id[k]) continue;
        if (lineRead[k].size() != 1 || lineRead[k][0] != again[k]) return false;
        asTheLine.push_back(k);
    }
    for (const std::size_t k : asTheLine) inQuestion[k] = false;
    return true;
}

bool OneCharacterReadOtherwise(const std::string& again, const std::string& id, std::vector<bool>& inQuestion) {
    const std::size_t n = id.size();
    if (n != 18 || again.size() != n || inQuestion.size() != n || !TaxpayerIdHolds(id)) return false;
    std::size_t other = n;
    for (std::size_t k = 0; k < n; ++k) {
        if (again[k] == id[k]) continue;
        if (other != n) return false;
        other = k;
    }
    if (other == n) return false;
    inQuestion[other] = true;
    return true;
}

std::size_t FootBelowLineAlone(const std::vector<InkBlob>& cells, const std::string& id, const std::vector<Symbol>& line,
                               const CellsReading& apart) {
    const std::size_t n = cells.size();
    if (id.size() != n || line.size() != n || apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n ||
        CellsFitCharacters(cells, id))
        return n;
    std::size_t reaching = n;
    for (std::size_t k = 0; k < n; ++k) {
        std::string tailed = id;
        tailed[k] = 'Q';
        if (!CellsFitCharacters(cells, tailed)) continue;
        if (reaching != n) return n;
        reaching = k;
    }
    if (reaching == n || line[reaching].text != std::string(1, id[reaching]) || line[reaching].confidence < kConfidentCharacter ||
        apart.characters[reaching] != line[reaching].text || apart.crowded[reaching] || apart.confidence[reaching] < kConfidentCharacter)
        return n;
    return reaching;
}

bool ZerosReadAsQ(const std::vector<InkBlob>& cells, const std::string& again, const std::string& id, std::vector<bool>& inQuestion) {
    constexpr std::size_t kMostZeros = 2;
    const std::size_t n = id.size();
    if (n == 0 || again.size() != n || cells.size() != n || inQuestion.size() != n || !CellsFitCharacters(cells, id)) return false;
    std::vector<std::size_t> zeros;
    for (std::size_t k = 0; k < n; ++k) {
        if (again[k] == id[k]) continue;
        if (id[k] != '0' || again[k] != 'Q') return false;
        zeros.push_back(k);
    }
    if (zeros.empty() || zeros.size() > kMostZeros) return false;
    for (const std::size_t k : zeros) inQuestion[k] = true;
    return true;
}

bool AgainPlacedInCells(const std::vector<InkBlob>& cells, const std::vector<Symbol>& again, const std::vector<bool>& againInQuestion,
                        const std::string& id, std::vector<bool>& inQuestion) {
    constexpr int kMostOpened = 2;
    const std::size_t n = cells.size();
    if (n == 0 || id.size() != n || againInQuestion.size() != again.size()) return false;
    // A symbol stands over a cell where it covers half of the cell's width, or half of its own.
    const auto over = [&](const Symbol& s, const InkBlob& c) {
        const int shared = std::min(s.right, c.right) - std::max(s.left, c.left);
        return shared > 0 && (2 * shared >= c.Width() || 2 * shared >= s.right - s.left);
    };
    std::vector<int> count(n, 0);
    std::vector<std::size_t> sole(n, 0);
    std::vector<bool> spanning(again.size(), false);
    for (std::size_t j = 0; j < again.size(); ++j) {
        int covered = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (over(again[j], cells[k])) {
                ++covered;
                if (count[k]++ == 0) sole[k] = j;
            }
        spanning[j] = covered > 1;
        if (covered > 0) continue;
        // A symbol between two cells, read from the edges of their glyphs, leaves both in question; one
        // touching no cell was read from no character's ink.
        int touched = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (std::min(again[j].right, cells[k].right) > std::max(again[j].left, cells[k].left)) ++touched, count[k] += 2;
        if (touched == 0) return false;
    }
    std::vector<bool> questioned(n, false);
    int opened = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // No symbol, several, or one read over two glyphs at once: the cell's glyph must settle it.
        if (count[k] != 1 || spanning[sole[k]]) {
            questioned[k] = true;
            if (++opened > kMostOpened) return false;
            continue;
        }
        const Symbol& s = again[sole[k]];
        if (s.text.size() != 1 || s.text[0] != id[k]) return false;
        questioned[k] = againInQuestion[sole[k]];
    }
    inQuestion = questioned;
    return true;
}

namespace {

// The six digits of the division: from the third character of a unified social credit code, from
// the first of the other numbers.
bool DivisionDigits(const std::string& id) {
    const auto digits = [&](std::size_t from) {
        return std::all_of(id.begin() + static_cast<long>(from), id.begin() + static_cast<long>(from) + 6,
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    };
    return id.size() >= 8 && (digits(0) || digits(2));
}

// A J whose hook reads faintly is taken for the glyphs of its stem and bar alone: both readings may
// give a 7, a 3 or a T in its cell, confidently, alike or each another. In a face whose J has a bar
// on its top, the line's reader may take the bar and the hook together for a 0 beside the reading
// apart's T. In a mono face, whose J's hook curls up on the left, both may take it for a U alike, or
// one of them for a U and the other, seeing the bar and the stem alone, for a T.
bool HookMissedByBoth(const std::string& apart, const std::string& line, int lineConfidence) {
    static const std::string stems = "73T";
    if (apart.size() != 1 || line.size() != 1 || lineConfidence < kConfidentCharacter) return false;
    if ((apart == "U" || apart == "T") && (line == "U" || line == "T") && (apart == "U" || line == "U")) return true;
    return stems.find(apart[0]) != std::string::npos && (stems.find(line[0]) != std::string::npos || (apart[0] == 'T' && line[0] == '0'));
}

// The 18-character numbers the cells read apart may be, whose check character holds: their own
// reading, if it holds, and where the line read a cell otherwise, both confidently, each mix of the
// two readings; and each of those with one cell the line did not read (dropped, or read under the
// bar) given the symbol the check names for it, or with a J in one cell both readings took for its
// stem and bar alone (HookMissedByBoth), where the check names it. Only with at most four cells so open.
std::vector<std::string> CheckedMixes(const std::vector<std::string>& apart, const SymbolsInCells& placed) {
    constexpr std::size_t kMostOpen = 4;
    static const std::string alphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";
    const std::size_t n = apart.size();
    std::string mix;
    std::vector<std::size_t> disputed, silent, hooks;
    for (std::size_t k = 0; k < n; ++k) {
        if (apart[k].size() != 1 || placed.symbols.size() != n) return {};
        mix += apart[k];
        const std::string& other = placed.symbols[k];
        if (HookMissedByBoth(apart[k], other, placed.confidence[k])) hooks.push_back(k);
        if (other.size() != 1 || placed.confidence[k] < kConfidentCharacter) silent.push_back(k);
        else if (other != apart[k]) disputed.push_back(k);
    }
    std::vector<std::string> out;
    const auto add = [&](const std::string& m) {
        if (TaxpayerIdHolds(m) && DivisionDigits(m) && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    };
    add(mix);
    if (n != 18 || disputed.size() + silent.size() > kMostOpen) return out;
    for (unsigned choice = 0; choice < (1u << disputed.size()); ++choice) {
        std::string m = mix;
        for (std::size_t i = 0; i < disputed.size(); ++i)
            if ((choice >> i) & 1u) m[disputed[i]] = placed.symbols[disputed[i]][0];
        add(m);
        for (const std::size_t k : hooks) {
            std::string hooked = m;
            hooked[k] = 'J';
            add(hooked);
        }
        for (const std::size_t k : silent)
            for (const char c : alphabet) {
                std::string named = m;
                named[k] = c;
                add(named);
            }
    }
    return out;
}

// Whether the glyph of `cell` on `clean` (its noise cleaned away: CellsWithoutFlecks) has ink at its
// centre: a 0's dot or slash in the faces that mark it, where a Q's ring is hollow in every face.
bool InkAtItsCentre(const platform::image::GreyImage& clean, const InkBlob& cell) {
    const int w = cell.Width(), h = cell.Height();
    const int x0 = cell.left + (35 * w) / 100, x1 = cell.left + (65 * w + 99) / 100;
    const int y0 = cell.top + (35 * h) / 100, y1 = cell.top + (65 * h + 99) / 100;
    const int threshold = (cell.coreGrey + 255) / 2;
    int ink = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(clean.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(clean.width, x1); ++x, ++all)
            if (clean.pixels[static_cast<std::size_t>(y) * clean.width + x] <= threshold) ++ink;
    return all > 0 && 5 * ink >= all;
}

// An 18-character number both readings took a Q in as a 0 (a tail a threshold thinned or broke off
// from its ring): the number with a Q in each such cell, one at a time, whose check character then
// holds, where the 0 read there reaches below the line as only a Q's tail does and, so read, the cells
// stand on the line. The glyph must still be matched to the page's Qs (Confirmed).
// A number of 20 without a check character may be so read as well, where the 0 read there is a hollow
// ring (a marked 0 with a fleck under it is no Q).
std::vector<std::string> TailedZerosAsQ(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                        const std::vector<std::string>& apart) {
    std::string read;
    for (const std::string& c : apart) read += c;
    if ((read.size() != 18 && read.size() != 20) || cells.size() != read.size() || CellsFitCharacters(cells, read)) return {};
    const bool checked = read.size() == 18;
    platform::image::GreyImage clean;
    if (!checked) clean = CellsWithoutFlecks(page, cells);
    std::vector<std::string> out;
    for (std::size_t k = 0; k < read.size(); ++k) {
        if (read[k] != '0') continue;
        std::string q = read;
        q[k] = 'Q';
        if (CellsFitCharacters(cells, q) && (checked ? TaxpayerIdHolds(q) : !InkAtItsCentre(clean, cells[k])) && DivisionDigits(q))
            out.push_back(q);
    }
    return out;
}

// A number whose readings took a 0 of a face that marks its zeros (a dot or a slash inside the ring)
// for a Q: the number with a 0 in such cells (read Q by the reading apart or by the line, standing
// on the line without a tail, with ink at the centre: `markedCells`), all of them or one at a time,
// whose check character then holds where it has one. The glyph must still be matched to the page's 0s
// (Confirmed).
std::vector<std::string> MarkedZerosForQ(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                         const std::vector<std::string>& apart, const SymbolsInCells& placed,
                                         std::vector<bool>& markedCells) {
    markedCells.assign(cells.size(), false);
    const std::size_t n = cells.size();
    std::string read;
    for (const std::string& c : apart) read += c;
    if (read.size() != n || placed.symbols.size() != n || (n != 18 && n != 20)) return {};
    std::vector<std::size_t> qs;
    for (std::size_t k = 0; k < n; ++k)
        if (read[k] == 'Q' || placed.symbols[k] == "Q") qs.push_back(k);
    if (qs.empty()) return {};
    const platform::image::GreyImage clean = CellsWithoutFlecks(page, cells);
    std::vector<std::size_t> marked;
    for (const std::size_t k : qs) {
        std::string zero = read;
        zero[k] = '0';
        if (InkAtItsCentre(clean, cells[k]) && CellsFitCharacters(cells, zero)) marked.push_back(k), markedCells[k] = true;
    }
    std::vector<std::string> out;
    const auto add = [&](const std::string& m) {
        if (m != read && (n == 20 || TaxpayerIdHolds(m)) && DivisionDigits(m) && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    };
    std::string all = read;
    for (const std::size_t k : marked) {
        std::string one = read;
        one[k] = all[k] = '0';
        add(one);
    }
    add(all);
    return out;
}

// Of a number without a check character, whether the glyph of cell `k`, read confidently as `lineSymbol`
// by its line and as `own` apart, is `own` by a third witness: a print of a glyph read surely as `own`
// on the page (`witnesses`: only two prints of one symbol come that close), or its own shape, which
// tells the two apart. Not where a stroke lost or a dot of noise gained could have made a print of the line's
// symbol into one of `own` (a Q's tail, an E's foot, an R's leg, a J's hook or a U's top closed, a G's
// bar, a 0's side broken, an 8's or a 6's closed loop): there the damaged glyph is such a print, and
// the line's reader, weighing its neighbours, may have been right.
bool OwnAgainstTheLine(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k,
                       char own, const std::string& lineSymbol, const std::vector<ValueGlyphs>& witnesses, bool markedZero,
                       bool shapeAlone = false) {
    static const char* const kDamaged[] = {"Q0", "0Q", "D0", "0D", "EF", "FE", "83", "38", "B8", "8B", "JU",
                                           "UJ", "CG", "GC", "6G", "G6", "RP", "PR", "0C", "C0", "U0", "0U"};
    if (lineSymbol.size() != 1 || k >= cells.size()) return false;
    const std::string pair = lineSymbol + own;
    // A Q that lost its tail is a hollow ring: a 0 marked inside its ring is no such Q.
    for (const char* damaged : kDamaged)
        if (pair == damaged && !(markedZero && pair == "Q0")) return false;
    const std::string symbol(1, own);
    if (shapeAlone) return OwnShapeTellsApart(page, cells, k, symbol, lineSymbol);
    return PrintOfFellow(page, cells[k], symbol, witnesses) || OwnShapeTellsApart(page, cells, k, symbol, lineSymbol);
}

// Whether each character of `id` (one per cell) is confirmed: see TaxpayerIdFromCells.
bool Confirmed(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const SymbolsInCells& placed,
               const CellsReading& apart, const std::vector<ValueGlyphs>& fellows, const std::string& id,
               const std::vector<bool>& markedZeros, std::vector<std::size_t>& leftToTheCheck) {
    const std::size_t n = cells.size();
    const bool checked = n == 18 && TaxpayerIdHolds(id);
    if (id.size() != n || !(checked || n == 20) || !DivisionDigits(id)) return false;
    if (!CellsFitCharacters(cells, id)) return false;
    std::vector<std::string> symbols;
    for (const char c : id) symbols.emplace_back(1, c);
    // Read as one symbol, its glyphs must look alike; a glyph as close to another read otherwise as
    // two prints of one symbol are was misread in one of them.
    const std::vector<Fellows> alike = CompareFellowGlyphs(page, cells, symbols);
    const std::vector<bool> likeAnother = AlikeAnotherSymbol(page, cells, symbols);
    for (std::size_t k = 0; k < n; ++k)
        if (alike[k] == Fellows::kUnlike || likeAnother[k]) return false;
    // A cell is agreed where both readings give its symbol, the line confidently; a cell the line's
    // reading won from the reading apart is not.
    std::vector<bool> agreed(n);
    for (std::size_t k = 0; k < n; ++k)
        agreed[k] = placed.symbols[k] == symbols[k] && apart.characters[k] == symbols[k] && placed.confidence[k] >= kConfidentCharacter;
    // The glyphs read surely on the page, and those in question, matched against their means.
    std::vector<GlyphBox> boxes;
    const auto box = [](const InkBlob& c, const std::string& symbol, bool sure) {
        return GlyphBox{symbol.size() == 1 ? symbol[0] : ' ', sure, c.left, c.top, c.Width(), c.Height()};
    };
    for (std::size_t k = 0; k < n; ++k) boxes.push_back(box(cells[k], symbols[k], agreed[k]));
    for (const ValueGlyphs& f : fellows)
        if (f.cells.size() == f.symbols.size())
            for (std::size_t j = 0; j < f.cells.size(); ++j)
                if (f.symbols[j].size() == 1) boxes.push_back(box(f.cells[j], f.symbols[j], true));
    const std::vector<GlyphVote> votes = MatchGlyphs(page, boxes);
    // Read as a 0 there, would the cell reach below the line the others stand on: a Q's tail.
    const auto tailBelow = [&](std::size_t k) {
        std::string other = id;
        other[k] = '0';
        return !CellsFitCharacters(cells, other);
    };
    // The number's agreed cells and the page's sure glyphs, witnesses of a cell read against its line.
    std::vector<ValueGlyphs> witnesses = fellows;
    witnesses.emplace_back();
    for (std::size_t k = 0; k < n; ++k)
        if (agreed[k]) witnesses.back().cells.push_back(cells[k]), witnesses.back().symbols.push_back(symbols[k]);
    constexpr int kMostAgainstTheLine = 2;
    int againstTheLine = 0, overruled = 0;
    std::vector<std::size_t> unmatched;
    for (std::size_t k = 0; k < n; ++k) {
        if (agreed[k]) continue;
        const char own = id[k];
        // Taken against the reading apart (the line's symbol, or the check's), the glyph itself must
        // be that symbol; taken against both readings (a marked 0 both took for a Q) without a check
        // character, it must also look like the number's other glyphs read as its symbol, or be a
        // print of the page's sure glyphs of it.
        if (apart.characters[k] != symbols[k]) {
            const bool againstBoth = placed.symbols[k] != symbols[k];
            if (votes[k].symbol == own &&
                (checked || !againstBoth || alike[k] == Fellows::kAlike || PrintOfFellow(page, cells[k], symbols[k], witnesses)))
                continue;
            // A glyph the only one of its symbol on the page (the only Q, a J) has no fellow to be
            // matched to. Where the check alone names it (neither reading gave it) and its glyph is
            // matched to no other symbol, its own shape is the witness: a Q's tail joined to its ring
            // below the line, or the shape that tells it from the symbol read apart (a J's hook
            // against a T's centred stem).
            // Where the line read a symbol of its own there confidently, the shape must tell the
            // glyph from that one as well.
            const std::string& heard = placed.confidence[k] >= kConfidentCharacter ? placed.symbols[k] : apart.characters[k];
            if (checked && againstBoth && votes[k].symbol == 0 &&
                (own == 'Q' ? TailedRing(page, cells, k)
                            : OwnShapeTellsApart(page, cells, k, symbols[k], apart.characters[k]) &&
                                  (heard.empty() || heard == apart.characters[k] || OwnShapeTellsApart(page, cells, k, symbols[k], heard))))
                continue;
            return false;
        }
        const std::string& lineSymbol = placed.symbols[k];
        const bool lineSilent = lineSymbol.empty() || placed.confidence[k] < kConfidentCharacter;
        // Without a check character a glyph's likeness alone does not overrule the line's confident
        // reading: a Q whose tail the noise took looked like the page's zeros. A Q whose tail reaches
        // below the line, and whose glyph is the page's Q's, is one by its shape as well. A Q the line
        // read as a 0, matched to no symbol's glyphs (the page's 0s no nearer by a clear margin), is
        // one where its tail, one piece of ink with its ring, runs out below it to the right: a fleck
        // run into a 0's foot stays under the ring.
        const bool tailOutRight = votes[k].symbol == 0 && lineSymbol == "0" && TailedRing(page, cells, k) &&
                                  TailRunsOutRight(page, cells, k);
        const bool tailedQ = own == 'Q' && tailBelow(k) && (votes[k].symbol == 'Q' || tailOutRight);
        // A glyph the only one of its symbol on the page, and like no other symbol's glyphs, has no
        // print to be matched to: its own shape alone may tell it from the line's symbol.
        const bool alone = votes[k].symbol == 0 && votes[k].alone;
        bool byItsShape = false;
        // A glyph that is a print of the page's glyphs of its symbol, or whose own shape tells it from
        // the line's, where no damage to the line's symbol could have made it so, does: at most two.
        if (!checked && !lineSilent && !tailedQ &&
            !((votes[k].symbol == own || alone) && ++againstTheLine <= kMostAgainstTheLine &&
              (byItsShape = OwnAgainstTheLine(page, cells, k, own, lineSymbol, witnesses,
                                              k < markedZeros.size() && markedZeros[k], alone))))
            return false;
        if (votes[k].symbol == own || (alone && byItsShape) || (own == 'Q' && tailBelow(k))) continue;
        // The glyph matches the line's symbol rather than the one read apart: the two readings stand
        // against each other and nothing settles them.
        if (lineSymbol.size() == 1 && votes[k].symbol == lineSymbol[0]) return false;
        // Matched to a third symbol, the glyph reads neither way.
        if (votes[k].symbol != 0) return false;
        // Read as its symbol by the line as well, though under the bar there, and above it apart: it
        // stands as any value's character under the bar that its reading apart confirms.
        if (lineSymbol == symbols[k]) continue;
        // Read confidently as its look-alike by the line (a J's hook taken for a 3's lower arc or a U's
        // bowl), the glyph matched to no symbol where none of its own is sure on the page: the number
        // with the line's symbol there fails the check, which catches any one character changed. The
        // check settles it only where two witnesses of the glyph's own stand against the line: its
        // shape confirms the symbol read apart and refutes the line's, and it looks like the number's
        // other glyphs read as its symbol. Without a fellow of its own the line's symbol stands, and
        // of two glyphs so read against the line each would vouch for the other: one at most.
        if (!checked || (!lineSilent && (++overruled > 1 || alike[k] != Fellows::kAlike ||
                                         !OwnShapeTellsApart(page, cells, k, symbols[k], lineSymbol))))
            return false;
        unmatched.push_back(k);
    }
    // The check character settles one cell the line did not read, or read as its look-alike; two only
    // where no pair of look-alikes (nor what the readings saw there) misread in them keeps it holding.
    leftToTheCheck = unmatched;
    if (unmatched.size() == 2) {
        const auto offered = [&](std::size_t k) {
            return placed.confidence[k] >= kConfidentCharacter ? placed.symbols[k] : std::string();
        };
        const std::size_t a = unmatched[0], b = unmatched[1];
        return CheckSettlesTwo(symbols, apart, a, b, offered(a), offered(b));
    }
    return unmatched.size() < 2;
}

}  // namespace

std::string TaxpayerIdFromCells(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<Symbol>& line,
                                const CellsReading& apart, const std::vector<ValueGlyphs>& fellows, std::vector<std::size_t>* leftToTheCheck) {
    const std::size_t n = cells.size();
    if (!apart.complete || apart.strayOutside || apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n)
        return "";
    for (std::size_t k = 0; k < n; ++k)
        if (apart.crowded[k] || apart.characters[k].size() != 1 || apart.confidence[k] < kConfidentCharacter) return "";
    const SymbolsInCells placed = PlaceSymbols(cells, line);
    std::string first;
    for (const Symbol& s : line) first += s.text;
    // The line's own reading among them leaves it as it was; of the others, only one may be confirmed.
    std::vector<std::string> candidates = CheckedMixes(apart.characters, placed);
    for (const std::string& q : TailedZerosAsQ(page, cells, apart.characters))
        if (std::find(candidates.begin(), candidates.end(), q) == candidates.end()) candidates.push_back(q);
    if (std::find(candidates.begin(), candidates.end(), first) != candidates.end()) candidates.clear();
    // Both readings may take a marked 0 for a Q alike: its own shape stands against them.
    std::vector<bool> markedZeros;
    for (const std::string& z : MarkedZerosForQ(page, cells, apart.characters, placed, markedZeros))
        if (z != first && std::find(candidates.begin(), candidates.end(), z) == candidates.end()) candidates.push_back(z);
    std::string taken;
    std::vector<std::size_t> left, takenLeft;
    for (const std::string& id : candidates) {
        if (!Confirmed(page, cells, placed, apart, fellows, id, markedZeros, left)) continue;
        if (!taken.empty()) return "";
        taken = id, takenLeft = left;
    }
    if (leftToTheCheck != nullptr) *leftToTheCheck = takenLeft;
    return taken;
}

platform::image::GreyImage CellsWithoutFlecks(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells) {
    platform::image::GreyImage out = page;
    if (cells.empty()) return out;
    const int height = MiddleHeight(cells);
    const int most = std::max(1, height * height / 100);
    // Ink is what is nearer the print's core grey than the paper; the core grey fills a pinhole.
    std::vector<int> cores;
    for (const InkBlob& c : cells) cores.push_back(c.coreGrey);
    std::nth_element(cores.begin(), cores.begin() + static_cast<long>(cores.size() / 2), cores.end());
    const int core = cores[cores.size() / 2], threshold = (core + 255) / 2;
    for (const InkBlob& c : cells) {
        Zone box;
        box.left = std::max(0, c.left), box.top = std::max(0, c.top);
        box.width = std::min(page.width, c.right) - box.left, box.height = std::min(page.height, c.bottom) - box.top;
        if (box.width <= 0 || box.height <= 0) continue;
        const PagePix grey = ZonePix(page, box);
        // At or below the threshold: Leptonica takes what lies below the one it is given.
        const PagePix ink(grey ? pixThresholdToBinary(grey.get(), threshold + 1) : nullptr);
        if (!ink) continue;
        // Ink joins at corners as well, paper along sides only: a diagonal of ink parts the paper.
        const PagePix flecks(pixSelectByArea(ink.get(), static_cast<l_float32>(most), 8, L_SELECT_IF_LTE, nullptr));
        const PagePix paper(pixInvert(nullptr, ink.get()));
        // A pinhole lies inside the glyph; paper reaching the box's edge is the paper around it.
        const PagePix inside(paper ? pixRemoveBorderConnComps(paper.get(), 4) : nullptr);
        const PagePix pinholes(inside ? pixSelectByArea(inside.get(), static_cast<l_float32>(most), 4, L_SELECT_IF_LTE, nullptr) : nullptr);
        if (!flecks || !pinholes) continue;
        const l_uint32* fleckData = pixGetData(flecks.get());
        const l_uint32* holeData = pixGetData(pinholes.get());
        const int fleckWpl = pixGetWpl(flecks.get()), holeWpl = pixGetWpl(pinholes.get());
        for (int y = 0; y < box.height; ++y) {
            std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(box.top + y) * out.width + box.left;
            for (int x = 0; x < box.width; ++x) {
                if (GET_DATA_BIT(fleckData + static_cast<std::size_t>(y) * fleckWpl, x)) row[x] = 255;
                if (GET_DATA_BIT(holeData + static_cast<std::size_t>(y) * holeWpl, x)) row[x] = static_cast<std::uint8_t>(core);
            }
        }
    }
    return out;
}

std::string TaxpayerIdFromFleckFreeCells(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                                         const std::vector<Symbol>& line, const CellsReading& apart, const char* whitelist,
                                         const std::vector<ValueGlyphs>& fellows, CellsReading& again,
                                         std::vector<std::size_t>* leftToTheCheck) {
    const std::size_t n = cells.size();
    if (apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n) return "";
    bool unsure = !apart.complete || apart.strayOutside;
    for (std::size_t k = 0; k < n; ++k)
        unsure = unsure || apart.characters[k].size() != 1 || apart.crowded[k] || apart.confidence[k] < kConfidentCharacter;
    if (!unsure) return "";
    const platform::image::GreyImage clean = CellsWithoutFlecks(text.Page(), cells);
    const PageText cleanText(clean, text.Form(), text.Monitor());
    again = ReadCellsApart(api, cleanText, cells, whitelist);
    ReadUnsureCellsAgain(api, cleanText, cells, whitelist, again);
    text.SetPage(api);
    return TaxpayerIdFromCells(text.Page(), cells, line, again, fellows, leftToTheCheck);
}

}  // namespace platform::recognition
