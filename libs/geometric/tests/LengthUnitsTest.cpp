/*
 * Checks the length-unit conversions against tables of worked values, then the mapping between
 * length units and measurement-text units, then the reciprocal table used for fast division. The
 * conversion tests walk arrays of rows, each holding the inputs and the expected result, so a new
 * case is a new row. The expected values fix the rounding rules as well as the factors:
 * conversions that end in pixels give whole numbers, while the other units keep their fractions.
 * The division test stands apart and reads a global table after constructing a CDivision10bits
 * object.
 */
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/CDivision10bits.h"

#include "libs/utilities/MeasurementUnits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LengthUnits, ConvertUnitValueTable)
{
    struct Row
    {
        // The resolution is in pixels per inch. The reference is the pixel length of one repeat,
        // so 2 repeats of 1200 give 2400 pixels and 600 pixels give 0.5 repeat.
        double value, resolution, reference;
        int32_t from, to;
        double expected;
    };
    // An unknown source code gives 0, while an unknown target code gives the value back unchanged.
    // Equal codes are passed through before either rule applies, which is why 99 to 99 keeps 7.25
    // even at resolution 0.
    const Row rows[] = {
        {1, 300, 0, kLengthInches, kLengthPixels, 300},
        {300, 300, 0, kLengthPixels, kLengthMillimetres, 25.4},
        {1, 72, 0, kLengthPoints, kLengthPixels, 1},
        {10, 96, 0, kLengthMillimetres, kLengthPixels, 38}, // 37.795... rounded
        {2, 300, 1200, kLengthRepeats, kLengthPixels, 2400},
        {600, 300, 1200, kLengthPixels, kLengthRepeats, 0.5},
        // A pica is 0.1656 inch here: one pica at 300 ppi is about 50 pixels, and six
        // picas make (almost) an inch, both ways.
        {1, 300, 0, kLengthPicas, kLengthPixels, 50},   // 49.68
        {1, 1000, 0, kLengthPicas, kLengthPixels, 166}, // 165.6
        {6, 1, 0, kLengthPicas, kLengthInches, 0.9936},
        {1000, 1000, 0, kLengthPixels, kLengthPicas, 1 / 0.1656},
        {72, 72, 0, kLengthPoints, kLengthPicas, 1 / 0.1656},
        {1, 100, 0, kLengthMetres, kLengthPixels, 3937}, // 3937.007...
        {3937, 100, 0, kLengthPixels, kLengthMetres, 0.999998},
        {2.54, 100, 0, kLengthCentimetres, kLengthInches, 1},
        {144, 300, 0, kLengthPoints, kLengthInches, 2},
        // Pixels as the target round halves away from zero, at both signs.
        {0.5, 1, 0, kLengthInches, kLengthPixels, 1},
        {-0.5, 1, 0, kLengthInches, kLengthPixels, -1},
        {2.4999, 1, 0, kLengthInches, kLengthPixels, 2},
        {-2.5, 1, 0, kLengthInches, kLengthPixels, -3},
        // Same code: the value untouched, pixels not rounded.
        {2.5, 300, 0, kLengthPixels, kLengthPixels, 2.5},
        {7.25, 0, 0, 99, 99, 7.25},
        // Unknown codes.
        {5, 300, 0, 8, kLengthInches, 0},
        {5, 300, 0, -1, kLengthPixels, 0},
        {5, 300, 0, kLengthInches, 8, 5},
        {5, 300, 0, kLengthInches, -1, 5},
    };
    for (const Row& row : rows) {
        // The trace names the row, since the expectation below is one line shared by the whole
        // table.
        SCOPED_TRACE(std::to_string(row.value) + " from " + std::to_string(row.from) + " to " +
                     std::to_string(row.to));
        // The tolerance covers factors such as 1 / 0.1656 that have no exact binary form, yet is
        // far too small to hide a missing pixel rounding such as 37.795 for 38.
        EXPECT_NEAR(ConvertUnitValue(row.value, row.resolution, row.reference, row.from, row.to),
                    row.expected, 1e-6);
    }
}

