/*
 * Builds weighted histograms from pixels that arrive as four planes. SetMask fixes the hue
 * weights, the window and the cuts and empties the block; FilterTile hands a tile to FilterPixels,
 * which tests each pixel and adds it straight into m_block, and GetParameters gives access to the
 * totals. SetMask has to come before the tiles, and only one thread at a time may filter, since
 * m_block has no lock.
 */
#include "framework/filters/CHistogramHSLBMaskIF.h"

#include "framework/filters/HistogramPixels.h"

#include <cstring>

namespace {

inline bool Within(int v, int low, int high)
{
    // A window of 250 to 10 takes 255 and 5 but neither 250 nor 10, while 10 to 250 takes both of
    // its ends.
    return low <= high ? (low <= v && v <= high) : (v > low || v < high);
}

} // namespace

CHistogramHSLBMaskIF::CHistogramHSLBMaskIF()
{
    CHistogramHSLBMaskIF::SetMask(nullptr, 0, 255, 0, 255, 0, 0, 0);
}

void CHistogramHSLBMaskIF::SetParameters(const void* params)
{
    CopyHistogramBlock(m_block, params);
}

void* CHistogramHSLBMaskIF::GetParameters()
{
    return &m_block;
}

int16_t CHistogramHSLBMaskIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                               int32_t& sourceMode, const VRect& bounds,
                                               const ChannelSelection&, int32_t)
{
    HistogramSourceRequest(sourceBounds, sourceChannels, sourceMode, bounds);
    return 0;
}

int16_t CHistogramHSLBMaskIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                         const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

bool CHistogramHSLBMaskIF::CanFilterInBands()
{
    // Every band would add into the same block without a lock.
    return false;
}

void CHistogramHSLBMaskIF::SetMask(const uint8_t* weights, uint8_t saturationLow, uint8_t saturationHigh,
                                   uint8_t lightnessLow, uint8_t lightnessHigh, uint8_t darkCut,
                                   uint8_t lightCut, uint8_t greyCut)
{
    m_block = THistogramHSLB{};
    if (weights)
        std::memcpy(m_weights, weights, sizeof m_weights);
    else
        std::memset(m_weights, 0, sizeof m_weights);
    m_saturationLow = saturationLow;
    m_saturationHigh = saturationHigh;
    m_lightnessLow = lightnessLow;
    m_lightnessHigh = lightnessHigh;
    m_darkCut = darkCut;
    m_lightCut = lightCut;
    m_greyCut = greyCut;
}

bool CHistogramHSLBMaskIF::InRange(int v, int low, int high)
{
    // FilterPixels calls Within directly, so overriding InRange does not change which pixels are
    // counted.
    return Within(v, low, high);
}

int16_t CHistogramHSLBMaskIF::FilterPixels(const TImageRect* source, const TImageRect*,
                                           const VRect* sourceArea, const VRect*)
{
    return ForEachHistogramPixel(source, sourceArea, 4, [this](const uint8_t* p, ptrdiff_t plane) {
        const int h = p[0], s = p[plane], l = p[2 * plane], b = p[3 * plane];
        // The cuts include their own limit: a dark cut of 0 still drops lightness 0, and a grey
        // cut of 0 drops saturation 0.
        if (Within(l, m_lightCut, 255) || Within(l, 0, m_darkCut) || Within(s, 0, m_greyCut) ||
            !Within(s, m_saturationLow, m_saturationHigh) || !Within(l, m_lightnessLow, m_lightnessHigh))
            return;
        // Rises by 1 even for a hue of weight 0, so it is the number of pixels kept, not the sum
        // of their weights.
        ++m_block.count;
        const double w = m_weights[h];
        m_block.hue[h] += w;
        m_block.saturation[s] += w;
        m_block.lightness[l] += w;
        m_block.brightness[b] += w;
    });
}
