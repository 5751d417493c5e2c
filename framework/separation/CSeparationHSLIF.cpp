/*
 * Computes an ink value from hue, saturation and lightness, for one RGB colour or a whole tile.
 * The single-colour methods return greys unchanged, convert the rest with HslOfColour and go on to
 * the Planes methods; a tile goes through FilterHueTile with tables from m_tables. Both paths
 * depend on m_params being set beforehand.
 */
#include "framework/separation/CSeparationHSLIF.h"

#include "framework/separation/SeparationPixels.h"
#include "libs/color/HueArithmetic.h"

namespace {

// Hue, saturation and lightness of a colour in integers.
void HslOfColour(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l)
{
    uint8_t h8 = 0, s8 = 0, l8 = 0;
    // The casts keep only the low byte, so components must lie in 0..255: 256 would arrive as 0.
    RGBToHSL8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), h8, s8, l8);
    h = h8;
    s = s8;
    l = l8;
}

} // namespace

CSeparationHSLIF::CSeparationHSLIF() = default;

CSeparationHSLIF::~CSeparationHSLIF() = default;

int32_t CSeparationHSLIF::EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t l,
                                             int32_t value, int32_t mask, int32_t range, int32_t half,
                                             int32_t amount, int32_t sign, int32_t step) const
{
    // Lightness goes in twice, first in the place where the HSB kernel puts brightness and then as
    // the lightness itself.
    return HueEvaluateFull(m_params, r, g, b, h, s, l, l, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationHSLIF::EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                                              int32_t l, int32_t value, int32_t mask, int32_t amount,
                                              int32_t sign) const
{
    // The plain form takes no separate lightness, so l appears once, in the brightness place.
    return HueEvaluatePlain(m_params, r, g, b, h, s, l, value, mask, amount, sign);
}

int32_t CSeparationHSLIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                       int32_t range, int32_t half, int32_t amount, int32_t sign,
                                       int32_t step) const
{
    if (IsGreyPixel(r, g, b))
        return value;
    int32_t h = 0, s = 0, l = 0;
    HslOfColour(r, g, b, h, s, l);
    return EvaluateFullPlanes(r, g, b, h, s, l, value, mask, range, half, amount, sign, step);
}

int32_t CSeparationHSLIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                        int32_t amount, int32_t sign) const
{
    if (IsGreyPixel(r, g, b))
        return value;
    int32_t h = 0, s = 0, l = 0;
    HslOfColour(r, g, b, h, s, l);
    return EvaluatePlainPlanes(r, g, b, h, s, l, value, mask, amount, sign);
}

int16_t CSeparationHSLIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea) const
{
    // Holding the shared pointer until the return keeps the tables valid while FilterHueTile reads
    // them through a plain dereference.
    const std::shared_ptr<const SepHueTables> tables = m_tables.For(m_params, true);
    return FilterHueTile(*tables, source, destination, sourceArea, destinationArea);
}
