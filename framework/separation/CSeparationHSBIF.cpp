/*
 * Computes an ink value from hue, saturation and brightness, for one RGB colour or a whole tile.
 * EvaluateFull and EvaluatePlain convert the colour and pass the result to their Planes
 * counterparts, which call the shared hue functions; FilterTilePlanes works from cached tables
 * instead. Both paths read m_params, so the parameter block has to be set first.
 */
#include "framework/separation/CSeparationHSBIF.h"

#include "framework/separation/SeparationPixels.h"
#include "libs/color/HueArithmetic.h"

#include <algorithm>

CSeparationHSBIF::CSeparationHSBIF() = default;

CSeparationHSBIF::~CSeparationHSBIF() = default;

// Makes no grey test of its own; EvaluateFull turns grey pixels away before calling it.
int32_t CSeparationHSBIF::EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                                             int32_t br, int32_t l, int32_t value, int32_t mask,
                                             int32_t range, int32_t half, int32_t amount, int32_t sign,
                                             int32_t step) const
{
    return HueEvaluateFull(m_params, r, g, b, h, s, br, l, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationHSBIF::EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                                              int32_t br, int32_t, int32_t value, int32_t mask,
                                              int32_t amount, int32_t sign) const
{
    return HueEvaluatePlain(m_params, r, g, b, h, s, br, value, mask, amount, sign);
}

namespace {
// Hue and brightness from the integer hexcone, saturation by the HSL formula,
// lightness (max + min) >> 1.
void HsbOfColour(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& br, int32_t& l)
{
    // Needed only as an output argument; s comes from HslSaturation below.
    int32_t hsbSaturation = 0;
    RGBToHSB(r, g, b, h, hsbSaturation, br);
    s = HslSaturation(r, g, b);
    // For 200, 100, 50 this is (200 + 50) >> 1 = 125; an odd sum rounds down.
    l = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
}
} // namespace

int32_t CSeparationHSBIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                       int32_t range, int32_t half, int32_t amount, int32_t sign,
                                       int32_t step) const
{
    // A grey has no hue to weigh, so the incoming value goes back as it is.
    if (IsGreyPixel(r, g, b))
        return value;
    int32_t h = 0, s = 0, br = 0, l = 0;
    HsbOfColour(r, g, b, h, s, br, l);
    return EvaluateFullPlanes(r, g, b, h, s, br, l, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationHSBIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                        int32_t amount, int32_t sign) const
{
    if (IsGreyPixel(r, g, b))
        return value;
    int32_t h = 0, s = 0, br = 0, l = 0;
    HsbOfColour(r, g, b, h, s, br, l);
    return EvaluatePlainPlanes(r, g, b, h, s, br, l, value, mask, amount, sign);
}

int16_t CSeparationHSBIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea) const
{
    // The shared pointer keeps the tables alive for the whole tile, even if the cache moves on to
    // others meanwhile. The HSL kernel passes true here.
    const std::shared_ptr<const SepHueTables> tables = m_tables.For(m_params, false);
    return FilterHueTile(*tables, source, destination, sourceArea, destinationArea);
}
