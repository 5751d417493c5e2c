#include "framework/filters/CHistogramHSLBIF.h"

#include "framework/filters/HistogramPixels.h"
#include "libs/color/HueArithmetic.h"

#include <algorithm>

namespace {

// One RGB pixel into the block: hue, saturation and lightness of RGBToHSL8,
// brightness the largest component (the brightness of RGBToHSB); grey pixels
// (saturation 0) are counted in every histogram but the hue one.
inline void CountRGB(THistogramHSLB& block, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t hue = 0, saturation = 0, lightness = 0;
    RGBToHSL8(r, g, b, hue, saturation, lightness);
    ++block.count;
    if (saturation != 0)
        block.hue[hue] += 1;
    block.saturation[saturation] += 1;
    block.lightness[lightness] += 1;
    block.brightness[std::max({r, g, b})] += 1;
}

} // namespace

CHistogramHSLBIF::CHistogramHSLBIF()
{
    CHistogramHSLBIF::Reset();
}

void CHistogramHSLBIF::SetParameters(const void* params)
{
    CopyHistogramBlock(m_block, params);
}

void* CHistogramHSLBIF::GetParameters()
{
    return &m_block;
}

int16_t CHistogramHSLBIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                           int32_t& sourceMode, const VRect& bounds, const ChannelSelection&,
                                           int32_t)
{
    HistogramSourceRequest(sourceBounds, sourceChannels, sourceMode, bounds);
    return 0;
}

int16_t CHistogramHSLBIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                     const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

bool CHistogramHSLBIF::CanFilterInBands()
{
    // Each band counts into a block of its own and adds it in under the lock.
    return true;
}

void CHistogramHSLBIF::Reset()
{
    m_block = THistogramHSLB{};
}

void CHistogramHSLBIF::AddPixel(int r, int g, int b)
{
    CountRGB(m_block, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

int16_t CHistogramHSLBIF::ReservedOperation()
{
    return 0;
}

int16_t CHistogramHSLBIF::FilterPixels(const TImageRect* source, const TImageRect*, const VRect* sourceArea,
                                       const VRect*)
{
    // Whole numbers below 2^53 add exactly in any order: the blocks of bands and tiles
    // counted at once sum to the block one pass in order makes.
    THistogramHSLB local{};
    const int16_t result =
        ForEachHistogramPixel(source, sourceArea, 3, [&local](const uint8_t* p, ptrdiff_t plane) {
            CountRGB(local, p[0], p[plane], p[2 * plane]);
        });
    if (result != 0 || local.count == 0)
        return result;
    const std::lock_guard<std::mutex> hold(m_adding);
    m_block.count += local.count;
    for (size_t i = 0; i < 256; ++i) {
        m_block.hue[i] += local.hue[i];
        m_block.saturation[i] += local.saturation[i];
        m_block.lightness[i] += local.lightness[i];
        m_block.brightness[i] += local.brightness[i];
    }
    return 0;
}
