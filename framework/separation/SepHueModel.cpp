#include "framework/separation/SepHueModel.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

SepHueTables::SepHueTables(const SepHueParams& p)
{
    const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
    amount = t.amount;
    range = t.range;
    half = t.half;
    std::memcpy(hue, p.hue, sizeof hue);
    std::memcpy(saturation, p.saturation, sizeof saturation);
    std::memcpy(third, p.third, sizeof third);
    std::memcpy(levels, p.levels, sizeof levels);
    for (int32_t i = 0; i < 256; ++i) {
        stretchItem[i] =
            static_cast<uint8_t>(range == 0 ? 255 : std::min(((255 - i) * 255 + half) / range, 255));
        // Range 255 with half 0 stretches nothing.
        stretchPlain[i] = static_cast<uint8_t>(255 - i);
        fullInk[i] = Scale255(255 - p.levels[255 - i], amount);
        plainInk[i] = Scale255(i, amount);
    }
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t h = 0; h < 256; ++h)
            thirdHue[i][h] = static_cast<uint8_t>(Scale255(p.third[i], p.hue[h]));
}

bool SepHueTables::Serves(const SepHueParams& p) const
{
    const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
    return t.amount == amount && t.range == range && t.half == half &&
           std::memcmp(hue, p.hue, sizeof hue) == 0 &&
           std::memcmp(saturation, p.saturation, sizeof saturation) == 0 &&
           std::memcmp(third, p.third, sizeof third) == 0 &&
           std::memcmp(levels, p.levels, sizeof levels) == 0;
}

std::shared_ptr<const SepHueTables> SepHueTableCache::For(const SepHueParams& p) const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_tables || !m_tables->Serves(p))
        m_tables = std::make_shared<const SepHueTables>(p);
    return m_tables;
}
