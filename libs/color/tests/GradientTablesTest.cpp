// Every level of a gradient: the kernels and their edge cases, the value buffer, the
// tables with their mask, fading and the XYZ table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "libs/color/GradientKernels.h"
#include "libs/color/NGradient.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;

namespace {

// Checks how the levels between a gradient's stops are filled, by calling the interpolation
// kernels on small segments and by reading whole gradients through GetColorAt, GetValues and the
// fixed 256-level tables. Gradients are mostly put together from stops by the helpers below, and
// results are converted into a hue-based space where the path of the hue matters. Other tests fade
// or convert the stops themselves, or rebuild a gradient from a table it wrote. Filled 16-bit
// tables of 65,536 levels are state shared between gradients, so the test that relies on them
// clears them first and last.
class GradientTables : public CMMBalanced
{
};

// Fits spaces of three components only; grey and CMYK colours are built directly with their own
// count.
NColor Colour(int32_t space, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    return NColor(space, 3, v);
}

// Works on a copy because ConvertToSpace changes the colour in place.
NColor In(const NColor& color, int32_t space)
{
    NColor c(color);
    c.ConvertToSpace(space);
    return c;
}

// The gradient takes its space from the first colour, so both colours are passed in the same
// space. It has no stops until the two calls place them at the first and the last level.
NGradient Ramp(const NColor& from, const NColor& to, uint32_t levels = 256)
{
    NGradient g(levels, from.GetSpace(), false, nullptr);
    g.SetColorAt(0, from, 0);
    g.SetColorAt(levels - 1, to, 0);
    return g;
}

} // namespace

TEST_F(GradientTables, RedToMagentaGoesThroughHuesNearOne)
{
    // Rose-magenta (1, 0, 0.5) has hue 0.9167: from red the shorter way is over 1.
    NGradient g = Ramp(Colour(kSpaceRGB, 1, 0, 0), Colour(kSpaceRGB, 1, 0, 0.5));
    for (uint32_t level : {32u, 128u, 200u}) {
        const NColor c = g.GetColorAt(level);
        EXPECT_NEAR(c.GetValue(0), 1.0, 1e-4) << level;
        EXPECT_NEAR(c.GetValue(1), 0.0, 1e-4) << level; // never through yellow or green
        const double hue = In(c, kSpaceHSB).GetValue(0);
        // The allowed range wraps: just above 11/12 up to 1, or a hair above 0, where rounding can
        // put a hue that is nearly red.
        EXPECT_TRUE(hue > 0.9166 || hue < 1e-4) << level << " hue " << hue;
    }
    // Halfway between hues 1 and 0.9167 lies 0.9583, and (1 - 0.9583) * 6 gives a blue of 0.25.
    EXPECT_GT(g.GetColorAt(128).GetValue(2), 0.2);
    EXPECT_LT(g.GetColorAt(128).GetValue(2), 0.3);
}

// White has no saturation and so no hue of its own. Blending blue's 2/3 with whatever number
// stands in white's hue component would tint the ramp, so the hue of the coloured stop has to hold
// throughout.
TEST_F(GradientTables, ColourToWhiteKeepsItsHue)
{
    NGradient g = Ramp(Colour(kSpaceRGB, 0, 0, 1), Colour(kSpaceRGB, 1, 1, 1));
    for (uint32_t level : {10u, 128u, 250u}) {
        const NColor hsb = In(g.GetColorAt(level), kSpaceHSB);
        EXPECT_NEAR(hsb.GetValue(0), 2.0 / 3.0, 1e-3) << level;
    }
}

