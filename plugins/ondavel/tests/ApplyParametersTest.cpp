// The parameter rules of a run without the dialog: distances, final area, resolutions
// and the colour-channel check.

#include "plugins/ondavel/OndavelApply.h"
#include "plugins/ondavel/OndavelDialogSeam.h"

#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplyParameters, Distances)
{
    const OndavelDocument doc{200, 100, 300};
    struct Case
    {
        double value;
        int32_t unit;
        int16_t expected;
    };
    const Case cases[] = {
        {12.7, kMeasurePixel, 12},     {0.5, kMeasureRepeat, 100}, {1, kMeasureInch, 300},
        {1, kMeasurePica, 50},         {-3, kMeasureNoUnit, -3},   {1e6, kMeasurePixel, 32767},
        {-1e6, kMeasurePixel, -32768}, {7, kMeasurePercent, 99},   {7, kMeasureTwelveInches, 99},
    };
    for (const Case& c : cases) {
        OndavelParameters p;
        p.distanceHorizontal = c.value;
        p.distanceHorizontalUnit = c.unit;
        Repeat display{};
        display.value2 = 99;
        ApplyDistanceParameters(p, doc, display);
        EXPECT_EQ(display.value2, c.expected) << c.value << " in unit " << c.unit;
    }
    OndavelParameters p;
    p.distanceVertical = 0.25, p.distanceVerticalUnit = kMeasureRepeat;
    p.distanceRelative = false, p.distanceDirection = FourCC("DrLD"), p.distanceMethod = FourCC("Mltp");
    p.distanceColorSpace = 3, p.distanceColor = {1, 2, 3, 4};
    Repeat display{};
    ApplyDistanceParameters(p, doc, display);
    EXPECT_EQ(display.value1, 25);
    EXPECT_EQ(display.value3, 2);
    EXPECT_EQ(display.enabled, 0);
    EXPECT_EQ(uint32_t(display.blendMode), FourCC("Mltp"));
    EXPECT_EQ(display.colorSpace, 3);
    EXPECT_EQ(display.color[3], 4);
}

TEST(ApplyParameters, FinalArea)
{
    const OndavelDocument doc{200, 100, 72};
    VRapport r{};
    r.offsetNum = 1, r.offsetDen = 4;
    OndavelParameters p;
    // The minimum repeat of a vertical 1/4 drop: four widths by one height.
    ApplyFinalSizeParameters(p, doc, true, r);
    EXPECT_EQ(r.secondRight, 0);
    EXPECT_EQ(r.secondBottom, 0);
    EXPECT_EQ(r.extentH, 800);
    EXPECT_EQ(r.extentV, 100);
    r.tileType = 1;
    ApplyFinalSizeParameters(p, doc, true, r);
    EXPECT_EQ(r.extentH, 200);
    EXPECT_EQ(r.extentV, 400);

    // Given origin and size; the default size is three repeats (the dialog's code 9).
    p.finalOriginHorizontal = 1, p.finalOriginHorizontalUnit = kMeasureInch;
    p.finalOriginVertical = 10, p.finalOriginVerticalUnit = kMeasurePixel;
    ApplyFinalSizeParameters(p, doc, false, r);
    EXPECT_EQ(r.secondRight, 72);
    EXPECT_EQ(r.secondBottom, 10);
    EXPECT_EQ(r.extentH, 72 + 600);
    EXPECT_EQ(r.extentV, 10 + 300);
    // A unit no rule converts leaves its edge.
    p.finalSizeHorizontalUnit = kMeasureTwelveInches;
    r.extentH = 5;
    ApplyFinalSizeParameters(p, doc, false, r);
    EXPECT_EQ(r.extentH, 5);
}

