#include "plugins/kalidor/AutoSeparator.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/MaskedHistogramRun.h"
#include "plugins/kalidor/tests/AreaHistogramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kalidortest::Area;
using kalidortest::ImageHistogram;
using FakeRun = kalidortest::AreaHistogramRun;

AutoSeparationNames Names()
{
    return kalidortest::TestAutoNames();
}

struct Fixture
{
    // A 100 x 100 document: the analysed image is the document itself.
    explicit Fixture(std::vector<Area> areas, double width = 100, double height = 100)
        : run(areas), separation(&controller),
          separator(&separation, &run, ImageHistogram(areas), width, height, Names())
    {
    }
    std::vector<std::string> ItemNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < separation.GetCount(); ++i)
            names.push_back(separation.GetSepItem(i)->Name());
        return names;
    }
    uint32_t FilterKind(int32_t item) const
    {
        return separation.GetSepItem(item)->GetFilter(0)->GetFilterType();
    }

    CNewDataController controller;
    FakeRun run;
    CSeparation separation;
    AutoSeparator separator;
};

// Black (L 2), white (L 253) and two chromatic areas; 100 x 100 pixels in all.
std::vector<Area> FourAreas()
{
    return {
        {0, 0, 2, 2, 3000}, {0, 0, 253, 253, 2000}, {20, 200, 128, 220, 2500}, {170, 200, 100, 180, 2500}};
}

TEST(AutoSeparate, BlackWhiteAndOneItemPerColourArea)
{
    Fixture f(FourAreas());
    ASSERT_EQ(f.separator.AutoSeparate(2), 0);
    EXPECT_EQ(f.ItemNames(), (std::vector<std::string>{"Auto-Black 33%", "Auto-White 22%", "Auto-20-197 25%",
                                                       "Auto-170-197 25%"}));
    EXPECT_EQ(f.FilterKind(0), CSepFilterK::kType);
    EXPECT_EQ(f.FilterKind(1), CSepFilterW::kType);
    EXPECT_EQ(f.FilterKind(2), CSepFilterHSL::kType);
    EXPECT_EQ(f.separation.GetSepItem(2)->GetFilter(0)->Name(), "HSL-Auto");
    EXPECT_EQ(f.separation.GetSepItem(0)->GetFilter(0)->Name(), "K-Auto");
    EXPECT_EQ(f.separation.GetSepItem(1)->GetFilter(0)->Name(), "W-Auto");
    for (int32_t i = 0; i < f.separation.GetCount(); ++i) {
        const CSeparationItem* item = f.separation.GetSepItem(i);
        EXPECT_TRUE(item->IsAutomatic());
        EXPECT_EQ(item->GetContrast(), 0);
        EXPECT_EQ(item->GetColorType(), 0);
    }
    // The black and white shares come from the smoothed lightness table, whose end bins
    // weigh the taps they have more. Each item is coloured at its cluster's centre; black
    // and white clusters carry the saturation peak 255 and hue 0.
    uint8_t c[4], expected[3];
    f.separation.GetSepItem(2)->GetColor(c);
    AutoItemColor(20, 200, 128, expected);
    EXPECT_EQ(std::vector<int>(c, c + 3), std::vector<int>(expected, expected + 3));
    f.separation.GetSepItem(0)->GetColor(c);
    AutoItemColor(0, 255, 2, expected);
    EXPECT_EQ(std::vector<int>(c, c + 3), std::vector<int>(expected, expected + 3));
    EXPECT_LT(c[0], 10);

    // The runs: all hues between the black end and the white start, then per hue band
    // a run over the band and one per saturation band; the run is given back.
    ASSERT_EQ(f.run.requests.size(), 5u);
    const MaskedHistogramRequest& all = f.run.requests[0];
    EXPECT_EQ(std::count(all.hueMask, all.hueMask + 256, 255), 256);
    EXPECT_EQ(all.minimumSaturation, 0);
    EXPECT_EQ(all.lightnessLower, 5);
    EXPECT_EQ(all.lightnessUpper, 250);
    const MaskedHistogramRequest& band = f.run.requests[1];
    EXPECT_EQ(std::count(band.hueMask, band.hueMask + 256, 255), 7);
    EXPECT_EQ(band.hueMask[17], 255);
    EXPECT_EQ(band.hueMask[23], 255);
    EXPECT_EQ(band.saturationLow, 0);
    EXPECT_EQ(band.saturationHigh, 255);
    EXPECT_EQ(f.run.requests[2].saturationLow, 197);
    EXPECT_EQ(f.run.requests[2].saturationHigh, 203);
    EXPECT_EQ(f.run.reserved, 1);
    EXPECT_EQ(f.run.released, 1);
}

