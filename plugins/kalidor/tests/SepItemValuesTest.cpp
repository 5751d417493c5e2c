/*
 * Checks how contrast percentages, ink readouts, picked colours and eyedropper samples turn into
 * the bytes and text shown to a user. The colour tests share two helpers: one wraps a local array
 * in a colour record, the other runs the conversion and returns four bytes. Output buffers start
 * with marker values, so a test can tell a channel that was written from one left alone. Order
 * matters in the sample test, because its first checks need no colour converter to exist and its
 * later ones need one.
 */
#include "plugins/kalidor/SepItemValues.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/ColorSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(ContrastLevel, EndsTiesAndBack)
{
    // Both tables use this field order, so the second lists the expected result first: {80, 51}
    // means level 51 gives (255 - 51) x 100 / 255 = 80.
    struct Case
    {
        int contrast, level;
    };
    // 2 x 255 / 100 = 5.1; 50 -> 127.5 rounds away to 128; 1 -> 2.55 -> 3.
    const Case toLevel[] = {{100, 0}, {1, 252}, {0, 255}, {50, 127}, {2, 250}};
    for (const Case& c : toLevel)
        EXPECT_EQ(ContrastToLevel(c.contrast), c.level) << c.contrast;
    // 255 -> 0; 0 -> 100; 51 x 100 / 255 = 20; 127.5 is no level, but 1.275 x ... :
    // level 128 -> 50.196 -> 50; level 127 -> 49.8 -> 50; level 1 -> 0.39 -> 0.
    const Case toContrast[] = {{0, 255}, {100, 0}, {80, 51}, {50, 128}, {50, 127}, {100, 1}};
    for (const Case& c : toContrast)
        EXPECT_EQ(LevelToContrast(c.level), c.contrast) << c.level;
    // Only this direction can round-trip. A percent spans 2.55 levels, so rounding to a level
    // loses too little to reach the next percent, while levels 127 and 128 both become 50.
    for (int contrast = 1; contrast <= 100; ++contrast)
        EXPECT_EQ(LevelToContrast(ContrastToLevel(contrast)), contrast);
}

TEST(InkReadout, StrongestAndTotalOfEnabledItems)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> values;
        std::vector<int> enabled; // 0 or 1 per item
        const char* text;
    };
    // (255 - v) x 100 / 255 never lands on a half (it is 20k / 51), so the rounding is
    // pinned by the nearest values on either side: 14 x 100 / 255 = 5.490 gives 5 and
    // 37 x 100 / 255 = 14.510 gives 15. Each term is rounded before the sum: three at
    // 5.490 total 15, where rounding the exact sum (16.47) would give 16.
    const Case cases[] = {
        {"no item", {}, {}, "0 / 0%"},
        {"none enabled", {0, 10}, {0, 0}, "0 / 0%"},
        {"two enabled, full and half ink", {0, 128}, {1, 1}, "100 / 150%"},
        {"disabled items count for nothing", {0, 128, 200}, {0, 1, 0}, "50 / 50%"},
        {"just below a half", {241}, {1}, "5 / 5%"},
        {"just above a half", {218}, {1}, "15 / 15%"},
        {"sum of rounded terms", {241, 241, 241}, {1, 1, 1}, "5 / 15%"},
        {"no ink", {255, 255}, {1, 1}, "0 / 0%"},
        {"strongest is the lowest value", {200, 3, 90}, {1, 1, 1}, "99 / 186%"},
    };
    for (const Case& c : cases) {
        // FormatInkReadout takes a plain bool array, which std::vector<bool> cannot supply because
        // it packs its bits. The extra element keeps the array non-empty for the case with no
        // items.
        std::unique_ptr<bool[]> enabled(new bool[c.enabled.size() + 1]);
        for (size_t i = 0; i < c.enabled.size(); ++i)
            enabled[i] = c.enabled[i] != 0;
        EXPECT_EQ(FormatInkReadout(c.values.data(), enabled.get(), int(c.values.size())), c.text) << c.what;
    }
    // Nothing to read: no arrays or a negative count.
    const uint8_t value = 0;
    const bool on = true;
    // The count of 3 shows that null arrays must be caught before any item is read.
    EXPECT_EQ(FormatInkReadout(nullptr, nullptr, 3), "0 / 0%");
    EXPECT_EQ(FormatInkReadout(&value, &on, -1), "0 / 0%");
}

