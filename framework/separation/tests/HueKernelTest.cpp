/*
 * Checks the hue-based separation kernels for HSB and HSL, the filters that build their tables,
 * and the row loops behind them. Single pixels are first compared with worked values, then whole
 * tiles with the same pixels run one at a time. The filter tests cover the starting curves,
 * records and curve deltas. The tile tests take the single-pixel evaluation as reference and
 * require each row path of this processor to give the same bytes. Tables are built from a
 * parameter block, so SetParameters or SepHueTables must come before a tile is filtered.
 */
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSeparationHSBIF.h"
#include "framework/separation/CSeparationHSLIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/tests/ComparedPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

// Full weight everywhere (tables 255), identity levels, contrast 0: a coloured
// pixel of lightness L gets L in a full add onto no ink and 0 in a plain one.
SepHueParams Block(int32_t kind, int32_t mode)
{
    SepHueParams p{};
    p.sourceKind = kind;
    p.amount = 255;
    p.mode = mode;
    // The three tables hold weights, 255 for full effect and 0 for none, which is the reverse of
    // the percentages on the curves they are built from.
    std::fill(std::begin(p.hue), std::end(p.hue), uint8_t(255));
    std::fill(std::begin(p.saturation), std::end(p.saturation), uint8_t(255));
    std::fill(std::begin(p.third), std::end(p.third), uint8_t(255));
    std::iota(p.levels, p.levels + 256, 0);
    p.contrast = 0;
    return p;
}

// The analysis planes of one colour, as CConvertRGBLABHSBIF writes them.
TestImage AnalysisPixel(uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSB(r, g, b, h, s, v);
    // The bytes are promoted to int before they are added, so 255 + 255 does not wrap. Red 200,
    // green 50 and blue 50 give (200 + 50) >> 1 = 125.
    const uint8_t l = static_cast<uint8_t>((std::max({r, g, b}) + std::min({r, g, b})) >> 1);
    uint8_t hslHue = 0, hslS = 0, hslL = 0;
    RGBToHSL8(r, g, b, hslHue, hslS, hslL);
    // The planes mix two models: plane 6 takes the HSL hue, while 7 and 8 take the HSB saturation
    // and brightness. The other outputs of the two conversions are not stored.
    return OnePixel({{0, r}, {1, g}, {2, b}, {6, hslHue}, {7, s}, {8, v}, {9, l}});
}

template <class Kernel> uint8_t Hue(const SepHueParams& p, uint8_t r, uint8_t g, uint8_t b, uint8_t d)
{
    Kernel kernel;
    kernel.SetParameters(&p);
    TestImage source = AnalysisPixel(r, g, b);
    return RunOnePixel(kernel, source, d);
}

struct HueCase
{
    const char* what;
    int32_t kind;
    int32_t mode;
    uint8_t rgb[3];
    uint8_t d;
    uint8_t expected;
};

template <class Kernel> void RunHueTable()
{
    const HueCase cases[] = {
        {"grey, full add", 0, 0, {100, 100, 100}, 77, 77},
        {"grey, plain add", 1, 0, {100, 100, 100}, 77, 77},
        {"within 1, full add", 0, 0, {100, 101, 100}, 77, 77},
        {"within 1, plain add", 1, 0, {101, 100, 100}, 77, 77},
        {"apart by 2 counts as colour", 1, 0, {102, 100, 100}, 255, 0},
        {"grey loses ink in mask mode", 0, 1, {50, 50, 50}, 0, 255},
        {"colour, full add gives L", 0, 0, {200, 50, 50}, 255, 125},
        {"colour, plain add gives full ink", 1, 0, {200, 50, 50}, 255, 0},
        {"colour, full mask", 0, 1, {200, 50, 50}, 0, 125},
        {"colour, full select", 0, 2, {200, 50, 50}, 0, 130},
        {"mode 3 leaves the channel", 0, 3, {200, 50, 50}, 77, 77},
        {"source kind 2 leaves the channel", 2, 0, {200, 50, 50}, 77, 77},
    };
    // A pixel counts as grey when its largest and smallest components differ by at most 1, and
    // then it adds no ink. For (200, 50, 50) the lightness 125 means ink 130: mode 1 keeps 130 of
    // 255 and ends at 125, mode 2 keeps the other 125 and ends at 130. With constant tables hue
    // and saturation have no influence, so both kernels share this table.
    for (const HueCase& c : cases)
        EXPECT_EQ(Hue<Kernel>(Block(c.kind, c.mode), c.rgb[0], c.rgb[1], c.rgb[2], c.d), c.expected)
            << c.what;

    // Grey in select mode: the channel's ink scaled by |amount|.
    SepHueParams select = Block(0, 2);
    // The starting byte 0 holds ink 255, and 255 * 128 / 255 leaves 128, which is byte 127.
    select.amount = 128;
    EXPECT_EQ(Hue<Kernel>(select, 50, 50, 50, 0), 127);

    // A hue table at 0 (curve at 100 %) over the pixel's hue removes all weight.
    SepHueParams none = Block(1, 0);
    std::fill(std::begin(none.hue), std::end(none.hue), uint8_t(0));
    EXPECT_EQ(Hue<Kernel>(none, 200, 50, 50, 255), 255);
    none.sourceKind = 0;
    EXPECT_EQ(Hue<Kernel>(none, 200, 50, 50, 200), 200);

    // Contrast 255 fixes the darkness factor at 255 (it does not pick a level
    // sample): every coloured pixel gets x = 255, level sample 255.
    SepHueParams flat = Block(0, 0);
    flat.contrast = 255;
    for (uint8_t v : {40, 128, 250})
        EXPECT_EQ(Hue<Kernel>(flat, v, 0, 0, 255), 0) << int(v);
    // Changing entry 0 alone moves the result from 0 to 55, which shows that x = 255 reads the
    // levels from the reversed end.
    flat.levels[0] = 55;
    EXPECT_EQ(Hue<Kernel>(flat, 128, 0, 0, 255), 55);
}

