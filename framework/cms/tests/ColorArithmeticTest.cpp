/*
 * Pins the scalar colour conversions to hand-worked numbers: floats to bytes and words and back,
 * HSV, HSB and HSL, Lab through XYZ to sRGB, and the simple CMYK and gray formulas. Small tables
 * or a few literals go into the functions, and integer results are usually compared exactly, so a
 * switch between truncating and rounding shows up at once. The integer type argument selects the
 * component layout: 2 uses four components, 3 is Lab with its own ranges, 0 and 1 use three
 * components from 0 to 1. The tests share no state and can run in any order.
 */
#include "framework/cms/ColorArithmetic.h"
#include "libs/color/HueArithmetic.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

using B3 = std::array<int, 3>;

TEST(ColorArithmetic, FloatsToBytesRoundHalfAwayFromZeroAndWrap)
{
    // Types 0, 1 and 2 scale a component by 255. Type 3 maps L from 0..100 and shifts a and b by
    // 128, so {50, -20, 30} becomes 127.5 -> 128, 108 and 158.
    const struct
    {
        float in[4];
        int16_t mode;
        std::array<int, 4> out; // -1: untouched (stays 7)
    } cases[] = {
        {{50, -20, 30, 9}, 3, {128, 108, 158, 7}},
        {{0.5f, 1, 0, 9}, 0, {128, 255, 0, 7}},      // 127.5 rounds up
        {{0.25f, 0, 1, 9}, 1, {64, 0, 255, 7}},      // 63.75
        {{1, 0.5f, 0, 0.2f}, 2, {255, 128, 0, 51}},  // four bytes for CMYK
        {{-1.0f / 255, 0, 0, 0}, 0, {255, 0, 0, 7}}, // -1 kept as its low byte
        {{0, -128, 127.5f, 0}, 3, {0, 0, 0, 7}},     // 255.5 rounds to 256: low byte 0
    };
    for (const auto& c : cases) {
        // Filled with 7 so that a fourth byte written for a three-component type is noticed.
        uint8_t bytes[4] = {7, 7, 7, 7};
        const uint8_t last = ColorFloatToBytes(c.in, bytes, c.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bytes[i], c.out[i]) << "mode " << c.mode << ", byte " << i;
        // The return value is the last byte written: the fourth for type 2, otherwise the third.
        EXPECT_EQ(last, c.mode == 2 ? bytes[3] : bytes[2]);
    }
}

TEST(ColorArithmetic, BytesAndWordsToComponentsAndBack)
{
    float f[4] = {0, 0, 0, 42};
    const uint8_t lab[4] = {255, 0, 255, 0};
    Color8ToComponents(lab, f, 3);
    EXPECT_FLOAT_EQ(f[0], 100);
    EXPECT_FLOAT_EQ(f[1], -128);
    EXPECT_FLOAT_EQ(f[2], 127);
    EXPECT_FLOAT_EQ(f[3], 42) << "a fourth component Lab does not use is left alone";
    uint16_t w[4] = {1, 1, 1, 1};
    // Lab words are 257 times the byte scale: (127 + 128) x 257 = 65535, and a at -128 gives 0.
    ComponentsToColor16(f, w, 3);
    EXPECT_EQ(w[0], 65535);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 65535);
    EXPECT_EQ(w[3], 1);

    const uint16_t rgb[4] = {65535, 32768, 0, 0};
    Color16ToComponents(rgb, f, 0);
    EXPECT_FLOAT_EQ(f[0], 1);
    // 65535 is odd and has no exact middle word, so 32768 / 65535 lies just above one half.
    EXPECT_NEAR(f[1], 0.500008, 1e-6);
    EXPECT_FLOAT_EQ(f[2], 0);
    // 257 x 128 = 32896 is the word for a = 0, since 32896 / 257 - 128 = 0. The zero word for b
    // lands on -128.
    const uint16_t lab16[4] = {0, 257 * 128, 0, 0};
    Color16ToComponents(lab16, f, 3);
    EXPECT_FLOAT_EQ(f[1], 0);
    EXPECT_FLOAT_EQ(f[2], -128);

    // Type 2 converts the fourth component as well, each as byte / 255 without inverting it: 51 /
    // 255 = 0.2.
    const uint8_t cmyk[4] = {0, 51, 255, 128};
    Color8ToComponents(cmyk, f, 2);
    EXPECT_FLOAT_EQ(f[1], 0.2f);
    EXPECT_FLOAT_EQ(f[3], 128 / 255.0f);

    // Beyond the range the words stop at the ends instead of wrapping: 1.0001 x 65535
    // rounds to 65542, which would be 6 (near black) in 16 bits; -0.66 rounds to -1.
    const float big[4] = {1.0001f, -0.00001f, 1.5f, 0};
    ComponentsToColor16(big, w, 0);
    EXPECT_EQ(w[0], 65535);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 65535);
    const float edge[4] = {1.0f, 0.5f, 0.2f, 0};
    ComponentsToColor16(edge, w, 0);
    EXPECT_EQ(w[0], 65535) << "the last value inside";
    EXPECT_EQ(w[1], 32768) << "32767.5: the half rounds up";
    EXPECT_EQ(w[2], 13107);
    // Each Lab component overshoots its end: 100.01 scales to about 65542, -128.5 to -0.5 x 257 =
    // -128.5, and 127.5 to 255.5 x 257 = 65663.5.
    const float labBeyond[4] = {100.01f, -128.5f, 127.5f, 0};
    ComponentsToColor16(labBeyond, w, 3);
    EXPECT_EQ(w[0], 65535);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 65535);
}

