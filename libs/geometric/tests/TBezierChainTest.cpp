/*
 * Checks how a cubic curve is broken into chords, what is computed from those chords (length,
 * distance, containment, clipping, crossings, turning points), and how circular arcs are set up
 * from three points. The flattening calls take a callback and an untyped pointer to its state; a
 * callback returns 0 to continue, and another value ends the walk and becomes its result. The
 * curves at the top are shared constants, so the same expected numbers recur. Output variables are
 * often preloaded with values such as -1, to tell a written result from an untouched one. Arrays
 * handed back by the polyline and crossing calls are freed by the test.
 */
#include "libs/geometric/TArc.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/tests/BezierTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The evenly spaced x values make x = 300t, and y works out as 300t(1 - t). The arch is therefore
// symmetric about x = 150 and peaks at (150, 75) for t = 0.5; many expected values below follow
// from this.
const TBezier kArch = Curve(0, 0, 100, 100, 200, 100, 300, 0);
// All four control points coincide, so every chord of this curve has length zero.
const TBezier kDot = Curve(4, 4, 4, 4, 4, 4, 4, 4);
// A quarter of the circle of radius 100 about the origin.
const TBezier kQuarter = Curve(100, 0, 100, 55.228, 55.228, 100, 0, 100);

// One recorded chord. t is the curve parameter at the chord's end, or -1 when the callback was not
// given one.
struct Chord
{
    double x0, y0, x1, y1, t;
};

// data must point to a std::vector<Chord>, because the cast is unchecked. Returning 0 keeps the
// walk going.
int Record(double x0, double y0, double x1, double y1, double t, void* data)
{
    static_cast<std::vector<Chord>*>(data)->push_back({x0, y0, x1, y1, t});
    return 0;
}

int RecordPlain(double x0, double y0, double x1, double y1, void* data)
{
    static_cast<std::vector<Chord>*>(data)->push_back({x0, y0, x1, y1, -1});
    return 0;
}

// Counts the call before refusing to go on, so the counter shows whether any chord was delivered
// after the stop. The value -7 is distinctive enough to recognise when the walk returns it.
int StopAtFirst(double, double, double, double, double, void* data)
{
    ++*static_cast<int*>(data);
    return -7;
}

TEST(TBezierFlatten, ChordsArriveInOrderAndEndAtOne)
{
    std::vector<Chord> chords;
    EXPECT_EQ(kArch.Flatten(kDefaultTolerance, 0, 1, Record, &chords), 0);
    ASSERT_GT(chords.size(), 4u);
    // Compared exactly: the last chord must end at 1.0 itself, not at a rounded sum of steps.
    EXPECT_EQ(chords.back().t, 1.0);
    for (size_t i = 1; i < chords.size(); ++i) {
        EXPECT_LT(chords[i - 1].t, chords[i].t);
        EXPECT_EQ(chords[i - 1].x1, chords[i].x0) << "each chord starts where the last ended";
    }
    // Flat: exactly one chord P0 -> P3 with t = t1.
    chords.clear();
    // The range 0.25 to 0.5 only labels the chords. The whole curve is still walked, so the chord
    // ends at x = 10 while its t is 0.5.
    Curve(0, 0, 3, 0, 7, 0, 10, 0).Flatten(0, 0.25, 0.5, Record, &chords);
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0].x1, 10);
    EXPECT_EQ(chords[0].t, 0.5);

    // A point: Flatten passes its degenerate chord on, FlattenChords skips it.
    chords.clear();
    EXPECT_EQ(kDot.Flatten(1, 0, 1, Record, &chords), 0);
    EXPECT_EQ(chords.size(), 1u);
    chords.clear();
    EXPECT_EQ(kDot.FlattenChords(1, RecordPlain, &chords), 0);
    EXPECT_TRUE(chords.empty());

    int calls = 0;
    EXPECT_EQ(kArch.Flatten(kDefaultTolerance, 0, 1, StopAtFirst, &calls), -7);
    EXPECT_EQ(calls, 1) << "nothing of the right half after a stop";
}

