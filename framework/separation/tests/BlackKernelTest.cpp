/*
 * Checks the black ink kernel one pixel at a time against hand-worked bytes, then the filter that
 * fills its parameter block. Kernel tests build a block, hand it over with SetParameters and run
 * it on a source whose plane 7 holds saturation and plane 9 lightness; source kind 0 takes the
 * full evaluation and 1 the plain one. Channel bytes are inverted: 255 is no ink and 0 is full
 * ink. The filter tests set values first and call PrepareFilter afterwards, since the block and
 * the curve tables they inspect are filled there.
 */
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationKIF.h"
#include "framework/separation/SepCurveDeltas.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace {

// Light table 255 everywhere, saturation table 0 but for S 255, identity levels and
// contrast 0: the darkness of a pixel is 255 - L and the result of an add onto
// no ink is L itself.
SepBlackParams Block(int32_t kind, int32_t mode)
{
    // The zeroed start matters: it gives the saturation table its zeros below 255 and leaves
    // plainInk off, which the expected values in the tests rely on.
    SepBlackParams p{};
    p.sourceKind = kind;
    p.amount = 255;
    p.mode = mode;
    std::fill(std::begin(p.light), std::end(p.light), uint8_t(255));
    p.saturation[255] = 255;
    std::iota(p.levels, p.levels + 256, 0);
    p.contrast = 0;
    return p;
}

// Runs one pixel through a fresh kernel, so no state passes between cases. Only planes 7 and 9 are
// given values because the evaluations read saturation and lightness there; d is the channel byte
// before the run.
uint8_t Black(const SepBlackParams& p, uint8_t s, uint8_t l, uint8_t d, int32_t mask = -1)
{
    CSeparationKIF kernel;
    kernel.SetParameters(&p);
    TestImage source = OnePixel({{7, s}, {9, l}});
    return RunOnePixel(kernel, source, d, mask);
}

// One row of the pixel table. Rows with mask -1 expect the unscaled result, while mask 0 makes the
// new ink count as none.
struct BlackCase
{
    const char* what;
    int32_t kind;
    int32_t mode;
    int32_t amount;
    uint8_t s;
    uint8_t l;
    uint8_t d;
    int32_t mask;
    uint8_t expected;
};

TEST(BlackKernel, PixelTable)
{
    // With d 100 the channel holds 155 ink; L 200 adds 55, making 210, so the byte is 45. On full
    // ink (d 0) L 100 gives darkness 155: mask mode keeps that much ink, byte 100, and select mode
    // takes it away, leaving 100 ink, byte 155. A negative amount in mode 0 subtracts: L 200 takes
    // 55 from full ink, byte 55. Unknown modes and source kinds must return the byte 77 untouched.
    const BlackCase cases[] = {
        {"plain: L 0 is full ink", 1, 0, 255, 0, 0, 255, -1, 0},
        {"plain: L 255 leaves no ink", 1, 0, 255, 0, 255, 255, -1, 255},
        {"full: L 0 is full ink", 0, 0, 255, 0, 0, 255, -1, 0},
        {"full: L 100", 0, 0, 255, 0, 100, 255, -1, 100},
        {"full: L 255", 0, 0, 255, 0, 255, 255, -1, 255},
        {"full add onto ink", 0, 0, 255, 0, 200, 100, -1, 45},
        {"full: a saturated pixel takes no ink", 0, 0, 255, 255, 0, 255, -1, 255},
        {"plain: saturation takes no part", 1, 0, 255, 255, 0, 255, -1, 0},
        {"full, mask 0", 0, 0, 255, 0, 0, 255, 0, 255},
        {"plain, mask 0", 1, 0, 255, 0, 0, 255, 0, 255},
        {"mask mode", 0, 1, 255, 0, 100, 0, -1, 100},
        {"mask mode, mask 0 takes all ink", 1, 1, 255, 0, 0, 0, 0, 255},
        {"select mode", 0, 2, 255, 0, 100, 0, -1, 155},
        {"select mode with amount 0 clears all ink", 0, 2, 0, 0, 0, 0, -1, 255},
        {"plain select mode with amount 0", 1, 2, 0, 0, 0, 0, -1, 255},
        {"negative amount removes ink", 0, 0, -255, 0, 100, 100, -1, 255},
        {"negative amount, plain", 1, 0, -255, 0, 200, 0, -1, 55},
        {"mode 3 leaves the channel", 0, 3, 255, 0, 0, 77, -1, 77},
        {"mode -1 leaves the channel", 1, -1, 255, 0, 0, 77, -1, 77},
        {"source kind 2 leaves the channel", 2, 0, 255, 0, 0, 77, -1, 77},
    };
    for (const BlackCase& c : cases) {
        SepBlackParams p = Block(c.kind, c.mode);
        p.amount = c.amount;
        EXPECT_EQ(Black(p, c.s, c.l, c.d, c.mask), c.expected) << c.what;
    }
}