TEST(AutoSeparate, WhiteAndBlackNeedTwoLightnessPeaks)
{
    {
        Fixture f(FourAreas());
        f.separator.Options().separateWhite = 0;
        ASSERT_EQ(f.separator.AutoSeparate(2), 0);
        EXPECT_EQ(f.ItemNames(),
                  (std::vector<std::string>{"Auto-Black 33%", "Auto-20-197 25%", "Auto-170-197 25%"}));
        EXPECT_EQ(f.run.requests[0].lightnessUpper, 255);
    }
    {
        // One lightness peak at 0: neither black nor white.
        Fixture f({{0, 0, 1, 1, 6000}, {20, 200, 1, 2, 4000}});
        ASSERT_EQ(f.separator.AutoSeparate(2), 0);
        EXPECT_EQ(f.run.requests[0].lightnessLower, 0);
        EXPECT_EQ(f.run.requests[0].lightnessUpper, 255);
        for (const std::string& name : f.ItemNames())
            EXPECT_EQ(name.find("Black"), std::string::npos) << name;
    }
}

TEST(AutoSeparate, EmptyAndSingleColourImagesGiveNoItems)
{
    Fixture empty({});
    EXPECT_EQ(empty.separator.AutoSeparate(2), 0);
    EXPECT_EQ(empty.separation.GetCount(), 0);
    // A single colour is a spike the smoothing widens into one lightness peak (no black,
    // no white); its hue band is found, but with saturation 0 the masked runs count
    // nothing, so no band and no item comes of it.
    Fixture grey({{0, 0, 128, 128, 10000}});
    EXPECT_EQ(grey.separator.AutoSeparate(2), 0);
    EXPECT_EQ(grey.separation.GetCount(), 0);
}

TEST(AutoSeparate, GreyClusterFromLowSaturation)
{
    Fixture f(
        {{0, 0, 2, 2, 3000}, {0, 0, 253, 253, 2000}, {40, 1, 128, 128, 2000}, {170, 200, 100, 180, 3000}});
    ASSERT_EQ(f.separator.AutoSeparate(2), 0);
    const std::vector<std::string> names = f.ItemNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[2], "Auto-Grey 20%");
    EXPECT_EQ(f.FilterKind(2), CSepFilterK::kType);
    // The chromatic runs skip the grey's saturations.
    EXPECT_EQ(f.run.requests[1].minimumSaturation, 4);
}

TEST(AutoSeparate, ToleranceAndIntensities)
{
    // Two saturation levels of one hue, close enough for the band limit (the gap 10
    // between their smoothed peaks is below (119 - 97) / 2) but not for the close-peak
    // merge (distance 8): with intensities 1 they become one band, with 0 (no limit) or
    // 2 they stay two.
    std::vector<Area> areas = {{20, 100, 128, 200, 6000}, {20, 116, 128, 200, 4000}};
    for (int intensities : {0, 1, 2}) {
        SCOPED_TRACE(intensities);
        Fixture f(areas);
        f.separator.Options().intensities = intensities;
        ASSERT_EQ(f.separator.AutoSeparate(0), 0);
        EXPECT_EQ(f.separation.GetCount(), intensities == 1 ? 1 : 2);
    }
}