TEST_F(GradientTables, LCHHueWrapsThroughZero)
{
    // The stops go in as Lab, so the gradient is a Lab one, while the kernel calls below take the
    // same two colours directly in LCH.
    const NColor from = In(Colour(kSpaceLCH, 50, 40, 350), kSpaceLab);
    const NColor to = In(Colour(kSpaceLCH, 50, 40, 10), kSpaceLab);
    NGradient g = Ramp(from, to);
    GradientKernelSetup setup(kSpaceLCH, 3, 1.0);
    double lch[3] = {};
    // The segment runs from level 0 to level 4 and only level 1 is written. The short way from 350
    // to 10 is 20 degrees, so a quarter of it gives 355; level 3 gives 365, which wraps to 5.
    InterpolateLCH(setup, Colour(kSpaceLCH, 50, 40, 350), Colour(kSpaceLCH, 50, 40, 10), 0, 4, lch, 1, 1,
                   1.0);
    EXPECT_NEAR(lch[2], 355.0, 1e-3);
    InterpolateLCH(setup, Colour(kSpaceLCH, 50, 40, 350), Colour(kSpaceLCH, 50, 40, 10), 0, 4, lch, 3, 3,
                   1.0);
    EXPECT_NEAR(lch[2], 5.0, 1e-3);
    for (uint32_t level = 1; level < 255; level += 17) {
        const double hue = In(g.GetColorAt(level), kSpaceLCH).GetValue(2);
        EXPECT_TRUE(hue >= 0 && hue < 360) << level;
        // The short arc runs from 350 through 0 to 10, with one degree of slack at each end for
        // the conversions. The long way round would pass near 180.
        EXPECT_TRUE(hue > 349 || hue < 11) << level << " hue " << hue;
    }
}

TEST_F(GradientTables, SaturationShapedByGamma)
{
    const NColor lower = Colour(kSpaceHSB, 0, 1, 1);
    const NColor upper = Colour(kSpaceHSB, 0, 0.5, 1);
    double hsb[3] = {};
    GradientKernelSetup linear(kSpaceHSB, 3, 1.0);
    InterpolateHSB(linear, lower, upper, 0, 4, hsb, 2, 2, 1.0);
    // Level 2 of 4 is halfway from 1 to 0.5.
    EXPECT_NEAR(hsb[1], 0.75, 1e-6);
    GradientKernelSetup curved(kSpaceHSB, 3, 2.0);
    InterpolateHSB(curved, lower, upper, 0, 4, hsb, 2, 2, 1.0);
    // The linear drop from 1 to 0.75 is 0.25; a gamma of 2 turns it into 0.0625 and leaves 0.9375.
    EXPECT_NEAR(hsb[1], 1.0 - 0.25 * 0.25, 1e-6);
    // A lower stop without saturation keeps the whole segment grey.
    InterpolateHSB(linear, Colour(kSpaceHSB, 0, 0, 0.5), upper, 0, 4, hsb, 2, 2, 1.0);
    EXPECT_EQ(hsb[1], 0.0);
    // More saturation above than below, with a gamma: held to the lower one, never NaN.
    InterpolateHSB(curved, upper, lower, 0, 4, hsb, 2, 2, 1.0);
    EXPECT_FALSE(std::isnan(hsb[1]));
    // A straight line would give 0.75 halfway from 0.5 to 1, so 0.5 shows that the value was held.
    EXPECT_NEAR(hsb[1], 0.5, 1e-6);
    // A segment without length answers its lower stop.
    EXPECT_EQ(InterpolateLinear(linear, lower, upper, 3, 3, hsb, 3, 3, 1.0), 3u);
    // Both ends lie at level 3, so a fraction of the way would mean dividing by a length of 0. The
    // three values are still written and counted.
    EXPECT_NEAR(hsb[1], 1.0, 1e-6);
}

