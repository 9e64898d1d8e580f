#include "platform/recognition/TaxpayerIdReading.h"

#include <algorithm>
#include <cctype>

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

}  // namespace

std::string TaxpayerIdFromCells(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<Symbol>& line,
                                const CellsReading& apart, const std::vector<ValueGlyphs>& fellows) {
    const std::size_t n = cells.size();
    if (!apart.complete || apart.strayOutside || apart.characters.size() != n || apart.confidence.size() != n || apart.crowded.size() != n)
        return "";
    const std::string& id = apart.text;
    const bool checked = n == 18 && TaxpayerIdHolds(id);
    if (id.size() != n || !(checked || n == 20) || !DivisionDigits(id)) return "";
    std::string first;
    for (const Symbol& s : line) first += s.text;
    if (first == id) return "";
    for (std::size_t k = 0; k < n; ++k)
        if (apart.crowded[k] || apart.characters[k].size() != 1 || apart.confidence[k] < kConfidentCharacter) return "";
    if (!CellsFitCharacters(cells, id)) return "";
    std::vector<std::string> symbols;
    for (const char c : id) symbols.emplace_back(1, c);
    // Read as one symbol, its glyphs must look alike; a glyph as close to another read otherwise as
    // two prints of one symbol are was misread in one of them.
    const std::vector<Fellows> alike = CompareFellowGlyphs(page, cells, symbols);
    const std::vector<bool> likeAnother = AlikeAnotherSymbol(page, cells, symbols);
    for (std::size_t k = 0; k < n; ++k)
        if (alike[k] == Fellows::kUnlike || likeAnother[k]) return "";
    const SymbolsInCells placed = PlaceSymbols(cells, line);
    std::vector<bool> agreed(n);
    for (std::size_t k = 0; k < n; ++k) agreed[k] = placed.symbols[k] == symbols[k] && placed.confidence[k] >= kConfidentCharacter;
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
    int unmatched = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (agreed[k]) continue;
        const char own = id[k];
        const std::string& lineSymbol = placed.symbols[k];
        const bool lineSilent = lineSymbol.empty() || placed.confidence[k] < kConfidentCharacter;
        // Without a check character a glyph's likeness alone does not overrule the line's confident
        // reading: a Q whose tail the noise took looked like the page's zeros.
        if (!checked && !lineSilent) return "";
        if (votes[k].symbol == own || (own == 'Q' && tailBelow(k))) continue;
        // The glyph matches the line's symbol rather than the one read apart: the two readings stand
        // against each other and nothing settles them.
        if (lineSymbol.size() == 1 && votes[k].symbol == lineSymbol[0]) return "";
        // Matched to a third symbol, the glyph reads neither way.
        if (votes[k].symbol != 0) return "";
        if (!checked || !lineSilent || ++unmatched > 1) return "";
    }
    return id;
}

}  // namespace platform::recognition