TEST(TBezierFlatten, UniformChords)
{
    std::vector<Chord> chords;
    EXPECT_EQ(kArch.FlattenUniform(4, RecordPlain, &chords), 0);
    ASSERT_EQ(chords.size(), 4u);
    // Chord i runs from t = i/4 to (i + 1)/4. Exact equality requires the chord ends to be the
    // very values Evaluate gives.
    for (int i = 0; i < 4; ++i) {
        const TPoint a = kArch.Evaluate(i / 4.0);
        const TPoint b = kArch.Evaluate((i + 1) / 4.0);
        EXPECT_EQ(chords[static_cast<size_t>(i)].x0, a.x);
        EXPECT_EQ(chords[static_cast<size_t>(i)].y1, b.y);
    }
    chords.clear();
    EXPECT_EQ(kArch.FlattenUniformParams(4, Record, &chords), 0);
    // The reported t belongs to the chord's end, so the second of four chords carries 2/4.
    EXPECT_EQ(chords[1].t, 0.5);
    chords.clear();
    // A count of zero delivers nothing and still reports success.
    EXPECT_EQ(kArch.FlattenUniform(0, RecordPlain, &chords), 0);
    EXPECT_TRUE(chords.empty());
}

TEST(TBezierFlatten, AbsurdInputEndsTheWalk)
{
    // A negative tolerance counts as 0; curves with non-finite or huge
    // coordinates are delivered after at most 24 halvings.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinite, NaN and huge coordinates may never pass a flatness test, so the depth limit has to
    // end the walk. The ordinary arch is included to cover the negative tolerance by itself.
    const TBezier curves[] = {Curve(0, 0, inf, 0, 0, inf, 1, 1), Curve(0, 0, nan, 0, 0, 1, 1, 1), kArch,
                              Curve(0, 0, 1e300, 1e300, -1e300, 1e300, 1, 0)};
    for (const TBezier& curve : curves) {
        std::vector<Chord> chords;
        curve.Flatten(-5, 0, 1, Record, &chords);
        EXPECT_GE(chords.size(), 1u);
        // Each halving at most doubles the number of chords, so 24 levels give no more than 2^24 =
        // 16,777,216.
        EXPECT_LE(chords.size(), size_t{1} << 24);
        EXPECT_EQ(chords.back().t, 1.0);
        int count = 0;
        curve.FlattenChords(
            -5,
            [](double, double, double, double, void* data) {
                ++*static_cast<int*>(data);
                return 0;
            },
            &count);
        // No lower bound here, because FlattenChords may drop degenerate chords.
        EXPECT_LE(count, 1 << 24);
    }
}

