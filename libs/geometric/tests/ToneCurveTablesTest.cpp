/*
 * Checks the code that turns a few curve points into full lookup tables, together with the
 * interpolation and blending functions around it. The spline tests rebuild the expected curve from
 * TBezier and compare it with the table entry by entry, or surround the table with marker values
 * to catch stray writes. The kernel tests use small inputs whose results can be worked out by
 * hand, chosen to show whether a function rounds or truncates, and where its branches change.
 * Several tests reuse one table from call to call, so the order of calls inside them matters.
 */
#include "libs/geometric/ToneCurveTables.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/ToneCurveInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The 16-bit table of a three-point curve whose first interval has the given width.
std::vector<uint16_t> Table16(uint16_t width)
{
    // The sums are of type int, and narrowing them inside braces would not compile without the
    // casts.
    const uint16_t xs[] = {1000, static_cast<uint16_t>(1000 + width),
                           static_cast<uint16_t>(1000 + 2 * width)};
    // A steep rise followed by a nearly flat one bends the first interval strongly. On a straight
    // curve all chord counts would read alike and the test could not tell them apart.
    const uint16_t ys[] = {1000, 40000, 42000};
    // The fill of 7 marks entries that were not written; the curve itself runs from 1000 to 42000.
    std::vector<uint16_t> out(65536, 7);
    SplineTable16(xs, ys, 3, out.data());
    return out;
}

// The reading of the polyline through `chords` uniform steps of the first interval's curve.
double ChainAt(int chords, uint16_t width, double x)
{
    const uint16_t xs[] = {1000, static_cast<uint16_t>(1000 + width),
                           static_cast<uint16_t>(1000 + 2 * width)};
    const uint16_t ys[] = {1000, 40000, 42000};
    const TBezier curve(xs, ys, 3, 0);
    TPoint previous = curve.P0();
    for (int k = 1; k <= chords; ++k) {
        // Dividing as double matters, since integer division would give 0 for each step but the
        // last.
        const TPoint next = curve.Evaluate(static_cast<double>(k) / chords);
        // Finds the chord whose inputs enclose x and reads it as a straight line. An x that no
        // chord covers gives -1, which is far from the curve's values.
        if (previous.x <= x && x <= next.x)
            return previous.y + (x - previous.x) * (next.y - previous.y) / (next.x - previous.x);
        previous = next;
    }
    return -1;
}

} // namespace

TEST(SplineTable16, ChordCountFollowsTheIntervalWidth)
{
    // Widths below 16 take one chord; from 16 on, width / 8 chords.
    const struct
    {
        uint16_t width;
        int chords;
        // A wrong chord count whose polyline must be distinguishable from the table, so that the
        // tolerance of 1 cannot hide a mistake. For width 80 the right count is 80 / 8 = 10, and 9
        // is its neighbour.
        int other;
    } cases[] = {{15, 1, 2}, {16, 2, 1}, {80, 10, 9}};
    for (const auto& c : cases) {
        const std::vector<uint16_t> out = Table16(c.width);
        bool differsFromOther = false;
        for (int j = 1000; j <= 1000 + c.width; ++j) {
            // Within one step of truncation: the crossing is computed as a line intersection.
            EXPECT_NEAR(out[static_cast<size_t>(j)], ChainAt(c.chords, c.width, j), 1)
                << "width " << c.width << " entry " << j;
            // One entry more than 2 away is enough. Near the ends of the interval the two
            // polylines meet, so not all entries can differ.
            if (std::fabs(out[static_cast<size_t>(j)] - ChainAt(c.other, c.width, j)) > 2)
                differsFromOther = true;
        }
        EXPECT_TRUE(differsFromOther) << "width " << c.width;
        // Outside the points nothing is written.
        EXPECT_EQ(out[999], 7);
        EXPECT_EQ(out[static_cast<size_t>(1001 + 2 * c.width)], 7);
    }
}