TEST_F(GradientTables, OutputFormsAndBlending)
{
    const NColor lower = Colour(kSpaceRGB, 0, 0, 0);
    const NColor upper = Colour(kSpaceRGB, 1, 1, 1);
    GradientKernelSetup setup(kSpaceRGB, 3, 1.0);
    double d[3] = {};
    float f[3] = {};
    uint16_t w[3] = {};
    uint8_t b[3] = {};
    // The type of the output pointer selects the form. Level 51 of 255 is one fifth of the way:
    // 0.2 as a floating value, 0.2 * 65535 = 13107 as a word and 0.2 * 255 = 51 as a byte.
    EXPECT_EQ(InterpolateLinear(setup, lower, upper, 0, 255, d, 51, 51, 1.0), 3u);
    InterpolateLinear(setup, lower, upper, 0, 255, f, 51, 51, 1.0);
    InterpolateLinear(setup, lower, upper, 0, 255, w, 51, 51, 1.0);
    InterpolateLinear(setup, lower, upper, 0, 255, b, 51, 51, 1.0);
    EXPECT_NEAR(d[0], 0.2, 1e-7);
    EXPECT_FLOAT_EQ(f[0], 0.2f);
    EXPECT_EQ(w[0], 13107);
    EXPECT_EQ(b[0], 51);
    // Blending: half of what is there and half of the new value.
    uint8_t blend[3] = {100, 100, 100};
    // The last argument is the share of the new value; at 1.0, as in the calls above, the old
    // content of the buffer plays no part.
    InterpolateLinear(setup, lower, upper, 0, 255, blend, 51, 51, 0.5);
    EXPECT_EQ(blend[0], 76); // 100 * 0.5 + 51 * 0.5 = 75.5, plus 0.5
    // The number of values written: levels x 3.
    std::vector<uint8_t> many(30);
    // The last level is included, so levels 1 to 10 are ten levels and 30 values.
    EXPECT_EQ(InterpolateHSB(setup, lower, upper, 0, 255, many.data(), 1, 10, 1.0), 30u);
}

TEST_F(GradientTables, ColourAtLevels)
{
    NGradient g = Ramp(Colour(kSpaceRGB, 1, 0, 0), Colour(kSpaceRGB, 1, 1, 1));
    // Level 256 is one past the end; it answers the default colour of the space rather than the
    // last stop.
    EXPECT_TRUE(g.GetColorAt(256) == NColor::InitDefault(kSpaceRGB));
    EXPECT_TRUE(g.GetColorAt(0) == g.GetStops()[0]);
    EXPECT_TRUE(g.GetColorAt(255) == g.GetStops()[1]);
    // Below the first stop the first answers, above the last the last.
    NGradient inner(256, kSpaceGray, false, nullptr);
    const double dark[1] = {0.2};
    const double light[1] = {0.8};
    inner.SetColorAt(50, NColor(kSpaceGray, 1, dark), 0);
    inner.SetColorAt(150, NColor(kSpaceGray, 1, light), 0);
    EXPECT_EQ(inner.GetColorAt(10).GetValue(0), 0.2);
    EXPECT_EQ(inner.GetColorAt(200).GetValue(0), 0.8);
    // Level 100 is halfway between the stops at 50 and 150: 0.2 + 0.5 * 0.6 = 0.5.
    EXPECT_NEAR(inner.GetColorAt(100).GetValue(0), 0.5, 1e-6);
    // An XYZ ramp answers the white point between its stops.
    NGradient xyz = Ramp(Colour(kSpaceXYZ, 10, 10, 10), Colour(kSpaceXYZ, 20, 20, 20));
    EXPECT_TRUE(xyz.GetColorAt(100) == NColor::InitDefault(kSpaceXYZ));
}

