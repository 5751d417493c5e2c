#pragma once
// RGB bytes to the hue models HSL and HSB in integer arithmetic: the one copy that
// the framework's colour converters (framework/cms) and its HSL/HSB histograms
// (framework/filters) share. Pure functions, no profiles, no state.
//
// Hue, saturation, brightness and lightness bytes run 0..255; a hue of 255 is the
// colour of hue 0. Integer division truncates.

#include <algorithm>
#include <cstdint>

// Integer hexcone: brightness = max, saturation = (max - min) x 255 / max, hue on six
// sextants of 255 (1530 steps) divided by 6. Black gives 0, 0, 0. The int32 form is the
// same arithmetic on wider input.
void RGBToHSB(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& v);
void RGBToHSB(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& v);

// HSL of RGB in integers (hue on a 0..255 circle, lightness (max + min) / 2). Grey
// (max = min) gives hue and saturation 0; any other colour a saturation of at least 1.
// Where two components share the maximum, blue's hue formula wins over green's and
// green's over red's. Defined here, inline, because the histograms call the byte form
// for every pixel; the byte form is this arithmetic on bytes.
inline void RGBToHSL(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l)
{
    const int32_t mx = std::max({r, g, b});
    const int32_t mn = std::min({r, g, b});
    const int32_t sum = mx + mn;
    l = sum >> 1;
    h = s = 0;
    if (mx == mn)
        return;
    const int32_t diff = mx - mn;
    s = diff * 255 / (sum < 256 ? sum : 510 - sum);
    int32_t m = 0;
    if (r == mx)
        m = (g - b) * 255 / diff;
    if (g == mx)
        m = (b - r) * 255 / diff + 510;
    if (b == mx)
        m = (r - g) * 255 / diff + 1020;
    h = (m < 0 ? m + 1530 : m) / 6;
}

inline void RGBToHSL8(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& l)
{
    int32_t hh = 0, ss = 0, ll = 0;
    RGBToHSL(int32_t{r}, int32_t{g}, int32_t{b}, hh, ss, ll);
    h = static_cast<uint8_t>(hh);
    s = static_cast<uint8_t>(ss);
    l = static_cast<uint8_t>(ll);
}
