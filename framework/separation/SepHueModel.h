#pragma once
// The hue-model evaluations the HSB and HSL kernels share: a pixel's hue,
// saturation and a third value (HSB brightness or HSL lightness) each weight
// the ink through a table; the full evaluation stretches the product by the
// pixel's darkness against the item's contrast and maps it through the levels
// table. Grey pixels (components within 1 of each other) carry no usable hue
// and leave the value as it is.

#include "framework/separation/SeparationPixels.h"

#include <cstdint>
#include <memory>
#include <mutex>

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

// What the evaluations derive from a kernel's parameters alone, made once so that a
// pixel costs table reads and two scalings: the third-by-hue products, the darkness
// stretch F of every lightness for the item's contrast range and for the plain range
// (255, half 0) the masking modes use, and the ink of every product through the amount.
// The results are those of HueEvaluateFull and HueEvaluatePlain.
struct SepHueTables
{
    explicit SepHueTables(const SepHueParams& p);
    // True when the tables were made from parameters that evaluate alike.
    bool Serves(const SepHueParams& p) const;

    int32_t amount; // |amount|
    int32_t range;  // the item's contrast range and its half
    int32_t half;
    uint8_t hue[256], saturation[256], third[256], levels[256];
    uint8_t stretchItem[256];   // F for the item's range
    uint8_t stretchPlain[256];  // F for range 255, half 0
    int32_t fullInk[256];       // scale255(255 - levels[255 - x], amount)
    int32_t plainInk[256];      // scale255(x, amount)
    uint8_t thirdHue[256][256]; // scale255(third[t], hue[h])

    // F for a range and half, or null for a pair the tables do not hold.
    const uint8_t* Stretch(int32_t r, int32_t h) const
    {
        if (r == range && h == half)
            return stretchItem;
        return r == 255 && h == 0 ? stretchPlain : nullptr;
    }
    int32_t Full(const uint8_t* stretch, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t t,
                 int32_t l, int32_t value, int32_t mask, int32_t sign, int32_t step) const
    {
        if (IsGreyPixel(r, g, b))
            return value;
        const int32_t x = Scale255(Scale255(stretch[l], thirdHue[t][h]), saturation[s]);
        return ApplyInk(value, fullInk[x], mask, sign, step);
    }
    int32_t Plain(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t t, int32_t value,
                  int32_t mask, int32_t sign) const
    {
        if (IsGreyPixel(r, g, b))
            return value;
        const int32_t x = Scale255(thirdHue[t][h], saturation[s]);
        return ApplyInk(value, plainInk[x], mask, sign, 1);
    }
};

// A kernel's tables, remade when its parameters change. Bands of one tile run at once,
// so the tables are swapped under a lock and every caller keeps the ones it was given.
// A copy starts without tables.
class SepHueTableCache
{
public:
    SepHueTableCache() = default;
    SepHueTableCache(const SepHueTableCache&) {}
    SepHueTableCache& operator=(const SepHueTableCache&) { return *this; }

    std::shared_ptr<const SepHueTables> For(const SepHueParams& p) const;

private:
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const SepHueTables> m_tables;
};

// The evaluation of the hue kernels' tile operation (FilterTilePlanes) over the
// tables: Third picks the plane of the third table (8 HSB brightness, 9 HSL
// lightness). A call with a range, half or amount the tables were not made for goes to
// the kernel's own evaluation.
template <class Kernel, int32_t Third> struct SepHuePlanes
{
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 9;

    const Kernel& kernel;
    const SepHueTables& tables;

    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t amount, int32_t sign, int32_t step) const
    {
        const uint8_t* stretch = tables.Stretch(range, half);
        if (!stretch || amount != tables.amount)
            return kernel.Full(px, o, value, mask, range, half, amount, sign, step);
        return tables.Full(stretch, px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[6]], px[o.at[7]],
                           px[o.at[Third]], px[o.at[9]], value, mask, sign, step);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        if (amount != tables.amount)
            return kernel.Plain(px, o, value, mask, amount, sign);
        return tables.Plain(px[o.at[0]], px[o.at[1]], px[o.at[2]], px[o.at[6]], px[o.at[7]], px[o.at[Third]],
                            value, mask, sign);
    }
};
