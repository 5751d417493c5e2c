#pragma once
// The hue-model evaluations the HSB and HSL kernels share: a pixel's hue,
// saturation and a third value (HSB brightness or HSL lightness) each weight
// the ink through a table; the full evaluation stretches the product by the
// pixel's darkness against the item's contrast and maps it through the levels
// table. Grey pixels (components within 1 of each other) carry no usable hue
// and leave the value as it is.

#include <cstdint>

struct SepHueParams
{
    int32_t sourceKind;      // 0 full, 1 plain
    int32_t amount;          // intensity x 255 / 100, rounded
    int32_t mode;            // 0 add, 1 mask, 2 select
    uint8_t hue[256];        // 255 - pct255(clamp(h, 0, 100))
    uint8_t saturation[256]; // 255 - pct255(clamp(s, 0, 100))
    uint8_t third[256];      // brightness or light table, the same form
    uint8_t levels[256];     // levels[255 - i] = level sample i
    double contrast;         // owner's contrast, 255 without owner
    bool plainInk;
};
static_assert(sizeof(SepHueParams) == 1056);

// The largest of |R - G|, |G - B|, |B - R| below 2.
inline bool IsGreyPixel(int32_t r, int32_t g, int32_t b)
{
    const auto far = [](int32_t x, int32_t y) { return x - y >= 2 || y - x >= 2; };
    return !far(r, g) && !far(g, b) && !far(b, r);
}

// Full evaluation: F = 255, or min(((255 - L) x 255 + half) / range, 255);
// x = scale255(scale255(F, scale255(third[t], hue[h])), saturation[s]); the ink
// is level sample x through the amount.
int32_t HueEvaluateFull(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                        int32_t t, int32_t l, int32_t value, int32_t mask, int32_t range, int32_t half,
                        int32_t amount, int32_t sign, int32_t step);
// Plain evaluation: the weight product itself through the amount.
int32_t HueEvaluatePlain(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                         int32_t t, int32_t value, int32_t mask, int32_t amount, int32_t sign);
// The HSL saturation of R, G, B: 0 for grey, else d x 255 / (max + min) up to
// a sum of 255, d x 255 / (510 - max - min) above.
int32_t HslSaturation(int32_t r, int32_t g, int32_t b);
