// Located symbol records: hypotheses of where one symbol's four reference points and finder edges lie,
// built from the finder-core points of a binarised window. The corner whose outward profile is not a
// finder profile is the odd (bottom-left) one; groups of four, three and two points give candidates.
#pragma once

#include <cstdint>

#include "hanxin/GrowArray.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {

// Reference points are the image positions of the centres of modules (5,5), (n-6,5), (n-6,n-6) and
// (1,n-2): 0 top left, 1 top right, 2 bottom right, 3 bottom left (the odd corner); (-1, -1) unknown.
// Edge lines: 0 top (finders 0 and 1), 1 right (1 and 2), 2 bottom (2 to the odd corner), 3 left (the
// odd corner to 0); all four coordinates -1 when not built. 28 int32 in all.
struct LocatedSymbol {
    Point reference[4];
    Segment edges[4];
    double moduleSizeA;  // measured by the right or left edge builder; -1.0 when not measured
    double moduleSizeB;  // measured by the top or bottom edge builder
};
static_assert(sizeof(LocatedSymbol) == 28 * 4, "the record list holds 28 int32 a record");

constexpr int kUnknownCoordinate = -1;

enum EdgeLine { kTopEdge = 0, kRightEdge = 1, kBottomEdge = 2, kLeftEdge = 3 };

// At most this many finder points take part in the group search, and at most this many records are
// built: the search is of fourth order in the points, and a noisy window must not stall a scan. One
// symbol shows four cores; the rest are spare for false cores in the print round it.
constexpr int kMaxGroupPoints = 16;
constexpr int kMaxLocatedSymbols = 256;

// A record with every point unknown, no edge line and no module size.
LocatedSymbol EmptyLocatedSymbol();
void ClearEdgeLines(LocatedSymbol* record);

// Drops the finder points that lie on a light pixel, then appends the records of every group of four,
// three and two of the remaining points (in list order; see the bounds above). Returns the number of
// records in the list, or -4 when memory ran short.
int BuildLocatedSymbols(const std::uint8_t* image, int width, int height, int stride, GrowArray* finderPoints,
                        GrowArray* records);

// At most one record from four points: 0, -2 (no symbol fits) or -4.
int BuildCandidateFromQuad(const std::uint8_t* image, int width, int height, int stride, const Point points[4],
                           GrowArray* records);
// One record for each assignment of 2 or 3 points that fits: the list size, -2 when none fits, -4.
int BuildCandidatesFromGroup(const std::uint8_t* image, int width, int height, int stride, const Point* points,
                             int groupSize, GrowArray* records);
// Puts four points into convex clockwise order starting at the odd corner: 0 or -2.
int ValidateFinderQuad(const std::uint8_t* image, int width, int height, int stride, Point points[4]);

// Edge lines along the outer side of the finders at P and Q (scanning outward, a quarter turn of
// P - Q): 0 or -2, with the edge line and the measured module size.
int EdgeLineBetweenFinders(const std::uint8_t* image, int width, int height, int stride, Point p, Point q,
                           Segment* edge, double* moduleSize);
int EdgeLineFromOddCorner(const std::uint8_t* image, int width, int height, int stride, Point odd, Point finder,
                          Segment* edge, double* moduleSize);
int EdgeLineToOddCorner(const std::uint8_t* image, int width, int height, int stride, Point finder, Point odd,
                        Segment* edge, double* moduleSize);

// Whether the dark run through (x, y) along `direction` is a finder core followed by its rings in
// the proportions 3:1:1:1:1. 0 with the light point before the core, the last pixel of the outermost
// ring and the module size; -2 when not; -4 memory.
int MatchFinderProfile(const std::uint8_t* image, int width, int height, int stride, int x, int y,
                       const Segment& direction, Point* start, Point* edge, double* moduleSize);
// 1 when the finder profile fails at P looking away from Q, else 0.
int LacksFinderProfile(const std::uint8_t* image, int width, int height, int stride, Point p, Point q);
// The dark run through (x, y) along the direction: its sample count (the point itself counted from
// both sides), with the first light point on either side; -2 when (x, y) is not dark, -4 memory.
int DarkRunAlong(const std::uint8_t* image, int width, int height, int stride, int x, int y,
                 const Segment& direction, Point* start, Point* end);
// Run lengths from the first dark byte on; a trailing run counts only when it is light. Returns the
// number of runs written (runs must hold `length` entries).
int RunLengthsFromDark(const std::uint8_t* bytes, int length, int* runs);

}  // namespace hanxin
