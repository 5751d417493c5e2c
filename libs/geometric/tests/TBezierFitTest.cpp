#include "libs/geometric/TBezier.h"
#include "libs/geometric/tests/BezierTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void ExpectSame(const TPoint& p, const TPoint& q)
{
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
}

const TBezier kUntouched({-1, -1}, {-2, -2}, {-3, -3}, {-4, -4});

TEST(TBezierFit, LeastSquares)
{
    // Four or more points on a line: inner points on that line.
    const std::vector<TPoint> line{{0, 0}, {1, 2}, {2.5, 5}, {3, 6}, {4, 8}};
    std::vector<double> params(line.size());
    ChordLengthParameters(line.data(), static_cast<int>(line.size()), params.data());
    TBezier c = kUntouched;
    EXPECT_EQ(c.FitLeastSquares(line.data(), 5, params.data()), 1);
    ExpectSame(c.P0(), line.front());
    ExpectSame(c.P3(), line.back());
    EXPECT_NEAR(c.P1().y, 2 * c.P1().x, 1e-9);
    EXPECT_NEAR(c.P2().y, 2 * c.P2().x, 1e-9);

    // Two or three points: singular, nothing changes.
    for (int n : {0, 2, 3}) {
        c = kUntouched;
        EXPECT_EQ(c.FitLeastSquares(line.data(), n, params.data()), 0) << n;
        ExpectSame(c.P1(), kUntouched.P1());
        ExpectSame(c.P0(), kUntouched.P0());
    }

    // Points taken from a curve at their parameters give that curve back.
    const TBezier source({0, 0}, {10, 30}, {40, 30}, {50, 0});
    std::vector<TPoint> on;
    std::vector<double> at;
    for (int i = 0; i <= 8; ++i) {
        at.push_back(i / 8.0);
        on.push_back(source.Evaluate(i / 8.0));
    }
    EXPECT_EQ(c.FitLeastSquares(on.data(), 9, at.data()), 1);
    ExpectNear(c.P1(), source.P1(), 1e-9);
    ExpectNear(c.P2(), source.P2(), 1e-9);
    // ...and reparameterising against it keeps every parameter.
    std::vector<double> kept = at;
    c.Reparameterize(on.data(), 9, kept.data());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_NEAR(kept[i], at[i], 1e-9) << i;
}

TEST(TBezierFit, PointListConstructor)
{
    const TPoint three[] = {{0, 0}, {5, 9}, {9, 3}};
    const TBezier straight(three, 3);
    ExpectSame(straight.P0(), {0, 0});
    ExpectSame(straight.P1(), {3, 1});
    ExpectSame(straight.P2(), {6, 2});
    ExpectSame(straight.P3(), {9, 3});
    const TPoint one[] = {{4, 5}};
    const TBezier point(one, 1);
    EXPECT_TRUE(point.IsPoint());
}

TEST(TBezierFit, ChordLengthParameters)
{
    const TPoint points[] = {{0, 0}, {3, 4}, {3, 10}};
    double params[3];
    ChordLengthParameters(points, 3, params);
    EXPECT_EQ(params[0], 0);
    EXPECT_DOUBLE_EQ(params[1], 5.0 / 11);
    EXPECT_EQ(params[2], 1);
    // All points equal: evenly spaced instead of a division by zero.
    const TPoint same[] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}};
    double even[5];
    ChordLengthParameters(same, 5, even);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(even[i], i / 4.0);
}

