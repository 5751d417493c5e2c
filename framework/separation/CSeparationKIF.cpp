/*
 * Computes how much black ink a pixel gets from its lightness and saturation. FilterTilePlanes
 * gathers the tile's values and an ink table, then hands a BlackPlanes evaluator to the shared
 * tile walk, which calls it with analysis plane bytes. The single-pixel forms reach the same
 * formulas, deriving saturation and lightness from R, G and B first.
 */
#include "framework/separation/CSeparationKIF.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cstring>

namespace {

// The black measure of a pixel through the analysis planes 7 (S) and 9 (L).
struct BlackPlanes
{
    static constexpr int32_t kFirstPlane = 7;
    static constexpr int32_t kLastPlane = 9;

    const CSeparationKIF& kernel;
    const SepBlackParams& p;
    // EvaluateFullPlanes with its levels look-up and division taken from a
    // table built once per tile.
    SepTileInks inks;

    // The amount goes unused because the table entry already includes it; x must be computed
    // exactly as in EvaluateFullPlanes for both to agree.
    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t, int32_t sign, int32_t step) const
    {
        const int32_t l = px[o.at[9]];
        const int32_t x = Scale255(Scale255(p.light[l], 255 - l), 255 - p.saturation[px[o.at[7]]]);
        return ApplyInk(value, inks.For(range, half)[x], mask, sign, step);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return kernel.EvaluatePlainPlanes(0, 0, 0, px[o.at[9]], value, mask, amount, sign);
    }
};

} // namespace

CSeparationKIF::CSeparationKIF() = default;

CSeparationKIF::~CSeparationKIF() = default;

int32_t CSeparationKIF::EvaluateFullPlanes(int32_t, int32_t, int32_t, int32_t s, int32_t l, int32_t value,
                                           int32_t mask, int32_t range, int32_t half, int32_t amount,
                                           int32_t sign, int32_t step) const
{
    // Darkness is 255 - l weighted by the light table, then reduced by the saturation table.
    // White, with l = 255, comes out as 0 whatever the light table holds.
    const int32_t x = Scale255(Scale255(m_params.light[l], 255 - l), 255 - m_params.saturation[s]);
    const int32_t ink = Scale255(255 - m_params.levels[LevelIndex(x, range, half)], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t CSeparationKIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                     int32_t range, int32_t half, int32_t amount, int32_t sign,
                                     int32_t step) const
{
    const int32_t mx = std::max({r, g, b});
    const int32_t mn = std::min({r, g, b});
    // Black has no maximum to divide by and counts as unsaturated. For 200, 100, 50 this gives s =
    // 150 * 255 / 200 = 191 and l = 250 >> 1 = 125. Components within 0..255 keep both inside the
    // 256-entry tables.
    const int32_t s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    const int32_t l = (mx + mn) >> 1;
    return EvaluateFullPlanes(r, g, b, s, l, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationKIF::EvaluatePlainPlanes(int32_t, int32_t, int32_t, int32_t l, int32_t value, int32_t mask,
                                            int32_t amount, int32_t sign) const
{
    // Saturation, levels and contrast play no part here, and the step is fixed at 1.
    const int32_t ink = Scale255(amount, Scale255(m_params.light[l], 255 - l));
    return ApplyInk(value, ink, mask, sign, 1);
}

int32_t CSeparationKIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                      int32_t amount, int32_t sign) const
{
    const int32_t l = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
    return EvaluatePlainPlanes(r, g, b, l, value, mask, amount, sign);
}

int16_t CSeparationKIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                         const VRect* sourceArea, const VRect* destinationArea) const
{
    const SepTileValues t =
        MakeTileValues(m_params.amount, m_params.mode, m_params.contrast, m_params.plainInk);
    // The evaluator refers to this kernel and its parameters, so the block must not change while
    // the tile runs.
    const BlackPlanes eval{*this, m_params, SepTileInks(m_params.levels, t)};
    // The leading :: is needed, since the member of the same name would otherwise hide the shared
    // function.
    return ::FilterTilePlanes(eval, m_params.sourceKind, t, source, destination, sourceArea, destinationArea);
}
