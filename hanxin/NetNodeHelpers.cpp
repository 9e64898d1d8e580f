// Border nodes of the alignment net and pixel distance.
#include "hanxin/NetNodeHelpers.h"

#include <cmath>

namespace hanxin {
namespace {

// j runs from `first` down by twos while it stays above 0.
bool InSeries(int j, int first) { return j > 0 && j <= first && (first - j) % 2 == 0; }

}  // namespace

// Four border sides are tested in turn, each through InSeries. With m = 3 the nodes are (0,3),
// (0,1), (1,4), (3,4), (2,0) and (4,2); the four corner nodes never match.
bool IsNetBorderNode(int row, int column, int m) {
    if (m < 1) return false;
    if (row == 0 && InSeries(column, m)) return true;
    if (column == m + 1 && InSeries(m + 1 - row, m)) return true;
    if (column == 0 && InSeries(row, m - 1)) return true;
    if (row == m + 1 && InSeries(m + 1 - column, m - 1)) return true;
    return false;
}

double PointDistance(Point p, Point q) {
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

int NetNodeHalfModulePosition(const VersionInfo& net, int row, int column, bool centreForm, Point* out) {
    if (out == nullptr || row < 0 || row > net.m + 1 || column < 0 || column > net.m + 1) return kBadArgument;
    // The last row takes its position from the symbol size instead of the regular step k.
    int first = row == net.m + 1 ? 2 * net.size : 2 * row * net.k + 2;
    int second = column == 0 ? 0 : 2 * ((column - 1) * net.k + net.r) - 2;
    // Both corner values are even, so one step each gives the odd coordinates of a module centre;
    // row 0, column 0 goes from (2, 0) to (1, 1).
    if (centreForm) {
        --first;
        ++second;
    }
    *out = Point{first, second};
    return kOk;
}

}  // namespace hanxin