TEST(TBezierFlatten, PolylineLengthAndDistance)
{
    TPoint* points = nullptr;
    double* params = nullptr;
    int count = 0;
    kArch.CollectPolyline(kDefaultTolerance, points, params, count);
    // The raw pointers stay in use for reading below; the owners free the arrays even if an ASSERT
    // leaves the test early.
    const std::unique_ptr<TPoint[]> ownPoints(points);
    const std::unique_ptr<double[]> ownParams(params);
    std::vector<Chord> chords;
    kArch.Flatten(kDefaultTolerance, 0, 1, Record, &chords);
    // n joined chords have n + 1 points: the start of the first chord plus the end of each.
    ASSERT_EQ(count, static_cast<int>(chords.size()) + 1);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(points[count - 1].x, 300);
    EXPECT_EQ(params[count - 1], 1);

    TPoint* dotPoints = nullptr;
    double* dotParams = nullptr;
    kDot.CollectPolyline(1, dotPoints, dotParams, count);
    // The start point is stored, but the zero-length chord adds no second one.
    EXPECT_EQ(count, 1);
    delete[] dotPoints;
    delete[] dotParams;

    const TBezier straight = Curve(0, 0, 3, 0, 7, 0, 10, 0);
    // Chords along a straight line add up to the same 10 however coarsely it is divided.
    for (double tolerance : {0.0, 0.1, 1.0, 50.0})
        EXPECT_DOUBLE_EQ(straight.Length(tolerance), 10);
    EXPECT_EQ(kDot.Length(0), 0);
    // Tolerances below the default flatten at the default.
    EXPECT_EQ(kQuarter.Length(0), kQuarter.Length(kDefaultTolerance));
    EXPECT_EQ(kQuarter.Length(0.1), kQuarter.Length(kDefaultTolerance));
    EXPECT_NE(kQuarter.Length(1), kQuarter.Length(kDefaultTolerance));
    // A quarter of the circumference is 100 * pi / 2, about 157.08; the slack covers both the
    // chords cutting corners and the cubic only approximating a circle.
    EXPECT_NEAR(kQuarter.Length(kDefaultTolerance), 100 * 1.5707963267948966, 0.1);

    // Starts away from the curve, so that a written result can be recognised.
    TSegment nearest({9, 9}, {9, 9});
    // The point lies 3 above the line, hence 9 for the square. The one chord is the entire curve,
    // so the nearest segment ends at x = 10.
    EXPECT_NEAR(straight.SquaredDistanceTo({5, 3}, &nearest, -1), 9, 1e-12);
    EXPECT_EQ(nearest.End().x, 10);
    // The peak is at (150, 75), 5 below the point, which gives 25. The segment output may be null.
    EXPECT_NEAR(kArch.SquaredDistanceTo({150, 80}, nullptr, 0.1), 25, 0.2);
    // Without a usable chord no distance is ever measured, and the result is the largest double.
    // Callers must not take it for a real distance.
    EXPECT_EQ(kDot.SquaredDistanceTo({0, 0}, &nearest, 1), std::numeric_limits<double>::max());
}

TEST(TBezierFlatten, ContainsPointAtTheToleranceBoundary)
{
    const TBezier straight = Curve(0, 0, 10, 0, 20, 0, 30, 0);
    const double tolerance = 0.25;
    double t = -1;
    // The tolerance is measured against the squared distance: with 0.25, a point about 0.5 away is
    // accepted and one about 0.707 away is not. The curve has x = 30t, so x = 15 gives t = 0.5.
    EXPECT_TRUE(straight.ContainsPoint({15, std::sqrt(tolerance + 1e-7)}, tolerance, &t));
    EXPECT_NEAR(t, 0.5, 1e-12);
    t = -1;
    EXPECT_FALSE(straight.ContainsPoint({15, std::sqrt(2 * (tolerance + 1e-7))}, tolerance, &t));
    // A miss leaves the caller's parameter as it was.
    EXPECT_EQ(t, -1);
    EXPECT_TRUE(straight.ContainsPoint({15, 0}, tolerance, nullptr));
    EXPECT_FALSE(kDot.ContainsPoint({4, 4}, 1, &t)) << "a single point has no chord";
    EXPECT_EQ(t, -1);
}

