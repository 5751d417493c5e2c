/*
 * Covers lines and segments, the two-dimensional array that stores cells behind memory handles,
 * and the integer and float grids built on it, with and without a selection. A controller supplies
 * the storage, and two test controllers refuse handles or locks so that the error codes and the
 * state kept after a failure can be checked. A selection grid holds two arrays, nodes and
 * selection marks, which reshaping must keep at the same size and which the flat form writes one
 * after the other. Some calls depend on earlier ones: a line's angle and norm must be computed
 * before they are used, and an array must be locked before it gives out pointers.
 */
#include "libs/geometric/CArray2D.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/CGridSelection.h"
#include "libs/geometric/CSegment.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Refuses new handles or locks on demand.
class RefusingController : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        if (refuseHandles)
            return nullptr;
        return CNewDataController::NewHandle(size);
    }
    void* LockHandle(MemoryHandle handle, int32_t flag) override
    {
        return refuseLocks ? nullptr : CNewDataController::LockHandle(handle, flag);
    }
    // Both switches start off, so a test can build its objects through the same controller before
    // it turns a refusal on.
    bool refuseHandles = false;
    bool refuseLocks = false;
};

TEST(CLine, NormalFormsAndVerticalLines)
{
    // Four numbers are two points, three are the coefficients of ax + by + c = 0, and two are
    // slope and intercept. This line is x - 5 = 0.
    CLine vertical(5, 0, 5, 10);
    double a = 9;
    double b = 9;
    double c = 9;
    vertical.GetCoefficients(a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, -5);
    // A slope of -1 doubles as the mark of a vertical line, and -1 is also the answer when a line
    // has no single value to give.
    EXPECT_EQ(vertical.GetSlope(), -1);
    EXPECT_EQ(vertical.GetIntercept(), -1);
    vertical.ComputeAngle();
    EXPECT_EQ(vertical.GetAngle(), 1.570796327);
    double x = 0;
    double y = 0;
    // Only the line's direction is used: the step of 2 starts from (0, 0), which is not on x = 5.
    vertical.PointAlong(0, 0, 2, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);

    CLine flat(0, 2, 4, 2);
    flat.GetCoefficients(a, b, c);
    EXPECT_EQ(a, 0);
    // -0 compares equal to 0, so the check above cannot tell them apart and the sign bit is tested
    // separately.
    EXPECT_FALSE(std::signbit(a)) << "0, never -0";
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(flat.YAt(7), 2);
    EXPECT_EQ(flat.XAt(2), -1);
    CLine level;
    level.SetSlopeIntercept(0, 3);
    level.GetCoefficients(a, b, c);
    EXPECT_FALSE(std::signbit(a));

    // The vertical through x; any two verticals coincide.
    CLine through;
    // With the vertical mark as slope only the x of 7 matters, so the point at y = -50 is on the
    // line although 100 was passed.
    through.SetSlopeThroughPoint(-1, 7, 100);
    EXPECT_TRUE(through.ContainsPoint(7, -50, 0));
    EXPECT_EQ(through.YAt(3), -1);
    EXPECT_EQ(through.Intersect(vertical, x, y), CLine::kSameLine);
    CLine coefficients(2.0, 0.0, -8.0);
    EXPECT_EQ(coefficients.GetSlope(), -1);
    EXPECT_TRUE(coefficients.ContainsPoint(4, 123, 0));
}