TEST(ApplyParameters, ScriptDrop)
{
    // 200 x 100 pixels at 300 ppi; the description starts with a drop of 7 / 3.
    const OndavelDocument doc{200, 100, 300};
    struct Case
    {
        bool horizontal;
        double value;
        double denominator;
        int32_t unit;
        int32_t offset;
        int32_t offsetDen;
    };
    const Case cases[] = {
        {false, 1.9, 2.7, kMeasurePixel, 1, 2}, // a fraction is truncated, unit ignored
        {true, 1, 4, kMeasureMillimetre, 1, 4},
        {false, 12.9, 0, kMeasurePixel, 12, 0}, // pixels truncated
        {false, -5.5, 0, kMeasureNoUnit, -5, 0},
        {false, 0.5, 0, kMeasureRepeat, 50, 0}, // repeats of the height
        {true, 0.5, 0, kMeasureRepeat, 100, 0}, // repeats of the width
        {false, 1, 0, kMeasureInch, 300, 0},
        {false, 25.4, 0, kMeasureMillimetre, 300, 0},
        {false, 6, 0, kMeasurePoint, 25, 0},
        {false, 1, 0, kMeasurePica, 50, 0}, // 12 points to the pica
        {false, -1, 0, kMeasurePica, -50, 0},
        {false, 50, 0, kMeasurePercent, 7, 3}, // percent keeps the offset
        {false, 2, 0, kMeasureTwelveInches, 7, 3},
        {false, 1e12, 0, kMeasurePixel, 2147483647, 0} // held to 32 bits
    };
    for (const Case& c : cases) {
        OndavelParameters p;
        p.horizontal = c.horizontal;
        p.dropValue = c.value;
        p.dropDenominator = c.denominator;
        p.dropUnit = c.unit;
        VRapport r{};
        r.tileType = c.horizontal ? 0 : 1;
        r.offsetNum = 7;
        r.offsetDen = 3;
        ApplyScriptDrop(p, doc, r);
        EXPECT_EQ(r.tileType, c.horizontal ? 1 : 0) << c.value << " in unit " << c.unit;
        EXPECT_EQ(r.offsetNum, c.offset) << c.value << " in unit " << c.unit;
        EXPECT_EQ(r.offsetDen, c.offsetDen) << c.value << " in unit " << c.unit;
    }
}

TEST(ApplyParameters, Resolutions)
{
    OndavelParameters p;
    p.repeatResolution = 50;
    double preview = 0;
    EXPECT_EQ(ApplyResolutionParameters(p, OndavelDocument{10, 10, 300}, &preview), 150);
    EXPECT_EQ(preview, 75);
}

TEST(ApplyParameters, DropUnitOfTheDialogsEntry)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {1, kMeasurePoint}, {2, kMeasureInch},    {3, kMeasureMillimetre}, {4, kMeasureCentimetre},
        {5, kMeasurePica},  {6, kMeasurePercent}, {7, kMeasureMetre},      {0, kMeasurePixel},
        {8, kMeasurePixel}, {-1, kMeasurePixel},
    };
    for (const auto& [entry, unit] : cases)
        EXPECT_EQ(DropUnitOfDialogEntry(entry), unit) << entry;
}

PSChannelInfo Channel(bool visible, bool alpha)
{
    PSChannelInfo c{};
    c.visible = visible;
    c.isAlpha = alpha;
    return c;
}

TEST(ApplyParameters, ColorChannels)
{
    const std::vector<PSChannelInfo> twoAndAlpha = {Channel(true, false), Channel(true, false),
                                                    Channel(false, false), Channel(true, true)};
    EXPECT_EQ(CountVisibleChannels(twoAndAlpha), 3);
    EXPECT_EQ(CountVisibleAlphaChannels(twoAndAlpha), 1);
    EXPECT_EQ(CountVisibleColorChannels(twoAndAlpha), 2);
    EXPECT_FALSE(HasEnoughColorChannels(twoAndAlpha, FourCC("RGBC")));
    EXPECT_TRUE(HasEnoughColorChannels(twoAndAlpha, FourCC("Grys")));
    EXPECT_TRUE(HasEnoughColorChannels({}, FourCC("Indl")));
    const std::vector<PSChannelInfo> three = {Channel(true, false), Channel(true, false),
                                              Channel(true, false)};
    EXPECT_TRUE(HasEnoughColorChannels(three, FourCC("RGBC")));
    EXPECT_FALSE(HasEnoughColorChannels(three, FourCC("CMSF")));
}

} // namespace