TEST(TBezierFlatten, CallbacksOnTheirOwn)
{
    // Length 1 remains and the chord is 4 long, so the target lies a quarter of the way from 0.5
    // to 0.75: 0.5 + 0.25 * 0.25 = 0.5625. Returning -1 ends the walk there.
    TLengthWalk walk;
    walk.remaining = 1;
    walk.previous = 0.5;
    EXPECT_EQ(StopAtLength(0, 0, 4, 0, 0.75, &walk), -1);
    EXPECT_DOUBLE_EQ(walk.result, 0.5625);
    walk = TLengthWalk{};
    // The chord of 4 is shorter than the 10 remaining, so 6 is carried over and the chord's end
    // parameter becomes the start for the next interpolation.
    walk.remaining = 10;
    EXPECT_EQ(StopAtLength(0, 0, 4, 0, 0.5, &walk), 0);
    EXPECT_DOUBLE_EQ(walk.remaining, 6);
    EXPECT_EQ(walk.previous, 0.5);

    // Centre (0, 0), radius 10, tolerance 0.5. Just the chord's end is tested: (99, 99) as a start
    // does no harm, 10.4 is within 0.5 of the radius and 10.6 is not.
    TCircleCheck circle{0, 0, 10, 0.5};
    EXPECT_EQ(IsOnCircle(99, 99, 10.4, 0, &circle), 0);
    EXPECT_EQ(IsOnCircle(0, 0, 10.6, 0, &circle), -1);

    const TPoint set[] = {{5, 1}, {5, 3}};
    TChordDeviation dev;
    dev.points = set;
    dev.pointCount = 2;
    dev.threshold = 0.5;
    // The nearer point, (5, 1), supplies the total of 1, which is above the threshold of 0.5 and
    // so counts as exceeding. The zero-length chord after it changes neither count nor total.
    EXPECT_EQ(AccumulateChordDeviation(0, 0, 10, 0, &dev), 0);
    EXPECT_EQ(AccumulateChordDeviation(1, 1, 1, 1, &dev), 0);
    EXPECT_EQ(dev.chordCount, 1);
    EXPECT_DOUBLE_EQ(dev.total, 1);
    EXPECT_EQ(dev.exceedCount, 1);

    TFlattenPoints counting;
    // A chord of 5e-8 is too short to count as a new point.
    EXPECT_EQ(CollectFlattenPoint(0, 0, 5e-8, 0, 1, &counting), 0);
    EXPECT_EQ(counting.count, 0);
    EXPECT_EQ(CollectFlattenPoint(0, 0, 1, 0, 1, &counting), 0);
    EXPECT_EQ(counting.count, 1);
}

TEST(TBezierQueries, LoopsAndTurningPoints)
{
    // Symmetric about (150, 0), so the bend changes direction at t = 0.5.
    const TBezier s = Curve(0, 0, 100, 100, 200, -100, 300, 0);
    EXPECT_FALSE(s.HasLoop()) << "an S has no loop";
    TPoint point;
    double t = -1;
    EXPECT_TRUE(s.FindTurningPoint(point, t));
    // Found at the resolution of the chain: within a chord or two of the inflection at 0.5.
    EXPECT_NEAR(t, 0.5, 0.07);
    EXPECT_NEAR(point.x, s.Evaluate(t).x, 1e-12);
    TBezier first;
    TBezier second;
    EXPECT_EQ(s.SplitAtTurn(first, second), 1);
    EXPECT_NEAR(first.P3().x, point.x, 1e-9);

    const TBezier loop = Curve(0, 0, 300, 300, -200, 300, 100, 0);
    EXPECT_TRUE(loop.HasLoop());
    EXPECT_FALSE(kArch.HasLoop());
    EXPECT_FALSE(kArch.FindTurningParameter(t)) << "turns one way";
    EXPECT_FALSE(Curve(0, 0, 1, 1, 2, -1, 3, 0).FindTurningParameter(t))
        << "a chain of three points or fewer";
    const TBezier untouched = Curve(9, 9, 9, 9, 9, 9, 9, 9);
    first = untouched;
    // Without a turn the split returns 0 and does not write the first output.
    EXPECT_EQ(kArch.SplitAtTurn(first, second), 0);
    EXPECT_EQ(first.P0().x, 9);
}

TEST(TBezierQueries, SubCurvesAndLengths)
{
    TBezier out;
    EXPECT_EQ(kArch.GetSubCurve(0, 1, out), 0);
    EXPECT_EQ(out.P1().x, 100);
    EXPECT_EQ(out.P3().x, 300);
    // Equal ends collapse the result to a point on the curve.
    kArch.GetSubCurve(0.4, 0.4, out);
    EXPECT_TRUE(out.IsPoint());
    EXPECT_NEAR(out.P0().y, kArch.Evaluate(0.4).y, 1e-12);
    kArch.GetSubCurve(0.25, 0.75, out);
    EXPECT_NEAR(out.P0().x, kArch.Evaluate(0.25).x, 1e-9);
    // The end is allowed 0.2 of slack, whereas the start must match to 1e-9.
    EXPECT_NEAR(out.P3().x, kArch.Evaluate(0.75).x, 0.2);
    EXPECT_NEAR(out.P3().y, kArch.Evaluate(0.75).y, 0.2);

    // Inner points at exact thirds make x = 10t, so length 4 is reached at t = 0.4.
    const TBezier straight = Curve(0, 0, 10.0 / 3, 0, 20.0 / 3, 0, 10, 0);
    double t = -1;
    EXPECT_EQ(straight.ParameterAtLength(t, 4, 0.1), 0);
    EXPECT_NEAR(t, 0.4, 1e-12);
    // The return value is 0 here too, so it does not tell a length past the end from one on the
    // curve; t is held at 1.
    EXPECT_EQ(straight.ParameterAtLength(t, 20, 0.1), 0);
    EXPECT_EQ(t, 1) << "beyond the curve's length";
}

