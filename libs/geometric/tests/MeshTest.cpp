/*
 * Checks building a mesh from four border lists, unfolding it, testing points against outlines,
 * inserting midpoints and the mark bits of CMarker. The mesh tests share a fixture whose
 * controller backs the lists and grids; borders go in as point lists and the resulting nodes are
 * read back one at a time. Points are written v first, then h, so {0, 10} is ten units to the
 * right on the top row. The CMarker test uses none of the fixture.
 */
#include "libs/geometric/CFGrid.h"
#include "libs/geometric/CMarker.h"
#include "libs/geometric/GridOutline.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MeshTest : public ::testing::Test
{
protected:
    CList List(const std::vector<PointF>& points)
    {
        // The list is told the byte size of one item, so it has to be created with sizeof(PointF)
        // before points are added.
        CList list(&m_controller, static_cast<int32_t>(sizeof(PointF)));
        for (const PointF& p : points)
            list.AddItems(&p, 1);
        return list;
    }
    PointF Node(const CFGrid& grid, int32_t r, int32_t c)
    {
        // Starts at zero, so the result is defined even if GetNode leaves p alone. The return
        // value of GetNode is not looked at.
        PointF p{};
        grid.GetNode(r, c, p);
        return p;
    }

    // A fixture member, so it outlives the lists and grids that the test bodies create as locals
    // on top of it.
    CNewDataController m_controller;
};

TEST_F(MeshTest, PerspectiveMeshOfARectangleAndATrapezoid)
{
    CFGrid grid(&m_controller);
    // The borders run once round the shape: top to the right, right side down, bottom to the left,
    // left side up. Each starts at the corner where the one before ended, and opposite borders
    // have equal counts here, 4 and 3.
    const CList top = List({{0, 0}, {0, 10}, {0, 20}, {0, 30}});
    const CList right = List({{0, 30}, {10, 30}, {20, 30}});
    const CList bottom = List({{20, 30}, {20, 20}, {20, 10}, {20, 0}});
    const CList left = List({{20, 0}, {10, 0}, {0, 0}});
    EXPECT_EQ(grid.BuildFromBorders(top, right, bottom, left), 0);
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_FLOAT_EQ(Node(grid, 1, 1).v, 10);
    EXPECT_FLOAT_EQ(Node(grid, 1, 1).h, 10);
    EXPECT_FLOAT_EQ(Node(grid, 1, 2).h, 20);

    // Left and right borders meet at (v -10, h 15) above the top: every vertical
    // ruling passes through that point.
    CFGrid trapezoid(&m_controller);
    const CList tTop = List({{0, 5}, {0, 15}, {0, 25}});
    const CList tRight = List({{0, 25}, {10, 35}, {20, 45}});
    const CList tBottom = List({{20, 45}, {20, 15}, {20, -15}});
    const CList tLeft = List({{20, -15}, {10, -5}, {0, 5}});
    EXPECT_EQ(trapezoid.BuildFromBorders(tTop, tRight, tBottom, tLeft), 0);
    const PointF inner = Node(trapezoid, 1, 1);
    // The top node is at h 15, straight below the meeting point, so the cross product comes down
    // to ten times the distance of the inner node from h 15.
    const PointF above = Node(trapezoid, 0, 1);
    // (inner - apex) and (above - apex) point the same way.
    const double cross = (inner.h - 15.0) * (above.v + 10.0) - (inner.v + 10.0) * (above.h - 15.0);
    EXPECT_NEAR(cross, 0, 1e-3);
    EXPECT_NEAR(inner.v, 10, 1e-4);
}

TEST_F(MeshTest, RuledMeshCompletesUnequalBorders)
{
    CFGrid grid(&m_controller);
    const CList top = List({{0, 0}, {0, 15}, {0, 30}});
    const CList right = List({{0, 30}, {20, 30}});
    // Four points against three on the top border. Read from left to right they lie at 0, 10, 20
    // and 30, so the two borders share only their ends and the mesh needs 3 + 4 - 2 = 5 columns.
    const CList bottom = List({{20, 30}, {20, 20}, {20, 10}, {20, 0}});
    const CList left = List({{20, 0}, {0, 0}});
    EXPECT_EQ(grid.BuildRuledFromBorders(top, right, bottom, left), 0);
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(rows, 2);
    // The completed top holds the union of both distributions: 0, 10, 15, 20, 30.
    const float expected[] = {0, 10, 15, 20, 30};
    for (int32_t c = 0; c < 5; ++c) {
        EXPECT_NEAR(Node(grid, 0, c).h, expected[c], 1e-4) << c;
        EXPECT_NEAR(Node(grid, 1, c).h, expected[c], 1e-4) << c;
    }
}