TEST_F(GradientTables, ValueBufferSizeAndRefusal)
{
    NGradient g = Ramp(Colour(kSpaceRGB, 1, 0, 0), Colour(kSpaceRGB, 1, 1, 1));
    uint32_t size = 0;
    // A null buffer asks for the size in bytes: 256 levels * 3 components * 1 byte = 768. A depth
    // of 0 means the gradient's own.
    EXPECT_EQ(g.GetValues(nullptr, size, 0, 0), 0);
    EXPECT_EQ(size, 768u);
    EXPECT_EQ(g.GetValues(nullptr, size, 16, 0), 0);
    EXPECT_EQ(size, 1536u);
    // A depth that is not supported still returns 0 here; only the size of 0 tells the caller.
    EXPECT_EQ(g.GetValues(nullptr, size, 12, 0), 0);
    EXPECT_EQ(size, 0u);
    // Asking for another depth is a matter of that one call and leaves the gradient's own depth
    // alone.
    EXPECT_EQ(g.GetBits(), 8);
    std::vector<uint8_t> buffer(768, 0xAB);
    size = 767;
    // One byte short is refused before anything is written, as the untouched first byte shows.
    EXPECT_EQ(g.GetValues(buffer.data(), size, 0, 0), -1);
    EXPECT_EQ(buffer[0], 0xAB);
    size = 768;
    EXPECT_EQ(g.GetValues(buffer.data(), size, 0, 0), 0);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[767], 255);
    for (uint32_t level = 0; level < 256; ++level)
        EXPECT_EQ(buffer[level * 3], 255) << level;
    NGradient empty(256, kSpaceRGB, false, nullptr);
    size = 768;
    // The buffer is large enough, so -3 is the answer to a gradient without stops.
    EXPECT_EQ(empty.GetValues(buffer.data(), size, 0, 0), -3);
    // A grey ramp asked for the HSB filler has no room for three values a level.
    NGradient grey = Ramp(NColor(kSpaceGray, 1, std::vector<double>{0.0}.data()),
                          NColor(kSpaceGray, 1, std::vector<double>{1.0}.data()));
    // One component a level makes 256 bytes, which mode 0 fills exactly; the HSB filler would need
    // 768.
    size = 256;
    EXPECT_EQ(grey.GetValues(buffer.data(), size, 8, 1), -1);
    EXPECT_EQ(grey.GetValues(buffer.data(), size, 8, 0), 0);
    EXPECT_EQ(buffer[128], 128);
}

// 16-bit tables of 65,536 levels are kept once filled: a gradient that differs in any
// stop, setting or request gets the table of its own fill, never another's, and the same
// gradient again gets exactly the bytes of its first fill.
TEST_F(GradientTables, KeptLargeTablesAnswerOnlyTheirOwnGradient)
{
    struct Variant
    {
        const char* what;
        NGradient gradient;
        int32_t bits;
        int32_t mode;
    };
    // Takes a copy of the finished ramp with its gamma set, so the variants share no gradient
    // object.
    const auto ramp = [](const NColor& from, const NColor& to, double gamma = 1.0) {
        NGradient g = Ramp(from, to, 65536);
        g.SetGamma(gamma);
        return g;
    };
    const NColor red = Colour(kSpaceRGB, 1, 0.1, 0.2);
    const NColor white = Colour(kSpaceRGB, 1, 1, 1);
    NGradient middle = ramp(red, white);
    // This stop and the one at 30001 have the same colour, so only the level tells the two
    // gradients apart.
    middle.SetColorAt(30000, Colour(kSpaceRGB, 0.2, 0.9, 0.4), 0);
    NGradient moved = ramp(red, white);
    moved.SetColorAt(30001, Colour(kSpaceRGB, 0.2, 0.9, 0.4), 0);
    const NColor labFrom = In(red, kSpaceLab), labTo = In(white, kSpaceLab);
    std::vector<Variant> variants = {
        {"RGB ramp", ramp(red, white), 16, 0},
        {"another lower stop", ramp(Colour(kSpaceRGB, 1, 0.1, 0.21), white), 16, 0},
        {"a gamma", ramp(red, white, 2.0), 16, 0},
        {"a stop between", middle, 16, 0},
        {"the stop one level on", moved, 16, 0},
        {"the linear filler", ramp(red, white), 16, 2},
        {"Lab ramp", ramp(labFrom, labTo), 16, 0},
        {"Lab by the HSB filler", ramp(labFrom, labTo), 16, 1},
    };
    std::vector<std::vector<uint8_t>> fresh;
    for (Variant& v : variants) {
        // Without clearing, this fill could be answered from a table kept for an earlier variant,
        // and the reference bytes would prove nothing.
        NGradient::ClearFilledTables();
        uint32_t size = 0;
        ASSERT_EQ(v.gradient.GetValues(nullptr, size, v.bits, v.mode), 0) << v.what;
        std::vector<uint8_t> values(size);
        ASSERT_EQ(v.gradient.GetValues(values.data(), size, v.bits, v.mode), 0) << v.what;
        fresh.push_back(std::move(values));
    }
    // Everything kept at once, each asked twice in turn.
    NGradient::ClearFilledTables();
    // The first round fills the tables after the clearing; the second asks again while those of
    // the other variants have been requested in between.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < variants.size(); ++i) {
            Variant& v = variants[i];
            // The filler byte makes a call that reports success without writing anything fail the
            // comparison.
            std::vector<uint8_t> values(fresh[i].size(), 0xEE);
            uint32_t size = uint32_t(values.size());
            ASSERT_EQ(v.gradient.GetValues(values.data(), size, v.bits, v.mode), 0) << v.what;
            EXPECT_TRUE(values == fresh[i]) << v.what << ", round " << round;
            // Neighbouring variants must differ in their bytes; otherwise a mix-up between them
            // would pass the check above unnoticed. The test on i also keeps i - 1 in range.
            if (i > 0 && fresh[i].size() == fresh[i - 1].size()) {
                EXPECT_FALSE(fresh[i] == fresh[i - 1]) << v.what << " fills as the one before it";
            }
        }
    // The kept tables outlive the gradients of this test, so they are dropped before other tests
    // run.
    NGradient::ClearFilledTables();
}

