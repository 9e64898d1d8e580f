// Gauss elimination with complete pivoting and the eight-coefficient projective mapping built on it.
#include "hanxin/ProjectiveMapping.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "hanxin/LineGeometry.h"

namespace hanxin {

// Forward elimination makes the matrix upper triangular with a unit diagonal, then back
// substitution finds the unknowns from the last to the first. The right-hand side may already be
// altered when the system turns out singular, so callers must use it only after kOk.
int SolveLinearSystem(double* matrix, double* rhs, int n) {
    if (matrix == nullptr || rhs == nullptr || n < 1) return kBadArgument;
    std::vector<int> columnOf;
    try {
        columnOf.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // columnOf[i] is the unknown that now stands in column i; it has to follow each column
    // exchange.
    for (int i = 0; i < n; ++i) columnOf[i] = i;
    auto at = [&](int row, int column) -> double& { return matrix[static_cast<std::size_t>(row) * n + column]; };

    for (int k = 0; k < n; ++k) {
        int pivotRow = k;
        int pivotColumn = k;
        // Starting below zero lets even an all-zero block choose an entry, so that largest becomes
        // 0 and the singularity test below catches it.
        double largest = -1.0;
        for (int r = k; r < n; ++r)
            for (int c = k; c < n; ++c)
                if (std::fabs(at(r, c)) > largest) {
                    largest = std::fabs(at(r, c));
                    pivotRow = r;
                    pivotColumn = c;
                }
        // A pivot that vanishes next to 1 in extended precision leaves the system without one solution.
        if (1.0L + static_cast<long double>(largest) == 1.0L) return kNothingFound;
        if (pivotRow != k) {
            for (int c = 0; c < n; ++c) std::swap(at(k, c), at(pivotRow, c));
            std::swap(rhs[k], rhs[pivotRow]);
        }
        if (pivotColumn != k) {
            // The exchange covers the finished rows above k as well, since back substitution still
            // reads their coefficients.
            for (int r = 0; r < n; ++r) std::swap(at(r, k), at(r, pivotColumn));
            std::swap(columnOf[k], columnOf[pivotColumn]);
        }
        // The pivot is copied first because the division overwrites the diagonal entry in its
        // first step.
        const double pivot = at(k, k);
        for (int c = k; c < n; ++c) at(k, c) /= pivot;
        rhs[k] /= pivot;
        for (int r = k + 1; r < n; ++r) {
            // Copied for the same reason: the inner loop clears at(r, k) first and still needs the
            // factor for the other columns.
            const double factor = at(r, k);
            if (factor == 0.0) continue;
            for (int c = k; c < n; ++c) at(r, c) -= factor * at(k, c);
            rhs[r] -= factor * rhs[k];
        }
    }
    // Going upwards, each rhs[c] with c > k is already final, and the unit diagonal needs no
    // division.
    for (int k = n - 1; k >= 0; --k)
        for (int c = k + 1; c < n; ++c) rhs[k] -= at(k, c) * rhs[c];
    // rhs[k] now holds the unknown that column exchanges moved to position k.
    std::vector<double> solution(static_cast<std::size_t>(n));
    // If columnOf[0] is 2, rhs[0] holds unknown 2. A second buffer is needed, as writing straight
    // into rhs could destroy values not yet moved.
    for (int k = 0; k < n; ++k) solution[columnOf[k]] = rhs[k];
    for (int k = 0; k < n; ++k) rhs[k] = solution[k];
    return kOk;
}

namespace {

// The factors are widened before multiplying so that large coordinates do not overflow int. The
// sign tells which way the path turns from u to v.
long long Cross(Point u, Point v) { return static_cast<long long>(u.x) * v.y - static_cast<long long>(u.y) * v.x; }
Point Minus(Point p, Point q) { return Point{p.x - q.x, p.y - q.y}; }

// Coefficients h0..h7 of x = (h0 u + h1 v + h2) / W, y = (h3 u + h4 v + h5) / W, W = h6 u + h7 v + 1.
int SolveMapping(const Point* imagePoints, const Point* halfModulePoints, double h[8]) {
    double m[64] = {};
    for (int k = 0; k < 4; ++k) {
        const double u = halfModulePoints[k].x;
        const double v = halfModulePoints[k].y;
        const double x = imagePoints[k].x;
        const double y = imagePoints[k].y;
        // Each point fills two rows of eight, one for x and one for y. Multiplying x = (h0 u + h1
        // v + h2) / W by W and moving the h6 and h7 terms to the left gives h0 u + h1 v + h2 - h6
        // u x - h7 v x = x.
        double* rx = m + 16 * k;
        double* ry = rx + 8;
        rx[0] = u, rx[1] = v, rx[2] = 1, rx[6] = -u * x, rx[7] = -v * x;
        ry[3] = u, ry[4] = v, ry[5] = 1, ry[6] = -u * y, ry[7] = -v * y;
        // h carries the right-hand side into the solver and the coefficients out of it, in the
        // same row order as the matrix.
        h[2 * k] = x;
        h[2 * k + 1] = y;
    }
    return SolveLinearSystem(m, h, 8);
}

}  // namespace

// The turns of the triples (0,1,2), (0,2,3) and (1,2,3) form a three-bit code, and 7 means the
// order is already convex. For (0,0), (10,0), (0,10), (10,10) the signs are +, -, -, so the code
// is 4, and exchanging the last two points gives the square's outline. Codes 1 and 6 are refused
// with the points untouched.
int OrderQuadCorners(Point* p) {
    if (p == nullptr) return kBadArgument;
    const long long s1 = Cross(Minus(p[1], p[0]), Minus(p[2], p[1]));
    const long long s2 = Cross(Minus(p[2], p[0]), Minus(p[3], p[2]));
    const long long s3 = Cross(Minus(p[2], p[1]), Minus(p[3], p[2]));
    // A zero has to be caught here, because the sign tests below would count it as a negative
    // turn.
    if (s1 == 0 || s2 == 0 || s3 == 0) return kNothingFound;
    const int code = 4 * (s1 > 0) + 2 * (s2 > 0) + (s3 > 0);
    switch (code) {
        case 7: break;
        case 0: std::swap(p[0], p[2]); break;
        case 2: std::swap(p[1], p[2]); break;
        case 3: std::swap(p[0], p[1]); break;
        case 4: std::swap(p[2], p[3]); break;
        case 5: std::swap(p[0], p[3]); break;
        default: return kNothingFound;
    }
    return kOk;
}

// The mapping is solved once and then stepped across the grid with additions, leaving one division
// pair per module. Image and half-module points correspond by index, and out must have room for
// columns x rows points.
int ProjectGrid(const Point* imagePoints, const Point* halfModulePoints, int columns, int rows, Point* out) {
    if (imagePoints == nullptr || halfModulePoints == nullptr || out == nullptr || columns < 1 || rows < 1)
        return kBadArgument;
    double h[8];
    const int solved = SolveMapping(imagePoints, halfModulePoints, h);
    if (solved != kOk) return solved;
    std::size_t written = 0;
    // Each half-module row starts from u = 0 and adds the u coefficients step by step.
    double rowX = h[2], rowY = h[5], rowW = 1.0;
    // Even positions are module borders and are only stepped over. With two columns u runs from 0
    // to 4 and points are written at u = 1 and u = 3.
    for (int v = 0; v <= 2 * rows; ++v) {
        if (v % 2 == 1) {
            double x = rowX, y = rowY, w = rowW;
            for (int u = 0; u <= 2 * columns; ++u) {
                if (u % 2 == 1) out[written++] = Point{RoundHalfUp(x / w), RoundHalfUp(y / w)};
                x += h[0];
                y += h[3];
                w += h[6];
            }
        }
        // The row start must advance on even rows too, since the coefficients are per half module.
        rowX += h[1];
        rowY += h[4];
        rowW += h[7];
    }
    return kOk;
}

// Solves the eight coefficients anew at each call, so ProjectGrid is the cheaper choice for a
// whole grid.
int ProjectPoint(const Point* imagePoints, const Point* halfModulePoints, int u, int v, Point* out) {
    if (imagePoints == nullptr || halfModulePoints == nullptr || out == nullptr) return kBadArgument;
    double h[8];
    const int solved = SolveMapping(imagePoints, halfModulePoints, h);
    if (solved != kOk) return solved;
    const double w = h[6] * u + h[7] * v + 1.0;
    *out = Point{RoundHalfUp((h[0] * u + h[1] * v + h[2]) / w), RoundHalfUp((h[3] * u + h[4] * v + h[5]) / w)};
    return kOk;
}

}  // namespace hanxin
