#pragma once
// Counts the RGB pixels of the tiles passing through it into hue, saturation,
// lightness and brightness histograms, every pixel with weight 1; writes no
// pixels. Accumulates over tiles and runs until Reset; bands and tiles may be
// counted at once, each adding its counts in when it is done. The source must be 8-bit with at least three
// planes (R, G, B); FilterTile answers -1 for any other.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/THistogramHSLB.h"

#include <mutex>

class CHistogramHSLBIF : public CImageFilter
{
public:
    CHistogramHSLBIF();

    void SetParameters(const void* params) override;
    void* GetParameters() override;
    // Bounds as asked; the target's composite and transparency channels; RGB.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    bool CanFilterInBands() override;

    // Count and histograms to 0.
    virtual void Reset();
    // Counts one pixel, components 0..255.
    virtual void AddPixel(int r, int g, int b);
    virtual int16_t ReservedOperation();
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);

private:
    THistogramHSLB m_block;
    std::mutex m_adding;
};
