/*
 * Exercises the operations on paths stored as flat point arrays: comparing, inserting, joining,
 * reversing, moving the start and smoothing anchors. A point's flags combine a kind, which says
 * how the path reaches it, with smoothness bits, and the tests follow the two parts separately
 * because most operations change one and keep the other. A cubic piece takes three entries after
 * its starting anchor, and a closed path repeats its first point at the end. Most operations
 * rewrite the caller's points in place; JoinPaths returns a new array that the caller must free.
 */
#include "libs/geometric/GeomPaths.h"
#include "libs/geometric/TPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Strips the smoothness bits, so that a test can compare the sequence of kinds alone.
std::vector<int> Kinds(const TPathPoint* pts, int n)
{
    std::vector<int> kinds;
    for (int i = 0; i < n; ++i)
        kinds.push_back(pts[i].Kind());
    return kinds;
}

TEST(GeomPaths, AnchorOffsetsOfControls)
{
    // A cubic piece is stored as anchor, control 1, control 2, end. Control 1 is therefore one
    // step after its anchor and two before the next, and control 2 the reverse; a direction of 0
    // picks the nearer anchor, and an anchor is its own, at offset 0.
    const TPathPoint c1{0, 0, kPathControl1};
    const TPathPoint c2{0, 0, kPathControl2};
    const TPathPoint end{0, 0, kPathCurveEnd};
    EXPECT_EQ(c1.AnchorOffset(-1), -1);
    EXPECT_EQ(c1.AnchorOffset(0), -1);
    EXPECT_EQ(c1.AnchorOffset(1), 2);
    EXPECT_EQ(c2.AnchorOffset(-1), -2);
    EXPECT_EQ(c2.AnchorOffset(0), 1);
    EXPECT_EQ(c2.AnchorOffset(1), 1);
    EXPECT_EQ(end.AnchorOffset(1), 0);
}

TEST(GeomPaths, VectorsCompareAndInsert)
{
    const TPathPoint pts[] = {{0, 0, 0}, {1, 1, 4}, {2, 0, 4}};
    std::vector<TPathPoint> v = PathPointsToVector(pts, 3);
    ASSERT_EQ(v.size(), 3u);
    std::vector<TPathPoint> w = v;
    w[1].flags = 3;
    // A shift of 5e-8 is within the tolerance; the next one brings the total to 2.5e-7 and makes
    // the paths differ.
    w[2].x += 5e-8;
    EXPECT_EQ(PathPointsEqual(v, w), 1) << "flags are not compared";
    w[2].x += 2e-7;
    EXPECT_EQ(PathPointsEqual(v, w), 0);
    w.pop_back();
    EXPECT_EQ(PathPointsEqual(v, w), 0);

    std::vector<TPathPoint> dst = {{10, 0, 0}, {11, 0, 4}, {12, 0, 4}};
    const std::vector<TPathPoint> src = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The source is walked from its last point to its first, and each insertion index is the
    // current size of dst minus the source index. As dst grows with each step, the points
    // interleave instead of forming a block.
    InsertPathPointsFromEnd(dst, src);
    std::vector<double> xs;
    for (const TPathPoint& p : dst)
        xs.push_back(p.x);
    // 3 at 3 - 2 = 1, then 2 at 4 - 1 = 3, then 1 at 5 - 0 = 5.
    EXPECT_EQ(xs, (std::vector<double>{10, 3, 11, 2, 12, 1}));
    std::vector<TPathPoint> shortDst;
    // The first index is 0 - 2 = -2, which is clamped to 0.
    InsertPathPointsFromEnd(shortDst, src);
    EXPECT_EQ(shortDst.size(), 3u) << "an index before the start inserts at the start";
}

TEST(GeomPaths, JoinPathsWithAndWithoutDroppingTheRepeatedPoint)
{
    const TPathPoint a[] = {{0, 0, 4 | kPathSmooth}, {5, 0, 4}};
    const TPathPoint b[] = {{5, 0, 0 | kPathSmooth}, {5, 5, 4}};
    int count = 0;
    // The last argument asks for b's first point to be dropped when it repeats a's last. The array
    // form of unique_ptr is needed because the result is released with delete[].
    std::unique_ptr<TPathPoint[]> joined(JoinPaths(a, 2, b, 2, &count, 1));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Kinds(joined.get(), count), (std::vector<int>{0, 4, 4}));
    EXPECT_EQ(joined[0].flags, kPathSmooth) << "the start keeps its other bits";
    EXPECT_EQ(joined[2].y, 5);

    joined.reset(JoinPaths(a, 2, b, 2, &count, 0));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(Kinds(joined.get(), count), (std::vector<int>{0, 4, 4, 4}));
    EXPECT_EQ(joined[2].flags, 4 | kPathSmooth) << "the kept duplicate becomes a straight join";

    // A repeated point that is a control is not dropped.
    const TPathPoint control[] = {{5, 0, kPathControl1}, {6, 0, kPathControl2}, {7, 0, kPathCurveEnd}};
    joined.reset(JoinPaths(a, 2, control, 3, &count, 1));
    EXPECT_EQ(count, 5);
    joined.reset(JoinPaths(a, 2, b, 1, &count, 1));
    EXPECT_EQ(count, 2) << "b's only point dropped";
}