TEST(ColorArithmetic, HsvBytesToRgb)
{
    // Hue takes 255 as a full turn, so 85 is a third, 170 two thirds, and 0 and 255 are both red.
    // Results truncate: in the last row the lowest channel is 128 x (1 - 128 / 255) = 63.7, giving
    // 63.
    const struct
    {
        uint8_t h, s, v;
        B3 rgb;
    } cases[] = {{0, 255, 255, {255, 0, 0}},    {255, 255, 255, {255, 0, 0}},
                 {85, 255, 255, {0, 255, 0}},   {170, 255, 255, {0, 0, 255}},
                 {12, 0, 200, {200, 200, 200}}, {128, 128, 128, {63, 127, 128}}};
    for (const auto& c : cases) {
        uint8_t r, g, b;
        HSVByteToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ((B3{r, g, b}), c.rgb) << int(c.h) << "," << int(c.s) << "," << int(c.v);
    }
}

TEST(ColorArithmetic, RgbToHsbAndHsl)
{
    // For 200, 100, 50 the red maximum gives hue (255 - 170) / 6 = 14, where 170 = (200 - 100) x
    // 255 / 150. HSB saturation is 150 x 255 / 200 = 191, while HSL has 150 x 255 / (200 + 50) =
    // 153 and lightness 250 / 2 = 125. The divisions drop the fraction.
    const struct
    {
        B3 rgb, hsb, hsl;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {0, 0, 255}, {0, 0, 255}},
        {{255, 0, 0}, {255, 255, 255}, {0, 255, 127}}, // t = 1530: hue 255 is hue 0
        {{0, 255, 0}, {85, 255, 255}, {85, 255, 127}},
        {{0, 0, 255}, {170, 255, 255}, {170, 255, 127}},
        {{255, 128, 0}, {21, 255, 255}, {21, 255, 127}},
        {{200, 100, 50}, {14, 191, 200}, {14, 153, 125}},
        {{90, 90, 90}, {0, 0, 90}, {0, 0, 90}},
        {{255, 0, 255}, {212, 255, 255}, {212, 255, 127}}, // red and blue share the maximum: blue wins in HSL
        {{255, 255, 0}, {42, 255, 255}, {42, 255, 127}},   // red and green tie: green's formula
        {{0, 255, 255}, {127, 255, 255}, {127, 255, 127}}, // green and blue tie: blue's formula
        // One colour per sextant, each term divided on its own: (max - x) x 255 / diff = 170.
        {{100, 200, 50}, {70, 191, 200}, {70, 153, 125}},   // green max, blue min: (170 + 255) / 6
        {{50, 200, 100}, {99, 191, 200}, {99, 153, 125}},   // green max, red min: (765 - 170) / 6
        {{50, 100, 200}, {155, 191, 200}, {155, 153, 125}}, // blue max, red min: (170 + 765) / 6
        {{100, 50, 200}, {184, 191, 200}, {184, 153, 125}}, // blue max, green min: (1275 - 170) / 6
        {{200, 50, 100}, {240, 191, 200}, {240, 153, 125}}, // red max, green min: (170 + 1275) / 6
        {{10, 20, 30}, {148, 170, 30}, {148, 127, 20}},     // dark: HSL divides by max + min
    };
    for (const auto& c : cases) {
        uint8_t h, s, v;
        RGBToHSB(uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2]), h, s, v);
        EXPECT_EQ((B3{h, s, v}), c.hsb) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        int32_t H, S, V;
        RGBToHSB(c.rgb[0], c.rgb[1], c.rgb[2], H, S, V);
        EXPECT_EQ((B3{H, S, V}), c.hsb) << "the int32 form is the same arithmetic";
        uint8_t l;
        RGBToHSL8(uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2]), h, s, l);
        EXPECT_EQ((B3{h, s, l}), c.hsl) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        int32_t L;
        RGBToHSL(c.rgb[0], c.rgb[1], c.rgb[2], H, S, L);
        EXPECT_EQ((B3{H, S, L}), c.hsl) << "the integer form is the byte form's arithmetic";
    }
}