TEST(AutoSeparate, HueBandAcrossTheBorderWrapsTheHueCurve)
{
    Fixture f({{254, 200, 128, 230, 10000}});
    ASSERT_EQ(f.separator.AutoSeparate(2), 0);
    ASSERT_EQ(f.separation.GetCount(), 1);
    EXPECT_EQ(f.ItemNames()[0], "Auto-254-197 100%");
    const MaskedHistogramRequest& band = f.run.requests[1];
    EXPECT_EQ(band.hueMask[251], 255);
    EXPECT_EQ(band.hueMask[1], 255);
    EXPECT_EQ(band.hueMask[2], 0);
    // Band 251..1 with its peak at 254: the end is raised to 256. The only neighbour is
    // the band itself, 255 either side, and the gaps make them the band's own start and
    // end; the next one goes up with the end.
    auto* hsl = static_cast<CSepFilterHSL*>(f.separation.GetSepItem(0)->GetFilter(0));
    CCurveHue256 expected(&f.controller);
    ApplyCurvePreset(expected, 4, CurvePresetParameters{254, 251, 256, 251, 256}, 5);
    EXPECT_TRUE(hsl->GetHueCurve()->IsEqual(expected));
}

TEST(AutoSeparate, RunErrorsEndBeforeAnyItem)
{
    struct Case
    {
        int failAt;
        int code;
        bool throws;
        bool reservable;
        int expected;
    };
    const Case cases[] = {
        {1, -43, false, true, -43},     // the run over all hues
        {4, 20304, false, true, 20304}, // a later run
        {3, 0, true, true, -108},       // an exception
        {-1, 0, false, false, -108},    // no run reserved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        Fixture f(FourAreas());
        (c.throws ? f.run.throwAt : f.run.failAt) = c.failAt;
        f.run.failCode = c.code;
        f.run.reservable = c.reservable;
        EXPECT_EQ(f.separator.AutoSeparate(2), c.expected);
        EXPECT_EQ(f.separation.GetCount(), 0);
        EXPECT_EQ(f.run.released, c.reservable ? 1 : 0);
    }
}

TEST(BuildAutoSeparations, SharesLimitAndCurves)
{
    // 3000 x 2000 is analysed at 1024 x 683: 699,392 pixels.
    Fixture f({}, 3000, 2000);
    AutoSepCluster c;
    c.hue = {30, 25, 35};
    c.saturation = {180, 170, 190};
    c.lightness = {120, 110, 130};
    c.previousHue = {10, 5, 15};
    c.nextHue = {60, 50, 70};
    c.previousLightness = {100, 90, 109};
    c.nextLightness = {131, 131, 131};
    c.lowerSaturation = {170, 170, 170};
    c.upperSaturation = {191, 191, 191};
    struct ShareCase
    {
        int count;
        const char* name;
    };
    const ShareCase shares[] = {{1, "Auto-30-170 1%"},
                                {6993, "Auto-30-170 1%"},
                                {6994, "Auto-30-170 2%"},
                                {699392, "Auto-30-170 100%"}};
    std::vector<AutoSepCluster> clusters;
    for (const ShareCase& s : shares) {
        c.count = s.count;
        clusters.push_back(c);
    }
    f.separator.BuildAutoSeparations(clusters);
    ASSERT_EQ(f.separation.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.separation.GetSepItem(i)->Name(), shares[i].name);

    auto* hsl = static_cast<CSepFilterHSL*>(f.separation.GetSepItem(0)->GetFilter(0));
    CCurveHue256 hue(&f.controller);
    ApplyCurvePreset(hue, 4, CurvePresetParameters{30, 25, 35, 10, 60}, 5);
    EXPECT_TRUE(hsl->GetHueCurve()->IsEqual(hue));
    CCurveLight light(&f.controller);
    ApplyCurvePreset(light, 5, CurvePresetParameters{120, 110, 131, 90, 132}, 6);
    EXPECT_TRUE(hsl->GetLightCurve()->IsEqual(light));
    CCurveSaturation saturation(&f.controller);
    ApplyCurvePreset(saturation, 5, CurvePresetParameters{180, 170, 191, 170, 192}, 6);
    EXPECT_TRUE(hsl->GetSaturationCurve()->IsEqual(saturation));
    // The level curve from the lightness end and the previous peak (overprint off).
    CCurveLevel level(&f.controller);
    ApplyCurvePreset(level, 2, CurvePresetParameters{117, 147}, 6);
    EXPECT_TRUE(hsl->GetLevelCurve()->IsEqual(level));

    // With overprint the previous band's end takes the peak's place.
    Fixture o({}, 100, 100);
    o.separator.Options().overprint = 1;
    o.separator.BuildAutoSeparations({c});
    auto* overprinted = static_cast<CSepFilterHSL*>(o.separation.GetSepItem(0)->GetFilter(0));
    ApplyCurvePreset(level, 2, CurvePresetParameters{117, 138}, 6);
    EXPECT_TRUE(overprinted->GetLevelCurve()->IsEqual(level));
}