TEST(SplineTable16, EndIntervalsHaveNoOuterHandle)
{
    const uint16_t xs[] = {0, 100, 200, 300};
    const uint16_t ys[] = {0, 500, 300, 900};
    // Four points give the intervals 0 to 2. In the first one the handle next to the outer point
    // falls together with that point, and in the last one the same happens on the other side.
    const TBezier first(xs, ys, 4, 0);
    EXPECT_EQ(first.P1().x, first.P0().x);
    EXPECT_EQ(first.P1().y, first.P0().y);
    EXPECT_NE(first.P2().x, first.P3().x);
    const TBezier last(xs, ys, 4, 2);
    EXPECT_EQ(last.P2().x, last.P3().x);
    EXPECT_EQ(last.P2().y, last.P3().y);
    EXPECT_NE(last.P1().x, last.P0().x);
    // Inner handles stay inside the interval and the 16-bit range.
    const uint16_t steep[] = {0, 10, 20};
    // The peak in the middle is at the top of the 16-bit range, so a handle above it could not be
    // stored in the table.
    const uint16_t high[] = {0, 65535, 0};
    const TBezier middle(steep, high, 3, 0);
    EXPECT_GE(middle.P2().x, 0);
    EXPECT_LE(middle.P2().x, 10);
    EXPECT_LE(middle.P2().y, 65535);
}

TEST(SplineTable16, ReadsEveryInputOfThePoints)
{
    // A straight curve reads as the straight line through its points.
    const uint16_t xs[] = {0, 32768, 65535};
    const uint16_t ys[] = {0, 32768, 65535};
    std::vector<uint16_t> out(65536, 1);
    SplineTable16(xs, ys, 3, out.data());
    // 255 steps of 257 make exactly 65535, so the last entry is among the samples.
    for (int j = 0; j < 65536; j += 257)
        EXPECT_NEAR(out[static_cast<size_t>(j)], j, 1) << j;
    EXPECT_EQ(out[65535], 65535);
    // Repeated and falling inputs write nothing outside the table.
    const uint16_t back[] = {100, 100, 50, 65535};
    const uint16_t level[] = {0, 65535, 10, 20};
    // The intervals have width 0, then run backwards from 100 to 50, then rise to the end of the
    // table.
    SplineTable16(back, level, 4, out.data());
    std::vector<uint16_t> one(1, 0);
    const uint16_t single[] = {5};
    // One point spans no interval, so nothing may be written. The table has a single entry, and a
    // write at input 5 would already be outside it.
    SplineTable16(single, single, 1, one.data());
    EXPECT_EQ(one[0], 0);
}

TEST(SplineFillTable, NeverWritesOutsideTheTable)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> xs;
        std::vector<int32_t> ys;
        // Equal to the first x in each row.
        int32_t first;
    } cases[] = {
        {"inputs below 0", {-40, 10, 100}, {0, 50, 255}, -40},
        {"inputs above 255", {200, 300, 600}, {0, 128, 255}, 200},
        {"falling then rising", {0, 255, 0, 255}, {0, 255, 0, 255}, 0},
        {"far outside", {-100000, 100000}, {0, 255}, -100000},
    };
    for (const auto& c : cases) {
        // 32 marker entries lie before the table and 32 behind it, at 288 to 319. The marker -7 is
        // outside the output range 0 to 255, so it cannot be mistaken for a result.
        std::vector<int32_t> guarded(256 + 64, -7);
        int32_t* table = guarded.data() + 32;
        SplineFillTable(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), 0, 255, table, 256, c.first);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(guarded[static_cast<size_t>(i)], -7) << c.name;
            EXPECT_EQ(guarded[static_cast<size_t>(288 + i)], -7) << c.name;
        }
        for (int i = 0; i < 256; ++i)
            if (table[i] != -7) {
                // Entries still at -7 were not written, which is allowed; the rest must lie in the
                // output range.
                EXPECT_GE(table[i], 0) << c.name;
                EXPECT_LE(table[i], 255) << c.name;
            }
    }
}