TEST(CLine, CrossingsContainmentAndDistances)
{
    double x = -9;
    double y = -9;
    EXPECT_EQ(CLine(1.0, 0.0).Intersect(CLine(-0.5, 3.0), x, y), CLine::kCross);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
    // The marker -9 shows that x and y are not written when there is no single crossing.
    x = y = -9;
    EXPECT_EQ(CLine(0.0, 1.0).Intersect(CLine(0.0, 2.0), x, y), CLine::kParallel);
    EXPECT_EQ(CLine(0.0, 1.0).Intersect(CLine(0.0, 1.0), x, y), CLine::kSameLine);
    EXPECT_EQ(x, -9);
    // A horizontal line (a = 0) against a vertical one.
    EXPECT_EQ(CLine(0, 2, 4, 2).Intersect(CLine(5, 0, 5, 10), x, y), CLine::kCross);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 2);

    const CLine half(0.5, 0.0);
    // At x = 4 the line is at y = 2, so the point is exactly 1 above it: the tolerance includes
    // its limit.
    EXPECT_TRUE(half.ContainsPoint(4, 3, 1));
    EXPECT_FALSE(half.ContainsPoint(4, 3.01, 1));
    const CLine steep(3.0, 0.0);
    // At y = 6 the line is at x = 2. The vertical distance here would be 9 - 6 = 3 and fail.
    EXPECT_TRUE(steep.ContainsPoint(3, 6, 1)) << "horizontal distance 1 for a steep line";
    // With a and b both 0 there is no line, so no tolerance makes a point lie on it.
    EXPECT_FALSE(CLine(0.0, 0.0, 1.0).ContainsPoint(0, 0, 100));

    CLine norm(3.0, 4.0, -10.0);
    // The distance is divided by the stored norm, so it stays 0 until that is computed; afterwards
    // it is |-10| / 5 = 2.
    EXPECT_EQ(norm.DistanceTo(0, 0), 0) << "until ComputeNorm";
    EXPECT_EQ(norm.ComputeNorm(), 5);
    EXPECT_DOUBLE_EQ(norm.DistanceTo(0, 0), 2);

    CLine a(1.0, 0.0);
    // The tiny offset keeps the slope from being exactly -1, which would mean a vertical line.
    CLine b(-1.0 + 1e-9, 0.0);
    a.ComputeAngle();
    b.ComputeAngle();
    EXPECT_NEAR(a.AngleTo(b), -3.141592654 / 2, 1e-6) << "folded into [-pi/2, pi/2]";
}

TEST(CSegment, CrossingCodesAndNearness)
{
    double x = 0;
    double y = 0;
    // y = x meets y = 6 - x / 2 at x = 4, which lies within both segments.
    EXPECT_EQ(CSegment(0, 0, 8, 8).IntersectSegment(CSegment(0, 6, 6, 3), x, y), 0);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 4);
    // The second segment lies on y = 2x - 6, which meets y = x at 6, beyond the ends of both. The
    // point is still written, so callers must look at the code before they use it.
    EXPECT_EQ(CSegment(0, 0, 1, 1).IntersectSegment(CSegment(3, 0, 4, 2), x, y), CSegment::kCrossOutside);
    EXPECT_DOUBLE_EQ(x, 6);
    EXPECT_EQ(CSegment(0, 0, 1, 1).IntersectSegment(CSegment(0, 0, 1, 1), x, y), CLine::kSameLine);
    // The segments share a line but not even a point; the code compares their ends and says
    // nothing about overlap.
    EXPECT_EQ(CSegment(0, 0, 1, 1).IntersectSegment(CSegment(2, 2, 3, 3), x, y),
              CSegment::kSameLineOtherEnds);
    EXPECT_EQ(CSegment(0, 0, 1, 1).IntersectSegment(CSegment(0, 1, 1, 2), x, y), CLine::kParallel);
    EXPECT_EQ(CSegment(0, 0, 1, 1).Intersect(CLine(0.0, 5.0), x, y), CSegment::kCrossOutside);
    EXPECT_DOUBLE_EQ(x, 5) << "written though outside";

    const CSegment s(0, 0, 10, 0);
    // The margin also applies past the ends: 11 is within 10 + 2, while 13 is not.
    EXPECT_TRUE(s.IsNear(11, 1, 2));
    EXPECT_FALSE(s.IsNear(13, 0, 2));
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    CSegment moved = s;
    // From here the line is y = x while the stored ends still describe the old horizontal segment.
    moved.SetSlopeIntercept(1, 0);
    moved.GetEndPoints(x1, y1, x2, y2);
    EXPECT_EQ(x2, 10) << "only SetFromPoints sets the ends";
}