// The record points at the caller's array, so that array has to outlive it.
ColorSpec Spec(int16_t space, int16_t depth, void* data)
{
    ColorSpec s;
    s.kind = kColorSpecDepth;
    s.space = space;
    s.depth = depth;
    s.data = data;
    return s;
}

// The 9s show which channels the conversion skipped. EXPECT is used because ASSERT cannot return
// from a function that has a result.
std::vector<int> Bytes(const ColorSpec& spec)
{
    uint8_t b[4] = {9, 9, 9, 9};
    EXPECT_TRUE(PickedColorToBytes(spec, b));
    return {b[0], b[1], b[2], b[3]};
}

TEST(PickedColor, DepthsAndSpaces)
{
    uint8_t eight[4] = {1, 2, 3, 4};
    EXPECT_EQ(Bytes(Spec(0, 8, eight)), (std::vector<int>{1, 2, 3, 4}));
    // This kind means plain bytes, so the depth of 16 must be ignored.
    ColorSpec bytesKind = Spec(0, 16, eight);
    bytesKind.kind = kColorSpecBytesWithInks;
    EXPECT_EQ(Bytes(bytesKind), (std::vector<int>{1, 2, 3, 4}));

    // RGB keeps the high byte without rounding: 0x80FF gives 128 and 0x00FF gives 0.
    uint16_t rgb[4] = {0xFFFF, 0x80FF, 0x00FF, 0x1234};
    EXPECT_EQ(Bytes(Spec(0, 16, rgb)), (std::vector<int>{255, 128, 0, 0x12}));
    EXPECT_EQ(Bytes(Spec(2, 16, rgb)), (std::vector<int>{255, 128, 0, 0x12}));

    // Lab has its own ranges: lightness 0 to 10000 becomes 0 to 255, and a or b is divided by 100
    // and moved up by 128, so -12800 gives 0 and 12700 gives 255.
    int16_t lab[4] = {10000, -12800, 12700, 0};
    EXPECT_EQ(Bytes(Spec(3, 16, lab)), (std::vector<int>{255, 0, 255, 0}));
    // Grey counts as ink, so the scale is inverted: 10000 is black (0) and 0 is white (255).
    int16_t grey[4] = {10000, 0, 0, 0};
    EXPECT_EQ(Bytes(Spec(4, 16, grey))[0], 0);
    grey[0] = 0;
    EXPECT_EQ(Bytes(Spec(4, 16, grey))[0], 255);

    // HSB: a hue above 255 degrees stays on the 8-bit circle.
    uint16_t hsb[4] = {uint16_t(300 * 65535 / 360), 0xFF00, 0x8000, 0};
    // Hue is scaled, not cut to its high byte: 54612 x 255 / 65535 = 212.5, just under, gives 212,
    // where the high byte would be 213. Saturation 0xFF00 does give its high byte, 255.
    EXPECT_EQ(Bytes(Spec(1, 16, hsb)), (std::vector<int>{212, 255, 128, 0}));
    uint16_t fullHue[4] = {65535, 0, 0, 0};
    EXPECT_EQ(Bytes(Spec(1, 16, fullHue))[0], 255);

    float f[4] = {1.0f, 0.5f, 0.0f, 0.0f};
    uint8_t expected[4] = {};
    ColorFloatToBytes(f, expected, 0);
    // Float data fills three channels, so the fourth keeps its 9.
    EXPECT_EQ(Bytes(Spec(0, 32, f)), (std::vector<int>{expected[0], expected[1], expected[2], 9}));

    uint8_t untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(PickedColorToBytes(Spec(0, 12, rgb), untouched));
    EXPECT_FALSE(PickedColorToBytes(Spec(0, 8, nullptr), untouched));
    EXPECT_EQ(untouched[0], 7);
}

