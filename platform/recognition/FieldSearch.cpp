#include "platform/recognition/FieldSearch.h"

#include <algorithm>
#include <cmath>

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
        for (std::size_t i = from; i < to; ++i) {
            const Symbol& c = s[i];
            if (w.symbols.empty()) w.left = c.left, w.top = c.top, w.right = c.right, w.bottom = c.bottom;
            w.left = std::min(w.left, c.left), w.top = std::min(w.top, c.top);
            w.right = std::max(w.right, c.right), w.bottom = std::max(w.bottom, c.bottom);
            w.text += c.text;
            w.characterConfidence.push_back(c.confidence);
            w.lowest = std::min(w.lowest, c.confidence);
            w.symbols.push_back(c);
        }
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
                          const std::vector<Word>& taken) {
    FieldReading best;
    double bestDistance = 1e18;
    std::vector<Word> candidates;
    for (const Word& w : words)
        for (Word& p : WithParts(w)) candidates.push_back(std::move(p));
    for (const Word& w : candidates) {
        std::smatch m;
        if (!std::regex_match(w.text, m, pattern)) continue;
        const bool used = std::any_of(taken.begin(), taken.end(), [&](const Word& t) {
            return std::min(t.right, w.right) > std::max(t.left, w.left) && std::min(t.bottom, w.bottom) > std::max(t.top, w.top);
        });
        if (used) continue;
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
        if (chosen != nullptr) *chosen = w;
    }
    return best;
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
