// Line and point geometry in integers and doubles, rounded as the decoder rounds coordinates.
#include "hanxin/LineGeometry.h"

#include <cmath>
#include <cstdint>

namespace hanxin {

// Computes lines, intersections, distances and angles from integer points, keeping no state
// between calls. Routines that take a LineRecord normalise their own copy, so callers may pass it
// at any scale, and the fits hand back normal form. Results read off a line are rounded half away
// from zero (-2.5 becomes -3), while PointAlongDirection uses RoundHalfUp (-2.5 becomes -2);
// exchanging the two would shift negative coordinates.
int RoundHalfAwayFromZero(double value) { return TruncateToInt(value >= 0 ? value + 0.5 : value - 0.5); }

int NormalizeLine(LineRecord* line) {
    if (line == nullptr || (line->a == 0.0 && line->b == 0.0)) return kBadArgument;
    if (line->b == -1.0) return kOk;
    if (line->b != 0.0) {
        // Solves for y, with b replaced last because both divisions need it: 2x + 4y - 8 = 0
        // becomes a = -0.5, c = 2, that is y = -0.5x + 2.
        line->a = -line->a / line->b;
        line->c = -line->c / line->b;
        line->b = -1.0;
    } else if (line->a != 1.0) {
        // A vertical line is scaled to x = -c: 2x - 6 = 0 becomes c = -3, so x = 3.
        line->c = line->c / line->a;
        line->a = 1.0;
    }
    return kOk;
}

int LineXAtY(const LineRecord& line, int y) {
    LineRecord n = line;
    if (NormalizeLine(&n) != kOk) return 0;
    if (n.b == 0.0) return RoundHalfAwayFromZero(-n.c);
    // A horizontal line has no single x. The 0 given here and for an invalid record looks like a
    // real coordinate, so callers must rule these cases out beforehand.
    if (n.a == 0.0) return 0;
    return RoundHalfAwayFromZero((y - n.c) / n.a);
}

int LineYAtX(const LineRecord& line, int x) {
    LineRecord n = line;
    if (NormalizeLine(&n) != kOk || n.b == 0.0) return 0;
    return RoundHalfAwayFromZero(n.a * x + n.c);
}

int PointAlongDirection(int x0, int y0, int x1, int y1, double distance, int ox, int oy, Point* out) {
    if (out == nullptr) return kBadArgument;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Coinciding points give no direction, and the origin comes back unmoved.
    if (dx == 0.0 && dy == 0.0) {
        *out = Point{ox, oy};
        return kOk;
    }
    // Scales the direction to the distance: (0,0) to (3,4) with distance 10 gives g = 2, so the
    // origin (100,100) moves to (106,108). A negative distance goes backwards.
    const double g = distance / std::sqrt(dx * dx + dy * dy);
    *out = Point{RoundHalfUp(ox + g * dx), RoundHalfUp(oy + g * dy)};
    return kOk;
}

Segment SwapSegmentEnds(int x0, int y0, int x1, int y1) { return Segment{{x1, y1}, {x0, y0}}; }

// Same length, turned clockwise on screen and starting at (ox, oy): (0,0) to (10,0) placed at
// (10,0) ends at (10,10).
Segment PerpendicularSegment(int x0, int y0, int x1, int y1, int ox, int oy) {
    return Segment{{ox, oy}, {ox - (y1 - y0), oy + (x1 - x0)}};
}

Segment ParallelSegment(int x0, int y0, int x1, int y1, int ox, int oy) {
    return Segment{{ox, oy}, {ox + x1 - x0, oy + y1 - y0}};
}

int IntersectLines(const Segment& sa, const Segment& sb, Point* out) {
    if (out == nullptr) return kBadArgument;
    const std::int64_t a = sa.from.x, b = sa.from.y, c = sa.to.x, d = sa.to.y;
    const std::int64_t e = sb.from.x, f = sb.from.y, g = sb.to.x, h = sb.to.y;
    // t / det is the position along sa, and it may lie outside 0 to 1 because the segments stand
    // for endless lines. (0,0)-(10,0) and (4,-5)-(4,5) give det = 100, t = 40 and the point (4,0).
    // A zero det means parallel lines or a segment without length.
    const std::int64_t det = (c - a) * (h - f) - (d - b) * (g - e);
    if (det == 0) return kNothingFound;
    const std::int64_t t = (e - a) * (h - f) - (f - b) * (g - e);
    *out = Point{RoundHalfAwayFromZero(static_cast<double>(a) + static_cast<double>(t * (c - a)) / det),
                 RoundHalfAwayFromZero(static_cast<double>(b) + static_cast<double>(t * (d - b)) / det)};
    return kOk;
}

int IntersectLineRecords(LineRecord a, LineRecord b, Point* out) {
    if (out == nullptr || NormalizeLine(&a) != kOk || NormalizeLine(&b) != kOk) return kBadArgument;
    // Also true for two vertical or two identical lines. Past this test the slopes differ, so the
    // division for two non-vertical lines has a nonzero divisor.
    if (a.a * b.b == b.a * a.b) return kNothingFound;
    double x;
    double y;
    if (a.b == 0.0) {
        x = -a.c;
        y = b.a * x + b.c;
    } else if (b.b == 0.0) {
        x = -b.c;
        y = a.a * x + a.c;
    } else {
        x = (b.c - a.c) / (a.a - b.a);
        y = a.a * x + a.c;
    }
    *out = Point{RoundHalfAwayFromZero(x), RoundHalfAwayFromZero(y)};
    return kOk;
}

int SquaredDistance(Point p, Point q) {
    // The sum fits an int for differences of up to 32767 on both axes.
    const int dx = p.x - q.x;
    const int dy = p.y - q.y;
    return dx * dx + dy * dy;
}

double SquaredDistanceToLine(int x0, int y0, int x1, int y1, int px, int py) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0.0) return SquaredDistance(Point{x0, y0}, Point{px, py});
    // Twice the area of the triangle formed with the point; squared and divided by the squared
    // length it gives the squared height. Line (0,0)-(10,0) and point (5,3): 900 / 100 = 9.
    const double cross = dy * px - dx * py + static_cast<double>(x1) * y0 - static_cast<double>(x0) * y1;
    return cross * cross / length2;
}