TEST(SplineTable8, HoldsTheEndsAndFollowsTheSpline)
{
    const uint8_t xs[] = {0, 128, 255};
    const uint8_t ys[] = {0, 200, 255};
    uint8_t out[256];
    SplineTable8(xs, ys, 3, out);
    // The straight line to (128, 200) would give 5 * 200 / 128 = 7.8 at input 5. The expected 9
    // lies above it, so these entries show the bend of the spline.
    const uint8_t start[] = {0, 1, 3, 5, 7, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], start[i]) << i;
    EXPECT_EQ(out[128], 200);
    EXPECT_EQ(out[255], 255);
    const uint8_t mx[] = {64, 192};
    const uint8_t my[] = {10, 250};
    SplineTable8(mx, my, 2, out);
    // Before the first point and behind the last one the table holds the value of the nearer
    // point.
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[63], 10);
    EXPECT_EQ(out[255], 250);
}

TEST(ToneKernels, InterpolationKernels)
{
    EXPECT_DOUBLE_EQ(Lerp(0, 10, 0.25), 2.5);
    // Beyond 1 this is not a plain extrapolation, which would give 15.
    EXPECT_DOUBLE_EQ(Lerp(0, 10, 1.5), -5);
    // 1.5 becomes 2 and -1.5 becomes -2: halves round away from zero.
    EXPECT_EQ(LerpRound(0, 3, 0.5), 2);
    EXPECT_EQ(LerpRound(0, -3, 0.5), -2);
    // The expected 5 equals 10 * 2 / (5 - 1); dividing by 5 would give 4.
    EXPECT_DOUBLE_EQ(LerpStep(0, 10, 2, 5), 5);
    // Only the low bytes count, 0 and 255. Their middle, 127.5, is truncated.
    EXPECT_EQ(LerpByte(0x100, 0x1FF, 0.5), 127);
    EXPECT_EQ(LerpWord(0, 65535, 1), 65535);
    // The low byte 0x10 and 0x20 are 16 and 32, and halfway between them is 24, or 0x18.
    EXPECT_EQ(BlendByte(0x110, 0x20, 1, 2), 0x18);
    // A last argument of 0 gives back the first value; the word form below also cuts it to its low
    // 16 bits.
    EXPECT_EQ(BlendByte(10, 250, 3, 0), 10);
    EXPECT_EQ(BlendWord(0x12345, 0, 1, 0), 0x2345);
    EXPECT_EQ(BlendWord(0, 0xFFFF, 1, 2), 0x7FFF);
    EXPECT_DOUBLE_EQ(CosineInterpolate(0, 10, 0), 0);
    EXPECT_NEAR(CosineInterpolate(0, 10, 0.5), 5, 1e-9);
    EXPECT_EQ(CosineInterpolateRound(0, 10, 1), 10);
    // The ten-decimal constant matters: with full-precision pi the result would move by about
    // 4.5e-12, more than the tolerance of 1e-12.
    EXPECT_NEAR(CosineLinearMean(0, 10, 0.25), (10 * (1 - std::cos(0.25 * 3.1415926536)) * 0.5 + 2.5) / 2,
                1e-12);
    EXPECT_EQ(CosineLinearMeanInt(0, 10, 0.25), 1); // (1.46 + 2.5) / 2, truncated
    // The curve passes through the two middle values, 7 at position 0 and 11 at position 1; the
    // outer ones only shape it in between.
    EXPECT_DOUBLE_EQ(CubicInterpolate(3, 7, 11, -2, 0), 7);
    EXPECT_DOUBLE_EQ(CubicInterpolate(3, 7, 11, -2, 1), 11);
    EXPECT_EQ(CubicInterpolateRound(0, 0, 10, 10, 0.5), 5);
}

