// The recorded drop and offsets in pixels per unit, the dialog's unit indexes as parameter
// codes, and the slots of a stored record that may not count as moves.

#include "libs/rapport/VRapport.h"
#include "plugins/repeatfamily/ParameterUnitCode.h"
#include "plugins/tesmaro/TesmaroScriptUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tvrk::framework::AutoRapport;

// 300 x 200 pixels at 300 pixels per inch.
const ScriptDocument kDoc{300, 200, 300};

// Physical units go through inches at the 300 pixels per inch of kDoc and are rounded, so 36
// points give 36 / 72 * 300 = 150. Pixel and unitless values are truncated toward zero instead,
// which is why -12.9 gives -12 and not -13.
TEST(ScriptOffsets, PerUnit)
{
    struct Case
    {
        double value;
        int32_t unit;
        int32_t horizontal, vertical; // pixels; vertical uses the height for repeats
    };
    const Case cases[] = {
        {25.4, kMeasureMillimetre, 300, 300},
        {2.54, kMeasureCentimetre, 300, 300},
        {0.0254, kMeasureMetre, 300, 300},
        {0.5, kMeasureInch, 150, 150},
        {36, kMeasurePoint, 150, 150},
        {3, kMeasurePica, 150, 150}, // 3 picas = half an inch, not 3 points
        {-12.9, kMeasurePixel, -12, -12},
        {7.7, kMeasureNoUnit, 7, 7},
        {0.5, kMeasureRepeat, 150, 100},
        {0.01, kMeasureMillimetre, 0, 0},    // 0.118 px rounds to 0
        {-0.0423, kMeasureMillimetre, 0, 0}, // half away from zero stays below one half
        {1e12, kMeasurePixel, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in unit " << c.unit);
        OndavelParameters p;
        // Both axes get the same value and unit, so only the repeat row, 0.5 of 300 against 0.5 of
        // 200, can tell a swapped width and height apart.
        p.offsetHorizontal = p.offsetVertical = c.value;
        p.offsetHorizontalUnit = p.offsetVerticalUnit = c.unit;
        int32_t v = 0, h = 0;
        // The vertical result comes before the horizontal one. Both are int32_t, so the compiler
        // accepts them swapped.
        GetScriptOffsets(p, kDoc, v, h);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
    }
}

TEST(ScriptOffsets, UnitsWithoutPixelsKeepTheValue)
{
    for (const int32_t unit : {int32_t(kMeasureTwelveInches), int32_t(kMeasurePercent), 10, -2, 1000}) {
        OndavelParameters p;
        p.offsetHorizontal = p.offsetVertical = 5;
        p.offsetHorizontalUnit = p.offsetVerticalUnit = unit;
        // The two starting values differ from each other and from the 5 put in, so a write to
        // either output, or a swap, shows up.
        int32_t v = 11, h = -3;
        GetScriptOffsets(p, kDoc, v, h);
        EXPECT_EQ(h, -3) << unit;
        EXPECT_EQ(v, 11) << unit;
    }
    OndavelParameters p;
    // Unlike an unknown unit, a NaN does write its output: the 9 that h starts with must become 0.
    p.offsetHorizontal = std::nan("");
    int32_t v = 0, h = 9;
    GetScriptOffsets(p, kDoc, v, h);
    EXPECT_EQ(h, 0) << "a value that is no number moves nothing";
}

// A nonzero denominator makes the drop a ratio, and both parts are truncated: 1.9/2.7 becomes 1/2.
// A zero denominator makes it a distance in pixels, stored with offsetDen 0; 12.5 mm is 12.5 /
// 25.4 * 300 = 147.6, so 148.
TEST(ScriptDrop, RatioDistanceAndUnknownUnit)
{
    struct Case
    {
        bool horizontal;
        double value, denominator;
        int32_t unit;
        int32_t num, den; // expected; den 0 for a distance
    };
    const Case cases[] = {
        {false, 1.9, 2.7, kMeasurePixel, 1, 2}, // a ratio, truncated
        {true, 3, 0, kMeasurePica, 150, 0},
        {false, 12.5, 0, kMeasureMillimetre, 148, 0}, // 147.6 px rounded
        {false, 40.8, 0, kMeasureNoUnit, 40, 0},
        {true, 0.25, 0, kMeasureRepeat, 75, 0},  // of the width
        {false, 0.25, 0, kMeasureRepeat, 50, 0}, // of the height
        {false, 9, 0, kMeasurePercent, 77, 0},   // unknown here: the drop stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.denominator << " unit " << c.unit);
        OndavelParameters p;
        p.horizontal = c.horizontal;
        p.dropValue = c.value;
        p.dropDenominator = c.denominator;
        p.dropUnit = c.unit;
        VRapport repeat{};
        // Starting from 77/3 shows what each call overwrites. In the percent row the 77 survives,
        // yet the 3 still becomes 0 and the orientation is still taken.
        repeat.offsetNum = 77;
        repeat.offsetDen = 3;
        ApplyScriptDrop(p, kDoc, repeat);
        EXPECT_EQ(repeat.tileType, c.horizontal ? 1 : 0);
        EXPECT_EQ(repeat.offsetNum, c.num);
        EXPECT_EQ(repeat.offsetDen, c.den);
    }
}

// The position in the array is the dialog's unit index. Indexes 0 to 7 have their own entry, while
// 8 and -1 lie outside the list and fall back to pixels.
TEST(ParameterUnitCodes, DialogIndexes)
{
    const int32_t expected[] = {kMeasurePixel,      kMeasurePoint,      kMeasureInch,
                                kMeasureMillimetre, kMeasureCentimetre, kMeasurePica,
                                kMeasurePercent,    kMeasureMetre,      kMeasurePixel};
    for (int32_t i = 0; i <= 8; ++i)
        EXPECT_EQ(ToParameterUnitCode(i), expected[i]) << i;
    EXPECT_EQ(ToParameterUnitCode(-1), kMeasurePixel);
}

TEST(StoredAutoRapport, ForeignIdsAndNonFiniteValuesAreFree)
{
    AutoRapport record{};
    // Every slot is marked free explicitly, so that only the four filled below are in use.
    for (auto& id : record.layerIds)
        id = AutoRapport::kFreeSlot;
    record.layerIds[0] = 4;
    record.values[0][1] = 3;
    record.layerIds[1] = 77; // no layer of the document
    record.values[1][1] = 5;
    // Slots 2 and 3 hold listed layers, so only their values can disqualify them. One non-finite
    // value, at whichever index, frees the whole slot.
    record.layerIds[2] = 8;
    record.values[2][4] = std::numeric_limits<double>::infinity();
    record.layerIds[3] = 15;
    record.values[3][0] = std::nan("");
    FreeUntrustedSlots(record, {4, 8, 15});
    EXPECT_EQ(record.layerIds[0], 4);
    EXPECT_EQ(record.values[0][1], 3);
    for (int32_t slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(record.layerIds[slot], AutoRapport::kFreeSlot);
        // A freed slot must lose its numbers as well as its id; the finite 5 in slot 1 would
        // otherwise remain.
        for (double v : record.values[slot])
            EXPECT_EQ(v, 0);
    }
}

} // namespace
