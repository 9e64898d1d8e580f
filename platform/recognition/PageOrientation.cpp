#include "platform/recognition/PageOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

namespace {

// More upright edge across a step than across the emptiest row it could go to (six full edges of
// print, far above the grain of the paper) is a line of print the step would cut.
constexpr long kUnkinkedStrokeEdges = 6 * 255L;

}  // namespace

GreyImage TurnUnkinked(const GreyImage& page, double degrees, int left, int top, int width, int height) {
    GreyImage out;
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 255);
    if (out.pixels.empty() || page.width <= 0 || page.height <= 0) return out;
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    const long middle = left + out.width / 2;
    // Row y's pixels come from the page's row moved by the shift the nearest pixel gives its middle
    // column, each from Turn's page row.
    auto exact = [&](int y) { return cx - cx * c - (y - cy) * s + static_cast<double>(middle) * (c - 1); };
    auto rowStart = [&](int y) { return cy - cx * s + (y - cy) * c + left * s; };
    auto pixel = [&](long ix, long iy) -> std::uint8_t {
        return ix >= 0 && iy >= 0 && ix < page.width && iy < page.height
                   ? page.pixels[static_cast<std::size_t>(iy) * static_cast<std::size_t>(page.width) +
                                 static_cast<std::size_t>(ix)]
                   : std::uint8_t{255};
    };
    auto fill = [&](int row, long dx) {
        double sy = rowStart(top + row);
        std::uint8_t* line = out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
        for (long x = 0; x < out.width; ++x, sy += s) line[x] = pixel(left + x + dx, Rounded(sy));
    };
    const auto rows = static_cast<std::size_t>(out.height), columns = static_cast<std::size_t>(out.width);
    std::vector<long> nearest(rows), kink(rows, 0);
    for (std::size_t y = 0; y < rows; ++y) nearest[y] = Rounded(exact(top + static_cast<int>(y)));
    // What a step before row y breaks: the upright edges (a grey change along the row) that go on from
    // the row above into row y, as an upright stroke's do. A rule, the paper between lines and a
    // stroke's flat top or foot have none: a step there moves nothing that shows.
    std::vector<int> edges(columns, 0), edgesAbove(columns, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        fill(static_cast<int>(y), nearest[y]);
        const std::uint8_t* line = out.pixels.data() + y * columns;
        for (std::size_t x = 1; x < columns; ++x) edges[x] = std::abs(line[x] - line[x - 1]);
        if (y > 0) {
            // Column x of row y is the page's left + x + its shift; of the row above, with that row's.
            const long apart = nearest[y] - nearest[y - 1];
            long sum = 0;
            for (std::size_t x = 1; x < columns; ++x) {
                const long above = static_cast<long>(x) + apart;
                if (above >= 1 && above < out.width)
                    sum += std::min(edges[x], edgesAbove[static_cast<std::size_t>(above)]);
            }
            kink[y] = sum;
        }
        std::swap(edges, edgesAbove);
    }
    // A step moves to the nearest row it may go to that cuts no print, as long as no row's shift gets
    // a pixel or more off its exact one; a step no row spares stays where the nearest pixel put it.
    std::vector<long> shift = nearest;
    const int last = out.height - 1;
    int free = 1;
    for (int step = 1; step <= last; ++step) {
        const auto at = [](int y) { return static_cast<std::size_t>(y); };
        const long from = nearest[at(step - 1)], to = nearest[at(step)];
        if (from == to) continue;
        int up = step, down = step;
        while (up - 1 >= free && nearest[at(up - 1)] == from &&
               std::fabs(static_cast<double>(to) - exact(top + up - 1)) < 1)
            --up;
        while (down + 1 <= last && nearest[at(down)] == to &&
               std::fabs(static_cast<double>(from) - exact(top + down)) < 1)
            ++down;
        long emptiest = kink[at(step)];
        for (int other = up; other <= down; ++other) emptiest = std::min(emptiest, kink[at(other)]);
        int moved = step;
        for (int off = 1; kink[at(moved)] - emptiest > kUnkinkedStrokeEdges && off <= std::max(step - up, down - step);
             ++off) {
            if (step - off >= up && kink[at(step - off)] - emptiest <= kUnkinkedStrokeEdges)
                moved = step - off;
            else if (step + off <= down && kink[at(step + off)] - emptiest <= kUnkinkedStrokeEdges)
                moved = step + off;
        }
        for (int y = std::min(moved, step); y < std::max(moved, step); ++y) shift[at(y)] = moved < step ? to : from;
        free = std::max(moved, step) + 1;
    }
    for (std::size_t y = 0; y < rows; ++y)
        if (shift[y] != nearest[y]) fill(static_cast<int>(y), shift[y]);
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
