/*
 * Checks the ratio text and dialog value helpers against tables of inputs and expected results.
 * The ratio tests read text into two outputs preset to marker values, then send the 32-bit
 * extremes through the writer and back. The dialog value tests feed the rounding, the clamping,
 * the drop warning and the unit codes with values at and past their limits. Each table is walked
 * by one loop whose failure message prints the input, so a failing row can be told from its
 * neighbours.
 */
#include "plugins/repeatfamily/RatioText.h"
#include "plugins/repeatfamily/RepeatDialogValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

struct RatioCase
{
    const char* text;
    bool read;
    int32_t numerator;
    int32_t denominator;
};

TEST(RatioText, ReadsTwoIntegersOrLeavesTheOutputsAlone)
{
    const RatioCase cases[] = {
        {"1/2", true, 1, 2},
        {"2/0", true, 2, 0}, // a zero denominator is read: the caller takes it as repeats
        {" 3/ 7", true, 3, 7},
        {"-1/4", true, -1, 4},
        {"1.5/2", true, 1, 2}, // the leading integer of each part, as the document's reader
        {"a/2", false, 0, 0},
        {"1/b", false, 0, 0},
        {"/2", false, 0, 0},
        {"1/", false, 0, 0},
        {"99999999999/2", false, 0, 0},
        {"1/-99999999999", false, 0, 0},
        {"12", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const RatioCase& c : cases) {
        // No row expects 11 or 13, so an output that was left alone cannot be mistaken for one
        // written with 0 or with a parsed number.
        int32_t n = 11;
        int32_t d = 13;
        ParseRatioText(c.text, &n, &d);
        if (c.read) {
            EXPECT_EQ(n, c.numerator) << c.text;
            EXPECT_EQ(d, c.denominator) << c.text;
        } else {
            EXPECT_EQ(n, 11) << c.text;
            EXPECT_EQ(d, 13) << c.text;
        }
    }
    int32_t n = 5;
    int32_t d = 6;
    ParseRatioText(nullptr, &n, &d);
    EXPECT_EQ(n, 5);
    // One null output stops the whole read: d keeps its 6 although the 2 after the slash is
    // readable.
    ParseRatioText("1/2", nullptr, &d);
    EXPECT_EQ(d, 6);
}

TEST(RatioText, WritesWhatItReadsBack)
{
    EXPECT_EQ(FormatRatioText(1, 2), "1/2");
    EXPECT_EQ(FormatRatioText(-3, 0), "-3/0");
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(FormatRatioText(lo, hi), "-2147483648/2147483647");
    int32_t n = 0;
    int32_t d = 0;
    ParseRatioText(FormatRatioText(lo, hi).c_str(), &n, &d);
    EXPECT_EQ(n, lo);
    EXPECT_EQ(d, hi);
}

TEST(RepeatDialogValues, FieldsAreClampedNotWrapped)
{
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. A value too large for the field stops
    // at its limit: 40000 fits 32 bits but becomes 32767 in 16, where wrapping would give -25536.
    // NaN has no nearest integer and gives 0.
    struct
    {
        double value;
        int32_t as32;
        int16_t as16;
    } const cases[] = {
        {2.5, 3, 3},
        {-2.5, -3, -3},
        {33.333, 33, 33},
        {40000.0, 40000, 32767},
        {-40000.0, -40000, -32768},
        {1e12, std::numeric_limits<int32_t>::max(), 32767},
        {-1e12, std::numeric_limits<int32_t>::min(), -32768},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt32Field(c.value), c.as32) << c.value;
        EXPECT_EQ(RoundToInt16Field(c.value), c.as16) << c.value;
    }
    EXPECT_EQ(ClampRepeatValue(-99.0, -99.0, kRepeatPixelLimit), -99.0);
    EXPECT_EQ(ClampRepeatValue(-100.0, -99.0, kRepeatPixelLimit), -99.0);
    EXPECT_EQ(ClampRepeatValue(31000.0, 1.0, kRepeatPixelLimit), 30000.0);
    EXPECT_EQ(ClampRepeatValue(std::nan(""), 1.0, kRepeatPixelLimit), 1.0);
    EXPECT_DOUBLE_EQ(RepeatStep(100.0, 20.0, 50.0), 60.0);
}

TEST(RepeatDialogValues, DropWarningRule)
{
    // A zero denominator makes the drop a pixel count that must divide the size: 100 / 7 leaves 2
    // and warns, 100 / 25 leaves 0, and the sign does not matter. Otherwise size × drop must
    // divide by the denominator: 300 × 1 / 7 leaves 6 and warns.
    struct
    {
        double drop;
        double denominator;
        double size;
        bool warn;
    } const cases[] = {
        {1, 2, 300, false}, // 300 × 1 divides by 2
        {1, 7, 300, true},
        {0, 0, 100, false}, // no drop in pixels never warns
        {7, 0, 100, true},
        {25, 0, 100, false},
        {-25, 0, 100, false},
        {1, -1, 100, false},
        // Products past 32 bits are worked whole: 2^31 - 1 rows of 30000 divide by 3.
        {2147483647.0, 3, 30000, false},
        {2147483647.0, 7, 30001, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDropNotMultiple(c.drop, c.denominator, c.size), c.warn)
            << c.drop << "/" << c.denominator << " on " << c.size;
}

TEST(RepeatDialogValues, DialogUnitsBecomeParameterUnitCodes)
{
    const int32_t expected[] = {5, 6, 3, 0, 1, 7, 9, 2};
    for (int32_t unit = 0; unit < 8; ++unit)
        EXPECT_EQ(ToParameterUnitCode(unit), expected[unit]) << unit;
    // Units outside 0 to 7 get the code of unit 0.
    EXPECT_EQ(ToParameterUnitCode(-1), 5);
    EXPECT_EQ(ToParameterUnitCode(8), 5);
}

} // namespace
