// Point and line geometry of the locator and the sampler: line records in normal form, segment
// constructions, intersections, distances, angles, gradient octants and least-squares line fits.
#pragma once

#include "hanxin/ImageTypes.h"

namespace hanxin {

// Adds one half to a positive and subtracts one half from a negative value, then truncates.
int RoundHalfAwayFromZero(double value);

// Brings the record to b = -1, or a = 1, b = 0 for a vertical line. 0; -5 (record unchanged) when a and
// b are both 0, which is no line at all.
int NormalizeLine(LineRecord* line);
// x of the line at y (0 for a horizontal line) and y at x (0 for a vertical line), rounded half
// away from zero.
int LineXAtY(const LineRecord& line, int y);
int LineYAtX(const LineRecord& line, int x);

// The point `distance` pixels from (ox, oy) in the direction (x0, y0) -> (x1, y1); (ox, oy) itself when
// the direction is empty.
int PointAlongDirection(int x0, int y0, int x1, int y1, double distance, int ox, int oy, Point* out);
Segment SwapSegmentEnds(int x0, int y0, int x1, int y1);
// From (ox, oy) a quarter turn of the direction (x0, y0) -> (x1, y1).
Segment PerpendicularSegment(int x0, int y0, int x1, int y1, int ox, int oy);
Segment ParallelSegment(int x0, int y0, int x1, int y1, int ox, int oy);

// Intersection of the lines through two segments; -2 when parallel.
int IntersectLines(const Segment& a, const Segment& b, Point* out);
// Intersection of two line records (normalised on the way); -2 when parallel.
int IntersectLineRecords(LineRecord a, LineRecord b, Point* out);

int SquaredDistance(Point p, Point q);
// Squared distance of (px, py) to the line through (x0, y0) and (x1, y1); to (x0, y0) when the two
// points coincide.
double SquaredDistanceToLine(int x0, int y0, int x1, int y1, int px, int py);
// (u . v)^2 / (|u|^2 |v|^2) and (u . v) / (|u| |v|); 0 when either vector is empty.
double SquaredCosine(Point u, Point v);
double CosineOfAngle(Point u, Point v);

// Octant 1..8 of a gradient direction (gx, gy), each octant closed on one side so that every
// direction, the empty one included, has exactly one.
int DirectionOctant(int gx, int gy);

// Least-squares line through the points: y on x and x on y, keeping the one with the smaller sum of
// absolute residuals (y on x on a tie). 0; -5 for no points.
int FitLine(const Point* points, int count, LineRecord* out);
// Only one of the two fits: x on y when xOnY is set, else y on x.
int FitLineOnAxis(const Point* points, int count, bool xOnY, LineRecord* out);

}  // namespace hanxin