TEST(HueKernels, HsbPixelTable)
{
    RunHueTable<CSeparationHSBIF>();
}

TEST(HueKernels, HslPixelTable)
{
    RunHueTable<CSeparationHSLIF>();
}

TEST(HueKernels, SingleColoursTakeTheHslSaturation)
{
    // (200, 100, 100): HSB saturation 127 (plane 7), HSL saturation 121.
    SepHueParams p = Block(0, 0);
    // Constant tables would hide a wrong index, so these vary: saturation 127 and 121 now give
    // different weights. The hue weights fall from 255 to 128 and never reach 0, so some effect is
    // left to compare.
    for (int i = 0; i < 256; ++i) {
        p.saturation[i] = uint8_t(i);
        p.hue[i] = uint8_t(255 - i / 2);
    }
    CSeparationHSBIF hsb;
    hsb.SetParameters(&p);
    const SepTileValues t = MakeTileValues(255, 0, 0, false);
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSB(200, 100, 100, h, s, v);
    ASSERT_EQ(s, 127);
    // EvaluateFull derives hue, saturation and lightness from the colour itself, while
    // EvaluateFullPlanes is given them. The saturation 121 is 100 * 255 / (510 - 300) with the
    // fraction dropped, and 150 is the lightness (200 + 100) >> 1.
    const int32_t full = hsb.EvaluateFull(200, 100, 100, 255, 255, t.range, t.half, t.amount, 1, 1);
    EXPECT_EQ(full, hsb.EvaluateFullPlanes(200, 100, 100, h, 121, v, 150, 255, 255, t.range, t.half, t.amount,
                                           1, 1));
    // The HSB saturation from plane 7 must give another result; without this check the equality
    // above could hold for any saturation.
    EXPECT_NE(full,
              hsb.EvaluateFullPlanes(200, 100, 100, h, s, v, 150, 255, 255, t.range, t.half, t.amount, 1, 1));
    // The 0 stands where the full form takes the lightness 150, and the plain result has to agree
    // all the same.
    EXPECT_EQ(hsb.EvaluatePlain(200, 100, 100, 255, 255, 255, 1),
              hsb.EvaluatePlainPlanes(200, 100, 100, h, 121, v, 0, 255, 255, 255, 1));

    // HSL hues: cyan 127, magenta 212, orange 21, red 0, green 85, blue 170.
    CSeparationHSLIF hsl;
    hsl.SetParameters(&p);
    // The hue circle is scaled to 255 and fractions are dropped: cyan at 180 degrees is 127.5 and
    // becomes 127, magenta at 300 degrees is 212.5 and becomes 212.
    const struct
    {
        uint8_t rgb[3];
        int32_t h;
    } hues[] = {{{0, 255, 255}, 127}, {{255, 0, 255}, 212}, {{255, 128, 0}, 21},
                {{255, 0, 0}, 0},     {{0, 255, 0}, 85},    {{0, 0, 255}, 170}};
    for (const auto& c : hues) {
        const int32_t mx = std::max({c.rgb[0], c.rgb[1], c.rgb[2]});
        const int32_t mn = std::min({c.rgb[0], c.rgb[1], c.rgb[2]});
        const int32_t s = HslSaturation(c.rgb[0], c.rgb[1], c.rgb[2]);
        // The HSL form takes the lightness once, for both the third table and the levels, whereas
        // the HSB form above needs brightness and lightness separately.
        EXPECT_EQ(hsl.EvaluateFull(c.rgb[0], c.rgb[1], c.rgb[2], 255, 255, t.range, t.half, 255, 1, 1),
                  hsl.EvaluateFullPlanes(c.rgb[0], c.rgb[1], c.rgb[2], c.h, s, (mx + mn) >> 1, 255, 255,
                                         t.range, t.half, 255, 1, 1))
            << c.h;
    }
    EXPECT_EQ(HslSaturation(255, 0, 0), 255);
}

