// Cell-by-cell mapping of the alignment net: the cell table, the half-module shift of the nodes that
// stand for single edge modules, and the rebuilding of unknown reference points.
#include "hanxin/CNetMappingManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "hanxin/LineGeometry.h"
#include "hanxin/ProjectiveMapping.h"

namespace hanxin {

namespace {

// Stands in the grid for a module whose cell could not be projected, so a reader of the grid has
// to test for it before sampling the image there.
constexpr Point kUnmapped{-1, -1};

// Crosses the parallel to `first` through `through1` with the parallel to `second` through
// `through2`. When the two do not meet, *ok becomes false and the returned point must not be used.
Point CrossingOfParallels(const Segment& first, Point through1, const Segment& second, Point through2, bool* ok) {
    const Segment a = ParallelSegment(first.from.x, first.from.y, first.to.x, first.to.y, through1.x, through1.y);
    const Segment b = ParallelSegment(second.from.x, second.from.y, second.to.x, second.to.y, through2.x, through2.y);
    Point p;
    *ok = IntersectLines(a, b, &p) == kOk;
    return p;
}

// `from` moved by `distance` along the quarter turn of the edge line.
Point MovedAcross(const Segment& edge, Point from, double distance) {
    const Segment across = PerpendicularSegment(edge.from.x, edge.from.y, edge.to.x, edge.to.y, from.x, from.y);
    Point p;
    PointAlongDirection(across.from.x, across.from.y, across.to.x, across.to.y, distance, from.x, from.y, &p);
    return p;
}

// Distance between the feet of p and q on the line of `edge`.
double FootDistance(const Segment& edge, Point p, Point q) {
    // The dot product of p-to-q with the edge, divided by the edge's length, keeps the part that
    // runs along the edge: for an edge (0, 0) to (10, 0), p (2, 5) and q (8, 1) it is 60 / 10 = 6.
    const double dx = edge.to.x - edge.from.x, dy = edge.to.y - edge.from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return 0.0;
    return std::fabs((q.x - p.x) * dx + (q.y - p.y) * dy) / length;
}

// Half-module source (row value, column value) of the centre of module (column, row).
Point CentreOf(int column, int row) { return Point{2 * row + 1, 2 * column + 1}; }

bool ReferenceKnown(const LocatedSymbol& symbol, int i) {
    return symbol.reference[i].x != kUnknownCoordinate && symbol.reference[i].y != kUnknownCoordinate;
}

}  // namespace

int CNetMappingManager::MapNet(const VersionInfo& net, const LocatedSymbol& outline, const Point* nodes,
                               int nodesPerSide, Point* grid, int n) {
    // Cell (m, m) reads node (m + 1, m + 1), and Node() multiplies by nodesPerSide, so the node
    // table must measure exactly m + 2 a side.
    if (nodes == nullptr || grid == nullptr || n < 1 || nodesPerSide != net.m + 2) return kBadArgument;
    net_ = &net;
    outline_ = &outline;
    nodes_ = nodes;
    nodesPerSide_ = nodesPerSide;
    grid_ = grid;
    n_ = n;
    try {
        cells_.assign(static_cast<std::size_t>(net.m + 1) * (net.m + 1), NetCell{});
        stepNodes_.clear();
        // ListStepNodes makes m passes of two nodes over its two loops, so this reserve covers its
        // push_backs, which run outside the try block.
        stepNodes_.reserve(static_cast<std::size_t>(2 * net.m));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    ListStepNodes();
    if (net.m > 0) {
        CornerCells();
        LeftCells();
        BottomCells();
        InnerCells();
    } else {
        WholeSymbolCell();
    }
    // This has to follow the filling of the cells: it reads their row and column counts and
    // overwrites sources that SetCell has stored.
    for (const Point& node : stepNodes_) AdjustStepNode(node);
    return MapCells();
}

// Takes alternate nodes along the four sides, leaving out the symbol's own corners. With m = 3 the
// list is (0,3), (1,4), (0,1), (3,4), (2,0), (4,2).
void CNetMappingManager::ListStepNodes() {
    const int m = net_->m;
    for (int j = m; j > 0; j -= 2) {
        stepNodes_.push_back(Point{0, j});
        stepNodes_.push_back(Point{m + 1 - j, m + 1});
    }
    for (int j = m - 1; j > 0; j -= 2) {
        stepNodes_.push_back(Point{j, 0});
        stepNodes_.push_back(Point{m + 1, m + 1 - j});
    }
}

void CNetMappingManager::SetCell(int q, int i, int firstRow, int endRow, int firstColumn, int endColumn,
                                 const Point sources[4]) {
    NetCell& cell = Cell(q, i);
    cell.firstRow = firstRow;
    cell.endRow = endRow;
    cell.firstColumn = firstColumn;
    cell.endColumn = endColumn;
    cell.rows = endRow - firstRow;
    cell.columns = endColumn - firstColumn;
    // The nodes are gathered in reading order and kCornerOrder turns them into the order round the
    // cell: the third, (q + 1, i), becomes corner 3, bottom left.
    const Point cellNodes[4] = {Node(q, i), Node(q, i + 1), Node(q + 1, i), Node(q + 1, i + 1)};
    for (int c = 0; c < 4; ++c) cell.image[kCornerOrder[c]] = cellNodes[c];
    for (int c = 0; c < 4; ++c) cell.source[c] = sources[c];
}

void CNetMappingManager::ReplaceUnknownReference(int reference, NetCell& cell, int corner, Point outerSource) {
    if (ReferenceKnown(*outline_, reference)) return;
    // The finder edge lines meeting at the symbol's corner give its outer corner instead.
    const Segment& before = outline_->edges[(reference + 3) % 4];
    const Segment& after = outline_->edges[reference];
    Point crossing;
    // Image point and source change together, since the crossing is another spot of the symbol
    // than the reference point. Without a crossing the cell keeps both as SetCell stored them.
    if (IntersectLines(before, after, &crossing) != kOk) return;
    cell.image[corner] = crossing;
    cell.source[corner] = outerSource;
}

// Node column 0 starts a cell r modules wide and the last cell row is r high; the other cells
// measure k, so they tile the grid when n = k * m + r. With m = 2, k = 10, r = 13 the columns
// split at 13 and 23 of 33. The source 11 is the centre of module 5 (2 * 5 + 1), where the top
// left reference point lies; the bottom left one lies in row r - 2, column 1.
void CNetMappingManager::CornerCells() {
    const int n = n_, r = net_->r, k = net_->k, m = net_->m;
    const Point topLeft[4] = {{11, 11}, {2, 2 * r - 2}, {2 * k + 2, 2 * r - 2}, {2 * k + 2, 0}};
    const Point topRight[4] = {{2, -2}, {11, 2 * k - 11}, {2 * k + 2, 2 * k - 2}, {2 * k + 2, -2}};
    const Point bottomRight[4] = {{2, -2}, {2, 2 * k - 2}, {2 * r - 11, 2 * k - 11}, {2 * r, -2}};
    const Point bottomLeft[4] = {{2, 0}, {2, 2 * r - 2}, {2 * r, 2 * r - 2}, {2 * r - 3, 3}};
    SetCell(0, 0, 0, k, 0, r, topLeft);
    SetCell(0, m, 0, k, n - k, n, topRight);
    SetCell(m, m, n - r, n, n - k, n, bottomRight);
    SetCell(m, 0, n - r, n, 0, r, bottomLeft);
    ReplaceUnknownReference(0, Cell(0, 0), 0, Point{0, 0});
    ReplaceUnknownReference(1, Cell(0, m), 1, Point{0, 2 * k});
    ReplaceUnknownReference(2, Cell(m, m), 2, Point{2 * r, 2 * k});
    ReplaceUnknownReference(3, Cell(m, 0), 3, Point{2 * r, 0});
}

void CNetMappingManager::LeftCells() {
    const int r = net_->r, k = net_->k;
    // Even sources are module borders. The lower nodes at 2 * k + 2 lie one module inside the next
    // cell, where the same nodes have row source 2, so neighbouring cells agree on them.
    const Point sources[4] = {{2, 0}, {2, 2 * r - 2}, {2 * k + 2, 2 * r - 2}, {2 * k + 2, 0}};
    for (int q = 1; q <= net_->m - 1; ++q) SetCell(q, 0, k * q, k * (q + 1), 0, r, sources);
}

void CNetMappingManager::BottomCells() {
    const int n = n_, r = net_->r, k = net_->k;
    const Point sources[4] = {{2, -2}, {2, 2 * k - 2}, {2 * r, 2 * k - 2}, {2 * r, -2}};
    for (int i = 1; i <= net_->m - 1; ++i) SetCell(net_->m, i, n - r, n, k * (i - 1) + r, k * i + r, sources);
}

void CNetMappingManager::InnerCells() {
    const int r = net_->r, k = net_->k, m = net_->m;
    // Column source -2 is the border one module before the cell's left edge, the same place as 2 *
    // k - 2 in the neighbour to the left (2 * r - 2 in the first column).
    const Point sources[4] = {{2, -2}, {2, 2 * k - 2}, {2 * k + 2, 2 * k - 2}, {2 * k + 2, -2}};
    // Cell (0, m) is skipped because CornerCells has filled it, perhaps with a replaced corner
    // that a second SetCell would undo.
    for (int q = 0; q <= m - 1; ++q)
        for (int i = 1; i <= m; ++i)
            if (!(q == 0 && i == m)) SetCell(q, i, k * q, k * (q + 1), k * (i - 1) + r, k * i + r, sources);
}

void CNetMappingManager::WholeSymbolCell() {
    const int n = n_;
    const Point sources[4] = {{11, 11}, {11, 2 * n - 11}, {2 * n - 11, 2 * n - 11}, {2 * n - 3, 3}};
    SetCell(0, 0, 0, n, 0, n, sources);
    NetCell& cell = cells_[0];
    const LocatedSymbol& o = *outline_;
    const Point* p = o.reference;
    const Segment* e = o.edges;
    // Bit i is set when reference point i is unknown, so the value 8 means that just point 3 is
    // missing and 4 | 8 that both lower ones are.
    const int unknown = (ReferenceKnown(o, 0) ? 0 : 1) | (ReferenceKnown(o, 1) ? 0 : 2) |
                        (ReferenceKnown(o, 2) ? 0 : 4) | (ReferenceKnown(o, 3) ? 0 : 8);
    bool ok = true;
    // The arguments are evaluated before the body runs, so a failed crossing has already cleared
    // `ok` here and the corner keeps its node and source.
    auto set = [&](int corner, Point image, Point source) {
        if (!ok) return;
        cell.image[corner] = image;
        cell.source[corner] = source;
    };
    switch (unknown) {
        // The rebuilt point takes its row from p[2] (n - 6) and its column from p[0] (5), not the
        // row n - 2 and column 1 of a located point 3, so its source must be replaced too. The
        // next three cases work alike.
        case 8: set(3, CrossingOfParallels(e[0], p[2], e[1], p[0], &ok), CentreOf(5, n - 6)); break;
        case 4: set(2, CrossingOfParallels(e[0], p[3], e[3], p[1], &ok), CentreOf(n - 6, n - 2)); break;
        case 2: set(1, CrossingOfParallels(e[2], p[0], e[3], p[2], &ok), CentreOf(n - 6, 5)); break;
        case 1: set(0, CrossingOfParallels(e[2], p[1], e[1], p[3], &ok), CentreOf(1, 5)); break;
        case 4 | 8: {
            // Both known points lie in row 5, n - 11 modules apart; going down as far from row 5
            // ends in row n - 6.
            const double d = PointDistance(p[0], p[1]);
            set(3, MovedAcross(e[0], p[0], d), CentreOf(5, n - 6));
            set(2, MovedAcross(e[0], p[1], d), CentreOf(n - 6, n - 6));
            break;
        }
        case 2 | 4: {
            // p[0] (row 5, column 5) and p[3] (row n - 2, column 1) are not in line, so the
            // distance is measured along the edge: n - 7 modules. Moving across by it takes column
            // 5 to n - 2 and column 1 to n - 6.
            const double d = FootDistance(e[3], p[0], p[3]);
            set(1, MovedAcross(e[3], p[0], d), CentreOf(n - 2, 5));
            set(2, MovedAcross(e[3], p[3], d), CentreOf(n - 6, n - 2));
            break;
        }
        case 1 | 8: {
            const double d = PointDistance(p[1], p[2]);
            set(0, MovedAcross(e[1], p[1], d), CentreOf(5, 5));
            set(3, MovedAcross(e[1], p[2], d), CentreOf(5, n - 6));
            break;
        }
        case 1 | 2: {
            // Columns 1 and n - 6 are n - 7 modules apart along the edge, which takes row n - 2 up
            // to 5 and row n - 6 up to 1.
            const double d = FootDistance(e[2], p[2], p[3]);
            set(0, MovedAcross(e[2], p[3], d), CentreOf(1, 5));
            set(1, MovedAcross(e[2], p[2], d), CentreOf(n - 6, 1));
            break;
        }
        default: break;  // three, four or two diagonal unknown points are not rebuilt
    }
}

void CNetMappingManager::AdjustStepNode(Point node) {
    // A step node's image position is a module centre, not a module border: the sources of the
    // corners that meet there move by half a module.
    const int a = node.x, b = node.y, m = net_->m;
    if (a == 0) {
        NetCell& before = Cell(0, b - 1);
        // 2 * columns - 1 is the centre of this cell's last column, and -1 in the next cell is
        // that same column, so both cells still tie the shared node to one place.
        before.source[1] = Point{1, 2 * before.columns - 1};
        Cell(0, b).source[0] = Point{1, -1};
    } else if (b == 0) {
        NetCell& above = Cell(a - 1, 0);
        above.source[3] = Point{2 * above.rows + 1, 1};
        Cell(a, 0).source[0] = Point{1, 1};
    } else if (b == m + 1) {
        NetCell& above = Cell(a - 1, m);
        above.source[2] = Point{2 * above.rows + 1, 2 * above.columns - 1};
        NetCell& below = Cell(a, m);
        below.source[1] = Point{1, 2 * below.columns - 1};
    } else if (a == m + 1) {
        NetCell& before = Cell(m, b - 1);
        before.source[2] = Point{2 * before.rows - 1, 2 * before.columns - 1};
        NetCell& after = Cell(m, b);
        after.source[3] = Point{2 * after.rows - 1, -1};
    }
}

int CNetMappingManager::MapCells() {
    std::vector<Point> points;
    try {
        // One buffer for the largest cell serves them all, and it is allocated before the first
        // grid entry is written, so a memory failure here leaves the grid untouched.
        std::size_t largest = 0;
        for (const NetCell& cell : cells_)
            largest = std::max(largest, static_cast<std::size_t>(std::max(cell.rows, 0)) * std::max(cell.columns, 0));
        points.resize(largest);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (const NetCell& cell : cells_) {
        // The grid entries of an empty cell are left as the caller passed them.
        if (cell.rows < 1 || cell.columns < 1) continue;
        // The row-based source value runs fastest.
        const bool mapped = ProjectGrid(cell.image, cell.source, cell.rows, cell.columns, points.data()) == kOk;
        for (int column = 0; column < cell.columns; ++column)
            for (int row = 0; row < cell.rows; ++row) {
                const int y = cell.firstRow + row, x = cell.firstColumn + column;
                if (y < 0 || y >= n_ || x < 0 || x >= n_) continue;
                // The projected points are stored column by column but the grid row by row: in a
                // cell of 10 rows, column 2, row 3 is read from index 23.
                grid_[static_cast<std::size_t>(y) * n_ + x] =
                    mapped ? points[static_cast<std::size_t>(column) * cell.rows + row] : kUnmapped;
            }
    }
    return kOk;
}

}  // namespace hanxin