TEST(ColorArithmetic, HslToRgb)
{
    // The largest and smallest channels add up to twice the lightness: 2 x 127 = 254 + 0 and 2 x
    // 128 = 255 + 1. No byte is exactly half of 255, so full saturation gives 254,0,0 or 255,1,1
    // and not 255,0,0. With zero saturation the hue has no effect.
    const struct
    {
        uint8_t h, s, l;
        B3 rgb;
    } cases[] = {{0, 0, 77, {77, 77, 77}},
                 {200, 0, 255, {255, 255, 255}},
                 {0, 255, 127, {254, 0, 0}},
                 {0, 255, 128, {255, 1, 1}},
                 {0, 255, 255, {255, 255, 255}}};
    for (const auto& c : cases) {
        uint8_t r, g, b;
        HSLToRGB(c.h, c.s, c.l, r, g, b);
        EXPECT_EQ((B3{r, g, b}), c.rgb) << int(c.h) << "," << int(c.s) << "," << int(c.l);
    }
}

TEST(ColorArithmetic, LabXyzAndSrgb)
{
    float x, y, z;
    // The bytes hold L as 0..255 for 0..100 and a and b offset by 128, so this is white. The
    // result is the D65 white point on a scale where Y is 100.
    LabToXYZ(255, 128, 128, x, y, z);
    EXPECT_NEAR(x, 95.047, 1e-3);
    EXPECT_NEAR(y, 100.0, 1e-3);
    EXPECT_NEAR(z, 108.883, 1e-3);
    uint8_t r, g, b;
    XYZToRGB8(x, y, z, r, g, b);
    EXPECT_EQ((B3{r, g, b}), (B3{255, 255, 255})) << "clamped";
    LabToXYZ(0, 128, 128, x, y, z);
    EXPECT_NEAR(y, 0, 1e-6);
    XYZToRGB8(0, 0, 0, r, g, b);
    EXPECT_EQ((B3{r, g, b}), (B3{0, 0, 0}));
    // Z enters the red sum with a negative weight, so a large Z without Y drives red far below
    // zero.
    XYZToRGB8(-5, 0, 200, r, g, b);
    EXPECT_EQ(r, 0) << "negative channels clamp to 0";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // X contributes to all three channel sums, so one NaN reaches each of them. Casting NaN to an
    // integer is undefined in C++, so it has to be caught before the cast.
    XYZToRGB8(nan, 50, 50, r, g, b);
    EXPECT_EQ((B3{r, g, b}), (B3{0, 0, 0})) << "a NaN component gives 0, never an undefined byte";
    XYZToRGB8(1e30f, 1e30f, 1e30f, r, g, b);
    EXPECT_EQ(g, 255) << "far beyond white clamps to 255";
    // Middle grey through the whole Lab -> XYZ -> sRGB chain.
    LabToXYZ(128, 128, 128, x, y, z);
    XYZToRGB8(x, y, z, r, g, b);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    // Byte 128 is L 50.2, which gives Y of about 18.6 and an sRGB value near 119.4.
    EXPECT_NEAR(r, 119, 1);

    double X, Y, Z;
    RGBToXYZ(255, 255, 255, X, Y, Z);
    // White here comes from the row sums of the sRGB matrix, 95.05 and 108.9, slightly above the
    // 95.047 and 108.883 that LabToXYZ gives. That gap is what pushes b just under zero in the Lab
    // check that follows.
    EXPECT_NEAR(X, 95.05, 1e-9);
    EXPECT_NEAR(Y, 100.0, 1e-9);
    EXPECT_NEAR(Z, 108.9, 1e-9);
    uint8_t L, A, Bb;
    XYZToLab8(X, Y, Z, L, A, Bb);
    // L 100 -> 255.5 clamps to 255; b = 200 (fy - fz) is a hair below 0 and truncates to 127.
    EXPECT_EQ((B3{L, A, Bb}), (B3{255, 128, 127}));
    XYZToLab8(0, 0, 0, L, A, Bb);
    EXPECT_EQ((B3{L, A, Bb}), (B3{0, 128, 128}));
    // 10 is the largest byte on the linear segment: 10 / 255 = 0.0392, but 11 / 255 = 0.0431. With
    // only red set, Y receives just the red weight 0.2126.
    RGBToXYZ(10, 0, 0, X, Y, Z);
    EXPECT_NEAR(Y, 0.2126 * 10.0 / 255 / 12.92 * 100, 1e-9) << "the linear segment below 0.04045";
}

