/*
 * Pins down the helpers for angles, vectors, joins and polygons, mainly with tables of inputs and
 * literal results. Angles are radians with a period of 6.2831853072, and many cases sit just
 * inside or just outside a tolerance of about 1e-7, so the literals need all their digits. Where a
 * call can fail, the tests check both the returned code and that the output was left alone.
 */
#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TAngle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GeomAngles, NormalizeUsesTheTenDigitPeriod)
{
    // A negative angle within the tolerance comes back unchanged instead of jumping to the far end
    // of the range.
    EXPECT_EQ(NormalizeAngle(-5e-8), -5e-8);
    // With the full-precision period this would be 6.28318510718...
    EXPECT_NEAR(NormalizeAngle(-2e-7), 6.2831851072, 1e-15);
    EXPECT_DOUBLE_EQ(NormalizeAngle(kAnglePeriod), 0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(7), 7 - 6.2831853072);
    EXPECT_DOUBLE_EQ(NormalizeAngle(-1), 6.2831853072 - 1);
    // The second argument decides whether the constructor normalizes: 1 lifts -1 into the period,
    // 0 stores it as given.
    EXPECT_DOUBLE_EQ(TAngle(-1, 1).Value(), 6.2831853072 - 1);
    EXPECT_DOUBLE_EQ(TAngle(-1, 0).Value(), -1);
    EXPECT_EQ(kAngle90.Value(), 1.5707963268);
    EXPECT_EQ(kAngle180.Value(), 3.1415926536);
    EXPECT_EQ(kAngle270.Value(), 4.7123889804);
    EXPECT_EQ(kAngle0.Value(), 0);
}

TEST(GeomAngles, QuadrantsHalvesComplementsAndMirrors)
{
    struct Row
    {
        double angle;
        int quadrant;
        int half;
    };
    // Boundaries give way 1e-7 early: 1.5707962268 is that far below the quarter turn and already
    // counts as quadrant 2, while 1.5707962 is 1.268e-7 below and stays in 1. Negative angles
    // beyond the tolerance are not normalized first, so -0.5 gives quadrant 3 although its
    // equivalent 5.78 would give 4.
    const Row rows[] = {
        {-1e-7, 1, 1},         {-2e-7, 3, -1},       {0, 1, 1},
        {1.5707962, 1, 1},     {1.5707962268, 2, 1}, {3.1415925, 2, 1},
        {3.1415925536, 3, -1}, {4.7123888, 3, -1},   {4.7123888804, 4, -1},
        {6.2, 4, -1},          {-0.5, 3, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AngleQuadrant(&row.angle), row.quadrant) << row.angle;
        EXPECT_EQ(AngleHalfSign(&row.angle), row.half) << row.angle;
    }
    double out = 0;
    const double a = 0.5;
    EXPECT_EQ(AngleComplementInQuadrant(&a, &out), &out);
    EXPECT_DOUBLE_EQ(out, 1.5707963268 - 0.5);
    const double b = 2;
    AngleComplementInQuadrant(&b, &out);
    EXPECT_DOUBLE_EQ(out, 3.1415926536 - 2);
    EXPECT_EQ(MirrorAngle(&a, &out), &out);
    EXPECT_DOUBLE_EQ(out, 3.1415926536 - 0.5);
    // 4 is taken from the whole period, giving 2.2831853072, where 0.5 was taken from half of it.
    const double c = 4;
    MirrorAngle(&c, &out);
    EXPECT_DOUBLE_EQ(out, 6.2831853072 - 4);
}

TEST(GeomAngles, RangesOpenPlainAndClosedWrapped)
{
    struct Row
    {
        double a, start, end;
        int in;
    };
    // In the last row the range is tested as a plain one, and 0.1 fails because it is not above
    // the start.
    const Row rows[] = {
        {0.1, 6.0, 0.5, 1},                              // wrapped through 0
        {0.5, 6.0, 0.5, 1},                              // the wrapped range holds its end
        {6.0, 6.0, 0.5, 1},                              // and its start
        {3.0, 6.0, 0.5, 0},                              // outside the wrapped range
        {0.5, 0.1, 0.5, 0},                              // the plain range is open at its end
        {0.1, 0.1, 0.5, 0},                              // and its start
        {0.3, 0.1, 0.5, 1}, {0.1, 6.2831852072, 0.5, 0}, // a start at the period's end does not wrap
    };
    for (const Row& row : rows)
        EXPECT_EQ(AngleInRange(&row.a, &row.start, &row.end), row.in)
            << row.a << " in " << row.start << ".." << row.end;
}