// Flipping the sign of the amount has to equal exchanging modes 1 and 2, in both evaluations and
// over empty, partial and full ink.
TEST(BlackKernel, NegativeAmountSwapsMaskAndSelect)
{
    for (int32_t kind : {0, 1})
        for (int32_t l : {0, 60, 128, 255})
            for (int32_t d : {0, 90, 255}) {
                // Saturation 30 lands on a zero entry of the saturation table, so it does not cut
                // the darkness and only lightness and the starting ink vary.
                SepBlackParams plus = Block(kind, 1);
                plus.amount = 100;
                SepBlackParams minus = Block(kind, 2);
                minus.amount = -100;
                const std::string at =
                    std::to_string(kind) + "/" + std::to_string(l) + "/" + std::to_string(d);
                EXPECT_EQ(Black(plus, 30, uint8_t(l), uint8_t(d)), Black(minus, 30, uint8_t(l), uint8_t(d)))
                    << at;
                // The same pairing the other way round, so that neither mode is handled as a
                // special case.
                plus.mode = 2;
                minus.mode = 1;
                EXPECT_EQ(Black(plus, 30, uint8_t(l), uint8_t(d)), Black(minus, 30, uint8_t(l), uint8_t(d)))
                    << at;
            }
}

TEST(BlackKernel, ContrastAndPlainInk)
{
    SepBlackParams p = Block(0, 0);
    // Contrast 255 pins the look-up to level sample 255, which is stored at levels[0] because the
    // table runs backwards. Setting that entry to 55 makes it recognisable, and each L must then
    // give 55.
    p.contrast = 255;
    p.levels[0] = 55;
    for (uint8_t l : {0, 128, 255})
        EXPECT_EQ(Black(p, 0, l, 255), 55) << "level sample 255 for L " << int(l);

    SepBlackParams plain = Block(0, 0);
    // Plain ink turns a partial result into full ink: L 254 leaves only 1 of ink, yet the byte
    // becomes 0. No ink at all, L 255, stays at 255.
    plain.plainInk = true;
    EXPECT_EQ(Black(plain, 0, 100, 255), 0);
    EXPECT_EQ(Black(plain, 0, 254, 255), 0);
    EXPECT_EQ(Black(plain, 0, 255, 255), 255);
    // The plain evaluation takes no plain-ink step.
    plain.sourceKind = 1;
    EXPECT_EQ(Black(plain, 0, 100, 255), 100);
}

// The RGB forms derive saturation and lightness themselves, and the plane forms receive them ready
// made. Both must agree exactly, so the conversion here has to use the same integer rounding as
// the kernel.
TEST(BlackKernel, RgbFormsMatchThePlaneForms)
{
    CSeparationKIF kernel;
    SepBlackParams p = Block(0, 0);
    for (int i = 0; i < 256; ++i) {
        // Sloping tables, unlike the flat ones from Block, let a difference in saturation or
        // lightness reach the result.
        p.saturation[i] = uint8_t(i / 2);
        p.light[i] = uint8_t(255 - i / 3);
    }
    p.contrast = 30;
    kernel.SetParameters(&p);
    const SepTileValues t = MakeTileValues(p.amount, 0, p.contrast, false);
    const uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 90}, {10, 20, 30}, {255, 0, 128}};
    for (const auto& c : colours) {
        const int32_t mx = std::max({c[0], c[1], c[2]});
        const int32_t mn = std::min({c[0], c[1], c[2]});
        // Black has a maximum of 0 and would divide by zero, hence the guard. For 200, 30, 90 the
        // saturation is 170 * 255 / 200 = 216 and the lightness 230 >> 1 = 115, both truncated.
        const int32_t s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
        const int32_t l = (mx + mn) >> 1;
        EXPECT_EQ(kernel.EvaluateFull(c[0], c[1], c[2], 200, 255, t.range, t.half, t.amount, 1, 1),
                  kernel.EvaluateFullPlanes(0, 0, 0, s, l, 200, 255, t.range, t.half, t.amount, 1, 1));
        EXPECT_EQ(kernel.EvaluatePlain(c[0], c[1], c[2], 200, 255, t.amount, 1),
                  kernel.EvaluatePlainPlanes(0, 0, 0, l, 200, 255, t.amount, 1));
    }
}