TEST(HueKernels, EveryPixelFromItsOwnSource)
{
    // A padded 5 x 4 area: each destination pixel is what its own pixel gives
    // alone, in every mode of the plain evaluation.
    TestImage source(5, 4, kAnalysisPlanes, 3);
    TestImage destination(5, 4, 1, 2);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // The factors keep each component below 256, so no cast wraps: red ends at 190, green
            // at 180 and blue at 174.
            const TestImage one =
                AnalysisPixel(uint8_t(40 * x + 30), uint8_t(60 * y), uint8_t(90 + 7 * x * y));
            for (int32_t k = 0; k < kAnalysisPlanes; ++k)
                source.At(y, x, k) = one.pixels[static_cast<size_t>(k)];
            destination.At(y, x, 0) = uint8_t(20 * x + 10 * y);
        }
    for (int32_t mode : {0, 1, 2}) {
        SepHueParams p = Block(1, mode);
        p.amount = 150;
        // A hue table that rises with its index gives pixels of different hue different weights,
        // so a pixel evaluated with its neighbour's planes stands out.
        for (int i = 0; i < 256; ++i)
            p.hue[i] = uint8_t(i);
        CSeparationHSLIF kernel;
        kernel.SetParameters(&p);
        const std::vector<uint8_t> all = RunInStrips(kernel, source, destination, 1);
        TestImage out = destination;
        // The result is a bare byte buffer with the destination's row padding, so it is put into a
        // copy of that image to let At find the pixels.
        out.pixels = all;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                TestImage one(1, 1, kAnalysisPlanes);
                for (int32_t k = 0; k < kAnalysisPlanes; ++k)
                    one.pixels[static_cast<size_t>(k)] = source.At(y, x, k);
                EXPECT_EQ(out.At(y, x, 0), RunOnePixel(kernel, one, destination.At(y, x, 0)))
                    << mode << " at " << x << "," << y;
            }
        EXPECT_EQ(RunInStrips(kernel, source, destination, 4), all) << "bands, mode " << mode;
    }
    // A source without plane 9 is left alone.
    CSeparationHSLIF kernel;
    const SepHueParams p = Block(1, 0);
    kernel.SetParameters(&p);
    // Nine planes are numbers 0 to 8, so the lightness plane is missing. The kernel must notice
    // this before it reads, even for a plain add.
    TestImage short9 = OnePixel({{0, 200}}, 9);
    EXPECT_EQ(RunOnePixel(kernel, short9, 77), 77);
}