TEST(CLine, PolarOrientation)
{
    struct Row
    {
        double ps, pc, angle;
    };
    // Centre (s 0, c 0): below is larger c.
    const Row rows[] = {{0, 5, 0}, {5, 0, 1.5707963}, {0, -5, 3.1415927}, {-5, 0, 4.712389}};
    // Angle 0 points straight down and grows towards larger s, so s = r sin(angle) and c = r
    // cos(angle). The result runs from 0 to a full turn, which is why the left side gives 4.712389
    // and not a negative angle.
    for (const Row& row : rows) {
        double angle = -1;
        double r = -1;
        PointToPolar(row.ps, 0, 0, row.pc, angle, r);
        EXPECT_NEAR(angle, row.angle, 1e-6) << row.ps << "," << row.pc;
        EXPECT_DOUBLE_EQ(r, 5);
        double s = 0;
        double c = 0;
        PolarToPoint(angle, r, 0, 0, s, c);
        EXPECT_NEAR(s, row.ps, 1e-6);
        EXPECT_NEAR(c, row.pc, 1e-6);
    }
}

TEST(CArray2D, CellsResizeAndStream)
{
    CNewDataController controller;
    CArray2D array(&controller, 3, 4, 2);
    // Cells are stored row by row: (2 * 4 + 3) * 2 bytes = 22. An index past the last row or
    // column gives -1 instead of an offset into another row.
    EXPECT_EQ(array.CellOffset(2, 3), 22);
    EXPECT_EQ(array.CellOffset(3, 0), -1);
    EXPECT_EQ(array.CellOffset(0, 4), -1);
    const int16_t seven = 7;
    // Index 7 is row 1, column 3, because 1 * 4 + 3 = 7.
    EXPECT_TRUE(array.SetAtIndex(7, &seven));
    int16_t back = 0;
    EXPECT_TRUE(array.GetAt(1, 3, &back));
    EXPECT_EQ(back, 7);
    // GetAt copies the cell and works on an unlocked array, but a direct pointer requires a lock
    // first.
    EXPECT_EQ(array.PtrAt(0, 0), nullptr) << "not locked";

    CArray2D grow(&controller, 2, 2, 4);
    const int32_t values[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        grow.SetAtIndex(i, &values[i]);
    // The copy has storage of its own: resizing it leaves grow's cells where they were for the
    // second half of the test.
    CArray2D kept(grow);
    EXPECT_EQ(kept.Resize(2, 3, 4, true), 0);
    int32_t cell = 0;
    kept.GetAt(1, 0, &cell);
    EXPECT_EQ(cell, 3) << "keep: cells keep their places";
    // The value 3 is the third cell in storage. With three columns instead of two, the third cell
    // is (0, 2) and no longer (1, 0).
    EXPECT_EQ(grow.Resize(2, 3, 4, false), 0);
    grow.GetAt(0, 2, &cell);
    EXPECT_EQ(cell, 3) << "without keep: bytes keep their positions";
    // The call still returns 0, so the code alone does not show that nothing was resized.
    EXPECT_EQ(grow.Resize(0, 3, 4, false), 0);
    int32_t rows = 0;
    int32_t cols = 0;
    grow.GetSize(rows, cols);
    EXPECT_EQ(rows, 2) << "a zero dimension leaves an array with cells alone";

    CArray2D empty(&controller);
    // An array without cells still writes its header of three 4-byte numbers: rows, columns and
    // element size. The cursor moves past what was written, so that another array can follow.
    std::vector<unsigned char> header(12);
    unsigned char* cursor = header.data();
    EXPECT_EQ(empty.Write(&cursor), 0);
    EXPECT_EQ(cursor, header.data() + 12);

    // -1 places the iterator before the first cell, so the first NextPtr reaches cell 0. The array
    // is locked for the whole walk because the iterator gives out pointers into its storage.
    CArray2DIterator walk(kept, -1);
    int visited = 0;
    kept.Lock();
    while (walk.NextPtr())
        ++visited;
    kept.Unlock();
    EXPECT_EQ(visited, 6);
}

TEST(CArray2D, RefusedStorage)
{
    RefusingController controller;
    CArray2D array(&controller, 2, 2, 4);
    controller.refuseHandles = true;
    EXPECT_EQ(array.Resize(3, 3, 4, false), -108);
    int32_t rows = 0;
    int32_t cols = 0;
    array.GetSize(rows, cols);
    EXPECT_EQ(rows, 2) << "rows and columns kept over refused storage";
    // An array that never had cells must end with zero counts after the refusal, in contrast to
    // the resized one above, which keeps its old counts.
    CArray2D fresh(&controller);
    fresh.Init(&controller, 4);
    EXPECT_EQ(fresh.Allocate(2, 2), -108);
    fresh.GetSize(rows, cols);
    EXPECT_EQ(rows, 0);
    controller.refuseHandles = false;
    controller.refuseLocks = true;
    std::vector<unsigned char> block(64);
    unsigned char* cursor = block.data();
    EXPECT_EQ(array.Write(&cursor), -108);

    CGrid grid(&controller);
    // Building the grid needs working locks, so they are refused again only after it has its
    // nodes.
    controller.refuseLocks = false;
    grid.SetFromRect({0, 0, 10, 10}, 1, 1);
    controller.refuseLocks = true;
    EXPECT_EQ(grid.Flatten(block.data()), -108) << "the array's code handed on";
}

TEST(CGrid, BuildersAndReshaping)
{
    CNewDataController controller;
    CGrid grid(&controller);
    EXPECT_FALSE(grid.InsertRows()) << "an empty grid";
    EXPECT_FALSE(grid.InsertColumns());
    Rect16 bounds{};
    grid.GetBounds(bounds);
    // The bounds of an empty grid are inverted at the 16-bit extremes: a caller can recognize them
    // because top is greater than bottom.
    EXPECT_EQ(bounds.top, 32767);
    EXPECT_EQ(bounds.bottom, -32768);

    // The arguments count cells, and a grid has one more node than cells each way. Node (1, 2) is
    // at v = 1 * 100 / 2 and h = 2 * 200 / 4.
    grid.SetFromRect({0, 0, 100, 200}, 2, 4);
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 5);
    Point16 node{};
    grid.GetNode(1, 2, node);
    EXPECT_EQ(node.v, 50);
    EXPECT_EQ(node.h, 100);
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, 50);

    // Interpolation rounds half away from zero: 0..3 over three cells gives 1, 2.
    grid.SetCornersDivided({0, 0}, {0, -5}, {0, 0}, {0, -5}, 1, 2);
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, -3) << "-2.5";

    grid.SetCorners({0, 0}, {0, 3}, {1, 0}, {1, 3});
    // A new column is placed between the two existing ones, halfway between their nodes.
    EXPECT_TRUE(grid.InsertColumns());
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, 2) << "1.5";
    grid.SetCorners({0, 0}, {0, -3}, {1, 0}, {1, -3});
    grid.InsertColumns();
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, -2) << "-1.5";
    grid.GetSize(rows, cols);
    EXPECT_EQ(cols, 3);
    // Every other column goes and both outer ones stay, which works for 3 columns but not for an
    // even count such as 2 or 4.
    EXPECT_TRUE(grid.RemoveAlternateColumns());
    grid.GetSize(rows, cols);
    EXPECT_EQ(cols, 2);
    EXPECT_FALSE(grid.RemoveAlternateColumns()) << "2 columns";
    grid.SetSize(1, 4);
    EXPECT_FALSE(grid.RemoveAlternateColumns()) << "4 columns";
    grid.SetSize(1, 1);
    EXPECT_FALSE(grid.RemoveAlternateColumns()) << "1 column";
    // Rows and columns differ here: one column is refused, while one row is accepted and left as
    // it is.
    EXPECT_TRUE(grid.RemoveAlternateRows()) << "a single row stays";
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 1);
    grid.SetSize(2, 1);
    EXPECT_FALSE(grid.RemoveAlternateRows());

    // Row 0 is the outer ring, with radii 50, 30 and 10. Column 0 points straight up and the
    // columns run clockwise, a quarter turn apart; the last one repeats the first so that the ring
    // closes.
    grid.BuildPolar({100, 100}, 10, 50, 2, 4);
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 5);
    const struct
    {
        int r, c;
        int16_t v, h;
    } polar[] = {{0, 0, 50, 100}, {0, 1, 100, 150}, {0, 4, 50, 100}, {2, 2, 110, 100}};
    for (const auto& p : polar) {
        grid.GetNode(p.r, p.c, node);
        EXPECT_EQ(node.v, p.v) << p.r << "," << p.c;
        EXPECT_EQ(node.h, p.h) << p.r << "," << p.c;
    }
    // The columns are at -45, 0 and 45 degrees from straight up, so column 1 is the middle of the
    // fan.
    grid.BuildPolarSector({100, 100}, 10, 50, 90, 1, 2);
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.v, 50) << "the fan is centred upwards";
    EXPECT_EQ(node.h, 100);

    grid.SetCorners({0, 0}, {0, 10}, {10, 0}, {10, 10});
    // The old size is a divisor, so a 0 in either direction is refused and the node stays put.
    EXPECT_FALSE(grid.ScaleNode(1, 1, {0, 0}, {0, 10}, {5, 5})) << "a zero size component";
    grid.GetNode(1, 1, node);
    EXPECT_EQ(node.v, 10);
    // The node is scaled about the origin by (size + change) / size: 10 * 15 / 10 = 15 for v and
    // 10 * 5 / 10 = 5 for h.
    EXPECT_TRUE(grid.ScaleNode(1, 1, {0, 0}, {10, 10}, {5, -5}));
    grid.GetNode(1, 1, node);
    EXPECT_EQ(node.v, 15);
    EXPECT_EQ(node.h, 5);
    grid.SetNode(0, 0, {32767, -32768});
    // Offset takes h before v, the reverse of the order inside a point: 32767 + 1 wraps for v and
    // -32768 - 1 for h.
    grid.Offset(-1, 1);
    grid.GetNode(0, 0, node);
    EXPECT_EQ(node.v, -32768) << "16-bit wrap";
    EXPECT_EQ(node.h, 32767);
    // Scale also takes h first. Node (0, 1) has h = 9 after the offset, and 9 * 0.5 = 4.5 rounds
    // to 5.
    grid.Scale(0.5, 2);
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, 5);
}