TEST_F(GradientTables, ComponentsBeyondTheirRangeKeepTheNearestValue)
{
    // A saturated green converted into a smaller gamut comes out below 0 and above 1: the
    // integer forms hold the nearest values, never the low bits of the rounded number.
    struct Case
    {
        const char* what;
        int32_t bits;
        uint32_t full;
    };
    for (const Case& c : {Case{"8 bits", 8, 255u}, Case{"16 bits", 16, 65535u}}) {
        SCOPED_TRACE(c.what);
        NGradient g = Ramp(Colour(kSpaceRGB, -7.4, 1.01, -1.4), Colour(kSpaceRGB, 1, 1, 1));
        uint32_t size = 0;
        ASSERT_EQ(g.GetValues(nullptr, size, c.bits, 0), 0);
        std::vector<uint8_t> bytes(size);
        ASSERT_EQ(g.GetValues(bytes.data(), size, c.bits, 0), 0);
        // Reads one component as a number at either depth. The 16-bit values lie in a byte vector,
        // so memcpy fetches them without assuming alignment.
        auto at = [&](uint32_t level, uint32_t k) -> uint32_t {
            if (c.bits == 8)
                return bytes[level * 3 + k];
            uint16_t word = 0;
            std::memcpy(&word, bytes.data() + (level * 3 + k) * 2, 2);
            return word;
        };
        EXPECT_EQ(at(0, 0), 0u);
        // Unheld, 1.01 * 255 would round to 258, whose low byte is 2: full green would turn into
        // almost none.
        EXPECT_EQ(at(0, 1), c.full);
        EXPECT_EQ(at(0, 2), 0u);
        // Next to the stop the ramp is still the green, not a wrapped magenta.
        EXPECT_LT(at(1, 0), c.full / 8);
        // At 8 bits an eighth is 31, so level 1 needs red below 31 and green above 224.
        EXPECT_GT(at(1, 1), c.full - c.full / 8);
    }
}

