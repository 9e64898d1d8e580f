// The projective mapping from four reference points to the module grid: a linear solver with
// complete pivoting, the ordering of four corners into a convex quadrilateral, and the projection of
// half-module positions (module (j, i) has its centre at (2j+1, 2i+1)) into the image.
#pragma once

#include "hanxin/ImageTypes.h"

namespace hanxin {

// Solves the n x n system (row-major matrix, overwritten) in place of the right-hand side.
// 0; -2 singular; -4 memory; -5 null arguments or n < 1.
int SolveLinearSystem(double* matrix, double* rhs, int n);

// Reorders four points in place so that they run round a convex quadrilateral. 0, or -2 when three of
// them are collinear or no exchange of two points makes the order convex.
int OrderQuadCorners(Point* points);

// Maps the four half-module positions onto the four image points and writes the image centres of all
// columns x rows modules, row by row. 0, -5 for null arguments or an empty grid, or the solver's code.
int ProjectGrid(const Point* imagePoints, const Point* halfModulePoints, int columns, int rows, Point* out);

// Maps one half-module position (u, v) by the same mapping.
int ProjectPoint(const Point* imagePoints, const Point* halfModulePoints, int u, int v, Point* out);

}  // namespace hanxin