TEST(TBezierFit, RefitFailurePrintsError)
{
    // A later solve after a reparameterisation turns singular on these points.
    const TPoint points[] = {{2, -8}, {-1, 4}, {-1, -1}, {-1, 5}, {-7, -7}};
    TBezier c = kUntouched;
    testing::internal::CaptureStdout();
    const int r = c.Fit(points, 5, 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error");
    EXPECT_EQ(r, 0);
    // The curve keeps the last successful solution (the first one).
    std::vector<double> params(5);
    ChordLengthParameters(points, 5, params.data());
    TBezier first = kUntouched;
    ASSERT_EQ(first.FitLeastSquares(points, 5, params.data()), 1);
    ExpectSame(c.P1(), first.P1());
    ExpectSame(c.P2(), first.P2());

    testing::internal::CaptureStdout();
    TBezier quiet = kUntouched;
    const TPoint line[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    EXPECT_EQ(quiet.Fit(line, 5, 20), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A curve on which Newton's step from 0 has a zero denominator for a point on
// the y axis: the iteration never settles and the grid decides.
const TBezier kStalls({0, 0}, {0, 0}, {10, 0}, {10, 10});

double SquaredDistance(const TBezier& c, double t, const TPoint& p)
{
    const TPoint d = c.Evaluate(t) - p;
    return d.x * d.x + d.y * d.y;
}

TEST(TBezierFit, ReparameterizeGrid)
{
    // Point 2 of 5 gets 2/4 or 3/4 only, although the curve passes nearer at 1/4.
    const TPoint near14{0, kStalls.Evaluate(0.25).y};
    TPoint points[5] = {{0, 0}, {0, 0}, near14, {0, 0}, {10, 10}};
    double params[5] = {0, 0, 0, 0, 1};
    kStalls.Reparameterize(points, 5, params);
    EXPECT_TRUE(params[2] == 0.5 || params[2] == 0.75) << params[2];
    EXPECT_LT(SquaredDistance(kStalls, 0.25, near14), SquaredDistance(kStalls, params[2], near14));
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[4], 1);

    // n = 2: no inner point, the ends are still set.
    double two[2] = {0.3, 0.6};
    kStalls.ReparameterizeFine(points, 2, two);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 1);
}

TEST(TBezierFit, ReparameterizeGridRules)
{
    // Point 1 of 4 on the y axis, about equally far from the curve at 1/3 and
    // 2/3: the coarse pass takes the later candidate when it is strictly nearer,
    // the fine pass only when it is nearer by more than 1e-7.
    const double q1 = kStalls.Evaluate(1.0 / 3).y;
    const double q2 = kStalls.Evaluate(2.0 / 3).y;
    const double x1 = kStalls.Evaluate(1.0 / 3).x;
    const double x2 = kStalls.Evaluate(2.0 / 3).x;
    // The y where both are equally far, then moved so that 2/3 is nearer by gap.
    const double y0 = (x2 * x2 + q2 * q2 - x1 * x1 - q1 * q1) / (2 * (q2 - q1));
    const struct
    {
        double gap;
        double coarse;
        double fine;
    } cases[] = {{5e-8, 2.0 / 3, 1.0 / 3}, {-5e-8, 1.0 / 3, 1.0 / 3}, {5e-7, 2.0 / 3, 2.0 / 3}};
    for (const auto& c : cases) {
        const TPoint p{0, y0 + c.gap / (2 * (q2 - q1))};
        const double gap = SquaredDistance(kStalls, 1.0 / 3, p) - SquaredDistance(kStalls, 2.0 / 3, p);
        ASSERT_NEAR(gap, c.gap, 1e-8);
        TPoint points[4] = {{0, 0}, p, {5, 5}, {10, 10}};
        double coarse[4] = {0, 0, 0.5, 1};
        double fine[4] = {0, 0, 0.5, 1};
        kStalls.Reparameterize(points, 4, coarse);
        kStalls.ReparameterizeFine(points, 4, fine);
        EXPECT_EQ(coarse[1], c.coarse) << c.gap;
        EXPECT_EQ(fine[1], c.fine) << c.gap;
    }
}

TEST(TBezierFit, FitPoints)
{
    const TPoint points[] = {{0, 0}, {2, 3}, {5, 4}, {8, 3.5}, {10, 1}, {11, -1}};
    // With parameters: one solve, the same as FitLeastSquares.
    double params[] = {0, 0.2, 0.4, 0.6, 0.8, 1};
    TBezier once = kUntouched;
    once.FitPoints(points, params, 6);
    TBezier direct = kUntouched;
    direct.FitLeastSquares(points, 6, params);
    ExpectSame(once.P1(), direct.P1());
    ExpectSame(once.P2(), direct.P2());
    // Without: chord lengths, a solve, then nine fine rounds.
    TBezier ten = kUntouched;
    ten.FitPoints(points, nullptr, 6);
    TBezier manual = kUntouched;
    double work[6];
    ChordLengthParameters(points, 6, work);
    manual.FitLeastSquares(points, 6, work);
    for (int round = 0; round < 9; ++round) {
        manual.ReparameterizeFine(points, 6, work);
        manual.FitLeastSquares(points, 6, work);
    }
    ExpectSame(ten.P1(), manual.P1());
    ExpectSame(ten.P2(), manual.P2());
}

TPathPoint PathPoint(double x, double y, int kind)
{
    TPathPoint p{x, y, 0};
    p.SetKind(kind);
    return p;
}

TEST(TBezierFit, FitPath)
{
    // One line-to: the straight piece at exactly 1/3 and 2/3.
    const TPathPoint oneLine[] = {PathPoint(0, 0, kPathStart), PathPoint(9, 3, kPathLineEnd)};
    TBezier c = kUntouched;
    EXPECT_EQ(c.FitPath(oneLine, 2), 1);
    ExpectSame(c.P1(), {3, 1});
    ExpectSame(c.P2(), {6, 2});

    // Two line-tos: fitted through five points (midpoints inserted).
    const TPathPoint twoLines[] = {PathPoint(0, 0, kPathStart), PathPoint(4, 4, kPathLineEnd),
                                   PathPoint(8, 0, kPathLineEnd)};
    EXPECT_EQ(c.FitPath(twoLines, 3), 1);
    const TPoint five[] = {{0, 0}, {2, 2}, {4, 4}, {6, 2}, {8, 0}};
    TBezier expected = kUntouched;
    expected.Fit(five, 5, 20);
    ExpectSame(c.P1(), expected.P1());
    ExpectSame(c.P2(), expected.P2());
    ExpectSame(c.P3(), {8, 0});

    // A cubic then a last record that is a control point: P3 is that point.
    const TPathPoint open[] = {PathPoint(0, 0, kPathStart), PathPoint(10, 30, kPathControl1),
                               PathPoint(40, 30, kPathControl2), PathPoint(50, 0, kPathCurveEnd),
                               PathPoint(60, 10, kPathControl1)};
    EXPECT_EQ(c.FitPath(open, 5), 1);
    ExpectSame(c.P0(), {0, 0});
    ExpectSame(c.P3(), {60, 10});
    // The cubic alone comes back close to itself.
    EXPECT_EQ(c.FitPath(open, 4), 1);
    ExpectNear(c.P1(), {10, 30}, 0.5);
    ExpectNear(c.P2(), {40, 30}, 0.5);

    // Fewer than two records: 0 and untouched; a single collected point: that point.
    c = kUntouched;
    EXPECT_EQ(c.FitPath(oneLine, 1), 0);
    ExpectSame(c.P1(), kUntouched.P1());
    const TPathPoint noPiece[] = {PathPoint(7, 8, kPathStart), PathPoint(1, 1, kPathControl1)};
    EXPECT_EQ(c.FitPath(noPiece, 2), 1);
    EXPECT_TRUE(c.IsPoint());
    ExpectSame(c.P0(), {7, 8});
}

TEST(TBezierFit, Merges)
{
    const TBezier arc({0, 0}, {0, 5.5}, {4.5, 10}, {10, 10});
    // A degenerate straight piece: a copy of the curve.
    TBezier c = kUntouched;
    EXPECT_EQ(c.MergeCurveLine(arc, {10, 10}, {10, 10}), 1);
    ExpectSame(c.P1(), arc.P1());
    EXPECT_EQ(c.MergeLineCurve({3, 3}, {3, 3}, arc), 1);
    ExpectSame(c.P2(), arc.P2());

    // A curve and a straight piece: the piece as a cubic at 0.333 and 0.666.
    EXPECT_EQ(c.MergeCurveLine(arc, {10, 10}, {30, 10}), 1);
    TBezier piece;
    piece.SetStraight({10, 10}, {30, 10}, 0.333, 0.666);
    TBezier same = kUntouched;
    same.MergeCurves(arc, piece);
    ExpectSame(c.P1(), same.P1());
    ExpectSame(c.P2(), same.P2());
    ExpectSame(c.P0(), {0, 0});
    ExpectSame(c.P3(), {30, 10});
    TBezier viaSegment = kUntouched;
    viaSegment.MergeCurveSegment(arc, TSegment({10, 10}, {30, 10}));
    ExpectSame(viaSegment.P1(), same.P1());
    TBezier before;
    before.SetStraight({-20, 0}, {0, 0}, 0.333, 0.666);
    TBezier lead = kUntouched;
    lead.MergeSegmentCurve(TSegment({-20, 0}, {0, 0}), arc);
    TBezier leadSame = kUntouched;
    leadSame.MergeCurves(before, arc);
    ExpectSame(lead.P1(), leadSame.P1());
    ExpectSame(lead.P0(), {-20, 0});

    // Two curves that each flatten to one chord: three evenly spaced points
    // each (the second's step is the integer part of 1.5), chord-length parameters.
    TBezier first;
    first.SetStraight({0, 0}, {3, 0});
    TBezier second;
    second.SetStraight({3, 0}, {3, 3});
    c = kUntouched;
    EXPECT_EQ(c.MergeCurves(first, second), 1);
    const TPoint joined[] = {{0, 0}, {1.5, 0}, {3, 0}, {3, 0}, {3, 1.5}, {3, 3}};
    double params[6];
    ChordLengthParameters(joined, 6, params);
    TBezier manual = kUntouched;
    ASSERT_EQ(manual.FitLeastSquares(joined, 6, params), 1);
    ExpectSame(c.P1(), manual.P1());
    ExpectSame(c.P2(), manual.P2());

    // Two point-like curves at one place: the straight cubic between the ends.
    const TBezier dot({5, 5}, {5, 5}, {5, 5}, {5, 5});
    c = kUntouched;
    c.MergeCurves(dot, dot);
    EXPECT_TRUE(c.IsPoint());
    EXPECT_TRUE(std::isfinite(c.P1().x));
}

} // namespace