TEST(CGrid, HitTests)
{
    CNewDataController controller;
    CGrid grid(&controller);
    grid.SetCorners({10, 10}, {10, 11}, {12, 10}, {12, 11});
    int32_t row = 0;
    int32_t col = 0;
    // The point is directly above node (0, 1) but also within 1 of (0, 0) in both directions. The
    // first node within the tolerance is taken, not the nearest.
    EXPECT_TRUE(grid.HitNode({9, 11}, row, col, nullptr));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0) << "lower row, then lower column wins";
    EXPECT_TRUE(grid.HitNode({11, 9}, row, col, nullptr));
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(grid.HitNode({10, 13}, row, col, nullptr));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
    const int32_t wide = 3;
    // Column 0 is 4 away and column 1 exactly 3, so the tolerance includes its limit.
    EXPECT_TRUE(grid.HitNode({10, 14}, row, col, &wide));
    EXPECT_EQ(col, 1);
    // The nodes are scaled to (20, 20) and (20, 22) while the tolerance of 1 stays in view units.
    // Scaling the point down to (10, 11) with the same tolerance would have picked column 0.
    EXPECT_TRUE(grid.HitNodeZoomed({20, 22}, 2, row, col, nullptr));
    EXPECT_EQ(col, 1);
    // Adding the view's origin (5, 5) gives (20, 22), the point of the previous check.
    EXPECT_TRUE(grid.HitNodeInView({15, 17}, 2, {5, 5}, row, col, nullptr));

    CGrid square(&controller);
    square.SetCorners({0, 0}, {0, 10}, {10, 0}, {10, 10});
    int32_t r1 = 0;
    int32_t c1 = 0;
    int32_t r2 = 0;
    int32_t c2 = 0;
    // The point is within 1 of both the top and the left edge, so the order in which edges are
    // tested decides.
    EXPECT_TRUE(square.HitEdge({1, 1}, r1, c1, r2, c2, nullptr));
    EXPECT_EQ(r2, 0) << "the horizontal edge first";
    EXPECT_EQ(c2, 1);
    EXPECT_TRUE(square.HitEdge({5, 9}, r1, c1, r2, c2, nullptr));
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(r2, 1) << "the right vertical edge";
    EXPECT_FALSE(square.HitEdge({5, 5}, r1, c1, r2, c2, nullptr));
    EXPECT_EQ(r1, -1);
    // The point becomes (0, 5) once the view's origin is added and lies on the top edge.
    EXPECT_TRUE(square.HitEdgeInView({-5, 5}, 2, {5, 0}, r1, c1, r2, c2, nullptr));
}