// Squaring drops the sign, so opposite vectors give 1 like parallel ones; CosineOfAngle tells them
// apart. A zero vector gives 0, the same as a right angle.
double SquaredCosine(Point u, Point v) {
    const double dot = static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y;
    const double norms = (static_cast<double>(u.x) * u.x + static_cast<double>(u.y) * u.y) *
                         (static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    return norms == 0.0 ? 0.0 : dot * dot / norms;
}

double CosineOfAngle(Point u, Point v) {
    const double dot = static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y;
    const double norms = (static_cast<double>(u.x) * u.x + static_cast<double>(u.y) * u.y) *
                         (static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    return norms == 0.0 ? 0.0 : dot / std::sqrt(norms);
}

// Numbers the 45 degree sectors from the positive x axis towards positive y. (3,-5) falls in 7,
// and (0,0) counts as 1.
int DirectionOctant(int gx, int gy) {
    if (gy >= 0) {
        if (gy <= gx) return 1;
        if (gx >= 0) return 2;
        if (gy > -gx) return 3;
        return 4;
    }
    if (gx <= gy) return 5;
    if (gx < 0) return 6;
    if (gx < -gy) return 7;
    return 8;
}

namespace {

struct Fit {
    LineRecord line;
    double residual = 0.0;
};

// Regresses the second coordinate on the first; `swap` reads points as (y, x).
Fit FitOneAxis(const Point* points, int count, bool swap) {
    auto first = [&](int i) { return static_cast<double>(swap ? points[i].y : points[i].x); };
    auto second = [&](int i) { return static_cast<double>(swap ? points[i].x : points[i].y); };
    double m1 = 0.0, m2 = 0.0;
    for (int i = 0; i < count; ++i) {
        m1 += first(i);
        m2 += second(i);
    }
    m1 /= count;
    m2 /= count;
    double s11 = 0.0, s12 = 0.0;
    for (int i = 0; i < count; ++i) {
        s11 += (first(i) - m1) * (first(i) - m1);
        s12 += (first(i) - m1) * (second(i) - m2);
    }
    Fit fit;
    // Without spread in the first coordinate there is no slope, so the line is the constant one
    // through the mean.
    if (s11 != 0.0) {
        const double k = s12 / s11;
        const double offset = m2 - k * m1;
        for (int i = 0; i < count; ++i) fit.residual += std::fabs(second(i) - k * first(i) - offset);
        // second = k first + offset
        fit.line = swap ? LineRecord{1.0, -k, -offset} : LineRecord{k, -1.0, offset};
    } else {
        for (int i = 0; i < count; ++i) fit.residual += std::fabs(first(i) - m1);
        // first is constant
        fit.line = swap ? LineRecord{0.0, -1.0, m1} : LineRecord{1.0, 0.0, -m1};
    }
    NormalizeLine(&fit.line);
    return fit;
}

}  // namespace

// Regressing y on x fails on steep lines, so the axis with the smaller error sum wins. (5,0),
// (5,10), (6,20) leave 10 for y on x but about 0.67 for x on y. A tie keeps y on x, so a single
// point yields the vertical line through it.
int FitLine(const Point* points, int count, LineRecord* out) {
    if (points == nullptr || count <= 0 || out == nullptr) return kBadArgument;
    const Fit yOnX = FitOneAxis(points, count, false);
    const Fit xOnY = FitOneAxis(points, count, true);
    *out = yOnX.residual > xOnY.residual ? xOnY.line : yOnX.line;
    return kOk;
}

// With the axis fixed by the caller the residuals are not compared.
int FitLineOnAxis(const Point* points, int count, bool xOnY, LineRecord* out) {
    if (points == nullptr || count <= 0 || out == nullptr) return kBadArgument;
    *out = FitOneAxis(points, count, xOnY).line;
    return kOk;
}

}  // namespace hanxin