TEST(HueFilters, NewFiltersStartFromTheItemColour)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    const uint8_t orange[4] = {255, 128, 0, 0};
    // The colour has to be set before the filters are added, because a new filter places its hue
    // notch from the item's colour at that moment.
    item.SetColor(orange, 0);
    auto* hsb = static_cast<CSepFilterHSB*>(item.AddNewFilter(CSepFilterHSB::kType));
    auto* hsl = static_cast<CSepFilterHSL*>(item.AddNewFilter(CSepFilterHSL::kType));
    ASSERT_NE(hsb, nullptr);
    ASSERT_NE(hsl, nullptr);
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSB(255, 128, 0, h, s, v);
    CCurveHue256 notch(&controller);
    notch.SetPreset(3, CurvePresetParameters{h});
    EXPECT_TRUE(hsb->GetHueCurve()->CList::IsEqual(notch));
    // The notch is built again from the HSL hue, as each filter must use the hue of its own model.
    RGBToHSL8(255, 128, 0, h, s, v);
    notch.SetPreset(3, CurvePresetParameters{h});
    EXPECT_TRUE(hsl->GetHueCurve()->CList::IsEqual(notch));
    EXPECT_EQ(hsb->GetIntensity(), 100);

    // The reading constructors start from hue preset 2.
    CSepFilterHSB reading(&controller, nullptr);
    CCurveHue256 full(&controller);
    full.SetPreset(2, CurvePresetParameters{});
    EXPECT_TRUE(reading.GetHueCurve()->CList::IsEqual(full));

    // Tables: 255 - pct255 of the samples for hue, saturation and the third.
    const int32_t kind = 0;
    hsl->SetIntensity(-30);
    hsl->PrepareFilter(&kind);
    const SepHueParams& p = hsl->GetKernel()->GetParams();
    EXPECT_EQ(p.amount, -77);
    CurveSample samples[257] = {};
    hsl->GetHueCurve()->RasterPoints(samples, 257, true, VRect{0, 0, 256, 100}, 1, 1);
    // A curve sample is a percentage taken away from the weight: 0 % gives 255, 100 % gives 0, and
    // 50 % gives 127.5 + 0.5 = 128 and so a weight of 127. The clamp covers samples outside 0 to
    // 100.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p.hue[i], 255 - int(std::clamp(samples[i].h, 0, 100) * 255 / 100.0 + 0.5)) << i;
    EXPECT_EQ(p.saturation[0], 255) << "saturation preset 1 is 0 % everywhere";
}

template <class Filter> void RoundTrip(Filter& filter, CNewDataController& controller)
{
    // Comparing the records of the reread and the copied filter covers each stored setting at
    // once, including those without a check of their own.
    const std::vector<uint8_t> bytes = FilterRecord(filter);
    Filter back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(FilterRecord(back), bytes);
    Filter copy(filter, nullptr);
    EXPECT_EQ(FilterRecord(copy), bytes);
}