TEST(LengthUnits, PointsAndPixels)
{
    // At 72 ppi a point is one pixel, so these three lines show the rounding alone: halves go away
    // from zero at both signs.
    EXPECT_EQ(PointsToPixels(-1.5, 72), -2);
    EXPECT_EQ(PointsToPixels(1.5, 72), 2);
    EXPECT_EQ(PointsToPixels(1.49, 72), 1);
    EXPECT_EQ(PointsToPixels(72, 300), 300);
    EXPECT_DOUBLE_EQ(PixelsToPoints(300, 300), 72);
    EXPECT_DOUBLE_EQ(PixelsToPoints(1, 144), 0.5);

    // Points go to whole pixels first, then to the unit.
    EXPECT_DOUBLE_EQ(ConvertFromPoints(36.1, 144, 0, kLengthPixels), 72);
    // 36.1 points at 144 ppi are 72.2 pixels, rounded to 72, and 72 / 144 is 0.5 inch. Without the
    // rounding step the result would be about 0.5014.
    EXPECT_DOUBLE_EQ(ConvertFromPoints(36.1, 144, 0, kLengthInches), 0.5);
    // 72 points at 300 ppi are 300 pixels, which is two repeats of 150.
    EXPECT_DOUBLE_EQ(ConvertFromPoints(72, 300, 150, kLengthRepeats), 2);

    EXPECT_DOUBLE_EQ(PointsToPixelsInUnit(150, 300, 0, kLengthPixels), 36);
    // 150 px at 300 ppi are 36 "points", read as 36 mm: 425.196... px, rounded.
    EXPECT_DOUBLE_EQ(PointsToPixelsInUnit(150, 300, 0, kLengthMillimetres), 425);
}

TEST(LengthUnits, MetricImperialConvertsOnlyTwoWays)
{
    struct Row
    {
        double value;
        int32_t from, toImperial;
        double expected;
    };
    // Only 0 to 1 (divide by 2.54) and 1 to 0 (multiply by 2.54) convert. Equal codes, and pairs
    // holding another code such as 2, return the value unchanged.
    const Row rows[] = {
        {2.54, 0, 1, 1}, {1, 1, 0, 2.54}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 2, 1, 1}, {1, 0, 2, 1},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(ConvertMetricImperial(row.value, row.from, row.toImperial), row.expected)
            << row.from << " -> " << row.toImperial;
}

TEST(LengthUnits, MapsToTheMeasurementTextUnitsByName)
{
    // Checked against the measurement texts' own abbreviations.
    const char* const names[] = {"px", "pt", "in", "mm", "cm", "pc", "rep", "m"};
    // The length code is also the index into names, so the order of that array must follow the
    // codes, and the codes must be contiguous.
    for (int32_t length = kLengthPixels; length <= kLengthMetres; ++length) {
        const int32_t measurement = MeasurementUnitFromLengthUnit(length);
        EXPECT_EQ(UnitAbbreviation(measurement), names[length]) << length;
        EXPECT_EQ(LengthUnitFromMeasurementUnit(measurement), length);
    }
    // These measurement units have no length counterpart, so the way back gives -1 instead of a
    // nearby unit.
    const int32_t none[] = {kMeasureTwelveInches, kMeasurePercent, kMeasureNoUnit, kMeasureUnknownWord, 10};
    for (int32_t unit : none)
        EXPECT_EQ(LengthUnitFromMeasurementUnit(unit), -1) << unit;
    EXPECT_EQ(MeasurementUnitFromLengthUnit(8), -1);
    EXPECT_EQ(MeasurementUnitFromLengthUnit(-1), -1);
}

TEST(CDivision10bits, ReciprocalTableAndDivision)
{
    CDivision10bits refill;
    // Entry d is 262144 / d cut to a whole number, as in 262144 / 3 = 87381.33 giving 87381. Entry
    // 0 has no quotient and holds 0.
    EXPECT_EQ(gReciprocalTable[0], 0u);
    EXPECT_EQ(gReciprocalTable[1], 262144u);
    EXPECT_EQ(gReciprocalTable[3], 87381u);
    EXPECT_EQ(gReciprocalTable[1024], 256u);
    EXPECT_EQ(gReciprocalTable.size(), 1025u);

    // Sums of up to d byte samples come within one of the true quotient, at the
    // ends of the divisor range and of the sums.
    for (int32_t d : {1, 2, 3, 7, 9, 25, 255, 256, 1000, 1023, 1024}) {
        // The largest sum that d byte samples can reach, 255 each.
        const uint32_t top = 255u * static_cast<uint32_t>(d);
        // Steps by 1 near both ends and by 97 between them, which keeps the large divisors quick.
        // The stride is shorter than the 2048 tail, so it cannot jump over the dense part at the
        // top.
        for (uint32_t x = 0; x <= top; x += (x < 2048 || top - x < 2048) ? 1 : 97) {
            const int64_t exact = x / static_cast<uint32_t>(d);
            // Held as signed 64-bit so that a quotient one too small gives a difference of -1
            // instead of wrapping around.
            const int64_t q = DivideByReciprocal(x, d);
            ASSERT_LE(std::llabs(q - exact), 1) << x << " / " << d;
        }
    }
    EXPECT_EQ(DivideByReciprocal(10, 3), 3u);
    EXPECT_EQ(DivideByReciprocal(255u * 1024u, 1024), 255u);
}

} // namespace
