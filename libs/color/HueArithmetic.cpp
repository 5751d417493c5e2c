/*
 * Computes integer HSB by choosing the sextant from the largest and smallest components, with a
 * byte form that wraps the int32 one.
 */
#include "libs/color/HueArithmetic.h"

void RGBToHSB(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& v)
{
    const int32_t mx = std::max({r, g, b});
    const int32_t mn = std::min({r, g, b});
    v = mx;
    if (mx == 0) {
        h = s = 0;
        return;
    }
    const int32_t d = mx - mn;
    s = d * 255 / mx;
    // This also covers d = 0, the divisor below.
    if (s == 0) {
        h = 0;
        return;
    }
    int32_t t = 0;
    // Pure red gives 255 + 1275 = 1530, so hue 255 and not 0.
    if (r == mx)
        t = g == mn ? (mx - b) * 255 / d + 1275 : 255 - (mx - g) * 255 / d;
    else if (g == mx)
        t = b == mn ? (mx - r) * 255 / d + 255 : 765 - (mx - b) * 255 / d;
    else
        t = r == mn ? (mx - g) * 255 / d + 765 : 1275 - (mx - r) * 255 / d;
    h = t / 6;
}

void RGBToHSB(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& v)
{
    int32_t hh = 0, ss = 0, vv = 0;
    RGBToHSB(int32_t{r}, int32_t{g}, int32_t{b}, hh, ss, vv);
    h = static_cast<uint8_t>(hh);
    s = static_cast<uint8_t>(ss);
    v = static_cast<uint8_t>(vv);
}
