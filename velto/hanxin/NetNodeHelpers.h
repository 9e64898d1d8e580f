// Small helpers of the alignment-net mapping: which nodes of the net lie on its border, and the
// Euclidean distance of two pixels.
#pragma once

#include "velto/hanxin/ImageTypes.h"

namespace hanxin {

// True for the nodes (row, column) of a net with m inner node rows that sit on the symbol's border:
// (0, j) and (m+1-j, m+1) for j = m, m-2, ... > 0, and (j, 0) and (m+1, m+1-j) for j = m-1, m-3, ... > 0.
bool IsNetBorderNode(int row, int column, int m);

double PointDistance(Point p, Point q);

}  // namespace hanxin
