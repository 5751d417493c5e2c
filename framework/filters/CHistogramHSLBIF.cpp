#include "framework/filters/CHistogramHSLBIF.h"

#include "framework/filters/HistogramPixels.h"

#include <algorithm>

namespace {

// One RGB pixel into the block, in integer arithmetic; grey pixels
// (saturation 0) are counted in every histogram but the hue one.
inline void CountRGB(THistogramHSLB& block, int r, int g, int b)
{
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const int sum = high + low;
    const int diff = high - low;
    int saturation = 0;
    int hue = 0;
    if (diff != 0) {
        saturation = diff * 255 / (sum <= 255 ? sum : 510 - sum);
        int m = 0;
        if (r == high)
            m = (g - b) * 255 / diff;
        if (g == high)
            m = (b - r) * 255 / diff + 510;
        if (b == high)
            m = (r - g) * 255 / diff + 1020;
        if (m < 0)
            m += 1530;
        hue = m / 6;
    }
    ++block.count;
    if (saturation != 0)
        block.hue[hue] += 1;
    block.saturation[saturation] += 1;
    block.lightness[sum / 2] += 1;
    block.brightness[high] += 1;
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
    // Every band would add into the same block without a lock.
    return false;
}

void CHistogramHSLBIF::Reset()
{
    m_block = THistogramHSLB{};
}

void CHistogramHSLBIF::AddPixel(int r, int g, int b)
{
    CountRGB(m_block, r, g, b);
}

int16_t CHistogramHSLBIF::ReservedOperation()
{
    return 0;
}

int16_t CHistogramHSLBIF::FilterPixels(const TImageRect* source, const TImageRect*, const VRect* sourceArea,
                                       const VRect*)
{
    return ForEachHistogramPixel(source, sourceArea, 3, [this](const uint8_t* p, ptrdiff_t plane) {
        CountRGB(m_block, p[0], p[plane], p[2 * plane]);
    });
}