TEST(GeomAngles, VectorsAndBisectors)
{
    // The two functions measure in opposite senses: the same pair gives three quarters of a turn
    // here and one quarter from AngleFromTo.
    EXPECT_NEAR(AngleBetween({1, 0}, {0, 1}), 6.2831853072 - 1.5707963267948966, 1e-9);
    EXPECT_NEAR(AngleFromTo({1, 0}, {0, 1}), 1.5707963267948966, 1e-12);
    EXPECT_EQ(AngleBetween({0, 0}, {0, 1}), 0);
    EXPECT_EQ(AngleFromTo({1, 0}, {5e-8, 0}), 0);

    TPoint v{3, 4};
    EXPECT_EQ(NormalizeVector(v), 1);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    // The length is about 7e-8, so the vector stays as it was and only the returned 0 tells the
    // caller.
    TPoint tiny{5e-8, 5e-8};
    EXPECT_EQ(NormalizeVector(tiny), 0);
    EXPECT_EQ(tiny.x, 5e-8);

    TPoint out{9, 9};
    // Opposite directions cancel out and have no sum to normalize; the result is then a
    // perpendicular of the first vector.
    EXPECT_EQ(Bisector({1, 0}, {-1, 0}, out), 0);
    EXPECT_DOUBLE_EQ(out.x, 0);
    EXPECT_DOUBLE_EQ(out.y, -1);
    EXPECT_EQ(Bisector({2, 0}, {0, 3}, out), 0);
    EXPECT_NEAR(out.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(out.y, std::sqrt(0.5), 1e-12);
    out = {9, 9};
    EXPECT_EQ(Bisector({0, 0}, {0, 3}, out), -1);
    EXPECT_EQ(out.x, 9);

    TPoint turned;
    EXPECT_EQ(RotatePoint({1, 0}, turned, -kQuarterTurn), &turned);
    EXPECT_NEAR(turned.x, 0, 1e-9);
    EXPECT_NEAR(turned.y, -1, 1e-9);
    PointTowards({0, 0}, out, {3, 4}, 10);
    EXPECT_DOUBLE_EQ(out.x, 6);
    EXPECT_DOUBLE_EQ(out.y, 8);
    // The target is too close to give a direction, so out receives the target itself and not a
    // point 10 away.
    PointTowards({1, 1}, out, {1 + 5e-8, 1}, 10);
    EXPECT_DOUBLE_EQ(out.x, 1 + 5e-8);
}

TEST(GeomAngles, ClassifyJoin)
{
    struct Row
    {
        TPoint a, b, c;
        double tolerance;
        int join;
    };
    // The first row's lengths are 1 and about 1.00005, which still count as equal.
    const Row rows[] = {
        {{0, 0}, {1, 0}, {2, 0.01}, 1, 2},   // nearly straight, equal lengths: symmetric
        {{0, 0}, {1, 0}, {3, 0}, 1, 1},      // straight, lengths 1 and 2: smooth
        {{0, 0}, {1, 0}, {1, 1}, 1, 0},      // a corner
        {{0, 0}, {1, 0}, {1, 0}, 1, 0},      // degenerate
        {{0, 0}, {1, -0.001}, {2, 0}, 1, 0}, // either side of angle 0: no wrap-around
    };
    for (const Row& row : rows)
        EXPECT_EQ(ClassifyJoin(row.a, row.b, row.c, row.tolerance), row.join) << row.c.x << "," << row.c.y;
}

TEST(GeomAngles, PointInPolygonNeedsAClosedPolygon)
{
    const TPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(IsClosedPolygon(square, 5), 1);
    EXPECT_EQ(PointInPolygon({5, 5}, square, 5), 1);
    EXPECT_EQ(PointInPolygon({15, 5}, square, 5), 0);
    EXPECT_EQ(PointInPolygon({5, 5}, square, 4), 0) << "4 points, not closed";
    const TPoint triangle[] = {{0, 0}, {10, 0}, {0, 0}};
    EXPECT_EQ(PointInPolygon({1, 0}, triangle, 3), 0) << "3 points are too few";
    const TPoint notched[] = {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}, {0, 0}};
    // At y = 8 the notch's sides are at x = 1.25 and 8.75, so a ray to the right from (5, 8)
    // crosses two edges, while one from (5, 1) crosses a single edge.
    EXPECT_EQ(PointInPolygon({5, 8}, notched, 6), 0);
    EXPECT_EQ(PointInPolygon({5, 1}, notched, 6), 1);
}

} // namespace