TEST(BuildAutoSeparations, NoItemBeyondThirtyOne)
{
    Fixture f({});
    for (int i = 0; i < 29; ++i)
        f.separation.AddItem(nullptr);
    AutoSepCluster c;
    c.count = 10;
    f.separator.BuildAutoSeparations({c, c, c, c});
    EXPECT_EQ(f.separation.GetCount(), 31);
    EXPECT_EQ(f.separator.NewAutoItemFromRGB(1, 2, 3), nullptr);
    EXPECT_EQ(f.separator.NewAutoItemFromHSL(1, 2, 3), nullptr);
}

TEST(AutoItemColor, CentreColours)
{
    struct Case
    {
        int h, s, l;
        int r, g, b;
    };
    const Case cases[] = {
        {0, 0, 128, 128, 128, 128}, {0, 255, 128, 255, 1, 1},     {85, 255, 128, 1, 255, 1},
        {170, 255, 128, 1, 1, 255}, {0, 255, 255, 255, 255, 255}, {0, 255, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t rgb[3];
        AutoItemColor(c.h, c.s, c.l, rgb);
        EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{c.r, c.g, c.b}))
            << c.h << "," << c.s << "," << c.l;
    }
}

TEST(AddPaletteSeparations, OneIndexedItemPerColour)
{
    SepIndexedParams palette{};
    const uint8_t colours[3][3] = {{255, 255, 255}, {200, 100, 0}, {10, 20, 30}};
    for (int i = 0; i < 3; ++i) {
        palette.red[i] = colours[i][0];
        palette.green[i] = colours[i][1];
        palette.blue[i] = colours[i][2];
    }
    palette.paletteCount = 3;
    for (uint8_t white : {0, 1}) {
        SCOPED_TRACE(int(white));
        Fixture f({});
        CColorIndexed source(&f.controller);
        f.separator.SetIndexedColorSource(&source);
        f.separator.Options().separateWhite = white;
        ASSERT_EQ(f.separator.AddPaletteSeparations(palette), 0);
        std::vector<std::string> expected = {"Auto-200,100,0", "Auto-10,20,30"};
        if (white)
            expected.insert(expected.begin(), "Auto-255,255,255");
        ASSERT_EQ(f.ItemNames(), expected);
        const CSeparationItem* item = f.separation.GetSepItem(white ? 1 : 0);
        EXPECT_TRUE(item->IsPlainInk());
        EXPECT_TRUE(item->IsAutomatic());
        ASSERT_EQ(item->GetCount(), 1);
        auto* filter = static_cast<CSepFilterColorIndexed*>(item->GetFilter(0));
        EXPECT_EQ(filter->GetFilterType(), CSepFilterColorIndexed::kType);
        EXPECT_EQ(filter->Name(), "Indx-Auto");
        EXPECT_EQ(filter->GetPalette(), &source);
        ASSERT_EQ(filter->GetSelectedColors()->GetCount(), 1);
        const CColorIndexedItem* colour = filter->GetSelectedColors()->GetItemAt(0);
        uint8_t bytes[4];
        colour->GetColorBytes(bytes);
        EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{200, 100, 0, 0}));
        EXPECT_EQ(colour->GetIndex(), 100);
        EXPECT_EQ(colour->GetThreshold(), 0);
        EXPECT_EQ(colour->GetStep(), 1);
        EXPECT_EQ(colour->GetGain(), 1);
        EXPECT_EQ(colour->GetIntensity(), 100);
    }
    // Only white, white off: nothing.
    Fixture f({});
    f.separator.Options().separateWhite = 0;
    palette.paletteCount = 1;
    EXPECT_EQ(f.separator.AddPaletteSeparations(palette), 0);
    EXPECT_EQ(f.separation.GetCount(), 0);
}

