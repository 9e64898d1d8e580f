/*
 * Copies to a new image the set pixels that lie on long enough runs in one direction, leaving
 * shorter ink out. The call without bands passes one band over the whole image to the other, which
 * makes a list of distinct lines from its bands and scans those. Rows are searched run by run;
 * columns are followed together, one row at a time, with the start of each column's open run
 * remembered between rows.
 */
#include "platform/recognition/StraightInk.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::recognition {

PIX* StraightInk(PIX* ink, int length, bool across) {
    if (!ink) return nullptr;
    return StraightInk(ink, length, across, {{0, across ? pixGetHeight(ink) : pixGetWidth(ink)}});
}

PIX* StraightInk(PIX* ink, int length, bool across, const std::vector<InkBand>& bands) {
    if (!ink || pixGetDepth(ink) != 1) return nullptr;
    const int width = pixGetWidth(ink), height = pixGetHeight(ink);
    // Each line within a band, once, in order.
    const int count = across ? height : width;
    // Marking the lines first lets bands overlap, come in any order or reach past the image: {-3,
    // 4} and {2, 6} on 5 rows give rows 0 to 4, each once.
    std::vector<char> chosen(static_cast<std::size_t>(std::max(0, count)), 0);
    for (const InkBand& b : bands)
        for (int i = std::max(0, b.first); i < std::min(b.end, count); ++i) chosen[static_cast<std::size_t>(i)] = 1;
    std::vector<int> lines;
    for (int i = 0; i < count; ++i)
        if (chosen[static_cast<std::size_t>(i)]) lines.push_back(i);
    PIX* straight = pixCreateTemplate(ink);
    if (!straight) return nullptr;
    pixClearAll(straight);
    // A length of 0 or less counts as 1, which keeps every set pixel of the chosen lines.
    length = std::max(1, length);
    const l_uint32* in = pixGetData(ink);
    l_uint32* out = pixGetData(straight);
    const int wpl = pixGetWpl(ink);
    const auto row = [&](const l_uint32* data, int y) { return data + static_cast<std::size_t>(y) * wpl; };
    if (across) {
        for (const int y : lines) {
            const l_uint32* line = row(in, y);
            l_uint32* kept = out + static_cast<std::size_t>(y) * wpl;
            int x = 0;
            while (x < width) {
                // Whole words of paper are stepped over at once.
                if ((x & 31) == 0 && line[x >> 5] == 0) {
                    // In a row's last word this may carry x past the width, which ends the loop.
                    x += 32;
                    continue;
                }
                if (!GET_DATA_BIT(line, x)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < width && GET_DATA_BIT(line, end)) ++end;
                if (end - x >= length)
                    for (int k = x; k < end; ++k) SET_DATA_BIT(kept, k);
                x = end;
            }
        }
        return straight;
    }
    // Upright: each column's current run is followed from row to row.
    std::vector<int> from(static_cast<std::size_t>(width), -1);
    const auto keep = [&](int x, int first, int end) {
        if (end - first < length) return;
        for (int y = first; y < end; ++y) SET_DATA_BIT(out + static_cast<std::size_t>(y) * wpl, x);
    };
    // The extra pass at y == height has no ink, so it closes the runs that reach the bottom row,
    // which would otherwise be lost.
    for (int y = 0; y <= height; ++y) {
        const l_uint32* line = y < height ? row(in, y) : nullptr;
        for (const int x : lines) {
            const bool set = line && GET_DATA_BIT(line, x);
            int& first = from[static_cast<std::size_t>(x)];
            if (set) {
                if (first < 0) first = y;
            } else if (first >= 0) {
                keep(x, first, y);
                first = -1;
            }
        }
    }
    return straight;
}

}  // namespace platform::recognition
