// RGB bytes to HSL and HSB at the ends of the byte range and where components tie.
#include "libs/color/HueArithmetic.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using B3 = std::array<int, 3>;

TEST(HueArithmetic, EndsAndTies)
{
    const struct
    {
        B3 rgb, hsb, hsl;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},                 // black
        {{255, 255, 255}, {0, 0, 255}, {0, 0, 255}},       // white
        {{90, 90, 90}, {0, 0, 90}, {0, 0, 90}},            // grey: hue and saturation 0
        {{127, 127, 127}, {0, 0, 127}, {0, 0, 127}},       // grey just below the middle
        {{128, 128, 128}, {0, 0, 128}, {0, 0, 128}},       // and just above it
        {{0, 0, 1}, {170, 255, 1}, {170, 255, 0}},         // the darkest colour
        {{255, 255, 254}, {42, 1, 255}, {42, 255, 254}},   // the lightest colour
        {{255, 0, 0}, {255, 255, 255}, {0, 255, 127}},     // HSB hue 1530 / 6 = 255, HSL hue 0
        {{255, 0, 1}, {254, 255, 255}, {254, 255, 127}},   // HSL hue below 0 wraps by 1530
        {{255, 1, 1}, {255, 254, 255}, {0, 255, 128}},     // max + min 256: HSL divides by 510 - 256
        {{255, 255, 0}, {42, 255, 255}, {42, 255, 127}},   // red and green tie: green's formula
        {{0, 255, 255}, {127, 255, 255}, {127, 255, 127}}, // green and blue tie: blue's formula
        {{255, 0, 255}, {212, 255, 255}, {212, 255, 127}}, // red and blue tie: blue's formula
    };
    for (const auto& c : cases) {
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSB(uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2]), h, s, v);
        EXPECT_EQ((B3{h, s, v}), c.hsb) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        int32_t H = -1, S = -1, V = -1;
        RGBToHSB(c.rgb[0], c.rgb[1], c.rgb[2], H, S, V);
        EXPECT_EQ((B3{H, S, V}), c.hsb) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2] << " (int32)";
        uint8_t l = 0;
        RGBToHSL8(uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2]), h, s, l);
        EXPECT_EQ((B3{h, s, l}), c.hsl) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        int32_t L = -1;
        RGBToHSL(c.rgb[0], c.rgb[1], c.rgb[2], H, S, L);
        EXPECT_EQ((B3{H, S, L}), c.hsl) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2] << " (int32)";
    }
}

TEST(HueArithmetic, WideHsbInput)
{
    // The int32 form keeps values beyond a byte: brightness is the maximum itself.
    int32_t h = -1, s = -1, v = -1;
    RGBToHSB(510, 0, 0, h, s, v);
    EXPECT_EQ((B3{h, s, v}), (B3{255, 255, 510}));
    RGBToHSB(0, 1000, 500, h, s, v);
    EXPECT_EQ((B3{h, s, v}), (B3{106, 255, 1000}));
}

} // namespace