TEST(CGridSelection, SelectionsPasteAndFlatForm)
{
    CNewDataController controller;
    CGridSelection grid(&controller);
    EXPECT_TRUE(grid.SetFromRect({0, 0, 20, 20}, 2, 2));
    EXPECT_FALSE(grid.HasSelection());
    Rect16 bounds{};
    grid.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds.top, 32767);
    EXPECT_TRUE(grid.SetSelected(0, 0, 1));
    EXPECT_FALSE(grid.SetSelected(3, 0, 1));
    EXPECT_EQ(grid.IsSelected(9, 9), 0);
    // The bounds cover the cells that touch a selected node and not just the node. For the corner
    // (0, 0) that is one cell, reaching to 10.
    grid.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 10);
    EXPECT_EQ(bounds.right, 10);

    // Reshaping resets the selection.
    EXPECT_TRUE(grid.InsertRows());
    EXPECT_FALSE(grid.HasSelection());
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 5);
    grid.SelectAll();
    EXPECT_EQ(grid.IsSelected(4, 2), 1);

    // Flat form and round trip.
    const int32_t size = grid.GetFlatSize();
    // Each array has its 12-byte header; a node takes two 16-bit numbers and a selection mark one
    // byte, so the 15 nodes need 99 bytes in all.
    EXPECT_EQ(size, 12 + 4 * 5 * 3 + 12 + 5 * 3);
    std::vector<unsigned char> block(static_cast<size_t>(size));
    EXPECT_EQ(grid.Flatten(block.data()), 0);
    // The last byte of the header's third number, the element size.
    EXPECT_EQ(block[11], 4);
    EXPECT_EQ(block[12 + 4 + 3], 10) << "node (0, 1): v 0, h 10, big-endian";
    CGridSelection back(&controller);
    EXPECT_EQ(back.Unflatten(block.data(), size), 0);
    back.GetSize(rows, cols);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(back.IsSelected(4, 2), 1);
    Point16 node{};
    back.GetNode(4, 2, node);
    EXPECT_EQ(node.v, 20);
    // The missing byte belongs to the selection, which follows a node array that is still
    // complete.
    EXPECT_EQ(back.Unflatten(block.data(), size - 1), -50) << "a truncated block: the array's code";
    back.GetSize(rows, cols);
    EXPECT_EQ(rows, 5) << "kept";

    // An L-shaped source selection with its foot left of the first selected node.
    CGridSelection source(&controller);
    source.SetFromRect({0, 0, 20, 20}, 2, 2);
    source.SetNode(0, 1, {100, 100});
    source.SetNode(1, 1, {110, 100});
    source.SetNode(1, 0, {110, 90});
    source.SetSelected(0, 1, 1);
    source.SetSelected(1, 1, 1);
    source.SetSelected(1, 0, 1);
    CGridSelection target(&controller);
    target.SetFromRect({0, 0, 20, 20}, 2, 2);
    target.SetSelected(1, 1, 1);
    // The first selected source node in row order, (0, 1), is the origin, and the target's
    // selected node (1, 1) is the anchor. Other nodes keep their place relative to it, so source
    // (1, 1) goes to target (2, 1).
    EXPECT_TRUE(target.PasteSelected(source));
    target.GetNode(1, 1, node);
    EXPECT_EQ(node.v, 10) << "the origin lands on the anchor";
    target.GetNode(2, 1, node);
    EXPECT_EQ(node.v, 20) << "(1, 1) of the source moved by (10 - 100, 10 - 100)";
    EXPECT_EQ(node.h, 10);
    target.GetNode(2, 0, node);
    EXPECT_EQ(node.h, 0) << "the foot left of the origin's column is not copied";
    CGridSelection none(&controller);
    none.SetFromRect({0, 0, 20, 20}, 2, 2);
    // Without a selected source node there is no origin to align, so the paste is refused.
    EXPECT_FALSE(target.PasteSelected(none));
}

