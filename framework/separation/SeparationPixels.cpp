/*
 * Prepares what the kernels read per pixel: curve samples become byte tables, and amount, mode and
 * contrast become the values of a tile. SepTileInks then combines a reversed level table with
 * those tile values, so both must be made before it.
 */
#include "framework/separation/SeparationPixels.h"

#include "libs/geometric/CCurveBezier.h"

#include <cmath>

int32_t PercentToAmount(int32_t percent)
{
    // A stored intensity may hold any number; beyond +-10000 % every ink is
    // already clamped, and the kernels' products stay inside 32 bits.
    const int32_t p = std::clamp(percent, -kMaxIntensityPercent, kMaxIntensityPercent);
    return static_cast<int32_t>(std::lround(static_cast<double>(p) * 255.0 / 100.0));
}

void SampleCurve(CCurveBezier& curve, int32_t positionMax, int32_t valueMax, int32_t samples[256])
{
    CurveSample out[CCurveBezier::kTableSize] = {};
    curve.RasterPoints(out, CCurveBezier::kTableSize, true, VRect{0, 0, positionMax, valueMax}, 1.0f, 1.0f);
    for (int32_t i = 0; i < 256; ++i)
        samples[i] = out[i].h;
}

void ApplyCurvePreset(CCurveBezier& curve, int32_t preset, const CurvePresetParameters& parameters,
                      int32_t tablePreset)
{
    curve.SetPreset(preset, parameters);
    int32_t samples[256];
    // The local samples are dropped; the call is made to refresh the curve's own table, which the
    // rebuild by tablePreset starts from.
    SampleCurve(curve, 256, 100, samples);
    if (curve.GetMode() == 1)
        curve.SetPreset(tablePreset, CurvePresetParameters{});
}

void PercentTable(const int32_t samples[256], bool inverted, uint8_t table[256])
{
    for (int32_t i = 0; i < 256; ++i) {
        const double scaled = static_cast<double>(std::clamp(samples[i], 0, 100)) * 255.0 / 100.0 + 0.5;
        // The cast truncates, so the added 0.5 does the rounding: 30 gives 77, or 178 inverted.
        const int32_t v = static_cast<int32_t>(scaled);
        table[i] = static_cast<uint8_t>(inverted ? 255 - v : v);
    }
}

void ReversedLevelTable(const int32_t samples[256], uint8_t table[256])
{
    for (int32_t i = 0; i < 256; ++i)
        table[255 - i] = static_cast<uint8_t>(samples[i] & 0xFF);
}

SepTileValues MakeTileValues(int32_t amount, int32_t mode, double contrast, bool plainInk)
{
    SepTileValues t{};
    t.sign = amount < 0 ? -1 : 1;
    t.amount = amount < 0 ? -amount : amount;
    // A stored contrast outside 0..255 would index the levels table outside its
    // 256 entries; NaN counts as 0.
    const double c = contrast >= 0.0 ? std::min(contrast, 255.0) : 0.0;
    t.range = static_cast<int32_t>(255.0 - c);
    t.half = t.range / 2;
    t.step = plainInk ? 255 : 1;
    t.mode = mode;
    // The tile walks pass sign 1 in modes 1 and 2, so a negative amount shows only through this
    // swap: -77 in mode 1 runs as mode 2 with 77.
    if (amount < 0 && mode == 1)
        t.mode = 2;
    else if (amount < 0 && mode == 2)
        t.mode = 1;
    return t;
}

SepTileInks::SepTileInks(const uint8_t levels[256], const SepTileValues& t)
{
    for (int32_t x = 0; x < 256; ++x) {
        // These inks are not clamped and may exceed 255. With range 0, every entry of item is the
        // same ink, taken from levels[0].
        item[x] = Scale255(255 - levels[LevelIndex(x, t.range, t.half)], t.amount);
        plain255[x] = Scale255(255 - levels[LevelIndex(x, 255, 0)], t.amount);
    }
}