TEST(HueFilters, Records)
{
    CNewDataController controller;
    CSepFilterHSB hsb(&controller, 0x00FF8040, nullptr);
    hsb.SetIntensity(55);
    hsb.GetHueCurve()->SetMode(1);
    hsb.GetHueCurve()->Activate();
    hsb.GetBrightnessCurve()->SetPreset(3, CurvePresetParameters{});
    hsb.GetSaturationCurve()->SetMode(1);
    hsb.AddMarks(0x1);
    EXPECT_EQ(hsb.GetStreamSize(), 1062 + hsb.GetHueCurve()->GetFlattenedSize() +
                                       hsb.GetBrightnessCurve()->GetFlattenedSize() +
                                       hsb.GetLevelCurve()->GetFlattenedSize() +
                                       hsb.GetSaturationCurve()->GetFlattenedSize() + 1032);
    RoundTrip(hsb, controller);
    CSepFilterHSL hsl(&controller, 0x00808080, nullptr);
    hsl.GetLightCurve()->SetMode(1);
    hsl.GetLightCurve()->Activate();
    hsl.SetMode(2);
    RoundTrip(hsl, controller);

    // Version 0x10000: intensity, hue, third and levels curves, 996 bytes; the
    // saturation curve keeps its preset.
    std::vector<uint8_t> old = FilterRecord(hsb);
    // Cutting at 1062 keeps the base part, name and marks included, and drops the current hue
    // part, so the old one can be appended in its place.
    old.resize(1062);
    std::vector<uint8_t> head(8);
    PutInt32(head, 0, 0x10000);
    PutInt32(head, 4, 44);
    old.insert(old.end(), head.begin(), head.end());
    for (const CCurveBezier* curve : {static_cast<const CCurveBezier*>(hsb.GetHueCurve()),
                                      static_cast<const CCurveBezier*>(hsb.GetBrightnessCurve()),
                                      static_cast<const CCurveBezier*>(hsb.GetLevelCurve())}) {
        // Flatten writes into memory the caller provides, so the size is asked first. The order
        // hue, brightness, levels is that of the old record, and a swapped pair would hand a curve
        // the wrong points.
        std::vector<uint8_t> record(static_cast<size_t>(curve->GetFlattenedSize()));
        curve->Flatten(record.data());
        old.insert(old.end(), record.begin(), record.end());
    }
    old.insert(old.end(), 996, 0);
    CSepFilterHSB reader(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(reader.ReadFromStream(old.data(), static_cast<int32_t>(old.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(old.size()));
    // 44 differs from both the 55 of the source filter and the 100 of a new one, so it can only
    // come from the old record.
    EXPECT_EQ(reader.GetIntensity(), 44);
    CCurveSaturation preset1(&controller);
    preset1.SetPreset(1, CurvePresetParameters{});
    EXPECT_TRUE(reader.GetSaturationCurve()->CList::IsEqual(preset1));
    EXPECT_TRUE(reader.GetBrightnessCurve()->CList::IsEqual(*hsb.GetBrightnessCurve()));
    EXPECT_EQ(reader.ReadFromStream(old.data(), static_cast<int32_t>(old.size()) - 1, &read), -36);
}

TEST(HueFilters, CurveDeltas)
{
    CNewDataController controller;
    uint8_t delta[256];
    std::fill(std::begin(delta), std::end(delta), uint8_t(10));
    const int32_t kind = 0;

    CSepFilterHSB hsb(&controller, 0x40, nullptr);
    hsb.PrepareFilter(&kind);
    for (CCurveBezier* c :
         {static_cast<CCurveBezier*>(hsb.GetHueCurve()), static_cast<CCurveBezier*>(hsb.GetSaturationCurve()),
          static_cast<CCurveBezier*>(hsb.GetBrightnessCurve())})
        c->SetMode(1);
    const std::vector<uint8_t> before = FilterRecord(hsb);
    // The HSB filter refuses the whole call when one delta table is null, and it must do so before
    // it touches a curve: the hue and saturation tables are given here, yet the record stays the
    // same.
    EXPECT_FALSE(hsb.SubtractCurveDeltas(delta, delta, nullptr, 256));
    EXPECT_EQ(FilterRecord(hsb), before) << "nothing changes";
    const uint8_t hueBefore = hsb.GetHueCurve()->GetTable()[3];
    EXPECT_TRUE(hsb.SubtractCurveDeltas(delta, delta, delta, 256));
    // The byte is promoted to int, so the subtraction goes below zero and max can stop it there.
    // The table already shows the new value without another PrepareFilter.
    EXPECT_EQ(hsb.GetHueCurve()->GetTable()[3], std::max(hueBefore - 10, 0));
    EXPECT_EQ(hsb.GetHueCurve()->GetCount(), 4 * 256) << "hue rebuilt with preset 5";
    EXPECT_EQ(hsb.GetBrightnessCurve()->GetCount(), 256) << "brightness rebuilt with preset 5";

    CSepFilterHSL hsl(&controller, 0x40, nullptr);
    hsl.PrepareFilter(&kind);
    for (CCurveBezier* c :
         {static_cast<CCurveBezier*>(hsl.GetHueCurve()), static_cast<CCurveBezier*>(hsl.GetSaturationCurve()),
          static_cast<CCurveBezier*>(hsl.GetLightCurve())})
        c->SetMode(1);
    const int lightPoints = hsl.GetLightCurve()->GetCount();
    // Here the HSL filter differs from the HSB one: a null third table skips the light curve and
    // the call still succeeds.
    EXPECT_TRUE(hsl.SubtractCurveDeltas(delta, delta, nullptr, 256));
    EXPECT_EQ(hsl.GetHueCurve()->GetCount(), 4 * 256) << "hue still merged";
    EXPECT_EQ(hsl.GetSaturationCurve()->GetCount(), 256) << "saturation still merged";
    EXPECT_EQ(hsl.GetLightCurve()->GetCount(), lightPoints) << "light skipped";
}

// The reference of the hue tiles: the evaluations of a single pixel through the
// parameter block, walked as every plane kernel walks its tile.
template <int32_t Third> struct ReferenceHue
{
    // The evaluations below use planes 0 to 2 and 6 to 9, so this range must reach plane 9 even
    // when Third is 8.
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 9;

    // A reference, not a copy: the block has to outlive this object, which holds in the comparison
    // below because the block stays in scope for the whole loop body.
    const SepHueParams& p;

    // px points at one pixel and o.at[k] is the distance to its plane k, so the same code serves
    // planar and interleaved tiles. With Third at 9 the lightness is passed twice, once for the
    // third table and once for the levels.
    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t amount, int32_t sign, int32_t step) const
    {
        return HueEvaluateFull(p, px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[6]], px[o.at[7]],
                               px[o.at[Third]], px[o.at[9]], value, mask, range, half, amount, sign, step);
    }
    // The plain evaluation takes no lightness from plane 9, except as the third value when Third
    // is 9.
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return HueEvaluatePlain(p, px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[6]], px[o.at[7]],
                                px[o.at[Third]], value, mask, amount, sign);
    }
};

