#include "hanxin/FormRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace hanxin {
namespace {

// Columns either side of a column that count for its unbroken run: a rule slanted by the scan
// drifts across columns, a pixel every thirty rows or so at two degrees.
constexpr int kDrift = 2;
// Outside this slope (pixels across per row) a line is no upright rule of a page.
constexpr double kSteepest = 0.07;

struct Sample {
    int y;
    double centre;
    int width;
};

// Least squares x = a + b y over the samples.
bool FitLine(const std::vector<Sample>& samples, double& a, double& b) {
    double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
    for (const Sample& s : samples) n += 1, sy += s.y, sx += s.centre, syy += double(s.y) * s.y, sxy += s.y * s.centre;
    const double spread = n * syy - sy * sy;
    if (n < 2 || spread <= 0) return false;
    b = (n * sxy - sy * sx) / spread;
    a = (sx - b * sy) / n;
    return true;
}

}  // namespace

int EraseUprightRules(std::uint8_t* binary, std::uint8_t* grey, int width, int height) {
    if (binary == nullptr || grey == nullptr || width < 2 * kDrift + 3 || height < 8) return 0;
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x); };
    // Each column's longest run of rows in which it or a column within kDrift of it is dark.
    std::vector<int> run(static_cast<std::size_t>(width), 0), longest(static_cast<std::size_t>(width), 0);
    std::vector<int> darkBefore(static_cast<std::size_t>(width) + 1, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            darkBefore[static_cast<std::size_t>(x) + 1] = darkBefore[static_cast<std::size_t>(x)] + (binary[at(x, y)] == 0);
        for (int x = 0; x < width; ++x) {
            const int from = std::max(0, x - kDrift), to = std::min(width, x + kDrift + 1);
            int& r = run[static_cast<std::size_t>(x)];
            r = darkBefore[static_cast<std::size_t>(to)] > darkBefore[static_cast<std::size_t>(from)] ? r + 1 : 0;
            longest[static_cast<std::size_t>(x)] = std::max(longest[static_cast<std::size_t>(x)], r);
        }
    }
    const int tall = (height * 7 + 9) / 10;
    int erased = 0;
    for (int g0 = 0; g0 < width; ++g0) {
        if (longest[static_cast<std::size_t>(g0)] < tall) continue;
        int g1 = g0;
        while (g1 + 1 < width && longest[static_cast<std::size_t>(g1) + 1] >= tall) ++g1;
        const int lo = std::max(0, g0 - kDrift), hi = std::min(width - 1, g1 + kDrift);
        g0 = g1;
        // The rows where the rule stands alone in its columns: one dark run, no wider than a rule.
        std::vector<Sample> alone;
        for (int y = 0; y < height; ++y) {
            int runs = 0, first = 0, last = 0;
            for (int x = lo; x <= hi; ++x) {
                if (binary[at(x, y)] != 0) continue;
                if (x == lo || binary[at(x - 1, y)] != 0) {
                    ++runs;
                    first = x;
                }
                last = x;
            }
            if (runs == 1 && last - first + 1 <= kMaxRuleWidth) alone.push_back(Sample{y, (first + last) / 2.0, last - first + 1});
        }
        if (static_cast<int>(alone.size()) < height / 4) continue;
        // The rule's own width: where a dark module meets it, the run is wider, so the narrow runs
        // tell it, and only those rows place it.
        std::vector<int> widths;
        for (const Sample& s : alone) widths.push_back(s.width);
        std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 4), widths.end());
        const int ruleWidth = widths[widths.size() / 4];
        std::erase_if(alone, [&](const Sample& s) { return s.width > ruleWidth + 1; });
        double a = 0, b = 0;
        if (static_cast<int>(alone.size()) < height / 4 || !FitLine(alone, a, b)) continue;
        // Once more without the rows where other ink touched the rule and moved its centre.
        std::erase_if(alone, [&](const Sample& s) { return std::abs(s.centre - (a + b * s.y)) > 1.0; });
        if (static_cast<int>(alone.size()) < height / 4 || !FitLine(alone, a, b) || std::abs(b) > kSteepest) continue;
        const double half = (ruleWidth - 1) / 2.0;
        for (int y = 0; y < height; ++y) {
            const double centre = a + b * y;
            const int left = static_cast<int>(std::lround(centre - half)) - 1, right = static_cast<int>(std::lround(centre + half)) + 1;
            if (left < 1 || right > width - 2) continue;
            const int middle = (left + right) / 2;
            for (int x = left; x <= right; ++x) {
                const int from = x <= middle ? left - 1 : right + 1;
                binary[at(x, y)] = binary[at(from, y)];
                grey[at(x, y)] = grey[at(from, y)];
            }
        }
        ++erased;
    }
    return erased;
}

}  // namespace hanxin
