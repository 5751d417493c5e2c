/*
 * Checks segments, rectangles and growing limits, the bounded shapes of the geometry library. A
 * segment runs from t = 0 at its start to t = 1 at its end, and crossings, clipping and splitting
 * are expressed in that parameter. Tolerant comparisons accept a miss of 5e-8 and refuse one of
 * 2e-7. Some tests check one output variable over several calls to see that a refused operation
 * left the earlier result in place, so their statements can't be reordered freely.
 */
#include "libs/geometric/TSegment.h"
#include "libs/geometric/TLimits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

void ExpectSegment(const TSegment& s, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(s.Start().x, x0, 1e-12);
    EXPECT_NEAR(s.Start().y, y0, 1e-12);
    EXPECT_NEAR(s.End().x, x1, 1e-12);
    EXPECT_NEAR(s.End().y, y1, 1e-12);
}

TEST(TSegment, CrossingsWithEndExclusionFlags)
{
    // The end of a touches the start of b at (1, 0), so the crossing has t = 1 on a and u = 0 on
    // b.
    const TSegment a({0, 0}, {1, 0});
    const TSegment b({1, 0}, {1, 1});
    struct Row
    {
        int flags;
        int matchEnds;
        int result;
    };
    // Flag 2 excludes a crossing at t = 1 and flag 4 one at u = 0, so either rejects this contact;
    // 1 and 8 leave it in. Matching ends does not override an exclusion.
    const Row rows[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {4, 0, 0}, {8, 0, 1}, {0, 1, 1}, {2, 1, 0}, {4, 1, 0},
    };
    for (const Row& row : rows) {
        double t = -9;
        EXPECT_EQ(a.IntersectParameter(b, t, row.flags, row.matchEnds), row.result)
            << "flags " << row.flags << " match " << row.matchEnds;
        EXPECT_DOUBLE_EQ(t, 1) << "t is written before the tests";
    }
    double t = -9;
    EXPECT_EQ(TSegment({0, 0}, {2, 0}).IntersectParameter(TSegment({1, -1}, {1, 1}), t, 0, 0), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST(TSegment, EndMatchingOrderLetsTheLastMatchWin)
{
    // A segment and its reverse: start-end and end-start match, end-start (t 1, u 0) is last.
    const TSegment a({0, 0}, {4, 0});
    const TSegment reversed({4, 0}, {0, 0});
    double t = -9;
    // The two are parallel, so no ordinary crossing exists and the result comes from comparing end
    // points alone.
    EXPECT_EQ(a.IntersectParameter(reversed, t, 0, 1), 1);
    EXPECT_DOUBLE_EQ(t, 1);
    EXPECT_EQ(a.IntersectParameter(reversed, t, 4, 1), 0) << "u at 0 excluded";
    // Parallel without matching ends: 0 and t untouched.
    t = -9;
    EXPECT_EQ(a.IntersectParameter(TSegment({0, 1}, {4, 1}), t, 0, 1), 0);
    EXPECT_EQ(t, -9);
    // The same segment: start-start and end-end match, end-end (t 1) wins.
    EXPECT_EQ(a.IntersectParameter(a, t, 0, 1), 1);
    EXPECT_DOUBLE_EQ(t, 1);
}

TEST(TSegment, CrossingAtTheParameterTolerance)
{
    // The vertical segment meets the horizontal one at t = 1 + delta.
    const TSegment horizontal({0, 0}, {1, 0});
    struct Row
    {
        double at;
        int on;
    };
    // The rows overshoot the end and undershoot the start by 5e-8, which is accepted, and by 2e-7,
    // which is not.
    for (const Row& row : {Row{1.00000005, 1}, Row{1.0000002, 0}, Row{-5e-8, 1}, Row{-2e-7, 0}}) {
        // The horizontal segment cuts this one in its middle, so u = 0.5 is well inside and t
        // alone decides.
        const TSegment vertical({row.at, -1}, {row.at, 1});
        double t = 0;
        TPoint p{-1, -1};
        EXPECT_EQ(horizontal.IntersectParameter(vertical, t, 0, 0), row.on) << row.at;
        EXPECT_EQ(horizontal.Intersect(vertical, p, 0), row.on);
        EXPECT_EQ(horizontal.IntersectLineParameter(vertical, t, 0), row.on);
        if (!row.on) {
            EXPECT_EQ(p.x, -1);
        }
    }
    // Against a line only the t range counts: a short vertical segment far away still meets the line.
    double t = 0;
    // Seen as a segment, the other would need u = -5 to reach y = 0; as a line it has no such
    // limit.
    EXPECT_EQ(horizontal.IntersectLineParameter(TSegment({0.5, 5}, {0.5, 6}), t, 0), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(horizontal.IntersectLineParameter(TSegment({1, 5}, {1, 6}), t, 2), 0);
    EXPECT_EQ(horizontal.IntersectLineParameter(TSegment({1, 5}, {1, 6}), t, 4), 1)
        << "bit 2 is not a line's";
}

TEST(TSegment, DistanceContainmentOffsetAndReverse)
{
    const TSegment s({0, 0}, {4, 0});
    EXPECT_DOUBLE_EQ(s.SquaredDistance({2, 3}), 9);
    // Points that project outside the segment measure to the nearer end: (-3, 4) to (0, 0) and (7,
    // 4) to (4, 0), each 9 + 16 = 25.
    EXPECT_DOUBLE_EQ(s.SquaredDistance({-3, 4}), 25);
    EXPECT_DOUBLE_EQ(s.SquaredDistance({7, 4}), 25);
    EXPECT_DOUBLE_EQ(TSegment({1, 1}, {1, 1}).SquaredDistance({4, 5}), 25);

    double t = -9;
    // The tolerance is compared with the squared distance: 0.001 squared is 1e-6 and passes, while
    // 0.01 squared is 1e-4 and fails.
    EXPECT_EQ(s.ContainsPoint({1, 0.001}, 1e-6, &t), 1);
    EXPECT_DOUBLE_EQ(t, 0.25);
    t = -9;
    EXPECT_EQ(s.ContainsPoint({1, 0.01}, 1e-6, &t), 0);
    // The end is at squared distance 1, within the tolerance, yet the point is refused: the
    // tolerance widens the segment sideways and does not lengthen it.
    EXPECT_EQ(s.ContainsPoint({5, 0}, 1, &t), 0) << "beyond the end";
    EXPECT_EQ(t, -9);
    // The parameter output is optional and may be null.
    EXPECT_EQ(s.ContainsPoint({2, 0}, 0, nullptr), 1);
    EXPECT_EQ(TSegment({1, 1}, {1, 1}).ContainsPoint({1, 1}, 0, &t), 1);
    EXPECT_EQ(t, 0);

    TSegment out({9, 9}, {9, 9});
    // A positive offset goes towards (dy, -dx), the same side as a positive GetParallel distance:
    // for direction (4, 0) that is y = -2.
    EXPECT_EQ(s.GetOffset(2, out), 0);
    ExpectSegment(out, 0, -2, 4, -2);
    EXPECT_EQ(s.GetOffset(-2, out), 0);
    ExpectSegment(out, 0, 2, 4, 2);
    ExpectSegment(s.GetOffset(0), 0, 0, 4, 0);
    const TSegment degenerate({1, 1}, {1, 1});
    // A zero-length segment has no side to move to, so the call fails and out still holds the
    // offset from the -2 call.
    EXPECT_EQ(degenerate.GetOffset(2, out), -1);
    ExpectSegment(out, 0, 2, 4, 2);

    TSegment r = s;
    EXPECT_EQ(r.Reverse(), 0);
    ExpectSegment(r, 4, 0, 0, 0);
}

TEST(TSegment, SplitByGivesPiecesInIncreasingOrder)
{
    const TSegment s({0, 0}, {4, 0});
    struct Row
    {
        const char* what;
        TSegment by;
        std::vector<std::vector<double>> pieces;
    };
    // The pieces follow this segment's own direction, even if the cutting one is reversed. Cuts at
    // an end add nothing, so no zero-length piece appears, and an uncut segment comes back whole.
    const Row rows[] = {
        {"crossing", TSegment({1, -1}, {1, 1}), {{0, 0, 1, 0}, {1, 0, 4, 0}}},
        {"collinear, reversed", TSegment({3, 0}, {1, 0}), {{0, 0, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 0}}},
        {"collinear past the end", TSegment({2, 0}, {6, 0}), {{0, 0, 2, 0}, {2, 0, 4, 0}}},
        {"not reaching", TSegment({1, 1}, {1, 3}), {{0, 0, 4, 0}}},
        {"at the end", TSegment({4, -1}, {4, 1}), {{0, 0, 4, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The filler element makes it visible whether SplitBy appends or replaces.
        std::vector<TSegment> out(1, TSegment({9, 9}, {9, 9}));
        EXPECT_EQ(s.SplitBy(row.by, out), 0);
        ASSERT_EQ(out.size(), row.pieces.size() + 1) << "appended after what was there";
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            const auto& p = row.pieces[i];
            ExpectSegment(out[i + 1], p[0], p[1], p[2], p[3]);
        }
    }
    // Only the start of the other segment is looked at: this one overlaps from x = 2 to 4, yet its
    // start at 5 is outside. The relation is therefore not symmetric.
    EXPECT_EQ(s.TouchesCollinear(TSegment({5, 0}, {2, 0})), 0) << "o's start beyond this segment";
    EXPECT_EQ(s.TouchesCollinear(TSegment({4, 0}, {9, 0})), 1);
}

TEST(TSegment, ClipToARectangle)
{
    const TRectangle box(0, 0, 10, 10);
    double t0 = -1;
    double t1 = -1;
    // The segment enters at x = 0, which is 5/10 of its way, and ends inside the box, so t1 is
    // capped at 1.
    EXPECT_EQ(TSegment({-5, 5}, {5, 5}).ClipParameters(box, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, 0.5);
    EXPECT_DOUBLE_EQ(t1, 1);
    TSegment out({9, 9}, {9, 9});
    EXPECT_EQ(TSegment({-5, 5}, {15, 5}).Clip(box, out), 1);
    ExpectSegment(out, 0, 5, 10, 5);
    EXPECT_EQ(TSegment({-5, 5}, {-1, 5}).Clip(box, out), 0) << "the line crosses, the segment stops short";
    ExpectSegment(out, 0, 5, 10, 5);
}

TEST(TRectangle, IntersectionStrictAndTolerant)
{
    const TRectangle a(0, 0, 10, 10);
    const TRectangle sharesEdge(10, 0, 20, 10);
    const TRectangle nearEdge(10 + 5e-8, 0, 20, 10);
    const TRectangle apart(10 + 2e-7, 0, 20, 10);
    // The last argument selects the strict test, where a shared edge does not count. Without it,
    // gaps up to the tolerance do.
    EXPECT_EQ(a.Intersects(sharesEdge, 1), 0);
    EXPECT_EQ(a.Intersects(sharesEdge, 0), 1);
    EXPECT_EQ(a.Intersects(nearEdge, 0), 1);
    EXPECT_EQ(a.Intersects(apart, 0), 0);
    TRectangle r;
    // The return value must be checked before r is used, because an empty result is stored as
    // well.
    EXPECT_EQ(r.SetIntersection(a, sharesEdge, 1), 0);
    EXPECT_EQ(r.Left(), 10);
    EXPECT_EQ(r.Right(), 10) << "stored even when empty";
    EXPECT_EQ(r.SetIntersection(a, TRectangle(5, 5, 15, 15), 1), 1);
    EXPECT_EQ(r.Left(), 5);
    EXPECT_EQ(r.Bottom(), 10);
    r.SetUnion(a, TRectangle(5, -5, 15, 5));
    EXPECT_EQ(r.Top(), -5);
    EXPECT_EQ(r.Right(), 15);
    EXPECT_EQ(TRectangle(10, 10, 0, 0).Intersects(a, 0), 0) << "a reversed rectangle meets nothing";
}

TEST(TRectangle, OverlapArea)
{
    struct Row
    {
        TRectangle a, b;
        double area;
    };
    // Reversed inputs need their own handling: with (5, 5, 0, 0) both overlap extents come out as
    // 0 - 5 = -5, and their product would be a false 25.
    const Row rows[] = {
        {TRectangle(0, 0, 10, 10), TRectangle(5, 5, 15, 15), 25},
        {TRectangle(0, 0, 10, 10), TRectangle(10, 0, 20, 10), 0},
        {TRectangle(0, 0, 10, 10), TRectangle(11, 0, 20, 10), 0},
        {TRectangle(5, 5, 0, 0), TRectangle(0, 0, 10, 10), 0}, // reversed: not 25
        {TRectangle(0, 0, 10, 10), TRectangle(5, 5, 0, 0), 0},
        {TRectangle(10, 10, 0, 0), TRectangle(10, 10, 0, 0), 0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(row.a.OverlapArea(row.b), row.area) << row.a.Left() << "," << row.b.Left();
}

TEST(TRectangle, OutlineEllipseAndTransform)
{
    const TRectangle r(0, 0, 2, 1);
    TPathPoint outline[5];
    // The outline runs down the left side first, then along y = 1, up the right side and back,
    // repeating the first corner to close the shape.
    EXPECT_EQ(r.GetPathPoints(outline), 5);
    const uint16_t expectedFlags[] = {0, 4, 4, 4, 4};
    const double xs[] = {0, 0, 2, 2, 0};
    const double ys[] = {0, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outline[i].flags, expectedFlags[i]);
        EXPECT_EQ(outline[i].x, xs[i]);
        EXPECT_EQ(outline[i].y, ys[i]);
    }
    TPathPoint few[4] = {};
    // The needed count is returned even if the capacity is too small, so a caller has to compare
    // it with its capacity before reading the points.
    EXPECT_EQ(r.GetPathPoints(few, 4), 5);
    EXPECT_EQ(RectanglePath(0, 0, 1, 1, few, 4), 5);
    EXPECT_EQ(few[1].flags, 0) << "nothing written under capacity 5";

    TPathPoint ellipse[13] = {};
    EXPECT_EQ(EllipsePath(10, 20, 4, 2, ellipse, 12), 13);
    EXPECT_EQ(ellipse[0].flags, 0) << "capacity 12 writes nothing";
    EXPECT_EQ(EllipsePath(10, 20, 4, 2, ellipse, 13), 13);
    // One opening point is followed by four runs of three, one run per quarter of the ellipse,
    // giving 1 + 4 * 3 = 13.
    const uint16_t ellipseFlags[] = {16, 17, 18, 19, 17, 18, 19, 17, 18, 19, 17, 18, 19};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ellipse[i].flags, ellipseFlags[i]) << i;
    EXPECT_DOUBLE_EQ(ellipse[0].x, 10);
    EXPECT_DOUBLE_EQ(ellipse[0].y, 18);
    // A control point lies 0.55076 of the way from the centre line at x = 10 to the extreme at x =
    // 6, about 7.797. The last point of a run lies on the ellipse itself, as at index 3.
    EXPECT_DOUBLE_EQ(ellipse[1].x, 0.55076 * 6 + 0.44924 * 10);
    EXPECT_DOUBLE_EQ(ellipse[2].y, 0.55076 * 18 + 0.44924 * 20);
    EXPECT_DOUBLE_EQ(ellipse[3].x, 6);
    EXPECT_DOUBLE_EQ(ellipse[9].y, 20);
    EXPECT_DOUBLE_EQ(ellipse[12].y, 18);

    TRectangle turned = r;
    TMatrix quarter;
    const double angle = kQuarterTurn;
    quarter.SetRotation(0, 0, &angle);
    // A quarter turn maps (x, y) to (-y, x), so the 2 by 1 box becomes x from -1 to 0 and y from 0
    // to 2. The edges are ordered again afterwards, with left below right.
    EXPECT_EQ(turned.Transform(quarter), 0);
    EXPECT_NEAR(turned.Left(), -1, 1e-9);
    EXPECT_NEAR(turned.Top(), 0, 1e-9);
    EXPECT_NEAR(turned.Right(), 0, 1e-9);
    EXPECT_NEAR(turned.Bottom(), 2, 1e-9);

    TRectangle swapped(5, 6, 1, 2);
    swapped.Normalize();
    EXPECT_EQ(swapped.Left(), 1);
    EXPECT_EQ(swapped.Bottom(), 6);
    swapped.Offset(1, -1);
    EXPECT_EQ(swapped.Left(), 2);
    EXPECT_EQ(swapped.Top(), 1);
}

TEST(TRectangle, SegmentsTouching)
{
    const TRectangle box(0, 0, 10, 10);
    EXPECT_EQ(box.IntersectsSegment(TSegment({5, 5}, {50, 50})), 1) << "an end inside";
    // The whole segment lies just outside the right side and never crosses it; the end at y = 5 is
    // what counts as touching.
    EXPECT_EQ(box.IntersectsSegment(TSegment({10 + 5e-8, 20}, {10 + 5e-8, 5})), 1) << "an end within 1e-7";
    EXPECT_EQ(box.IntersectsSegment(TSegment({-5, 5}, {15, 5})), 1) << "through";
    EXPECT_EQ(box.IntersectsSegment(TSegment({-5, 5}, {-1, 5})), 0);
    EXPECT_EQ(box.IntersectsSegment(TSegment({-5, 20}, {20, 20})), 0);
}

TEST(TLimits, GrowsFromEmpty)
{
    TLimits limits;
    // Empty limits are inverted, with left at the largest double and right at the most negative
    // one, so the first added point replaces all four edges by plain minimum and maximum.
    EXPECT_EQ(limits.Left(), DBL_MAX);
    EXPECT_EQ(limits.Bottom(), -DBL_MAX);
    limits.Add(3, 4);
    EXPECT_EQ(limits.Left(), 3);
    EXPECT_EQ(limits.Top(), 4);
    EXPECT_EQ(limits.Right(), 3);
    EXPECT_EQ(limits.Bottom(), 4);
    limits.Add(-1, 9);
    EXPECT_EQ(limits.Left(), -1);
    EXPECT_EQ(limits.Bottom(), 9);
    EXPECT_EQ(TLimits::Empty().Right(), -DBL_MAX);
    // Unbounded is the opposite extreme: its edges already lie as far out as a double allows.
    EXPECT_EQ(TLimits::Unbounded().Left(), -DBL_MAX);
    EXPECT_EQ(TRectangle::Empty().Left(), DBL_MAX);
    EXPECT_EQ(TRectangle::Unbounded().Bottom(), DBL_MAX);
}

} // namespace