uint32_t Next(uint32_t& seed)
{
    // Unsigned arithmetic wraps at 2^32 by definition, so a seed gives the same noise on each run
    // and platform. The shift drops the lowest eight bits, which repeat after at most 256 steps in
    // a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// A 53 x 6 analysis tile, planar (as the host hands it in) or interleaved, with a mask:
// its first row holds the pixels at the edges of the grey test and the byte range,
// the others noise; the channel starts as noise too. As a design, the hue, saturation,
// third and lightness planes also repeat as designs do (R, G, B, mask and channel stay
// noise, so pixels alike there still differ in their grey test and what they write):
// sixteen columns of one value from column 19 on in every row after the first, sixteen
// more from column 35 on in all but the lightness, and rows
// 2 to 4 each the row above but for one pixel of one plane (the saturation at column 40
// in row 3, the lightness at column 5 in row 4).
struct HueTile
{
    static constexpr int32_t kWidth = 53;
    static constexpr int32_t kHeight = 6;
    // The vectors own the bytes; the mask, source and destination records below only point into
    // them, which is why the copy constructor has to redirect those pointers.
    std::vector<uint8_t> planes;
    std::vector<uint8_t> maskBytes;
    std::vector<uint8_t> channel;
    TImageMask mask{};
    TImageRect source{};
    TImageRect destination{};

    HueTile(bool planar, uint32_t seed, bool design = false)
        : planes(size_t(kWidth) * kHeight * 10), maskBytes(size_t(kWidth) * kHeight),
          channel(size_t(kWidth) * kHeight)
    {
        // Maps column, row and plane to an index in either layout. A plane has 53 * 6 = 318 bytes,
        // so column 1, row 2, plane 6 is 6 * 318 + 2 * 53 + 1 = 2015 when planar and (2 * 53 + 1)
        // * 10 + 6 = 1076 when interleaved.
        const auto at = [&](int32_t x, int32_t y, int32_t p) -> uint8_t& {
            return planes[planar ? size_t(p) * kWidth * kHeight + size_t(y) * kWidth + size_t(x)
                                 : (size_t(y) * kWidth + size_t(x)) * 10 + size_t(p)];
        };
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // The noise is drawn pixel by pixel in both layouts, so equal seeds give the same
                // picture, mask and channel whether the tile is planar or interleaved.
                for (int32_t p = 0; p < 10; ++p)
                    at(x, y, p) = uint8_t(Next(seed));
                maskBytes[size_t(y * kWidth + x)] = uint8_t(Next(seed));
                channel[size_t(y * kWidth + x)] = uint8_t(Next(seed));
            }
        // The colours lie on both sides of the grey limit: {100, 101, 100} differs by 1 and is
        // grey, {100, 102, 100} differs by 2 and is not. The lists have 16, 5 and 6 entries and
        // fall out of step over 53 columns, so a colour meets different channel and mask bytes.
        const uint8_t edges[][3] = {{0, 0, 0},       {255, 255, 255}, {100, 101, 100}, {101, 100, 100},
                                    {100, 100, 101}, {100, 102, 100}, {102, 100, 101}, {0, 1, 2},
                                    {255, 254, 255}, {255, 253, 254}, {255, 0, 0},     {0, 255, 0},
                                    {0, 0, 255},     {1, 0, 1},       {254, 255, 253}, {128, 128, 130}};
        const uint8_t channels[] = {0, 255, 1, 254, 128};
        const uint8_t masks[] = {255, 0, 1, 128, 255, 254};
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* rgb = edges[size_t(x) % std::size(edges)];
            for (int32_t p = 0; p < 3; ++p)
                at(x, 0, p) = rgb[p];
            // Columns take 0, 255 and their own noise in turn, so the first and last entries of
            // the tables are looked up as well.
            for (int32_t p : {6, 7, 8, 9})
                at(x, 0, p) = uint8_t(x % 3 == 0 ? 0 : x % 3 == 1 ? 255 : at(x, 0, p));
            channel[size_t(x)] = channels[size_t(x) % std::size(channels)];
            maskBytes[size_t(x)] = masks[size_t(x) % std::size(masks)];
        }
        // Row 0 keeps its edge cases. Within a row the order matters: the copy of the row above
        // comes first, then the runs of equal values, then the single changed pixel, because an
        // earlier change at column 40 would be overwritten by the run over columns 36 to 50.
        for (int32_t y = 1; design && y < kHeight; ++y)
            for (int32_t p : {6, 7, 8, 9}) {
                for (int32_t x = 0; x < kWidth; ++x)
                    if (y >= 2 && y <= 4)
                        at(x, y, p) = at(x, y - 1, p);
                for (int32_t x = 20; x < 35; ++x)
                    at(x, y, p) = at(19, y, p);
                for (int32_t x = 36; x < 51 && p != 9; ++x)
                    at(x, y, p) = at(35, y, p);
                // Adding 1 changes the byte even when it wraps from 255 to 0, so a loop that
                // reuses results from the row above must see this pixel as different.
                if (y == 3 && p == 7)
                    at(40, y, p) = uint8_t(at(40, y, p) + 1);
                if (y == 4 && p == 9)
                    at(5, y, p) = uint8_t(at(5, y, p) ^ 0x80);
            }
        source.Kind = 3;
        source.Bounds = VRect{0, 0, kHeight, kWidth};
        source.LastChannel = 9;
        // The steps are distances in bytes and must agree with the index formula above: 1, 53 and
        // 318 for a planar tile, 10, 530 and 1 for an interleaved one.
        source.ColumnStep = planar ? 1 : 10;
        source.RowStep = planar ? kWidth : kWidth * 10;
        source.PlaneStep = planar ? kWidth * kHeight : 1;
        source.Data = planes.data();
        source.Depth = 8;
        mask.data = maskBytes.data();
        mask.rowBytes = kWidth;
        mask.colBytes = 1;
        source.Mask = &mask;
        // The copy takes over kind, bounds and depth. The fields set after it describe a single
        // plane, and the mask pointer is cleared so that it belongs to the source alone.
        destination = source;
        destination.LastChannel = 0;
        destination.ColumnStep = 1;
        destination.RowStep = kWidth;
        destination.PlaneStep = kWidth * kHeight;
        destination.Data = channel.data();
        destination.Mask = nullptr;
    }
    // A copy reads and writes its own bytes.
    HueTile(const HueTile& other)
        : planes(other.planes), maskBytes(other.maskBytes), channel(other.channel), mask(other.mask),
          source(other.source), destination(other.destination)
    {
        // The copied records still point into the other tile, so each pointer is aimed at this
        // tile's own vectors. A missing mask or missing mask bytes stay missing, so a tile without
        // a mask remains one.
        source.Data = planes.data();
        mask.data = other.mask.data ? maskBytes.data() : nullptr;
        source.Mask = other.source.Mask ? &mask : nullptr;
        destination.Data = channel.data();
    }
    // A memberwise assignment would leave the records pointing into the other tile's vectors.
    HueTile& operator=(const HueTile&) = delete;
};

