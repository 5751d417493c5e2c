/*
 * Computes the ink that a pixel's lightness calls for and applies it to a value under a mask.
 * Whole tiles go through FilterTilePlanes, which hands a WhitePlanes evaluator to the shared tile
 * routine; single colours go through EvaluateFull and EvaluatePlain, which derive the lightness
 * and pass it to the plane versions. The full formula exists twice, in EvaluateFullPlanes and in
 * WhitePlanes::Full with its prepared table, and the two must stay in step.
 */
#include "framework/separation/CSeparationWIF.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>

namespace {

struct WhitePlanes
{
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 9;

    const CSeparationWIF& kernel;
    const SepBlackParams& p;
    // EvaluateFullPlanes with its levels look-up and division taken from a
    // table built once per tile.
    SepTileInks inks;

    // The unnamed parameter is the amount. It is not used because the ink table was built from the
    // tile values, which already include it.
    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t, int32_t sign, int32_t step) const
    {
        const int32_t l = px[o.at[9]];
        return ApplyInk(value, inks.For(range, half)[Scale255(p.light[l], l)], mask, sign, step);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return kernel.EvaluatePlainPlanes(0, 0, 0, px[o.at[9]], value, mask, amount, sign);
    }
};

// 255 - ((max + min) >> 1) of the complements: (max + min + 1) >> 1.
int32_t RoundedUpLightness(int32_t r, int32_t g, int32_t b)
{
    // The result indexes the light table, so r, g and b must lie in 0..255. For 10, 20, 21 the
    // complements 245, 235, 234 give (245 + 234) >> 1 = 239 and so 16, where rounding down would
    // give 15.
    const int32_t mx = std::max({255 - r, 255 - g, 255 - b});
    const int32_t mn = std::min({255 - r, 255 - g, 255 - b});
    return 255 - ((mx + mn) >> 1);
}

} // namespace

CSeparationWIF::CSeparationWIF() = default;

CSeparationWIF::~CSeparationWIF() = default;

int32_t CSeparationWIF::EvaluateFullPlanes(int32_t, int32_t, int32_t, int32_t l, int32_t value, int32_t mask,
                                           int32_t range, int32_t half, int32_t amount, int32_t sign,
                                           int32_t step) const
{
    const int32_t x = Scale255(m_params.light[l], l);
    const int32_t ink = Scale255(255 - m_params.levels[LevelIndex(x, range, half)], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t CSeparationWIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                     int32_t range, int32_t half, int32_t amount, int32_t sign,
                                     int32_t step) const
{
    return EvaluateFullPlanes(r, g, b, RoundedUpLightness(r, g, b), value, mask, range, half, amount, sign,
                              step);
}

int32_t CSeparationWIF::EvaluatePlainPlanes(int32_t, int32_t, int32_t, int32_t l, int32_t value, int32_t mask,
                                            int32_t amount, int32_t sign) const
{
    return ApplyInk(value, Scale255(amount, Scale255(l, m_params.light[l])), mask, sign, 1);
}

int32_t CSeparationWIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                      int32_t amount, int32_t sign) const
{
    return EvaluatePlainPlanes(r, g, b, RoundedUpLightness(r, g, b), value, mask, amount, sign);
}

int16_t CSeparationWIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                         const VRect* sourceArea, const VRect* destinationArea) const
{
    const SepTileValues t =
        MakeTileValues(m_params.amount, m_params.mode, m_params.contrast, m_params.plainInk);
    const WhitePlanes eval{*this, m_params, SepTileInks(m_params.levels, t)};
    // The leading :: is needed because the member of the same name hides the free function inside
    // this class.
    return ::FilterTilePlanes(eval, m_params.sourceKind, t, source, destination, sourceArea, destinationArea);
}