TEST_F(GradientTables, TablesAndTheirMask)
{
    NGradient g = Ramp(Colour(kSpaceRGB, 0, 0, 1), Colour(kSpaceRGB, 1, 1, 1));
    // The layout is 256 levels of four slots followed by one mask byte a level. The 0x5A filling
    // reveals which bytes a call leaves alone.
    std::vector<uint8_t> table(1024 + 256, 0x5A);
    EXPECT_EQ(g.GetTable8(table.data()), 0);
    for (uint32_t level = 0; level < 256; ++level) {
        // The mask marks the levels that hold a stop, here the two ends, with 255.
        EXPECT_EQ(table[1024 + level], level == 0 || level == 255 ? 255 : 0) << level;
        EXPECT_EQ(table[level * 4 + 2], 255) << level;
        EXPECT_EQ(table[level * 4 + 3], 0x5A) << level; // the fourth slot is not written
    }
    // The mask stays at 256 bytes whatever the depth, so it takes up 128 words here and 64 floats
    // in the next table.
    std::vector<uint16_t> table16(1024 + 128);
    EXPECT_EQ(g.GetTable16(table16.data()), 0);
    EXPECT_EQ(table16[255 * 4], 65535);
    std::vector<float> tableFloat(1024 + 64);
    EXPECT_EQ(g.GetTableFloat(tableFloat.data()), 0);
    EXPECT_FLOAT_EQ(tableFloat[255 * 4], 1.0f);
    // 1024 floats of four bytes put the start of the mask at byte 4096.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(tableFloat.data())[4096 + 255], 255);
    EXPECT_EQ(g.GetBits(), 8);

    // A one-stop ramp: -4, a table of zeros and one mask byte.
    NGradient one(256, kSpaceRGB, false, nullptr);
    one.SetColorAt(0, Colour(kSpaceRGB, 1, 0, 0), 0);
    std::vector<uint8_t> zeros(1024 + 256, 0);
    EXPECT_EQ(one.GetTable8(zeros.data()), -4);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(zeros[i], 0) << i;
    EXPECT_EQ(zeros[1024], 255);
    EXPECT_EQ(zeros[1025], 0);
    // Tables need 256 levels.
    NGradient wide = Ramp(Colour(kSpaceRGB, 1, 0, 0), Colour(kSpaceRGB, 1, 1, 1), 65536);
    EXPECT_EQ(wide.GetTable8(table.data()), -1);
}

