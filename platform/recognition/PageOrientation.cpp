#include "platform/recognition/PageOrientation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::recognition {

using platform::image::GreyImage;

GreyImage Turn(const GreyImage& page, double degrees) {
    GreyImage out;
    out.width = page.width;
    out.height = page.height;
    out.pixels.assign(page.pixels.size(), 255);
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    for (int y = 0; y < out.height; ++y) {
        const double dy = y - cy;
        // The source of the upright pixel (x, y), turned back by the page's skew, stepped along the row.
        double sx = cx - cx * c - dy * s, sy = cy - cx * s + dy * c;
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x, sx += c, sy += s) {
            const long ix = Rounded(sx), iy = Rounded(sy);
            if (ix >= 0 && iy >= 0 && ix < page.width && iy < page.height)
                row[x] = page.pixels[static_cast<std::size_t>(iy) * page.width + static_cast<std::size_t>(ix)];
        }
    }
    return out;
}

GreyImage TurnedHalf(GreyImage page) {
    std::reverse(page.pixels.begin(), page.pixels.end());
    return page;
}

std::vector<std::uint8_t> TurnedHalf(std::vector<std::uint8_t> ink) {
    std::reverse(ink.begin(), ink.end());
    return ink;
}

double FindSkew(const GreyImage& page, const std::vector<std::uint8_t>& ink) {
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; x += 3)
            if (ink[static_cast<std::size_t>(y) * page.width + x] == 0) dots.emplace_back(x, y);
    if (dots.empty()) return 0;
    const int margin = page.width / 20 + 2;
    std::vector<long long> rows(static_cast<std::size_t>(page.height + 2 * margin));
    auto score = [&](double degrees) {
        std::fill(rows.begin(), rows.end(), 0);
        const double t = std::tan(degrees * M_PI / 180.0);
        for (const auto& [x, y] : dots) {
            const int r = static_cast<int>(Rounded(y - (x - page.width / 2.0) * t)) + margin;
            if (r >= 0 && r < static_cast<int>(rows.size())) ++rows[static_cast<std::size_t>(r)];
        }
        long long sum = 0;
        for (long long v : rows) sum += v * v;
        return sum;
    };
    // A page of text alone has a flat profile near its skew; an angle is taken only when it sharpens
    // the profile clearly, so an upright page of text is not turned by the noise of its letters.
    double best = 0;
    const long long level = score(0);
    long long bestScore = level + level / 50;
    for (double d = -2.6; d <= 2.6 + 1e-9; d += 0.2) {
        const long long s = score(d);
        if (s > bestScore) bestScore = s, best = d;
    }
    const double coarse = best;
    for (double d = coarse - 0.2; d <= coarse + 0.2 + 1e-9; d += 0.02) {
        const long long s = score(d);
        if (s > bestScore) bestScore = s, best = d;
    }
    return best;
}

}  // namespace platform::recognition