TEST(ToneKernels, OtherKernels)
{
    // The limit itself still belongs to the linear branch, and the next value tested takes the
    // cube root.
    EXPECT_DOUBLE_EQ(LabF(0.008856), 7.787 * 0.008856 + 16.0 / 116.0);
    EXPECT_DOUBLE_EQ(LabF(0.008857), std::cbrt(0.008857));
    EXPECT_EQ(IntPower(3, 4), 81u);
    EXPECT_EQ(IntPower(3, 0), 1u);
    // A negative exponent gives 1, like an exponent of 0.
    EXPECT_EQ(IntPower(3, -2), 1u);
    EXPECT_EQ(IntPower(65536, 2), 0u); // modulo 2^32
    EXPECT_DOUBLE_EQ(Predominance(200, 100, 0, 0, 255), (1 - 100.0 / 255) * 0.5);
    EXPECT_DOUBLE_EQ(Predominance(50, 200, 200, 0, 255), 0); // the first maximum is M
}

TEST(ToneKernels, LevelsPowerAndGammaTables)
{
    uint8_t table8[256];
    LevelsTable8(0, 50, 100, table8);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table8[i], i) << i;
    // The arguments are percentages of 255: 20 is entry 51, 40 is 102 and 80 is 204. They map to
    // black, to the middle 127 and to full.
    LevelsTable8(20, 40, 80, table8);
    EXPECT_EQ(table8[51], 0);
    EXPECT_EQ(table8[102], 127);
    EXPECT_EQ(table8[204], 255);
    EXPECT_EQ(table8[255], 255);
    // Filled with 3, so the zeros expected at the low end must really have been written.
    std::vector<uint16_t> table16(65536, 3);
    LevelsTable16(10, 50, 90, table16.data());
    EXPECT_EQ(table16[0], 0);
    // 10 percent of 65535 is 6553.5, so 6553 is the last entry below the black limit.
    EXPECT_EQ(table16[6553], 0);
    EXPECT_EQ(table16[32767], 0x7FFF);
    EXPECT_EQ(table16[65535], 65535);
    // Percentages out of order leave the table as it was.
    uint8_t untouched[256] = {};
    LevelsTable8(50, 50, 50, untouched);
    EXPECT_EQ(untouched[100], 0);

    EXPECT_EQ(PowerTable8(table8, 1, 0), 0);
    EXPECT_EQ(table8[100], 100);
    // The last argument lowers the result by a percentage: 255 at 50 is 127.5, truncated to 127.
    PowerTable8(table8, 1, 50);
    EXPECT_EQ(table8[255], 127);
    EXPECT_EQ(GammaTable8(table8, 2), 0);
    EXPECT_EQ(table8[128], static_cast<int>(std::pow(128 / 255.0, 2) * 255));
    EXPECT_EQ(GammaTable16(table16.data(), 1), 0);
    EXPECT_EQ(table16[65535], 65535);
    EXPECT_EQ(PowerTable16(table16.data(), 2, 0), 0);
    EXPECT_EQ(table16[0], 0);
    EXPECT_EQ(table16[65535], 65535);
}

TEST(ToneCurveInterpolation, LinearReadings)
{
    const uint8_t xs[] = {0, 128, 255};
    const uint8_t ys[] = {0, 64, 255};
    EXPECT_DOUBLE_EQ(InterpolateTable8(xs, ys, 3, 64), 32);
    EXPECT_DOUBLE_EQ(InterpolateTable8(xs, ys, 3, 128), 64);
    EXPECT_DOUBLE_EQ(InterpolateTable8(xs, ys, 3, 255), 255);
    const uint16_t one[] = {100};
    // A single point gives 0 even when x hits it exactly. An x behind the last point, as with 1001
    // below, gives 0 as well.
    EXPECT_EQ(InterpolateTable16(one, one, 1, 100), 0);
    const uint16_t x16[] = {0, 1000};
    const uint16_t y16[] = {0, 2000};
    EXPECT_EQ(InterpolateTable16(x16, y16, 2, 1001), 0);
    EXPECT_EQ(InterpolateTable16(x16, y16, 2, 500), 1000);
    const double xd[] = {0, 10};
    const double yd[] = {5, 15};
    EXPECT_DOUBLE_EQ(InterpolateTable(xd, yd, 2, 2.5), 7.5);
    // With only two points the curve is their straight line, so it agrees with the linear reading.
    EXPECT_DOUBLE_EQ(EvaluateCurveAt(xd, yd, 2, 2.5), 7.5);
}

