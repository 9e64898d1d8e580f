// Small helpers of the alignment-net mapping: which nodes of the net lie on its border, and the
// Euclidean distance of two pixels.
#pragma once

#include "hanxin/ImageTypes.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

// True for the nodes (row, column) of a net with m inner node rows that sit on the symbol's border:
// (0, j) and (m+1-j, m+1) for j = m, m-2, ... > 0, and (j, 0) and (m+1, m+1-j) for j = m-1, m-3, ... > 0.
bool IsNetBorderNode(int row, int column, int m);

double PointDistance(Point p, Point q);

// Half-module position of node (row, column) of the version's alignment net ((m+2) x (m+2) nodes),
// as (row-based value, column-based value). The corner form is the module border where the
// alignment lines meet; the centre form is the centre of the module next to it. 0; -5 for a row or
// column outside 0..m+1.
int NetNodeHalfModulePosition(const VersionInfo& net, int row, int column, bool centreForm, Point* out);

}  // namespace hanxin