TEST_F(GradientTables, FadeTowardsDefault)
{
    NGradient keep = Ramp(Colour(kSpaceRGB, 0.8, 0.2, 0.1), Colour(kSpaceRGB, 1, 1, 1));
    // A separate copy, because FadeTowardsDefault changes the stops of the gradient it is called
    // on.
    const NGradient before(keep);
    // The argument is the share of the colour that is kept: 1.0 changes nothing beyond rounding,
    // 0.0 ends at the default of the space.
    EXPECT_EQ(keep.FadeTowardsDefault(1.0), 0);
    for (size_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(keep.GetStops()[i].GetValue(j), before.GetStops()[i].GetValue(j), 1e-5);
    NGradient gone = keep;
    EXPECT_EQ(gone.FadeTowardsDefault(0.0), 0);
    for (const NColorIndexed& stop : gone.GetStops())
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(stop.GetValue(j), 1.0, 1e-5);
    const double ink[4] = {1, 0.5, 0, 0};
    NColor cyan(kSpaceCMYK, 4, ink);
    NGradient cmyk(256, cyan, false, nullptr);
    cmyk.FadeTowardsDefault(0.0);
    // The CMYK default is bare paper, so fading goes down to no ink, where RGB goes up to 1.
    EXPECT_NEAR(cmyk.GetStops()[0].GetValue(0), 0.0, 1e-6);
}

TEST_F(GradientTables, SixtyFiveThousandLevelsAndLab)
{
    NGradient g = Ramp(Colour(kSpaceRGB, 0.05, 0.02, 0.1), Colour(kSpaceRGB, 1, 1, 1), 65536);
    EXPECT_LT(g.GetHSB2LCHWeight(), 1.0);
    uint32_t size = 0;
    // With 65,536 levels the gradient's own depth is 16 bits, hence two bytes a component, 393,216
    // in all. The buffer below is sized from this answer, so a wrong size stops the test first.
    g.GetValues(nullptr, size, 0, 0);
    ASSERT_EQ(size, 65536u * 3 * 2);
    std::vector<uint16_t> words(size / 2);
    EXPECT_EQ(g.GetValues(words.data(), size, 0, 0), 0);
    EXPECT_EQ(words[65535 * 3], 65535);
    // Brightness rises all the way up the ramp.
    for (uint32_t level = 1024; level < 65536; level += 1024)
        EXPECT_GE(words[level * 3] + words[level * 3 + 1] + words[level * 3 + 2],
                  words[(level - 1024) * 3] + words[(level - 1024) * 3 + 1] + words[(level - 1024) * 3 + 2])
            << level;
    NGradient lab = Ramp(Colour(kSpaceLab, 30, 50, -20), Colour(kSpaceLab, 100, 0, 0));
    std::vector<float> floats(768);
    // The size is counted in bytes, not in floats.
    size = 768 * 4;
    EXPECT_EQ(lab.GetValues(floats.data(), size, 32, 0), 0);
    // Lab values are written to the float buffer in their own units, not scaled to 0 to 1.
    EXPECT_NEAR(floats[0], 30.0f, 1e-4f);
    EXPECT_NEAR(floats[255 * 3], 100.0f, 1e-4f);
    EXPECT_GT(floats[128 * 3], 30.0f);
}

TEST_F(GradientTables, XYZTableOfAnRGBRamp)
{
    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    NGradient g(256, srgb, true, nullptr);
    g.SetColorAt(0, Colour(kSpaceRGB, 0, 0, 0), 0);
    // A single stop gives no ramp to fill, hence -4; a gradient without any stop answers -3 below.
    // The temporary vector lives until the call has returned.
    EXPECT_EQ(g.GetXYZTable(std::vector<float>(768).data()), -4);
    g.SetColorAt(255, Colour(kSpaceRGB, 1, 1, 1), 0);
    std::vector<float> xyz(768);
    ASSERT_EQ(g.GetXYZTable(xyz.data()), 0);
    EXPECT_NEAR(xyz[1], 0.0f, 0.5f);
    // Component 1 is Y, scaled so that white comes out near 100.
    EXPECT_NEAR(xyz[255 * 3 + 1], 100.0f, 1.0f);
    EXPECT_GT(xyz[128 * 3 + 1], xyz[64 * 3 + 1]);
    NGradient empty(256, kSpaceRGB, false, nullptr);
    EXPECT_EQ(empty.GetXYZTable(xyz.data()), -3);
    jovCMM_CloseProfile(&srgb);
}

TEST_F(GradientTables, ConvertThroughHandlesKeepsPaperOnTop)
{
    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    ProfileHandle cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    NGradient g(256, srgb, true, nullptr);
    g.SetColorAt(0, Colour(kSpaceRGB, 0, 0.5, 1), 0);
    g.SetColorAt(255, Colour(kSpaceRGB, 1, 1, 1), 0);
    const int intent = 0;
    TransformHandle out = nullptr;
    // The chain names only the target; the source is the gradient's own profile. The transform
    // handed out belongs to the caller, who closes it.
    ASSERT_EQ(g.ConvertThroughHandles(&cmyk, &intent, 1, 0, 0, &out), 0);
    ASSERT_NE(out, nullptr);
    jovCMM_CloseTransform(&out, nullptr);
    EXPECT_EQ(g.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(g.GetComponentCount(), 4);
    EXPECT_GT(g.GetStops()[0].GetValue(0), 0.3);
    // Compared exactly: white must end as the clean default without ink, not as the traces a
    // profile conversion can leave.
    EXPECT_TRUE(g.GetStops()[1] == NColor::InitDefault(kSpaceCMYK));
    EXPECT_EQ(jovCMM_CompareProfiles(g.GetProfileHandle(false), cmyk), 0);
    // A chain of the gradient's own profile converts nothing.
    NGradient same(256, srgb, true, nullptr);
    same.SetColorAt(0, Colour(kSpaceRGB, 0.25, 0.5, 0.75), 0);
    ASSERT_EQ(same.ConvertThroughHandles(&srgb, &intent, 1, 0, 0, nullptr), 0);
    // An exact comparison, since even a trip through the same profile and back could shift the
    // last digits.
    EXPECT_EQ(same.GetStops()[0].GetValue(0), 0.25);
    jovCMM_CloseProfile(&srgb);
    jovCMM_CloseProfile(&cmyk);
}

TEST_F(GradientTables, LevelTablesBuildTheirGradientAtEveryDepth)
{
    // A CMYK ramp with an inner stop, written in the library's CMYK-inverted form and
    // read back by the table constructors of each depth: the same stops.
    const double dark[4] = {0.1, 0.8, 0.6, 0.3};
    const double mid[4] = {0.5, 0.25, 0.0, 1.0};
    NGradient ramp(256, kSpaceCMYK, false, nullptr);
    ramp.SetColorAt(0, NColor(kSpaceCMYK, 4, dark), 0);
    ramp.SetColorAt(90, NColor(kSpaceCMYK, 4, mid), 0);
    ramp.SetColorAt(255, NColor::InitDefault(kSpaceCMYK), 0);

    // Each buffer holds 1024 components and 256 mask bytes, counted in its own element type.
    std::vector<uint8_t> t8(1280);
    std::vector<uint16_t> t16(1024 + 128);
    std::vector<float> t32(1024 + 64);
    ASSERT_EQ(ramp.GetTable8CMYKInverted(t8.data()), 0);
    ASSERT_EQ(ramp.GetTable16CMYKInverted(t16.data()), 0);
    ASSERT_EQ(ramp.GetTableFloatCMYKInverted(t32.data()), 0);
    EXPECT_EQ(t8[1024 + 90], 255);
    // Ink of 0.1 is 25.5 of 255, so its complement is 229.5; the tolerance of 1 accepts rounding
    // either way.
    EXPECT_NEAR(t8[0], 255 - 25.5, 1) << "stored as the complement";

    // The element type of the pointer selects the constructor and with it the depth at which the
    // table is read.
    const NGradient built[] = {NGradient(256, kSpaceCMYK, t8.data(), 0),
                               NGradient(256, kSpaceCMYK, t16.data(), 0),
                               NGradient(256, kSpaceCMYK, t32.data(), 0)};
    // One step of the respective depth, the most that storing and reading back may lose.
    const double tolerance[] = {1.0 / 255, 1.0 / 65535, 1e-6};
    for (int d = 0; d < 3; ++d) {
        const NGradient& g = built[d];
        EXPECT_EQ(g.GetSpace(), kSpaceCMYK);
        EXPECT_EQ(g.GetComponentCount(), 4);
        // Stops the test before the loop indexes stops that are not there.
        ASSERT_EQ(g.GetStops().size(), 3u) << d;
        for (size_t i = 0; i < 3; ++i) {
            const NColorIndexed& stop = g.GetStops()[i];
            const NColorIndexed& want = ramp.GetStops()[i];
            EXPECT_EQ(stop.GetIndex(), want.GetIndex());
            for (uint32_t c = 0; c < 4; ++c)
                EXPECT_NEAR(stop.GetValue(c), want.GetValue(c), tolerance[d] + 1e-6)
                    << d << " stop " << i << "/" << c;
        }
    }
    // Only levels flagged 255 become stops; other entries are never read.
    std::vector<uint8_t> marks(t8);
    // A flag of 1 is not zero but still does not count, so the stop at level 90 drops out and two
    // remain.
    marks[1024 + 90] = 1;
    EXPECT_EQ(NGradient(256, kSpaceCMYK, marks.data(), 0).GetStops().size(), 2u);
}

TEST_F(GradientTables, ProfileLevelTablesTakeTheProfilesSpace)
{
    colorcmm::OwnedProfile lab(colorcmm::LoadProfileFromFile("@CIELAB"));
    ASSERT_NE(lab.Get(), nullptr);
    std::vector<uint16_t> table(1024 + 128, 0);
    // The mask begins right after the 1024 words and is addressed in bytes.
    auto* flags = reinterpret_cast<uint8_t*>(table.data() + 1024);
    table[0] = 65535, table[1] = 32768, table[2] = 32768;
    flags[0] = 255;
    // Level 255 starts at word 1020. The levels in between stay zero in both the table and the
    // mask, so they add no stops.
    table[255 * 4] = 0, table[255 * 4 + 1] = 32768, table[255 * 4 + 2] = 32768;
    flags[255] = 255;
    NGradient g(256, lab.Get(), table.data(), 0);
    // No space is passed to this constructor: Lab can only have come from the profile.
    EXPECT_EQ(g.GetSpace(), kSpaceLab);
    EXPECT_NE(g.GetProfileHandle(false), nullptr);
    ASSERT_EQ(g.GetStops().size(), 2u);
    EXPECT_EQ(g.GetStops()[1].GetIndex(), 255);
}