TEST(ToneCurveInterpolation, PolynomialAndSmoothReadings)
{
    const double xs[] = {0, 1, 2};
    const double ys[] = {0, 1, 4};
    double error = 0;
    // Three points of y = x * x determine the parabola, so 1.5 reads 2.25 up to rounding.
    EXPECT_NEAR(PolynomialInterpolate(xs, ys, 3, 1.5, &error), 2.25, 1e-12);
    const double repeated[] = {1, 1, 2};
    // Equal inputs make a divisor zero, and the result must still be finite. The error output may
    // be null.
    EXPECT_TRUE(std::isfinite(PolynomialInterpolate(repeated, ys, 3, 1.5, nullptr)));

    const double dx[] = {0, 128, 255};
    const double dy[] = {0, 128, 255};
    TBezier segment;
    int index = -1;
    double s = -1;
    segment.FromSplineSegment(dx, dy, 3, 64, index, s);
    EXPECT_EQ(index, 0);
    // The parameter is the position inside the interval: 64 of 128 is 0.5.
    EXPECT_DOUBLE_EQ(s, 0.5);
    // On a straight line the handles sit at one and two thirds of the interval.
    EXPECT_NEAR(segment.P1().x, 128.0 / 3, 1e-9);
    EXPECT_NEAR(segment.P1().y, 128.0 / 3, 1e-9);
    EXPECT_NEAR(segment.P2().x, 256.0 / 3, 1e-9);
    EXPECT_NEAR(segment.P2().y, 256.0 / 3, 1e-9);
    EXPECT_NEAR(EvaluateCurveAt(dx, dy, 3, 64), 64, 1e-3);

    const double steepX[] = {0, 10, 255};
    const double steepY[] = {0, 30, 255};
    segment.FromSplineSegment(steepX, steepY, 3, 5, index, s);
    EXPECT_NEAR(segment.P1().x, 0, 1e-12); // vertical start tangent
    EXPECT_GT(segment.P1().y, 0);

    // x outside the points is held at the nearer end instead of reading past them.
    segment.FromSplineSegment(dx, dy, 3, 400, index, s);
    // Index 1 is the last of the two intervals, and 1 is its far end.
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_NEAR(EvaluateCurveAt(dx, dy, 3, -50), 0, 1e-3);
    EXPECT_NEAR(EvaluateCurveAt(dx, dy, 3, 1000), 255, 1e-3);
}

TEST(CollectChordPoint, AppendsTheLastEndOnlyAtTheLastChord)
{
    TPoint points[3];
    // Count, capacity and the caller's buffer. Neighbouring chords share a point, so a capacity of
    // 3 holds two chords.
    TChordPoints collected{0, 3, points};
    CollectChordPoint(0, 0, 1, 1, &collected);
    EXPECT_EQ(collected.count, 1);
    CollectChordPoint(1, 1, 2, 4, &collected);
    // The first call stored only its start. This one fills the second place and, as one place is
    // then left, also adds its end (2, 4).
    EXPECT_EQ(collected.count, 3);
    EXPECT_EQ(points[2].y, 4);
    // Past the capacity nothing is written.
    CollectChordPoint(5, 5, 6, 6, &collected);
    EXPECT_EQ(points[2].y, 4);
}
