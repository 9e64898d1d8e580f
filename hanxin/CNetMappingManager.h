// Cuts a symbol into the cells of its alignment net and maps each cell by its own projective mapping
// from the cell's four corner nodes, so that a symbol bent by its paper or lens is sampled piecewise.
#pragma once

#include <vector>

#include "hanxin/ImageTypes.h"
#include "hanxin/NetNodeHelpers.h"
#include "hanxin/LocatedSymbol.h"
#include "hanxin/VersionInfo.h"

namespace hanxin {

// One cell between node rows q, q+1 and node columns i, i+1. Module ranges are half-open. Corners run
// round the cell (0 top left, 1 top right, 2 bottom right, 3 bottom left); sources are half-module
// positions local to the cell, written (row value, column value): module row and column 0 of the cell
// have their centre at 1.
struct NetCell {
    int rows = 0;
    int columns = 0;
    int firstRow = 0;
    int endRow = 0;
    int firstColumn = 0;
    int endColumn = 0;
    Point image[4];
    Point source[4];
};

class CNetMappingManager {
public:
    // Fills the n x n grid of module centres (row-major) from the (m+2) x (m+2) nodes (row-major,
    // node (row, column)); corner nodes are the reference points. 0, or -4 when memory is short
    // (nothing written then).
    int MapNet(const VersionInfo& net, const LocatedSymbol& outline, const Point* nodes, int nodesPerSide, Point* grid,
               int n);

    // The cells and step nodes of the last MapNet, kept for inspection.
    const std::vector<NetCell>& Cells() const { return cells_; }
    const std::vector<Point>& StepNodes() const { return stepNodes_; }  // (row, column) pairs

private:
    // Which corner of a cell each of its nodes becomes, in the order top left, top right, bottom
    // left, bottom right.
    static constexpr int kCornerOrder[4] = {0, 1, 3, 2};

    NetCell& Cell(int q, int i) { return cells_[static_cast<std::size_t>(q) * (net_->m + 1) + i]; }
    Point Node(int row, int column) const { return nodes_[static_cast<std::size_t>(row) * nodesPerSide_ + column]; }

    void ListStepNodes();
    void CornerCells();
    void LeftCells();
    void BottomCells();
    void InnerCells();
    void WholeSymbolCell();
    void AdjustStepNode(Point node);
    int MapCells();

    void SetCell(int q, int i, int firstRow, int endRow, int firstColumn, int endColumn, const Point sources[4]);
    void ReplaceUnknownReference(int reference, NetCell& cell, int corner, Point outerSource);

    const VersionInfo* net_ = nullptr;
    const LocatedSymbol* outline_ = nullptr;
    const Point* nodes_ = nullptr;
    int nodesPerSide_ = 0;
    Point* grid_ = nullptr;
    int n_ = 0;
    std::vector<NetCell> cells_;
    std::vector<Point> stepNodes_;
};

}  // namespace hanxin
