#include "platform/recognition/FieldSearch.h"

#include <algorithm>
#include <cmath>

#include "platform/recognition/ForeignInk.h"

namespace platform::recognition {

namespace {

// The word and, where its characters stand apart at some point by much more than their usual gap
// (a caption printed close to a value and read as part of it), its parts on either side.
std::vector<Word> WithParts(const Word& word) {
    std::vector<Word> out{word};
    const std::vector<Symbol>& s = word.symbols;
    if (s.size() < 3) return out;
    std::vector<int> gaps;
    for (std::size_t i = 1; i < s.size(); ++i) gaps.push_back(s[i].left - s[i - 1].right);
    std::vector<int> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const int usual = std::max(1, sorted[sorted.size() / 2]);
    int height = 0;
    for (const Symbol& c : s) height = std::max(height, c.bottom - c.top);
    auto part = [&](std::size_t from, std::size_t to) {
        Word w;
        w.confidence = word.confidence;
        for (std::size_t i = from; i < to; ++i) w.Add(s[i]);
        return w;
    };
    for (std::size_t i = 0; i < gaps.size(); ++i)
        if (gaps[i] > 3 * usual && gaps[i] > height / 3) {
            out.push_back(part(0, i + 1));
            out.push_back(part(i + 1, s.size()));
        }
    return out;
}

}  // namespace

FieldReading NearestMatch(const std::vector<Word>& words, const Zone& zone, const std::regex& pattern, Word* chosen,
                          const std::vector<Word>& taken, bool* rivalled) {
    FieldReading best;
    double bestDistance = 1e18;
    std::vector<Word> candidates;
    for (const Word& w : words)
        for (Word& p : WithParts(w)) candidates.push_back(std::move(p));
    const auto overlap = [](const Word& a, const Word& b) {
        return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
    };
    std::vector<Word> fitting;
    Word bestWord;
    for (const Word& w : candidates) {
        std::smatch m;
        if (!std::regex_match(w.text, m, pattern)) continue;
        const bool used = std::any_of(taken.begin(), taken.end(), [&](const Word& t) { return overlap(t, w); });
        if (used) continue;
        fitting.push_back(w);
        // Lines lie apart vertically; along the line a value may stand anywhere in its window.
        const double dy = (w.top + w.bottom) / 2.0 - zone.centreY;
        const double dx = (w.left - zone.centreX) * 0.25;
        const double d = dx * dx + dy * dy;
        if (d >= bestDistance) continue;
        bestDistance = d;
        best.value = m.size() > 1 ? m[1].str() : m[0].str();
        // The least sure character decides (the word's own confidence also weighs how word-like the
        // text is, which a number is not).
        best.confidence = w.lowest;
        best.doubtful = best.confidence < kConfidentCharacter;
        bestWord = w;
    }
    if (best.value.empty()) return best;
    // Found off its usual line, it is the nearest of the words that fit only by a guess when another
    // word of the same shape stands in the window.
    const double height = std::max(1, bestWord.bottom - bestWord.top);
    const bool away = std::fabs((bestWord.top + bestWord.bottom) / 2.0 - zone.centreY) > height;
    const bool rival = std::any_of(fitting.begin(), fitting.end(), [&](const Word& w) { return !overlap(w, bestWord); });
    if (away && rival) best.doubtful = true;
    if (rivalled != nullptr) *rivalled = away && rival;
    if (chosen != nullptr) *chosen = bestWord;
    return best;
}

std::vector<PrintLine> PrintLines(const PageText& text, const Zone& window, int columnLeft, int columnRight) {
    const double characterHeight = text.Length(kValueCharacterHeight);
    std::vector<PrintLine> lines;
    const int left = std::max(window.left, columnLeft), right = std::min(window.Right(), columnRight);
    if (right - left < characterHeight) return lines;
    const Zone column = text.Clipped(left, window.top, right - left, window.height, window.centreX, window.centreY);
    for (const InkBlob& b : InkBlobs(text.Page(), column, 0)) {
        // A character's blob: about a character high, no wider than a few characters (not a rule).
        if (b.Height() < 0.5 * characterHeight || b.Height() > 1.5 * characterHeight || b.Width() > 2 * characterHeight) continue;
        bool placed = false;
        for (PrintLine& l : lines) {
            const int overlap = std::min(l.bottom, b.bottom) - std::max(l.top, b.top);
            if (overlap > 0.5 * b.Height()) {
                l.left = std::min(l.left, b.left), l.right = std::max(l.right, b.right);
                l.top = std::min(l.top, b.top), l.bottom = std::max(l.bottom, b.bottom), ++l.blobs;
                placed = true;
                break;
            }
        }
        if (!placed) lines.push_back({b.left, b.top, b.right, b.bottom, 1});
    }
    std::sort(lines.begin(), lines.end(), [&](const PrintLine& a, const PrintLine& b) {
        return std::fabs((a.top + a.bottom) / 2.0 - window.centreY) < std::fabs((b.top + b.bottom) / 2.0 - window.centreY);
    });
    return lines;
}

FieldReading MatchOnInkLines(tesseract::TessBaseAPI& api, const PageText& text, const Zone& window, const char* whitelist,
                             const std::regex& pattern, int columnLeft, int columnRight, const std::vector<Word>& taken,
                             Word& chosen) {
    const int left = std::max(window.left, columnLeft), right = std::min(window.Right(), columnRight);
    for (const PrintLine& l : PrintLines(text, window, columnLeft, columnRight)) {
        if (l.blobs < 3) continue;
        const int h = l.bottom - l.top;
        const Zone zone = text.Clipped(std::max(left, l.left - h), l.top - h / 2, std::min(right, l.right + h) - std::max(left, l.left - h),
                                       2 * h, window.centreX, window.centreY);
        const FieldReading found =
            NearestMatch(text.Words(api, zone, whitelist, tesseract::PSM_SINGLE_LINE), zone, pattern, &chosen, taken);
        if (!found.value.empty()) return found;
    }
    return {};
}

std::pair<Word, Word> SplitAt(const Word& word, int x) {
    std::pair<Word, Word> out;
    out.first.confidence = out.second.confidence = word.confidence;
    for (const Symbol& s : word.symbols) ((s.left + s.right) / 2 < x ? out.first : out.second).Add(s);
    return out;
}

SumColumns ColumnsAroundSumAcross(const std::vector<Word>& words, int middle, const std::regex& sum) {
    SumColumns out;
    out.amountRight = out.taxLeft = middle;
    bool amountHolds = false, taxHolds = false;
    std::vector<const Word*> across;
    for (const Word& w : words) {
        if (w.symbols.empty()) continue;
        const bool whole = std::regex_match(w.text, sum);
        // A sum read without its "¥" (the window's edge cut the sign off) still holds its column.
        if (!whole && !std::regex_match("¥" + w.text, sum)) continue;
        if (w.right <= middle) amountHolds = true;
        else if (w.left >= middle) taxHolds = true;
        // The amount's and the tax's windows are one view: a word may come twice.
        else if (whole && std::none_of(across.begin(), across.end(), [&](const Word* a) { return a->left == w.left && a->top == w.top; }))
            across.push_back(&w);
    }
    // Two sums across, or each column with a whole sum of its own: which is which is no longer told by
    // the columns.
    if (across.size() != 1 || amountHolds == taxHolds) return out;
    out.across = *across.front();
    out.toTax = amountHolds;
    if (out.toTax) out.taxLeft = out.across.left;
    else out.amountRight = out.across.right;
    return out;
}

std::string NearestLine(const std::vector<Word>& words, const Zone& zone, int& confidence) {
    // Words on one line overlap vertically; group them by their middle.
    std::vector<std::pair<double, std::pair<std::string, int>>> groups;
    std::vector<Word> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
    for (const Word& w : sorted) {
        const double middle = (w.top + w.bottom) / 2.0, height = std::max(1, w.bottom - w.top);
        bool placed = false;
        for (auto& g : groups)
            if (std::fabs(g.first - middle) < height / 2.0) {
                g.second.first += w.text;
                g.second.second = std::min(g.second.second, w.confidence);
                placed = true;
                break;
            }
        if (!placed) groups.push_back({middle, {w.text, w.confidence}});
    }
    confidence = 0;
    std::string best;
    double bestDistance = 1e18;
    for (const auto& g : groups) {
        const double d = std::fabs(g.first - zone.centreY);
        if (d < bestDistance) bestDistance = d, best = g.second.first, confidence = g.second.second;
    }
    return best;
}

}  // namespace platform::recognition