TEST(BlackKernel, SourceWithoutItsPlanesIsLeftAlone)
{
    CSeparationKIF kernel;
    const SepBlackParams p = Block(1, 0);
    kernel.SetParameters(&p);
    // The highest plane needed is 9, so a source of nine planes falls one short and the
    // destination byte must survive.
    TestImage short9 = OnePixel({}, 9);
    EXPECT_EQ(RunOnePixel(kernel, short9, 77), 77) << "planes 0..8 only";
    TestImage from8 = OnePixel({}, 11);
    // Plane 9 is inside this range, but the source does not start at plane 0, and that alone must
    // make the kernel leave the channel.
    from8.rect.FirstChannel = 8;
    EXPECT_EQ(RunOnePixel(kernel, from8, 77), 77) << "planes 8..10 only";
    TestImage exact = OnePixel({{9, 0}}, 10);
    EXPECT_EQ(RunOnePixel(kernel, exact, 77), 0) << "planes 0..9 are enough";
}

TEST(BlackKernel, SourceRequest)
{
    // The outputs start zeroed, so the values checked below can only come from the request itself.
    CSeparationKIF kernel;
    VRect source{};
    ChannelSelection planes{};
    int32_t count = 0;
    const VRect area{0, 0, 8, 9};
    ASSERT_EQ(kernel.GetSourceRequest(source, planes, count, area, EmptyChannelSelection(), 1), 0);
    EXPECT_TRUE(VRectEquals(source, area));
    EXPECT_EQ(planes.mode, -1);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < kChannelListCount; ++i)
        EXPECT_EQ(planes.mask[i], i <= 1 ? InheritMask : 0u) << i;
}

// Splitting the work between workers must not change a byte. The sides 41 and 47 divide evenly by
// neither 2 nor 4, which gives unequal shares.
TEST(BlackKernel, BandsGiveTheSameBytes)
{
    TestImage source(41, 47, kAnalysisPlanes);
    source.Fill(11);
    std::vector<uint8_t> mask(41 * 47);
    // The cast wraps modulo 256, so the mask runs down through its range repeatedly: 255, 252, 249
    // and so on, back to 255 at index 79.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint8_t(255 - (i * 13 >> 2));
    source.AddMask(mask, 41);
    TestImage destination(41, 47, 1);
    destination.Fill(5);
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetContrast(60);
    auto* filter = static_cast<CSepFilterK*>(item.AddNewFilter(CSepFilterK::kType));
    ASSERT_NE(filter, nullptr);
    for (int32_t kind : {0, 1})
        for (int32_t mode : {0, 1, 2}) {
            filter->SetMode(mode);
            filter->SetIntensity(mode == 1 ? -70 : 80);
            // Has to follow both setters, because the kernel works from the block built here and
            // not from the filter's live settings.
            filter->PrepareFilter(&kind);
            CImageFilter& kernel = *filter->GetImageFilter();
            const std::vector<uint8_t> one = RunInStrips(kernel, source, destination, 1);
            // Without this, a kernel that did nothing would pass the comparison between worker
            // counts.
            EXPECT_NE(one, destination.pixels) << kind << "/" << mode;
            for (int32_t workers : {2, 4})
                EXPECT_EQ(RunInStrips(kernel, source, destination, workers), one) << kind << "/" << mode;
        }
}

