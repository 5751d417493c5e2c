/*
 * Runs the number helpers for items through tables of inputs and expected results: limits,
 * increments, range checks, scroll bar offsets and font sizes. The calls take plain values and
 * need no window, and the cases concentrate on edges such as -1 as a limit, NaN and values too
 * large for an integer.
 */
#include "libs/adm/ItemNumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ItemNumbers;

TEST(ItemNumbers, ClampToLimits)
{
    struct Case
    {
        float value, minimum, maximum, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A limit of -1 on either side turns clamping off, so 150 stays 150 in (-1, 100). NaN becomes
    // the minimum. With crossed limits the minimum wins: 5 in (10, 1) gives 10.
    const Case cases[] = {
        {150, 0, 100, 100},  {-5, 0, 100, 0},   {50, 0, 100, 50}, {nan, 0, 100, 0},
        {150, -1, 100, 150}, {-5, -1, 100, -5}, {7, 2, -1, 7},    {0, 0, 0, 0},
        {100, 0, 100, 100},  {0, 0, 100, 0},    {5, 10, 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToLimits(c.value, c.minimum, c.maximum), c.expected)
            << c.value << " in (" << c.minimum << ", " << c.maximum << ")";
}

TEST(ItemNumbers, LimitsCountAsSetOnlyWithoutMinusOne)
{
    EXPECT_TRUE(LimitsAreSet(0, 100));
    EXPECT_FALSE(LimitsAreSet(-1, 100));
    EXPECT_FALSE(LimitsAreSet(0, -1));
    EXPECT_FALSE(LimitsAreSet(-1, -1));
}

TEST(ItemNumbers, IncrementSteps)
{
    // The first flag chooses the sign, the second chooses between the small and the large step.
    EXPECT_FLOAT_EQ(IncrementStep(true, false, 0.25f, 10), 0.25f);
    EXPECT_FLOAT_EQ(IncrementStep(false, false, 0.25f, 10), -0.25f);
    EXPECT_FLOAT_EQ(IncrementStep(true, true, 0.25f, 10), 10);
    EXPECT_FLOAT_EQ(IncrementStep(false, true, 1, 10), -10);
    // 1.5 up by 0.25 and by the default large increment.
    EXPECT_DOUBLE_EQ(1.5 + IncrementStep(true, false, 0.25f, 10), 1.75);
    EXPECT_DOUBLE_EQ(1.5 + IncrementStep(true, true, 1, 10), 11.5);
}

TEST(ItemNumbers, IntegerIncrementTruncatesTowardZero)
{
    EXPECT_EQ(IntegerIncrement(5, 1), 6);
    EXPECT_EQ(IntegerIncrement(5, -1), 4);
    // The sum is truncated, not the step: 5 + 0.6 = 5.6 gives 5, and -5 - 0.6 = -5.6 gives -5.
    EXPECT_EQ(IntegerIncrement(5, 0.6f), 5);
    EXPECT_EQ(IntegerIncrement(-5, -0.6f), -5);
    EXPECT_EQ(IntegerIncrement(0, -2.5f), -2);
    // Sums beyond the range of long stop at its ends; a plain conversion would be undefined in
    // C++.
    EXPECT_EQ(IntegerIncrement(0, 1e30f), std::numeric_limits<long>::max());
    EXPECT_EQ(IntegerIncrement(0, -1e30f), std::numeric_limits<long>::min());
}

TEST(ItemNumbers, FloatRangeToleranceFollowsPrecision)
{
    // The tolerance is ten to the power of minus the precision, 0.01 for 2, and a precision of -1
    // stands for 0.001.
    EXPECT_DOUBLE_EQ(FloatTolerance(-1), 0.001);
    EXPECT_DOUBLE_EQ(FloatTolerance(2), 0.01);
    EXPECT_DOUBLE_EQ(FloatTolerance(0), 1);
    // Precision 2, range (0, 1): 1.005 is closer than 0.01 to the maximum, 1.02 is not.
    EXPECT_TRUE(FloatValueInRange(static_cast<float>(1.005), 0, 1, true, 2));
    EXPECT_FALSE(FloatValueInRange(static_cast<float>(1.02), 0, 1, true, 2));
    EXPECT_TRUE(FloatValueInRange(-0.0005, 0, 1, true, -1));
    EXPECT_FALSE(FloatValueInRange(-0.002, 0, 1, true, -1));
    // With the flag false the limits are ignored, however large the value.
    EXPECT_TRUE(FloatValueInRange(1e30, 0, 1, false, 2));
}

TEST(ItemNumbers, IntegerRange)
{
    EXPECT_TRUE(IntegerValueInRange(10, 1, 10, true));
    EXPECT_FALSE(IntegerValueInRange(11, 1, 10, true));
    EXPECT_FALSE(IntegerValueInRange(0, 1, 10, true));
    EXPECT_TRUE(IntegerValueInRange(0, 1, 10, false));
    // The limit at the smaller distance is chosen: 12 is 2 away from 10 and 11 away from 1.
    EXPECT_EQ(ClosestLimit(12L, 1L, 10L), 10);
    EXPECT_EQ(ClosestLimit(-3L, 1L, 10L), 1);
    EXPECT_DOUBLE_EQ(ClosestLimit(1.02, 0.0, 1.0), 1.0);
}

TEST(ItemNumbers, ScrollbarValuesAreOffsetByTheMinimum)
{
    // Without limits the minimum is -1.
    EXPECT_EQ(ScrollbarValueFromThumb(5, -1), 4);
    EXPECT_EQ(ScrollbarThumbFromValue(4, -1), 5);
    EXPECT_EQ(ScrollbarValueFromThumb(5, 10), 15);
    EXPECT_EQ(ScrollbarThumbFromValue(15, 10), 5);
    // Converting to a thumb position and back must return the same value, also for values below
    // the minimum.
    for (int32_t value : {-20, -1, 0, 1, 7, 1000})
        EXPECT_EQ(ScrollbarValueFromThumb(ScrollbarThumbFromValue(value, -1), -1), value);
}

TEST(ItemNumbers, FontInfo)
{
    struct Case
    {
        int32_t type, expected;
    };
    // Types 0 to 2 answer 7, 10 and 12 whatever sizes are passed, 3 to 5 answer the passed sizes,
    // 6 and 7 a growth in pixels, and other types -1.
    const Case defaults[] = {{0, 7},  {1, 10}, {2, 12}, {3, 7},  {4, 10},
                             {5, 12}, {6, 0},  {7, 0},  {8, -1}, {-1, -1}};
    for (const Case& c : defaults)
        EXPECT_EQ(FontInfo(c.type, 7, 10, 12), c.expected) << c.type;
    const Case grown[] = {{0, 7}, {1, 10}, {2, 12}, {3, 8}, {4, 11}, {5, 14}, {6, 3}, {7, 3}};
    for (const Case& c : grown)
        EXPECT_EQ(FontInfo(c.type, 8, 11, 14), c.expected) << c.type;
    EXPECT_EQ(FontInfo(6, 5, 10, 12), -7); // (5 - 7) x 96 / 25.4 = -7.56, toward zero
}