TEST(AddPaletteSeparations, StopsAtThirtyOneItems)
{
    SepIndexedParams palette{};
    palette.red[0] = 1, palette.red[1] = 2, palette.red[2] = 3;
    palette.paletteCount = 3;
    Fixture f({});
    for (int i = 0; i < 30; ++i)
        f.separation.AddItem(nullptr);
    EXPECT_EQ(f.separator.AddPaletteSeparations(palette), -108);
    EXPECT_EQ(f.separation.GetCount(), 31);
}

CSeparationItem* AddItem(CSeparation& s, uint8_t r, uint8_t g, uint8_t b, const char* name, bool automatic)
{
    CSeparationItem* item = s.AddItem(nullptr);
    const uint8_t color[4] = {r, g, b, 0};
    item->SetColor(color, 0);
    item->SetName(name);
    item->SetAutomatic(automatic);
    return item;
}

TEST(RebuildSeparations, FiltersByColourAndOrder)
{
    Fixture f({});
    AddItem(f.separation, 128, 128, 128, "Grey", false);
    AddItem(f.separation, 0, 0, 255, "Blue", false);
    CSeparationItem* keeps = AddItem(f.separation, 255, 0, 0, "Red", false);
    f.separator.AddNamedFilter(keeps, CSepFilterHSL::kType);
    AddItem(f.separation, 0, 0, 0, "Black", false);
    AddItem(f.separation, 40, 40, 40, "Dark", false);
    AddItem(f.separation, 0, 255, 0, "Green", true);
    f.separator.RebuildSeparations();

    // Chromatic items by hue, then the grey items from the lightest back (the grey
    // separation sorts by lightness and they come back last first); names without
    // numbers keep that order.
    EXPECT_EQ(f.ItemNames(), (std::vector<std::string>{"Red", "Green", "Blue", "Grey", "Dark", "Black"}));
    for (int32_t i = 0; i < f.separation.GetCount(); ++i) {
        const CSeparationItem* item = f.separation.GetSepItem(i);
        ASSERT_EQ(item->GetCount(), 1) << item->Name();
        const uint32_t expected = i < 3 ? CSepFilterHSL::kType : CSepFilterK::kType;
        EXPECT_EQ(item->GetFilter(0)->GetFilterType(), expected) << item->Name();
    }
    // Only items made by hand are fitted to their neighbours: the automatic green keeps
    // the notch its HSL filter was made with, the blue one does not.
    CSeparation scratch(&f.controller);
    auto hueCurveAsMade = [&](int32_t index) {
        CSeparationItem* copy = scratch.AddItem(f.separation.GetSepItem(index));
        while (copy->GetCount() > 0) {
            CSeparationFilter* old = copy->GetFilter(0);
            copy->RemoveFilter(old);
            delete old;
        }
        return static_cast<CSepFilterHSL*>(copy->AddNewFilter(CSepFilterHSL::kType))->GetHueCurve();
    };
    auto hueCurve = [&](int32_t index) {
        return static_cast<CSepFilterHSL*>(f.separation.GetSepItem(index)->GetFilter(0))->GetHueCurve();
    };
    EXPECT_TRUE(hueCurve(1)->IsEqual(*hueCurveAsMade(1)));
    EXPECT_FALSE(hueCurve(2)->IsEqual(*hueCurveAsMade(2)));
    EXPECT_TRUE(AutoSeparator::HasColorFilter(f.separation.GetSepItem(1)));
    EXPECT_FALSE(AutoSeparator::HasColorFilter(nullptr));
}

TEST(RebuildSeparations, WhiteAndBlackByLightnessAndNumberedNames)
{
    Fixture f({});
    AddItem(f.separation, 255, 255, 255, "Ink2", false);
    AddItem(f.separation, 200, 30, 30, "Ink3", false);
    AddItem(f.separation, 30, 30, 200, "Ink1", false);
    AddItem(f.separation, 255, 255, 254, "Ink4", false);
    f.separator.RebuildSeparations();
    EXPECT_EQ(f.ItemNames(), (std::vector<std::string>{"Ink1", "Ink2", "Ink3", "Ink4"}));
    // White is achromatic: moved aside and given a black filter like every grey.
    EXPECT_EQ(f.FilterKind(1), CSepFilterK::kType);
    EXPECT_EQ(f.FilterKind(2), CSepFilterHSL::kType);
}

} // namespace