// Refuses the n-th new handle from now on (1 = the next one).
class RefuseNth : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        // The counter is lowered before the test, so 2 lets one handle through and refuses the
        // second. At the default of 0 the first call makes it -1, and handles are granted from
        // then on.
        if (--refuseIn == 0)
            return nullptr;
        return CNewDataController::NewHandle(size);
    }
    int refuseIn = 0;
};

TEST(CGridSelection, ReshapingIsUndoneWhenTheResetFails)
{
    RefuseNth controller;
    CGridSelection grid(&controller);
    grid.SetFromRect({0, 0, 20, 20}, 2, 2);
    int32_t rows = 0;
    int32_t cols = 0;
    // The node array grows (first handle); the selection's reset is refused (second).
    controller.refuseIn = 2;
    EXPECT_FALSE(grid.InsertRows());
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3) << "the node counts are restored";
    // The counter was used up by the previous refusal and has to be set again.
    controller.refuseIn = 2;
    EXPECT_FALSE(grid.SetSize(4, 4));
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 3);
    controller.refuseIn = 0;
    EXPECT_TRUE(grid.SetSize(4, 4));
}

TEST(CFGrid, FloatNodesBoundsAndHits)
{
    CNewDataController controller;
    CFGrid grid(&controller);
    Rect32 bounds{};
    // For an empty float grid all four sides are the same value, so the top-greater-than-bottom
    // test that suits CGrid does not work here.
    grid.GetBounds(bounds);
    EXPECT_EQ(bounds.top, INT_MIN);
    EXPECT_EQ(bounds.left, INT_MIN);
    EXPECT_EQ(bounds.bottom, INT_MIN);
    EXPECT_EQ(bounds.right, INT_MIN);
    const Rect32 rect{0, 0, 100, 200};
    grid.SetFromRect(&rect, 2, 4);
    PointF node{};
    grid.GetNode(1, 1, node);
    EXPECT_EQ(node.v, 50.0f);
    EXPECT_EQ(node.h, 50.0f);
    grid.GetNode(1, 2, node);
    EXPECT_EQ(node.h, 100.0f);

    grid.SetCorners({0, 0}, {0, 3}, {1, 0}, {1, 3});
    grid.InsertColumns();
    grid.GetNode(0, 1, node);
    EXPECT_EQ(node.h, 1.5f) << "not rounded";

    grid.SetCorners({0.5f, 0}, {0.5f, 1}, {-0.5f, 0}, {-0.5f, 1});
    // The nodes are at v = 0.5 and -0.5, and the integer bounds take these away from zero to 1 and
    // -1.
    grid.GetCellBounds(0, 0, bounds);
    EXPECT_EQ(bounds.top, -1);
    EXPECT_EQ(bounds.bottom, 1);
    // A cell outside the grid gives zero bounds and not those of the cell asked for before.
    grid.GetCellBounds(5, 5, bounds);
    EXPECT_EQ(bounds.top, 0);

    grid.SetCorners({10.4f, 10.4f}, {10.4f, 50}, {50, 10.4f}, {50, 50});
    int32_t row = 0;
    int32_t col = 0;
    // Node and point are both rounded before they are compared, so the node counts as 10. That is
    // why 11.5, only 1.1 away but rounded to 12, misses, while 9, which is 1.4 away, hits.
    EXPECT_TRUE(grid.HitNode({10, 11.4f}, row, col, nullptr));
    EXPECT_FALSE(grid.HitNode({10, 11.5f}, row, col, nullptr));
    EXPECT_TRUE(grid.HitNode({9, 9}, row, col, nullptr));
    EXPECT_FALSE(grid.HitNode({8.4f, 10}, row, col, nullptr));

    EXPECT_FALSE(grid.ScaleNode(0, 0, {0, 0}, {0, 1}, {1, 1}));
    // The h factor comes first: 50 * 2 = 100 for h and 50 * 0.5 = 25 for v.
    EXPECT_TRUE(grid.ScaleNodeBy(1, 1, {0, 0}, 2, 0.5f));
    grid.GetNode(1, 1, node);
    EXPECT_EQ(node.h, 100);
    EXPECT_EQ(node.v, 25);

    CGrid integer(&controller);
    integer.SetCorners({0, 0}, {0, 1}, {1, 0}, {-3, 7});
    grid.AssignFromGrid(integer);
    grid.GetNode(1, 1, node);
    EXPECT_EQ(node.v, -3.0f);
    EXPECT_EQ(node.h, 7.0f);
}