TEST(ReduceSample, DepthsColourTypesAndOldRecords)
{
    uint8_t lab8[4] = {255, 128, 128, 0};
    uint8_t out[4] = {9, 9, 9, 9};
    // This must run before the converter below is constructed, since Lab cannot become RGB without
    // one. A failure leaves the output as it was.
    EXPECT_FALSE(ReduceSampleTo8(Spec(3, 8, lab8), out)) << "no converter: no RGB";
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(ReduceSampleTo8(Spec(3, 8, lab8), out, false)) << "the chip keeps the sample's own type";
    EXPECT_EQ((std::vector<int>{out[0], out[1], out[2]}), (std::vector<int>{255, 128, 128}));

    CStConvertColor converter; // the formula converter becomes the current one
    struct Case
    {
        const char* what;
        ColorSpec spec;
        std::vector<int> rgb;
    };
    uint8_t red8[4] = {255, 0, 0, 7};
    uint8_t hsbRed[4] = {0, 255, 255, 0};
    int16_t lab16[4] = {10000, 0, 0, 0};
    uint16_t rgb16[4] = {0xFFFF, 0x80FF, 0x00FF, 0};
    float rgb32[4] = {1.0f, 0.5f, 0.0f, 0.0f};
    ColorSpec old = Spec(0, 16, red8);
    old.kind = kColorSpecBytes; // an older record: its bytes, whatever its depth says
    const Case cases[] = {
        {"8-bit RGB as it is", Spec(0, 8, red8), {255, 0, 0, 7}},
        {"8-bit HSB to RGB", Spec(1, 8, hsbRed), {255, 0, 0}},
        {"8-bit Lab white", Spec(3, 8, lab8), {255, 255, 255}},
        {"16-bit Lab white", Spec(3, 16, lab16), {255, 255, 255}},
        {"16-bit RGB high bytes", Spec(0, 16, rgb16), {255, 128, 0, 0}},
        {"32-bit RGB", Spec(0, 32, rgb32), {255, 128, 0}},
        {"old record", old, {255, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        uint8_t b[4] = {};
        ASSERT_TRUE(ReduceSampleTo8(c.spec, b)) << c.what;
        // Compares as many channels as the case lists: four where RGB bytes pass straight through,
        // three where the fourth is not pinned.
        const std::vector<int> got(b, b + c.rgb.size());
        EXPECT_EQ(got, c.rgb) << c.what;
    }
    uint8_t untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(ReduceSampleTo8(Spec(0, 12, rgb16), untouched)) << "a depth without a rule";
    EXPECT_EQ(untouched[0], 7);

    // The previews' eyedropper record: its channel bytes, then RGB.
    EyedropperSample sample;
    EXPECT_FALSE(ReduceSampleTo8(sample, untouched)) << "no sample yet";
    EXPECT_EQ(untouched[0], 7);
    sample.values = lab8;
    // Type 3 is Lab, as in the records above, so the same bytes give white after conversion and
    // come back unchanged when the last argument is false.
    sample.colorType = 3;
    uint8_t b[4] = {};
    ASSERT_TRUE(ReduceSampleTo8(sample, b));
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{255, 255, 255}));
    ASSERT_TRUE(ReduceSampleTo8(sample, b, false));
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{255, 128, 128}));
}

TEST(PickedColor, ProfileNameMustEndInsideItsField)
{
    ColorSpec spec;
    std::strcpy(spec.profileName, "sRGB");
    EXPECT_STREQ(PickedColorProfileName(spec), "sRGB");
    // With no terminator in the field, reading it as a string would run past its end, so the name
    // counts as empty. A terminator at index 255 still allows 255 characters.
    std::memset(spec.profileName, 'x', sizeof spec.profileName);
    EXPECT_STREQ(PickedColorProfileName(spec), "");
    spec.profileName[255] = 0;
    EXPECT_EQ(std::strlen(PickedColorProfileName(spec)), 255u);
}

} // namespace