TEST(TBezierQueries, NearestParameterArcAndStraight)
{
    double t = -1;
    EXPECT_EQ(kArch.NearestParameter(t, kArch.Evaluate(0.3), kDefaultTolerance), 1);
    EXPECT_NEAR(t, 0.3, 1e-3);
    t = -1;
    EXPECT_EQ(kArch.NearestParameter(t, {150, 200}, 1), 0);
    // Unlike ContainsPoint, a miss here overwrites the parameter, with 0.
    EXPECT_EQ(t, 0);
    t = -1;
    EXPECT_EQ(kDot.NearestParameter(t, {4, 4}, 1), 0);
    EXPECT_EQ(t, 0);

    TArc arc;
    EXPECT_TRUE(kQuarter.IsArc(&arc, 1));
    EXPECT_NEAR(arc.Radius(), 100, 0.1);
    EXPECT_NEAR(arc.Center().x, 0, 0.1);
    EXPECT_FALSE(kArch.IsArc(nullptr, 0.01));
    EXPECT_FALSE(Curve(0, 0, 1, 0, 2, 0, 3, 0).IsArc(nullptr, 1)) << "collinear: no arc";

    TSegment segment({9, 9}, {9, 9});
    // Inner points 0.1 off the line pass with a tolerance of 0.02, so the tolerance is not a plain
    // limit on their distance.
    EXPECT_TRUE(Curve(0, 0, 3, 0.1, 7, -0.1, 10, 0).IsStraight(&segment, 0.02));
    EXPECT_EQ(segment.End().x, 10);
    EXPECT_FALSE(Curve(0, 0, 7, 0, 3, 0, 10, 0).IsStraight(nullptr, 0.02)) << "inner points swapped";
    EXPECT_FALSE(Curve(0, 0, 7, 0, 3, 0, 0, 0).IsStraight(nullptr, 0.02)) << "P0 = P3";
    EXPECT_FALSE(kArch.IsStraight(nullptr, 0.02));
}

TEST(TBezierQueries, ClipToRectangle)
{
    std::vector<TBezier> pieces;
    EXPECT_EQ(kArch.ClipToRectangle(TRectangle(-10, -10, 400, 400), pieces, kDefaultTolerance), 1);
    ASSERT_EQ(pieces.size(), 1u) << "wholly inside: the whole curve";
    EXPECT_EQ(pieces[0].P1().x, 100);

    pieces.clear();
    const TBezier straight = Curve(0, 5, 5, 5, 15, 5, 20, 5);
    EXPECT_EQ(straight.ClipToRectangle(TRectangle(0, 0, 10, 10), pieces, 0.01), 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].P3().x, 10, 1e-6);

    // Entering and leaving within one chord: one piece between entry and exit.
    pieces.clear();
    // Here x = 30t - 10, so the curve enters at t = 1/3 and leaves at t = 2/3 while being flat
    // enough for a single chord.
    const TBezier through = Curve(-10, 5, 0, 5, 10, 5, 20, 5);
    EXPECT_EQ(through.ClipToRectangle(TRectangle(0, 0, 10, 10), pieces, 0.01), 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].P0().x, 0, 1e-3);
    EXPECT_NEAR(pieces[0].P3().x, 10, 1e-3);

    pieces.clear();
    EXPECT_EQ(kArch.ClipToRectangle(TRectangle(500, 500, 600, 600), pieces, 0.01), 0);
    EXPECT_EQ(kDot.ClipToRectangle(TRectangle(0, 0, 10, 10), pieces, 0.01), 0) << "a degenerate chord stops";
}