// Hue, saturation, third and levels tables of noise, the curves a user may draw.
SepHueParams NoisyBlock(uint32_t seed, int32_t kind, int32_t mode, int32_t amount, double contrast,
                        bool plainInk)
{
    SepHueParams p{};
    p.sourceKind = kind;
    p.mode = mode;
    p.amount = amount;
    p.contrast = contrast;
    p.plainInk = plainInk;
    // The seed is a copy, so the caller's does not move and the same arguments give the same
    // block. The levels are noise too and need not rise.
    for (uint8_t* table : {p.hue, p.saturation, p.third, p.levels})
        for (int32_t i = 0; i < 256; ++i)
            table[i] = uint8_t(Next(seed));
    return p;
}

// Every source kind and mode, amounts past both ends, contrasts at both ends, plain
// ink or not; one kernel of each model takes every block in turn, so tables kept from
// an earlier block would show. The kernel's tile (the fastest way), every way this
// processor runs and the single-pixel evaluations give the same bytes on planar and
// interleaved tiles, over a part of the tile and its edge pixels.
template <class Kernel, int32_t Third> void CompareHueTiles(bool lightness)
{
    Kernel kernel;
    const std::vector<SepHueRowPath> paths = SepHueRowPaths();
    // The scalar path must come first in the list. A failed ASSERT leaves only this function, so
    // the other kernel is still compared afterwards.
    ASSERT_STREQ(paths.front().Name(), "scalar");
    tvrk::base::NoteComparedPaths("hue rows", paths);
    uint32_t seed = 7;
    // The whole tile but three columns, and its rows from the third on (whose first row is
    // like the one above it in a design).
    for (const int32_t top : {0, 2}) {
        // Rectangles are top, left, bottom, right. The source begins at column 3 and the
        // destination at 0, both 50 wide, so source column 3 pairs with channel column 0 and a
        // loop that uses one column number for both sides fails.
        const VRect sourceArea{top, 3, HueTile::kHeight, HueTile::kWidth};
        const VRect destinationArea{top, 0, HueTile::kHeight, HueTile::kWidth - 3};
        for (int32_t kind : {0, 1, 2})
            for (int32_t mode : {0, 1, 2, 3})
                for (int32_t amount : {255, 128, -77, 300, -25500})
                    for (double contrast : {0.0, 30.0, 255.0})
                        for (bool plainInk : {false, true}) {
                            // A kind or mode that leaves the tile alone, once.
                            if ((kind == 2 || mode == 3) && (amount != 255 || contrast != 0.0))
                                continue;
                            const SepHueParams p = NoisyBlock(seed++, kind, mode, amount, contrast, plainInk);
                            kernel.SetParameters(&p);
                            const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
                            // Built once for the block and shared by each path below, so a
                            // difference between paths comes from their row loops and not from
                            // their tables.
                            const SepHueTables tables(p, lightness);
                            for (const auto& [planar, design] :
                                 {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
                                // The seed is the same for the three layouts of a block. An
                                // interleaved design is not among them.
                                const HueTile start(planar, seed, design);
                                // Filtering overwrites the channel in place, so the reference, the
                                // kernel and each path get their own copy of the same start.
                                HueTile expected = start;
                                ::FilterTilePlanes(ReferenceHue<Third>{p}, p.sourceKind, t, &expected.source,
                                                   &expected.destination, &sourceArea, &destinationArea);
                                HueTile tile = start;
                                kernel.FilterTile(&tile.source, &tile.destination, &sourceArea,
                                                  &destinationArea);
                                const std::string what =
                                    "kind " + std::to_string(kind) + " mode " + std::to_string(mode) +
                                    " amount " + std::to_string(amount) + " contrast " +
                                    std::to_string(contrast) + " plain ink " + std::to_string(plainInk) +
                                    (planar ? " planar" : " interleaved") + (design ? " design" : "");
                                // The whole channel is compared, including the last three columns
                                // and the rows above the area, so a write outside the destination
                                // area fails as well.
                                ASSERT_EQ(tile.channel, expected.channel) << what;
                                for (const SepHueRowPath& path : paths) {
                                    HueTile way = start;
                                    FilterHueTile(tables, &way.source, &way.destination, &sourceArea,
                                                  &destinationArea, path.run);
                                    ASSERT_EQ(way.channel, expected.channel) << what << ", " << path.Name();
                                }
                            }
                        }
    }
}

TEST(HueTiles, EveryWayGivesTheBytesOfThePixelEvaluations)
{
    // The plane number and the flag must agree: 9 with true reads lightness as the third value, 8
    // with false reads brightness. The number steers the reference and the flag the tables.
    CompareHueTiles<CSeparationHSLIF, 9>(true);
    CompareHueTiles<CSeparationHSBIF, 8>(false);
}

TEST(HueTiles, WithoutAMaskEveryPixelTakesFullWeight)
{
    // No mask, and a mask record without bytes: both the same as a mask of 255.
    SepHueParams p = NoisyBlock(3, 0, 0, 200, 40.0, false);
    const SepHueTables tables(p, true);
    const VRect area{0, 0, HueTile::kHeight, HueTile::kWidth};
    const std::vector<SepHueRowPath> paths = SepHueRowPaths();
    tvrk::base::NoteComparedPaths("hue rows", paths);
    for (const SepHueRowPath& path : paths) {
        // The three tiles share seed 11, so they begin with the same planes and channel and differ
        // in their masks alone.
        HueTile full(true, 11);
        std::fill(full.maskBytes.begin(), full.maskBytes.end(), uint8_t(255));
        FilterHueTile(tables, &full.source, &full.destination, &area, &area, path.run);
        HueTile none(true, 11);
        none.source.Mask = nullptr;
        FilterHueTile(tables, &none.source, &none.destination, &area, &area, path.run);
        EXPECT_EQ(none.channel, full.channel) << path.Name();
        HueTile empty(true, 11);
        // The source still points at the mask record here and only its data is null, so a check of
        // the Mask pointer alone would not be enough.
        empty.mask.data = nullptr;
        FilterHueTile(tables, &empty.source, &empty.destination, &area, &area, path.run);
        EXPECT_EQ(empty.channel, full.channel) << path.Name();
    }
}

} // namespace
