#include "platform/recognition/FieldSearch.h"

#include <algorithm>
#include <cmath>

namespace platform::recognition {

FieldReading NearestMatch(const std::vector<Word>& words, const Zone& zone, const std::regex& pattern, Word* chosen,
                          const std::vector<Word>& taken) {
    FieldReading best;
    double bestDistance = 1e18;
    for (const Word& w : words) {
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