TEST(TBezierQueries, Crossings)
{
    int count = -1;
    // A non-null marker that is never dereferenced; it proves that the call resets the pointer to
    // null when nothing is found.
    double* params = reinterpret_cast<double*>(0x1);
    EXPECT_EQ(kArch.CrossingsWithLine(TSegment({0, 500}, {1, 500}), count, params, 0.1), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(params, nullptr);

    // The vertical through the chain joint at t = 0.5 is found on both chords.
    std::unique_ptr<TPoint[]> points(kArch.CrossingsWithLine(TSegment({150, 0}, {150, 1}), count, params, 1));
    std::unique_ptr<double[]> ownParams(params);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(params[0], 0.5);
    EXPECT_DOUBLE_EQ(params[1], 0.5);
    EXPECT_DOUBLE_EQ(points[0].y, 75);

    // A straight curve at y = 50 crosses the arch twice; the parameters are the arch's.
    const TBezier level = Curve(0, 50, 100, 50, 200, 50, 300, 50);
    // The call overwrites params while ownParams still holds the earlier array, which is freed by
    // the reset that follows.
    points.reset(level.CrossingsWithCurve(kArch, count, params, 0.01));
    ownParams.reset(params);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        const TPoint onArch = kArch.Evaluate(params[i]);
        EXPECT_NEAR(onArch.y, 50, 0.5);
        EXPECT_NEAR(onArch.x, points[i].x, 1);
    }
    // 300t(1 - t) = 50 gives t of about 0.211 and 0.789, which add up to 1 by symmetry.
    EXPECT_NEAR(params[0] + params[1], 1, 1e-6);

    // The arch reaches y = 50 near x = 63 and x = 237. The segment ends at x = 100 and so meets
    // the first alone; the one ending at x = 10 meets neither.
    points.reset(kArch.CrossingsWithSegment(TSegment({0, 50}, {100, 50}), count, params, 0.01));
    ownParams.reset(params);
    ASSERT_EQ(count, 1);
    EXPECT_LT(params[0], 0.5);
    EXPECT_NEAR(points[0].y, 50, 1e-9);
    points.reset(kArch.CrossingsWithSegment(TSegment({0, 50}, {10, 50}), count, params, 0));
    ownParams.reset(params);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
}

TEST(TArc, ThroughThreePointsInTheFourSweepCases)
{
    struct Row
    {
        TPoint a, b, c;
        double start, sweep;
    };
    const double pi = 3.141592653589793;
    // Both endpoints lie on a diameter, so the middle point alone decides the direction: through
    // (0, 1) from (1, 0) the sweep is positive, through (0, -1) negative.
    const Row rows[] = {
        {{1, 0}, {0, 1}, {-1, 0}, 0, pi},
        {{1, 0}, {0, -1}, {-1, 0}, 0, -(6.2831853072 - pi)},
        {{-1, 0}, {0, 1}, {1, 0}, pi, -pi},
        {{-1, 0}, {0, -1}, {1, 0}, pi, 6.2831853072 - pi},
    };
    for (const Row& row : rows) {
        const TArc arc(row.a, row.b, row.c);
        EXPECT_FALSE(arc.IsEmpty());
        EXPECT_NEAR(arc.Center().x, 0, 1e-12);
        EXPECT_NEAR(arc.Center().y, 0, 1e-12);
        EXPECT_NEAR(arc.Radius(), 1, 1e-12);
        EXPECT_NEAR(arc.Start(), row.start, 1e-12);
        // 1e-12 is tight enough to tell the rounded period 6.2831853072 from 2 * pi, which differs
        // by about 2e-11.
        EXPECT_NEAR(arc.Sweep(), row.sweep, 1e-12) << row.b.y << " " << row.a.x;
        TPoint end;
        EXPECT_NEAR(arc.GetEndPoint(end).x, row.c.x, 1e-9);
    }
    // The rounded period shows in the second case.
    EXPECT_NEAR(TArc({1, 0}, {0, -1}, {-1, 0}).Sweep(), -3.141592653610207, 1e-12);
}