TEST_F(MeshTest, UnfoldingFollowsTheLongerBorders)
{
    CFGrid grid(&m_controller);
    // The top edge is 3 long and the bottom 5; the left is 4 and the right, from (0, 3) to (4, 5),
    // is sqrt(16 + 4). The flat mesh takes the longer of each pair, 5 wide and sqrt(20) high.
    grid.SetCorners({0, 0}, {0, 3}, {4, 0}, {4, 5});
    CFGrid flat(&m_controller);
    EXPECT_EQ(grid.BuildUnfolded(flat), 0);
    EXPECT_FLOAT_EQ(Node(flat, 0, 1).h, 5);
    EXPECT_NEAR(Node(flat, 1, 0).v, std::sqrt(20.0), 1e-5);
    EXPECT_NEAR(Node(flat, 1, 1).v, std::sqrt(20.0), 1e-5);
    EXPECT_FLOAT_EQ(Node(flat, 1, 1).h, 5);
}

TEST_F(MeshTest, OutlinesAndPolygons)
{
    const float xs[] = {0, 10, 10, 0};
    const float ys[] = {0, 0, 10, 10};
    struct Row
    {
        float x, y;
        bool inside;
    };
    // The square is half open: points on its left and top edges count as inside, those on the
    // right and bottom edges do not. Two squares sharing an edge therefore do not both claim a
    // point on it.
    const Row rows[] = {{5, 5, true},   {0, 5, true},   {5, 0, true},
                        {10, 5, false}, {5, 10, false}, {11, 5, false}};
    for (const Row& row : rows)
        EXPECT_EQ(PointInPolygon(4, xs, ys, row.x, row.y), row.inside) << row.x << "," << row.y;
    EXPECT_FALSE(PointInPolygon(0, xs, ys, 5, 5));

    CFGrid grid(&m_controller);
    const Rect32 rect{0, 0, 10, 20};
    grid.SetFromRect(&rect, 2, 2);
    // A turn by 0 must agree with the plain test for points inside and outside alike.
    for (const PointF p : {PointF{5, 5}, PointF{9, 19}, PointF{5, 25}, PointF{-1, 5}}) {
        EXPECT_EQ(grid.RotatedOutlineContains(p, {5, 10}, 0), grid.OutlineContains(p));
    }
    EXPECT_TRUE(grid.OutlineContains({5, 5}));
    // The two points below swap sides with the turn: (-3, 10) lies outside the unturned outline
    // and (5, 2) inside it.
    EXPECT_FALSE(grid.OutlineContains({5, 25}));
    // Turned a quarter about its centre the outline covers v -5 .. 15, h 5 .. 15.
    EXPECT_TRUE(grid.RotatedOutlineContains({-3, 10}, {5, 10}, 90));
    EXPECT_FALSE(grid.RotatedOutlineContains({5, 2}, {5, 10}, 90));
    CFGrid empty(&m_controller);
    EXPECT_FALSE(empty.OutlineContains({0, 0}));

    CList points(&m_controller, static_cast<int32_t>(sizeof(PointF)));
    for (const PointF p : {PointF{0, 0}, PointF{2, 4}, PointF{3, 3}})
        points.AddItems(&p, 1);
    EXPECT_TRUE(InsertMidpoints(points));
    // Three points have two gaps, so the list grows to 3 + 2 = 5. The originals move to the even
    // indices and the midpoints take the odd ones.
    ASSERT_EQ(points.GetCount(), 5);
    PointF p{};
    points.GetItem(1, &p);
    EXPECT_FLOAT_EQ(p.v, 1);
    EXPECT_FLOAT_EQ(p.h, 2);
    points.GetItem(3, &p);
    EXPECT_FLOAT_EQ(p.v, 2.5f);
    CList none(&m_controller, static_cast<int32_t>(sizeof(PointF)));
    // An empty list has no gaps; the call still succeeds and leaves the count at 0.
    EXPECT_TRUE(InsertMidpoints(none));
    EXPECT_EQ(none.GetCount(), 0);
}

// Adds nothing of its own, so the test reaches the CMarker operations, assignment included,
// through a derived object.
class Marked : public CMarker
{
};

TEST(CMarker, TheSevenOperations)
{
    Marked a;
    EXPECT_EQ(a.GetMarks(), 0);
    a.SetMarks(0x5);
    EXPECT_TRUE(a.HasMark(0x4));
    EXPECT_FALSE(a.HasMark(0x2));
    EXPECT_TRUE(a.HasMark(0x6)) << "any bit of the mask";
    a.AddMarks(0x2);
    EXPECT_EQ(a.GetMarks(), 0x7);
    a.RemoveMarks(0x5);
    EXPECT_EQ(a.GetMarks(), 0x2);
    Marked b;
    b.CopyMarks(a);
    EXPECT_EQ(b.GetMarks(), 0x2);
    Marked c;
    c.SetMarks(0x10);
    // Assignment replaces the marks and does not merge them: a held 0x2 and would be 0x12 after a
    // merge.
    a = c;
    EXPECT_EQ(a.GetMarks(), 0x10);
    CMarker& self = a;
    self = a;
    EXPECT_EQ(a.GetMarks(), 0x10) << "assignment from itself";
}

} // namespace
