/*
 * Checks line and segment geometry, rounding to integers and the drawing of lines into point
 * lists, mostly through tables of cases with exact expected values. A line is a*x + b*y + c = 0
 * and carries slope and intercept beside it, with slope -1 standing for a vertical line. Norm and
 * direction are derived on request by ComputeNorm and ComputeAngle and are lost again when a
 * setter runs, so the order of calls matters. Segments add end points and their bounding box to
 * the line tests.
 */
#include "libs/utilities/NLine.h"
#include "libs/utilities/NSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Coefficients
{
    double a, b, c, slope, intercept;
};

void ExpectLine(const NLine& line, const Coefficients& e)
{
    // Starts at 9, a value no case expects, so a coefficient that is not written is noticed.
    double a = 9, b = 9, c = 9;
    line.GetCoefficients(&a, &b, &c);
    EXPECT_DOUBLE_EQ(a, e.a);
    EXPECT_DOUBLE_EQ(b, e.b);
    EXPECT_DOUBLE_EQ(c, e.c);
    EXPECT_DOUBLE_EQ(line.GetSlope(), e.slope);
    EXPECT_DOUBLE_EQ(line.GetIntercept(), e.intercept);
}

TEST(NLine, Setters)
{
    struct Case
    {
        const char* name;
        NLine line;
        Coefficients expected;
    };
    // Slope 2 and intercept 1 give y = 2x + 1, stored as -2x + y - 1 = 0. Coefficients 2, 4, 8
    // give slope -2/4 = -0.5 and intercept -8/4 = -2; with b = 0 both become -1 instead of
    // dividing by zero.
    const Case cases[] = {
        {"points on the diagonal", NLine(0.0, 0.0, 2.0, 2.0), {-1, 1, 0, 1, 0}},
        {"points on a vertical", NLine(1.0, 0.0, 1.0, 5.0), {1, 0, -1, -1, -1}},
        {"points on a horizontal", NLine(0.0, 3.0, 5.0, 3.0), {0, 1, -3, 0, 3}},
        {"slope -1 is vertical", NLine(-1.0, 4.0), {1, 0, -4, -1, 4}},
        {"slope 2", NLine(2.0, 1.0), {-2, 1, -1, 2, 1}},
        {"coefficients", NLine(2.0, 4.0, 8.0), {2, 4, 8, -0.5, -2}},
        {"coefficients, b 0", NLine(2.0, 0.0, 8.0), {2, 0, 8, -1, -1}},
        {"default", NLine(), {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLine(c.line, c.expected);
    }
    NLine sp;
    // The intercept follows from the point: 1 - 2 * 1 = -1. Here it is a real value, not the mark
    // of a vertical line.
    sp.SetSlopeAndPoint(2, 1, 1);
    ExpectLine(sp, {-2, 1, 1, 2, -1});
    // Slope -1 makes the vertical x = 3, so the 7 has no influence. The intercept becomes -1,
    // while the constructor with slope -1 above keeps the 4 it was given.
    sp.SetSlopeAndPoint(-1, 3, 7);
    ExpectLine(sp, {1, 0, -3, -1, -1});
}

TEST(NLine, Evaluation)
{
    const NLine diagonal(0.0, 0.0, 2.0, 2.0);
    EXPECT_DOUBLE_EQ(diagonal.YAtX(3), 3);
    EXPECT_DOUBLE_EQ(diagonal.XAtY(5), 5);
    const NLine vertical(1.0, 0.0, 1.0, 5.0);
    for (double y : {-3.0, 0.0, 42.0})
        EXPECT_DOUBLE_EQ(vertical.XAtY(y), 1);
    // A vertical line has no single y, so -1 is returned even for the x it runs through.
    EXPECT_DOUBLE_EQ(vertical.YAtX(1), -1);
    const NLine vertical4(-1.0, 4.0);
    EXPECT_DOUBLE_EQ(vertical4.XAtY(10), 4) << "x = 4, not y = -x + 4";
    EXPECT_DOUBLE_EQ(NLine(0.0, 3.0, 5.0, 3.0).XAtY(3), -1) << "a horizontal line has no x";

    // Tolerance along the axis the line is less steep against; bounds inclusive.
    const NLine flat(0.5, 0.0);
    // At x = 2 the line has y = 1, so 1.25 is exactly 0.25 away and still counts. These numbers
    // are exact in binary, so rounding does not decide the result.
    EXPECT_TRUE(flat.ContainsPoint(2, 1.25, 0.25));
    EXPECT_FALSE(flat.ContainsPoint(2, 1.3, 0.25));
    const NLine steep(4.0, 0.0);
    // At y = 4 the line has x = 1 and the point is 0.25 off. Measured along y it would be 5 - 4 =
    // 1 off and fail.
    EXPECT_TRUE(steep.ContainsPoint(1.25, 4, 0.25));
    EXPECT_FALSE(steep.ContainsPoint(1.3, 4, 0.25));
    EXPECT_TRUE(vertical.ContainsPoint(1.5, 100, 0.5));
    EXPECT_TRUE(NLine(0.0, 3.0, 5.0, 3.0).ContainsPoint(-100, 2.5, 0.5));
    EXPECT_FALSE(NLine().ContainsPoint(0, 0, 1)) << "a = b = 0 is no line";
}

TEST(NLine, DerivedValues)
{
    NLine axis(0.0, 1.0, 0.0);
    EXPECT_EQ(axis.DistanceToPoint(3, 4), 0) << "0 before ComputeNorm";
    EXPECT_DOUBLE_EQ(axis.ComputeNorm(), 1);
    EXPECT_DOUBLE_EQ(axis.DistanceToPoint(3, 4), 4);
    // The coefficients are the same as before, yet the norm is dropped and has to be computed
    // again.
    axis.SetCoefficients(0, 1, 0);
    EXPECT_EQ(axis.DistanceToPoint(3, 4), 0) << "every setter resets the norm";

    NLine diagonal(1.0, 0.0);
    diagonal.ComputeAngle();
    EXPECT_NEAR(diagonal.GetAngle(), 0.7853981634, 1e-9);
    double x = 0, y = 0;
    // The direction at 45 degrees is about (0.707, 0.707); times the square root of 2 it leads
    // from the origin to (1, 1).
    diagonal.PointAtDistance(0, 0, std::sqrt(2.0), &x, &y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    diagonal.SetSlopeIntercept(1, 0);
    diagonal.PointAtDistance(0, 0, 2, &x, &y);
    EXPECT_DOUBLE_EQ(x, 2) << "direction reset to (1, 0)";
    EXPECT_DOUBLE_EQ(y, 0);

    NLine up(-1.0, 0.0);
    up.ComputeAngle();
    // The expected value is pi/2 rounded to ten decimals. The full value differs by about 5e-12,
    // which EXPECT_DOUBLE_EQ would reject.
    EXPECT_DOUBLE_EQ(up.GetAngle(), 1.5707963268);
    up.PointAtDistance(1, 1, 3, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 4);

    // AngleTo wraps the difference into [-pi/2, pi/2].
    NLine a(std::tan(1.4), 0.0), b(std::tan(-1.4), 0.0), c(std::tan(0.3), 0.0);
    a.ComputeAngle();
    b.ComputeAngle();
    c.ComputeAngle();
    // The angle is the other line's minus this one's: -1.4 - 1.4 = -2.8 lies below -pi/2, so pi is
    // added. For c the difference of -1.1 is in range and stays.
    EXPECT_NEAR(a.AngleTo(b), -2.8 + 3.1415926536, 1e-9);
    EXPECT_NEAR(b.AngleTo(a), 2.8 - 3.1415926536, 1e-9);
    EXPECT_NEAR(a.AngleTo(c), 0.3 - 1.4, 1e-9);

    // Exactly a right angle stays as it is in both directions; a little more folds.
    NLine vertical(2.0, 0.0, 2.0, 1.0), horizontal(0.0, 3.0), falling(std::tan(-0.25), 0.0);
    vertical.ComputeAngle();
    horizontal.ComputeAngle();
    falling.ComputeAngle();
    EXPECT_EQ(horizontal.AngleTo(vertical), 1.5707963268);
    EXPECT_EQ(vertical.AngleTo(horizontal), -1.5707963268);
    // 1.5708 + 0.25 = 1.8208 is more than pi/2, so pi is taken off and about -1.3208 remains.
    EXPECT_NEAR(falling.AngleTo(vertical), 1.5707963268 + 0.25 - 3.1415926536, 1e-9);
    EXPECT_NEAR(vertical.AngleTo(falling), -1.5707963268 - 0.25 + 3.1415926536, 1e-9);
}

TEST(NLine, Intersections)
{
    // -7 is no expected result, so it shows whether the outputs were written.
    double x = -7, y = -7;
    EXPECT_EQ(NLine(1.0, 0.0).Intersect(NLine(0.0, 2.0), &x, &y), NLine::kCross);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
    x = y = -7;
    EXPECT_EQ(NLine(1.0, 0.0).Intersect(NLine(1.0, 5.0), &x, &y), NLine::kParallel);
    EXPECT_EQ(x, -7) << "not written";
    EXPECT_EQ(NLine(1.0, 5.0).Intersect(NLine(1.0, 5.0), &x, &y), NLine::kSameLine);
    // Two vertical lines set through points carry slope and intercept -1.
    EXPECT_EQ(NLine(1.0, 0.0, 1.0, 5.0).Intersect(NLine(3.0, 0.0, 3.0, 5.0), &x, &y), NLine::kSameLine);
    // A vertical line (a = 1, b = 0) against a horizontal one.
    EXPECT_EQ(NLine(2.0, 0.0, 2.0, 1.0).Intersect(NLine(0.0, 3.0, 1.0, 3.0), &x, &y), NLine::kCross);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 3);
    // A horizontal line (a = 0) against a sloped one.
    EXPECT_EQ(NLine(0.0, 3.0, 1.0, 3.0).Intersect(NLine(1.0, 0.0), &x, &y), NLine::kCross);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 3);
}

TEST(NSegment, Intersections)
{
    struct Case
    {
        const char* name;
        NSegment first;
        NSegment second;
        // 0 is a crossing, 1 the same line and 2 parallel. 0x8000 is a flag that can be added to
        // these, as in 0x8001 for the same segment with its end points swapped.
        int32_t code;
    };
    // In "crossing outside" the lines meet at (1, 1), a corner of the first box but left of the
    // second, which starts at x = 2. Touching at (2, 2) counts as a crossing because the box edges
    // are included.
    const Case cases[] = {
        {"crossing", NSegment(0, 0, 2, 2), NSegment(0, 2, 2, 0), 0},
        {"crossing outside", NSegment(0, 0, 1, 1), NSegment(2, 0, 3, -1), 0x8000},
        {"same segment", NSegment(0, 0, 2, 1), NSegment(0, 0, 2, 1), 1},
        {"end points swapped", NSegment(0, 0, 2, 1), NSegment(2, 1, 0, 0), 0x8001},
        {"parallel", NSegment(0, 0, 2, 1), NSegment(0, 1, 2, 2), 2},
        {"touching at an end point", NSegment(0, 0, 2, 2), NSegment(2, 2, 4, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 0, y = 0;
        EXPECT_EQ(c.first.IntersectSegment(c.second, &x, &y), c.code);
    }
    double x = 0, y = 0;
    NSegment(0, 0, 2, 2).IntersectSegment(NSegment(0, 2, 2, 0), &x, &y);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    // Against a line only this segment's box counts.
    const NSegment short1(0, 0, 1, 1);
    EXPECT_EQ(short1.Intersect(NLine(0.0, 0.5), &x, &y), 0);
    // The lines meet at (3, 3), beyond the box from 0 to 1. The point is still written, which the
    // next check relies on.
    EXPECT_EQ(short1.Intersect(NLine(0.0, 3.0), &x, &y), 0x8000);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_EQ(short1.Intersect(NLine(1.0, 2.0), &x, &y), 2);
    // Through the base class the segment's own rule applies.
    const NLine& asLine = short1;
    EXPECT_EQ(asLine.Intersect(NLine(0.0, 3.0), &x, &y), 0x8000);
}

TEST(NSegment, PointsAndBounds)
{
    // The end points run right to left and upwards, so they must come back in the order given
    // while the bounds are sorted per axis.
    const NSegment s(3, -1, 1, 4);
    double x1, y1, x2, y2;
    s.GetEndpoints(&x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{3, -1, 1, 4}));
    double minX, minY, maxX, maxY;
    s.GetBounds(&minX, &minY, &maxX, &maxY);
    EXPECT_EQ((std::vector<double>{minX, minY, maxX, maxY}), (std::vector<double>{1, -1, 3, 4}));
    const NSegment d(0, 0, 2, 2);
    EXPECT_TRUE(d.IsOnSegment(1, 1, 0));
    // The tolerance also extends the ends, so 2.1 is accepted for an end at 2.
    EXPECT_TRUE(d.IsOnSegment(2.1, 2.1, 0.1));
    EXPECT_FALSE(d.IsOnSegment(3, 3, 0.1)) << "on the line, beyond the end";
    EXPECT_FALSE(d.IsOnSegment(1, 1.5, 0.1));
    const NSegment zero;
    zero.GetBounds(&minX, &minY, &maxX, &maxY);
    EXPECT_EQ(maxY, 0);
}

TEST(NLine, ClassRecords)
{
    const NSegment s(0, 0, 1, 1);
    EXPECT_EQ(s.GetClassInfo(), NSegment::GetThisClass());
    EXPECT_EQ(NSegment::GetThisClass()->className, "NSegment");
    EXPECT_EQ(NLine::GetThisClass()->className, "NLine");
    // IsKindOf looks upwards from the object's own class: a segment is a line and a base object,
    // but a plain line is not a segment.
    EXPECT_TRUE(s.IsKindOf(NLine::GetThisClass()));
    EXPECT_TRUE(s.IsKindOf(NBaseObject::GetThisClass()));
    EXPECT_FALSE(NLine().IsKindOf(NSegment::GetThisClass()));
    // Neither class can be created through its record; the answer is null.
    EXPECT_EQ(NClassInfo::CreateObject(NLine::GetThisClass()), nullptr);
    EXPECT_EQ(NClassInfo::CreateObject(NSegment::GetThisClass()), nullptr);
}

TEST(RoundToInt, HalvesAwayFromZero)
{
    struct Case
    {
        double x;
        int32_t expected;
    };
    // Results outside the 32-bit range, and NaN, give the smallest int32_t. That value is also the
    // proper result for -2147483648.4, so it alone does not prove a failure.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-0.5, -1},
        {0.49, 0},
        {0.5, 1},
        {-0.49, 0},
        {1e9, 1000000000},
        {2147483647.4, 2147483647},
        {2147483647.5, std::numeric_limits<int32_t>::min()}, // rounds to one past the range
        {-2147483648.4, -2147483647 - 1},
        {-2147483648.5, std::numeric_limits<int32_t>::min()},
        {1e10, std::numeric_limits<int32_t>::min()},
        {std::nan(""), std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST(Rasterize, PointsAndCapacity)
{
    struct Case
    {
        // Arguments come as h before v, while the output pairs are v before h.
        int32_t h0, v0, h1, v1;
        std::vector<int32_t> pairs; // v, h
    };
    // The point count is the longer side plus one: 3 across and 1 down gives 4 points, with v
    // stepping halfway. The second case is the first reversed and yields the same points
    // backwards.
    const Case cases[] = {
        {0, 0, 3, 1, {0, 0, 0, 1, 1, 2, 1, 3}}, {3, 1, 0, 0, {1, 3, 1, 2, 0, 1, 0, 0}},
        {0, 0, 1, 3, {0, 0, 1, 0, 2, 1, 3, 1}}, {5, 5, 5, 5, {5, 5}},
        {0, 0, -2, 2, {0, 0, 1, -1, 2, -2}},    {-1, 4, -1, 1, {4, -1, 3, -1, 2, -1, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h0 << "," << c.v0 << " -> " << c.h1 << "," << c.v1);
        const int32_t n = static_cast<int32_t>(c.pairs.size() / 2);
        // Two places more than needed, filled with 77, so that a write past the last pair is
        // caught below.
        std::vector<int32_t> out(c.pairs.size() + 2, 77);
        EXPECT_EQ(RasterizeLine(out.data(), n, c.h0, c.v0, c.h1, c.v1), n);
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 2 * n), c.pairs);
        EXPECT_EQ(out[2 * n], 77);

        std::vector<int16_t> out16(c.pairs.size(), 77);
        // This variant returns 0 for success and -1 for refusal, while the Count variant returns
        // the number of points and 0 for refusal. Capacity is counted in pairs, not in single
        // values.
        EXPECT_EQ(RasterizeLine16(out16.data(), n, c.h0, c.v0, c.h1, c.v1), 0);
        EXPECT_EQ(std::vector<int32_t>(out16.begin(), out16.end()), c.pairs);
        EXPECT_EQ(RasterizeLine16Count(out16.data(), n, c.h0, c.v0, c.h1, c.v1), n);

        // One place short: refused, nothing written.
        std::vector<int32_t> shortOut(c.pairs.size(), 77);
        EXPECT_EQ(RasterizeLine(shortOut.data(), n - 1, c.h0, c.v0, c.h1, c.v1), 0);
        EXPECT_EQ(RasterizeLine16(out16.data(), n - 1, c.h0, c.v0, c.h1, c.v1), -1);
        EXPECT_EQ(RasterizeLine16Count(out16.data(), n - 1, c.h0, c.v0, c.h1, c.v1), 0);
        EXPECT_EQ(shortOut, std::vector<int32_t>(c.pairs.size(), 77));
    }
    // 16-bit pairs keep the low halves.
    int16_t low[4];
    EXPECT_EQ(RasterizeLine16Count(low, 2, 0x10000, 0, 0x10001, 0), 2);
    // Places 1 and 3 hold the h values: 0x10000 keeps 0 and 0x10001 keeps 1.
    EXPECT_EQ(low[1], 0);
    EXPECT_EQ(low[3], 1);
    // A run longer than 32 bits can count is refused, not overflowed.
    int32_t tiny[2];
    EXPECT_EQ(RasterizeLine(tiny, 1, INT32_MIN, 0, INT32_MAX, 0), 0);
}

} // namespace