TEST(GeomPaths, ReversePathSwapsPiecesAndKinds)
{
    // An anchor's flags describe the piece arriving at it, so after a reversal they belong to the
    // anchor at the piece's other end: the curve's flags move from x = 4 to x = 1 and the line's
    // from x = 1 to x = 0. The two controls trade kinds but keep their own smoothness.
    TPathPoint pts[] = {
        {0, 0, kPathStart},                     // S
        {1, 0, kPathLineEnd | kPathSmooth},     // L
        {2, 1, kPathControl1 | kPathSymmetric}, // C1
        {3, 1, kPathControl2},                  // C2
        {4, 0, kPathCurveEnd | kPathSymmetric}, // E
    };
    ReversePath(pts, 5);
    const double xs[] = {4, 3, 2, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pts[i].x, xs[i]);
    EXPECT_EQ(Kinds(pts, 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pts[0].flags, 0) << "the new start is a corner";
    EXPECT_EQ(pts[1].flags, kPathControl1) << "C2 keeps its own smoothness";
    EXPECT_EQ(pts[2].flags, kPathControl2 | kPathSymmetric);
    EXPECT_EQ(pts[3].flags, kPathCurveEnd | kPathSymmetric) << "L takes E's kind and smoothness";
    EXPECT_EQ(pts[4].flags, kPathLineEnd | kPathSmooth) << "S takes L's";

    TPathPoint odd[] = {{0, 0, 0}, {1, 0, 6}, {2, 0, 4}};
    ReversePath(odd, 3);
    EXPECT_EQ(odd[1].flags, 0) << "kinds 5-7 become all zero";
}

TEST(GeomPaths, RotatePathStartOnlyAtAnchors)
{
    // A closed path: 0 start, 1 line, 2-4 a cubic piece, 5 line back to the start.
    const TPathPoint closed[] = {{0, 0, kPathStart},      {10, 0, kPathLineEnd | kPathSmooth},
                                 {12, 2, kPathControl1},  {12, 8, kPathControl2},
                                 {10, 10, kPathCurveEnd}, {0, 0, kPathLineEnd}};
    // 0 is the start already, 2 and 3 are controls, and -1 and 6 lie outside the path. The
    // returned pointer is the same as after a successful rotation, so it does not reveal a
    // refusal.
    for (int start : {0, 2, 3, -1, 6}) {
        TPathPoint pts[6];
        std::copy(closed, closed + 6, pts);
        EXPECT_EQ(RotatePathStart(pts, 6, start), pts);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pts[i].x, closed[i].x) << "start " << start;
    }
    TPathPoint pts[6];
    std::copy(closed, closed + 6, pts);
    // The count stays at 6: the old start at index 0 is dropped, since the closing point repeats
    // it, and the new start at x = 10 is repeated at the end. The first copy becomes a start, the
    // last keeps its line end, and both stay smooth.
    RotatePathStart(pts, 6, 1);
    const double xs[] = {10, 12, 12, 10, 0, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pts[i].x, xs[i]) << i;
    EXPECT_EQ(pts[0].flags, kPathStart | kPathSmooth);
    EXPECT_EQ(pts[5].flags, kPathLineEnd | kPathSmooth);
    EXPECT_EQ(Kinds(pts, 6), (std::vector<int>{0, 1, 2, 3, 4, 4}));
}

