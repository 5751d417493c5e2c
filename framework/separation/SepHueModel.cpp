#include "framework/separation/SepHueModel.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>

int32_t HueEvaluateFull(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                        int32_t t, int32_t l, int32_t value, int32_t mask, int32_t range, int32_t half,
                        int32_t amount, int32_t sign, int32_t step)
{
    if (IsGreyPixel(r, g, b))
        return value;
    const int32_t f = range == 0 ? 255 : std::min(((255 - l) * 255 + half) / range, 255);
    const int32_t x = Scale255(Scale255(f, Scale255(p.third[t], p.hue[h])), p.saturation[s]);
    const int32_t ink = Scale255(255 - p.levels[255 - x], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t HueEvaluatePlain(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                         int32_t t, int32_t value, int32_t mask, int32_t amount, int32_t sign)
{
    if (IsGreyPixel(r, g, b))
        return value;
    const int32_t x = Scale255(Scale255(p.third[t], p.hue[h]), p.saturation[s]);
    return ApplyInk(value, Scale255(x, amount), mask, sign, 1);
}

int32_t HslSaturation(int32_t r, int32_t g, int32_t b)
{
    const int32_t mx = std::max({r, g, b});
    const int32_t mn = std::min({r, g, b});
    if (mx == mn)
        return 0;
    const int32_t sum = mx + mn;
    return (mx - mn) * 255 / (sum <= 255 ? sum : 510 - sum);
}
