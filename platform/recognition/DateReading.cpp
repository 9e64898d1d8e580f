#include "platform/recognition/DateReading.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/ForeignInk.h"

namespace platform::recognition {
namespace {

// The symbols of the line nearest the zone's usual line, left to right.
std::vector<Symbol> NearestLineSymbols(const std::vector<Symbol>& symbols, const Zone& zone) {
    std::vector<std::vector<Symbol>> lines;
    for (const Symbol& s : symbols) {
        const double middle = (s.top + s.bottom) / 2.0;
        bool placed = false;
        for (auto& line : lines) {
            const Symbol& f = line.front();
            if (std::fabs((f.top + f.bottom) / 2.0 - middle) < std::max(1, f.bottom - f.top) / 2.0) {
                line.push_back(s);
                placed = true;
                break;
            }
        }
        if (!placed) lines.push_back({s});
    }
    std::vector<Symbol> best;
    double bestDistance = 1e18;
    for (auto& line : lines) {
        const double d = std::fabs((line.front().top + line.front().bottom) / 2.0 - zone.centreY);
        if (d < bestDistance) bestDistance = d, best = line;
    }
    std::sort(best.begin(), best.end(), [](const Symbol& a, const Symbol& b) { return a.left < b.left; });
    return best;
}

bool Digit(const std::string& s) { return s.size() == 1 && s[0] >= '0' && s[0] <= '9'; }

}  // namespace

FieldReading ReadDate(tesseract::TessBaseAPI& chinese, tesseract::TessBaseAPI& latin, const PageText& text, const Zone& zone,
                      std::string& why) {
    FieldReading date;
    const std::vector<Symbol> line =
        NearestLineSymbols(text.Symbols(chinese, zone, "0123456789年月日", tesseract::PSM_SINGLE_BLOCK), zone);
    // yyyy年mm月dd日 as symbols: four digits, 年, two digits, 月, two digits, 日.
    static const char* const shape[] = {"d", "d", "d", "d", "年", "d", "d", "月", "d", "d", "日"};
    std::size_t start = line.size();
    for (std::size_t i = 0; i + 11 <= line.size() && start == line.size(); ++i) {
        bool fits = true;
        for (std::size_t k = 0; k < 11 && fits; ++k)
            fits = std::string(shape[k]) == "d" ? Digit(line[i + k].text) : line[i + k].text == shape[k];
        if (fits) start = i;
    }
    if (start == line.size()) {
        why = "no date line";
        return date;
    }
    std::string digits;
    int lowest = 100;
    Word word;
    word.left = line[start].left, word.top = line[start].top, word.right = line[start].right, word.bottom = line[start].bottom;
    for (std::size_t k = 0; k < 11; ++k) {
        const Symbol& s = line[start + k];
        if (Digit(s.text)) digits += s.text, lowest = std::min(lowest, s.confidence);
        word.left = std::min(word.left, s.left), word.right = std::max(word.right, s.right);
        word.top = std::min(word.top, s.top), word.bottom = std::max(word.bottom, s.bottom);
    }
    date.value = digits.substr(2);
    date.confidence = lowest;
    date.doubtful = true;
    if (lowest < kConfidentCharacter) {
        why = "a digit below the bar";
        return date;
    }
    // The second reading: eleven cells of our own, the digits among them read apart.
    const ValueInk ink = ValueCells(text.Page(), text, word, 2.8);
    if (ink.foreign) {
        why = ink.why;
        return date;
    }
    if (ink.cells.size() != 11) {
        why = "the date's characters do not stand apart";
        return date;
    }
    std::vector<InkBlob> digitCells;
    for (std::size_t k = 0; k < 11; ++k)
        if (k != 4 && k != 7 && k != 10) digitCells.push_back(ink.cells[k]);
    const CellsReading again = ReadCellsApart(latin, text, digitCells, "0123456789");
    if (!again.complete || again.text != digits || again.lowest < kConfidentCharacter) {
        why = "the digits read apart differ";
        date.confidence = std::min(date.confidence, again.lowest) / 2;
        return date;
    }
    date.doubtful = false;
    return date;
}

}  // namespace platform::recognition