TEST(GeomPaths, SmoothAnchorOutcomes)
{
    // Half a degree in radians, about 0.00873. The tolerance of 2 passed to SmoothAnchor is in
    // degrees: in radians it would accept the right angle too, which is only 1.57.
    const double half = 0.5 * 3.1415926536 / 180;
    struct Row
    {
        const char* what;
        TPoint next;
        uint16_t smoothness;
        bool moves;
    };
    const Row rows[] = {
        {"equal lengths 0.5 degrees apart",
         {10 + 10 * std::cos(half), 10 * std::sin(half)},
         kPathSymmetric,
         true},
        {"lengths 10 and 5", {15, 0.05}, kPathSmooth, true},
        {"a right angle", {10, 10}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each point starts with smoothness bits that differ from the expected ones in some row,
        // so an anchor left untouched would be noticed.
        TPathPoint prev{0, 0, kPathControl2 | kPathSmooth};
        TPathPoint node{10, 0, kPathCurveEnd | kPathSymmetric};
        TPathPoint next{row.next.x, row.next.y, kPathControl1 | kPathSmooth};
        SmoothAnchor(prev, node, next, 1, 1, 1, 2);
        EXPECT_EQ(node.flags & kPathSmoothnessMask, row.smoothness);
        EXPECT_EQ(prev.flags & kPathSmoothnessMask, row.smoothness);
        EXPECT_EQ(prev.Kind(), kPathControl2);
        if (!row.moves) {
            EXPECT_EQ(next.flags, kPathControl1) << "cleared";
            EXPECT_EQ(prev.x, 0);
            continue;
        }
        EXPECT_EQ(next.flags & kPathSmoothnessMask, kPathSmooth) << "next's flags are not changed";
        // Both handles on one line through the node, at their old distances.
        const double prevAngle = std::atan2(node.y - prev.y, node.x - prev.x);
        const double nextAngle = std::atan2(next.y - node.y, next.x - node.x);
        EXPECT_NEAR(prevAngle, nextAngle, 1e-9);
        // Straightening turns the handles about the node and must not stretch them.
        EXPECT_NEAR(std::hypot(node.x - prev.x, node.y - prev.y), 10, 1e-9);
        EXPECT_NEAR(std::hypot(row.next.x - 10, row.next.y), std::hypot(next.x - 10, next.y), 1e-9);
    }
    // The common direction of 0 and 0.5 degrees is 0.25 degrees.
    TPathPoint prev{0, 0, kPathControl2};
    TPathPoint node{10, 0, kPathCurveEnd};
    TPathPoint next{10 + 10 * std::cos(half), 10 * std::sin(half), kPathControl1};
    SmoothAnchor(prev, node, next, 1, 1, 1, 2);
    EXPECT_NEAR(std::atan2(next.y, next.x - 10), half / 2, 1e-9);
}

TEST(GeomPaths, SmoothAnchorAtAndSmoothPath)
{
    // Two straight pieces meeting: the handle before loses its smoothness.
    TPathPoint prev{0, 0, kPathStart | kPathSmooth};
    TPathPoint node{10, 0, kPathLineEnd};
    TPathPoint next{20, 0, kPathLineEnd};
    // The points lie exactly on one line, yet with no curve on either side there is no handle to
    // align.
    SmoothAnchorAt(prev, node, next, 2);
    EXPECT_EQ(prev.flags, kPathStart);

    // A curve end followed by a straight piece: prev is mirrored onto the line's direction.
    TPathPoint c2{8, 0, kPathControl2};
    TPathPoint end{10, 0, kPathCurveEnd};
    TPathPoint line{20, 0.1, kPathLineEnd};
    SmoothAnchorAt(c2, end, line, 2);
    // The handle is 2 long and the line about 10, so the anchor becomes smooth and not symmetric.
    EXPECT_EQ(end.flags & kPathSmoothnessMask, kPathSmooth);
    EXPECT_EQ(line.x, 20) << "a straight piece's end does not move";
    EXPECT_NEAR(std::atan2(end.y - c2.y, end.x - c2.x), std::atan2(0.1, 10), 1e-9);

    // A closed path of two cubic pieces whose joins are nearly straight.
    // Its start is a kind-0 anchor, which the anchor rule leaves as it is; the
    // closing point takes the start's smoothness.
    TPathPoint path[] = {{0, 0, kPathStart | kPathSmooth},
                         {5, -0.05, kPathControl1},
                         {5, 10, kPathControl2},
                         {10, 10, kPathCurveEnd},
                         {15, 10.001, kPathControl1},
                         {-5, 0.05, kPathControl2},
                         {0, 0, kPathCurveEnd}};
    // At path[3] the handles are 0.01 degrees off a line and practically equal in length, which
    // makes the join symmetric. path[0] and path[6] are one anchor stored twice, so their
    // smoothness has to agree; path[6] starts without any.
    SmoothPath(path, 7, 2);
    EXPECT_EQ(path[3].flags & kPathSmoothnessMask, kPathSymmetric);
    EXPECT_EQ(path[0].flags, kPathStart | kPathSmooth);
    EXPECT_EQ(path[6].flags, kPathCurveEnd | kPathSmooth);
    EXPECT_NEAR(path[4].y - 10, 10 - path[2].y, 1e-9) << "the handles at the join were aligned";

    // An open path is left at its start; tiny paths are safe.
    TPathPoint open[] = {{0, 0, kPathStart | kPathSmooth}, {5, 0, kPathLineEnd}};
    SmoothPath(open, 2, 2);
    EXPECT_EQ(open[0].flags, kPathStart | kPathSmooth);
    TPathPoint single[] = {{0, 0, kPathStart}};
    // Nothing is asserted: the call only has to return although the point has no neighbours.
    SmoothPath(single, 1, 2);
}

} // namespace
