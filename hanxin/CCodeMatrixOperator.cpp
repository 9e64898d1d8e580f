// Drawing rules of the Han Xin function patterns. Later steps overwrite earlier ones; positions
// outside the symbol are skipped.
#include "hanxin/CCodeMatrixOperator.h"

#include <algorithm>

#include "hanxin/FunctionInformation.h"

namespace hanxin {

namespace {

constexpr int kFinderSquare = 8;  // finder pattern with its one-module separator

class MapPainter {
public:
    MapPainter(std::vector<uint8_t>& map, int n) : map_(map), n_(n) {}
    void Set(int column, int row, uint8_t value) {
        if (column >= 0 && column < n_ && row >= 0 && row < n_) map_[static_cast<std::size_t>(row * n_ + column)] = value;
    }
    void Row(int row, int from, int to, uint8_t value) {
        for (int c = from; c <= to; ++c) Set(c, row, value);
    }
    void Column(int column, int from, int to, uint8_t value) {
        for (int r = from; r <= to; ++r) Set(column, r, value);
    }

private:
    std::vector<uint8_t>& map_;
    int n_;
};

// One alignment row: odd-numbered rows start their steps at column `base`, even-numbered rows
// begin with a run from the left edge to `base` and step from there.
void AlignmentRow(MapPainter& paint, int n, int row, int number, int base, int k, uint8_t value) {
    if (number % 2 == 1) {
        for (int j = 0; base + k + 2 * j * k < n; ++j) paint.Row(row, base + 2 * j * k, base + k + 2 * j * k, value);
    } else {
        paint.Row(row, 0, base, value);
        for (int j = 1; base + 2 * j * k < n; ++j) paint.Row(row, base + k + 2 * (j - 1) * k, base + 2 * j * k, value);
    }
}

// One alignment column, the vertical counterpart of AlignmentRow measured from the bottom row:
// `base` is the row where the first step of an even-numbered column ends.
void AlignmentColumn(MapPainter& paint, int n, int column, int number, int base, int k, uint8_t value) {
    if (number % 2 == 1) {
        for (int j = 0; base - k - 2 * j * k >= 0; ++j) paint.Column(column, base - k - 2 * j * k, base - 2 * j * k, value);
    } else {
        paint.Column(column, base, n - 1, value);
        for (int j = 1; base - 2 * j * k >= 0; ++j) paint.Column(column, base - 2 * j * k, base - k - 2 * (j - 1) * k, value);
    }
}

}  // namespace

CCodeMatrixOperator::CCodeMatrixOperator(const VersionInfo& info) : info_(info), n_(info.size) {}

void CCodeMatrixOperator::DrawFunctionMap(std::vector<uint8_t>& map) const {
    map.assign(static_cast<std::size_t>(n_ * n_), kDataModule);
    if (info_.k > 0) DrawAlignmentPatterns(map);
    DrawFinderPatterns(map);
    MarkFunctionInformation(map);
}

void CCodeMatrixOperator::DrawAlignmentPatterns(std::vector<uint8_t>& map) const {
    const int n = n_, r = info_.r, k = info_.k;
    MapPainter paint(map, n);

    // dark rows: row n-1 is number 1, then n-r, n-r-k, ...
    AlignmentRow(paint, n, n - 1, 1, r - 1, k, kDark);
    for (int y = n - r, number = 2; y >= 0; y -= k, ++number) AlignmentRow(paint, n, y, number, r - 1, k, kDark);
    // light rows beside them, one column further left
    for (int y = n - r + 1, number = 2; y >= 0; y -= k, ++number) AlignmentRow(paint, n, y, number, r - 2, k, kLight);
    // dark columns: column 0 is number 1, then r-1, r-1+k, ...
    AlignmentColumn(paint, n, 0, 1, n - r, k, kDark);
    for (int x = r - 1, number = 2; x < n; x += k, ++number) AlignmentColumn(paint, n, x, number, n - r, k, kDark);
    // light columns beside them, one row further down
    for (int x = r - 2, number = 2; x < n; x += k, ++number) AlignmentColumn(paint, n, x, number, n - r + 1, k, kLight);

    // the top right corner carries data again
    for (int y = 0; y <= 1; ++y) paint.Row(y, n - k, n - 1, kDataModule);
    for (int x = n - 2; x <= n - 1; ++x) paint.Column(x, 0, k + 1, kDataModule);

    // edge patterns: light, dark, light along the edge, three light modules on the inner line
    for (int x = n - k - 2; x >= 0; x -= 2 * k) {
        paint.Set(x, 0, kLight); paint.Set(x + 1, 0, kDark); paint.Set(x + 2, 0, kLight);
        paint.Row(1, x, x + 2, kLight);
    }
    for (int x = k + r; x < n; x += 2 * k) {
        paint.Set(x, n - 1, kLight); paint.Set(x - 1, n - 1, kDark); paint.Set(x - 2, n - 1, kLight);
        paint.Row(n - 2, x - 2, x, kLight);
    }
    for (int y = n - k - r - 1; y >= 0; y -= 2 * k) {
        paint.Set(0, y, kLight); paint.Set(0, y + 1, kDark); paint.Set(0, y + 2, kLight);
        paint.Column(1, y, y + 2, kLight);
    }
    for (int y = k + 1; y < n; y += 2 * k) {
        paint.Set(n - 1, y, kLight); paint.Set(n - 1, y - 1, kDark); paint.Set(n - 1, y - 2, kLight);
        paint.Column(n - 2, y - 2, y, kLight);
    }
}

void CCodeMatrixOperator::DrawFinderPatterns(std::vector<uint8_t>& map) const {
    const int n = n_;
    MapPainter paint(map, n);
    for (int y = 0; y < kFinderSquare; ++y) {
        paint.Row(y, 0, kFinderSquare - 1, kLight);
        paint.Row(y, n - kFinderSquare, n - 1, kLight);
        paint.Row(n - 1 - y, 0, kFinderSquare - 1, kLight);
        paint.Row(n - 1 - y, n - kFinderSquare, n - 1, kLight);
    }
    // Nested L shapes around a shared corner: dark, light, dark, light, then a dark 3 x 3 core.
    auto colour = [](int a, int b) -> uint8_t {
        int depth = std::min(a, b);
        return (depth == 0 || depth == 2 || depth >= 4) ? kDark : kLight;
    };
    for (int a = 0; a < 7; ++a) {
        for (int b = 0; b < 7; ++b) {
            paint.Set(a, b, colour(a, b));                  // top left, shared corner (0, 0)
            paint.Set(n - 1 - a, b, colour(a, b));          // top right, (n-1, 0)
            paint.Set(n - 1 - a, n - 1 - b, colour(a, b));  // bottom right, (n-1, n-1)
            paint.Set(6 - a, n - 7 + b, colour(a, b));      // bottom left, inner corner (6, n-7)
        }
    }
}

void CCodeMatrixOperator::MarkFunctionInformation(std::vector<uint8_t>& map) const {
    MapPainter paint(map, n_);
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < kInfoStripLength; ++i) {
            ModulePosition p = InfoStripModule(n_, corner, i);
            paint.Set(p.column, p.row, kLight);
        }
    }
}

}  // namespace hanxin