TEST(BlackFilter, PrepareBuildsTheTables)
{
    CNewDataController controller;
    CSepFilterK filter(&controller, nullptr);
    const int32_t kind = 0;
    filter.SetIntensity(-30);
    ASSERT_EQ(filter.PrepareFilter(&kind), 0);
    const SepBlackParams& p = filter.GetKernel()->GetParams();
    // Percent becomes a 255 scale with halves rounded away from zero: -30 * 255 / 100 = -76.5
    // gives -77.
    EXPECT_EQ(p.amount, -77);
    // The filter was made without an item, so contrast and plain ink take these fallback values.
    EXPECT_EQ(p.contrast, 255.0);
    EXPECT_FALSE(p.plainInk);
    for (uint8_t r : p.reserved)
        ASSERT_EQ(r, 0);
    CurveSample light[257] = {};
    CurveSample saturation[257] = {};
    filter.GetLightCurve()->RasterPoints(light, 257, true, VRect{0, 0, 256, 100}, 1, 1);
    filter.GetSaturationCurve()->RasterPoints(saturation, 257, true, VRect{0, 0, 256, 100}, 1, 1);
    for (int i = 0; i < 256; ++i) {
        // The light table is inverted and the saturation table is not. A height of 30 scales to
        // 77, which is stored as 178 for light and 77 for saturation.
        ASSERT_EQ(p.light[i], 255 - int(std::clamp(light[i].h, 0, 100) * 255 / 100.0 + 0.5)) << i;
        ASSERT_EQ(p.saturation[i], int(std::clamp(saturation[i].h, 0, 100) * 255 / 100.0 + 0.5)) << i;
    }
    // The default light curve (preset 3) gives full weight to black.
    EXPECT_EQ(p.light[0], 255);
}

TEST(BlackFilter, CurveDeltas)
{
    CNewDataController controller;
    CSepFilterK filter(&controller, nullptr);
    CCurveSaturation* saturation = filter.GetSaturationCurve();
    CCurveLight* light = filter.GetLightCurve();
    saturation->SetPreset(3, CurvePresetParameters{});
    const int32_t kind = 0;
    filter.PrepareFilter(&kind); // fills both curves' tables
    // Only a curve in mode 1 accepts deltas. The light curve is left in its own mode to show that
    // it is passed over while the call still succeeds.
    saturation->SetMode(1);
    uint8_t before[256];
    std::copy_n(saturation->GetTable(), 256, before);
    const int lightPoints = light->GetCount();

    uint8_t delta[256];
    std::fill(std::begin(delta), std::end(delta), uint8_t(100));
    // The light curve's mode is not 1: it is skipped.
    EXPECT_TRUE(filter.AddCurveDeltas(delta, delta, 256, 1));
    EXPECT_EQ(light->GetCount(), lightPoints);
    EXPECT_EQ(saturation->GetCount(), 256) << "rebuilt from its table";
    // Sums saturate instead of wrapping: 200 + 100 stays at 255.
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(saturation->GetTable()[j], std::min(before[j] + 100, 255)) << j;
    BezierPoint point{};
    saturation->GetItem(0, &point);
    // Point heights run opposite to the table on a 0 to 100 scale, so a table value of 51 becomes
    // height 80.
    EXPECT_EQ(point.h, 100 - int(std::round(saturation->GetTable()[0] * 100.0 / 255.0)));

    // Subtracting clamps at 0; a null delta is skipped.
    std::fill(std::begin(delta), std::end(delta), uint8_t(255));
    // The first delta belongs to saturation and the second to light; the count of 10 limits how
    // many entries change.
    EXPECT_TRUE(filter.SubtractCurveDeltas(delta, nullptr, 10));
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(saturation->GetTable()[j], 0);
    EXPECT_EQ(saturation->GetTable()[10], std::min(before[10] + 100, 255)) << "beyond the count";
    EXPECT_TRUE(filter.SubtractCurveDeltas(nullptr, nullptr, 256));
    // A null curve reports false, whereas null deltas above count as success.
    EXPECT_FALSE(AddCurveDelta(nullptr, delta, 256, 1)) << "a missing curve";
}

} // namespace