TEST(ColorArithmetic, NaiveCmykAndGray)
{
    // Ink bytes are inverted: 255 is no ink and 0 is full ink. In these rows K equals the largest
    // RGB channel; for black it is 0 and cannot serve as a divisor, so the other three are
    // expected as 255. The rows hold only full-strength colours, so the way back is exact.
    const struct
    {
        B3 rgb;
        std::array<int, 4> cmyk;
    } toCmyk[] = {{{255, 0, 0}, {255, 0, 0, 255}},
                  {{0, 0, 0}, {255, 255, 255, 0}},
                  {{255, 255, 255}, {255, 255, 255, 255}},
                  {{0, 255, 255}, {0, 255, 255, 255}}};
    for (const auto& c : toCmyk) {
        const uint8_t rgb[3] = {uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2])};
        uint8_t cmyk[4];
        RGBToCMYK8(rgb, cmyk);
        EXPECT_EQ((std::array<int, 4>{cmyk[0], cmyk[1], cmyk[2], cmyk[3]}), c.cmyk);
        uint8_t back[3];
        CMYKToRGB8(cmyk, back);
        EXPECT_EQ((B3{back[0], back[1], back[2]}), c.rgb);
    }
    // Full cyan and magenta, no black: blue.
    const uint8_t blueInks[4] = {0, 0, 255, 255};
    uint8_t rgb[3];
    CMYKToRGB8(blueInks, rgb);
    EXPECT_EQ((B3{rgb[0], rgb[1], rgb[2]}), (B3{0, 0, 255}));

    EXPECT_EQ(RGBToGray8(255, 255, 255), 255);
    // The values fit the usual luma weights: 0.299 x 255 = 76.2 for red and 0.114 x 255 = 29.07
    // for blue.
    EXPECT_EQ(RGBToGray8(255, 0, 0), 76);
    EXPECT_EQ(RGBToGray8(0, 0, 255), 29);
    const uint8_t paper[4] = {255, 255, 255, 255}, black[4] = {255, 255, 255, 0}, inks[4] = {0, 0, 0, 0};
    EXPECT_EQ(CMYKToGray8(paper), 255);
    EXPECT_EQ(CMYKToGray8(black), 0);
    EXPECT_EQ(CMYKToGray8(inks), 0);
    // g = 255 - 0.3 x 255 - 0.59 x 255 - 0.11 x 0 = 28.05; l = (255 - 255 x 0.00392 x 255) x 0.333 + g
    const uint8_t blue[4] = {255, 255, 0, 255};
    const double g = 255 - (0.3 * 255 + 0.59 * 255);
    const double l = (255 - 255 * 0.00392 * 255) * 0.333 + g;
    // Works out to 227: g is 28.05, l is 0.102 x 0.333 + 28.05 = 28.08, and 255 - 28.08 + 0.5 =
    // 227.4 before truncation.
    EXPECT_EQ(CMYKToGray8(blue), static_cast<int>(255 - l + 0.5));
}

} // namespace