TEST(TArc, PointsThatDefineNoArc)
{
    const TPoint triples[][3] = {
        {{0, 0}, {1, 1}, {2, 2}}, // collinear
        {{0, 0}, {0, 0}, {2, 2}}, // repeated
        {{1, 0}, {0, 1}, {1, 0}}, // start = end
    };
    for (const auto& t : triples) {
        const TArc arc(t[0], t[1], t[2]);
        EXPECT_TRUE(arc.IsEmpty());
        EXPECT_EQ(arc.Radius(), 0);
        // An empty arc still carries a full period as its sweep, so a nonzero sweep does not mean
        // there is an arc.
        EXPECT_EQ(arc.Sweep(), 6.2831853072);
        EXPECT_EQ(arc.Start(), 0);
    }
    // Start = end: both chords lie on one line, so do their bisectors; the arc is unchanged.
    TArc working;
    EXPECT_FALSE(working.SetThroughPoints({1, 0}, {0, 1}, {1, 0}));
    EXPECT_EQ(working.Radius(), 0);
    // Two points 5e-8 apart in angle (but 5e-7 apart): false at the angle test,
    // with centre, radius and start already replaced and the sweep kept.
    EXPECT_FALSE(working.SetThroughPoints({10, 0}, {10 * std::cos(5e-8), 10 * std::sin(5e-8)}, {-10, 0}));
    EXPECT_NEAR(working.Radius(), 10, 1e-6);
    EXPECT_EQ(working.Sweep(), 6.2831853072);
}

TEST(TArc, PartsEndsTransformAndEmptiness)
{
    // The sweep comes before the start angle. The end angle is 6 + 1 = 7, brought back by one
    // rounded period to about 0.717.
    TArc arc({0, 0}, 1, TAngle(1.0), TAngle(6.0));
    TPoint end;
    arc.GetEndPoint(end);
    EXPECT_DOUBLE_EQ(end.x, std::cos(7.0 - 6.2831853072));
    const TArc unnormalised({0, 0}, 2, TAngle(1.0), TAngle(-1.0));
    const std::unique_ptr<TArc> clone(unnormalised.Clone());
    // The start of -1 is kept as given, by the constructor and by the copy, instead of being
    // shifted into 0 to one period.
    EXPECT_EQ(clone->Start(), -1.0);
    TPoint start;
    EXPECT_DOUBLE_EQ(clone->GetStartPoint(start).y, 2 * std::sin(-1.0));

    TMatrix move{1, 0, 0, 1, 5, 5};
    // An arc refuses the transformation with -1 and keeps its centre, so callers must check the
    // result.
    EXPECT_EQ(arc.Transform(move), -1);
    EXPECT_EQ(arc.Center().x, 0);
    TPathPoint points[4];
    // An arc yields no path points: the count is 0, with or without a buffer, and the allocating
    // variant returns null.
    EXPECT_EQ(arc.GetPathPoints(points), 0);
    EXPECT_EQ(arc.GetPathPoints(nullptr), 0);
    int count = -1;
    EXPECT_EQ(arc.NewPathPoints(count), nullptr);
    EXPECT_EQ(count, 0);

    // A radius of 1e-7 still counts as empty and 2e-7 does not. A sweep of 5e-8 makes the arc
    // empty whatever its radius.
    EXPECT_TRUE(TArc({0, 0}, 1e-7, TAngle(1.0), TAngle(0.0)).IsEmpty());
    EXPECT_TRUE(TArc({0, 0}, 5, TAngle(5e-8), TAngle(0.0)).IsEmpty());
    EXPECT_FALSE(TArc({0, 0}, 2e-7, TAngle(1.0), TAngle(0.0)).IsEmpty());
    EXPECT_EQ(arc.GetClassInfo()->className, "TArc");
}

} // namespace
