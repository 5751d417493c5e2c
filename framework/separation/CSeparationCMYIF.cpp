/*
 * Computes ink for a tile from a signed mix of the inks opposite to a pixel's R, G and B.
 * FilterTilePlanes splits the stored weights once, packs them with the kernel into CMYPlanes and
 * hands that to the shared tile walk, which comes back through it to EvaluateFull or
 * EvaluatePlain. Both start from WeightedInk; the full one then goes through the range and the
 * levels table. The parameters are only read here, so they have to be set before a tile runs.
 */
#include "framework/separation/CSeparationCMYIF.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Weights
{
    int32_t c, cs, m, ms, y, ys;
};

// Sizes and signs are kept apart because the scaling takes the size alone: -64 becomes 64 and -1.
// A zero weight gets sign 1, which changes nothing as its size is 0.
Weights SplitWeights(const SepCMYParams& p)
{
    const auto sign = [](int32_t w) { return w < 0 ? -1 : 1; };
    return Weights{std::abs(p.cyan), sign(p.cyan),       std::abs(p.magenta),
                   sign(p.magenta),  std::abs(p.yellow), sign(p.yellow)};
}

struct CMYPlanes
{
    // Tells the tile walk which planes to look up; at[0] to at[2] are then the offsets of R, G and
    // B from px.
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 2;

    const CSeparationCMYIF& kernel;
    Weights w;

    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t amount, int32_t sign, int32_t step) const
    {
        return kernel.EvaluateFull(px[o.at[0]], px[o.at[1]], px[o.at[2]], value, mask, range, half, amount,
                                   sign, step, w.c, w.cs, w.m, w.ms, w.y, w.ys);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return kernel.EvaluatePlain(px[o.at[0]], px[o.at[1]], px[o.at[2]], value, mask, amount, sign, w.c,
                                    w.cs, w.m, w.ms, w.y, w.ys);
    }
};

} // namespace

CSeparationCMYIF::CSeparationCMYIF() = default;

CSeparationCMYIF::~CSeparationCMYIF() = default;

int32_t CSeparationCMYIF::WeightedInk(int32_t r, int32_t g, int32_t b, int32_t cyan, int32_t cyanSign,
                                      int32_t magenta, int32_t magentaSign, int32_t yellow,
                                      int32_t yellowSign)
{
    return cyanSign * Scale255(255 - r, cyan) + magentaSign * Scale255(255 - g, magenta) +
           yellowSign * Scale255(255 - b, yellow);
}

int32_t CSeparationCMYIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                       int32_t range, int32_t half, int32_t amount, int32_t sign,
                                       int32_t step, int32_t cyan, int32_t cyanSign, int32_t magenta,
                                       int32_t magentaSign, int32_t yellow, int32_t yellowSign) const
{
    const int32_t w = WeightedInk(r, g, b, cyan, cyanSign, magenta, magentaSign, yellow, yellowSign);
    int32_t idx = 255;
    // A range of 0 cannot be divided by and keeps idx 255. Otherwise, with range 255 and half 127,
    // w = 100 gives 25627 / 255 = 100 and idx 155, while a negative w clamps to 0 and so to idx
    // 255.
    if (range != 0)
        idx = 255 - std::clamp((w * 255 + half) / range, 0, 255);
    const int32_t ink = Scale255(255 - m_params.levels[idx], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t CSeparationCMYIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                        int32_t amount, int32_t sign, int32_t cyan, int32_t cyanSign,
                                        int32_t magenta, int32_t magentaSign, int32_t yellow,
                                        int32_t yellowSign) const
{
    // Agrees with the full evaluation through a straight levels table: a weighted ink of 100 gives
    // 155 in both.
    const int32_t x = 255 - WeightedInk(r, g, b, cyan, cyanSign, magenta, magentaSign, yellow, yellowSign);
    return ApplyInk(value, Scale255(x, amount), mask, sign, 1);
}

int16_t CSeparationCMYIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea) const
{
    const SepTileValues t =
        MakeTileValues(m_params.amount, m_params.mode, m_params.contrast, m_params.plainInk);
    const CMYPlanes eval{*this, SplitWeights(m_params)};
    // The leading :: picks the free function; without it the name would find this member instead.
    return ::FilterTilePlanes(eval, m_params.sourceKind, t, source, destination, sourceArea, destinationArea);
}