TEST(CFGridSelection, BuildersSelectionsAndBitExactFlatForm)
{
    CNewDataController controller;
    CFGridSelection grid(&controller);
    const Rect32 rect{0, 0, 30, 30};
    grid.SetFromRect(&rect, 3, 3);
    grid.SetSelected(1, 1, 1);
    int32_t rows = 0;
    int32_t cols = 0;
    // The double-radius builder leaves the selection as it was.
    grid.BuildPolar({100, 100}, 10.0, 50.0, 2, 8);
    grid.Selection().GetSize(rows, cols);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(grid.IsSelected(1, 1), 1);
    // The radius type chooses the overload, hence the explicit int16_t. This one resets the
    // selection to the new 3 by 9 nodes, so selected cells can be addressed safely again only from
    // here on.
    grid.BuildPolar({100, 100}, int16_t{10}, int16_t{50}, 2, 8);
    grid.Selection().GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 9);
    EXPECT_FALSE(grid.HasSelection());

    // Neither number has an exact binary form, so any detour through rounding or text would show
    // in the comparison below.
    grid.SetNode(0, 0, {0.1f, -1e-3f});
    grid.SetSelected(2, 8, 1);
    Rect32 bounds{};
    // Node (2, 8) is on the inner ring, straight up at v = 90. The touching cells reach up to (1,
    // 8) at 100 - 30 = 70 and down to (2, 7) at 100 - 7.07, which rounds to 93.
    grid.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds.top, 70) << "ring 1 straight up";
    EXPECT_EQ(bounds.bottom, 93) << "100 + 10 cos(-135 degrees), rounded";
    const int32_t size = grid.GetFlatSize();
    // A node is now two 4-byte floats, so 27 nodes take 216 bytes.
    EXPECT_EQ(size, 12 + 8 * 27 + 12 + 27);
    std::vector<unsigned char> block(static_cast<size_t>(size));
    EXPECT_EQ(grid.Flatten(block.data()), 0);
    CFGridSelection back(&controller);
    EXPECT_EQ(back.Unflatten(block.data(), size), 0);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 9; ++c) {
            PointF a{};
            PointF b{};
            grid.GetNode(r, c, a);
            back.GetNode(r, c, b);
            // Comparing bytes is stricter than comparing values, which would accept 0 for -0.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r << "," << c;
        }
    EXPECT_EQ(back.IsSelected(2, 8), 1);

    // Broken blocks: every truncation, a wrong element size, counts that overflow.
    for (int32_t length = 0; length < size; length += 7) {
        CFGridSelection keep(&controller);
        keep.SetFromRect(&rect, 1, 1);
        EXPECT_NE(keep.Unflatten(block.data(), length), 0) << length;
        keep.GetSize(rows, cols);
        EXPECT_EQ(rows, 2);
    }
    std::vector<unsigned char> wrong = block;
    // The low byte of the element size: nodes of 4 bytes do not fit a grid that stores 8.
    wrong[11] = 4;
    EXPECT_NE(back.Unflatten(wrong.data(), size), 0);
    // Both counts are the largest 32-bit value and the element size is 8, so the byte count has to
    // be checked without letting the product wrap.
    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8};
    EXPECT_NE(back.Unflatten(huge.data(), static_cast<int32_t>(huge.size())), 0);
    // A row count of -1 with valid other fields; the product would be -8 bytes.
    std::vector<unsigned char> negative = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 8};
    EXPECT_NE(back.Unflatten(negative.data(), static_cast<int32_t>(negative.size())), 0);
    back.GetSize(rows, cols);
    EXPECT_EQ(rows, 3) << "unchanged by the refusals";

    // From an integer selection grid.
    CGridSelection integer(&controller);
    integer.SetFromRect({0, 0, 10, 10}, 1, 1);
    integer.SetSelected(1, 0, 1);
    // Takes over the size, nodes and selection together, so the 3 by 9 grid becomes 2 by 2.
    back.AssignFromGridSelection(integer);
    EXPECT_EQ(back.IsSelected(1, 0), 1);
    PointF node{};
    back.GetNode(1, 1, node);
    EXPECT_EQ(node.v, 10.0f);
}

} // namespace
