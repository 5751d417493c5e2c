#pragma once
// Counts pixels that are already hue, saturation, lightness and brightness
// planes (0..3) into the four histograms, each weighted by the weight of its
// hue, keeping only those inside a saturation and lightness window and outside
// the light, dark and grey cuts. A new one counts nothing until its owner sets
// the mask (the light cut 0 passes over every pixel). Never runs in bands. The
// source must be 8-bit with at least four planes; FilterTile answers -1 for any
// other.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/THistogramHSLB.h"

class CHistogramHSLBMaskIF : public CImageFilter
{
public:
    CHistogramHSLBMaskIF();

    void SetParameters(const void* params) override;
    void* GetParameters() override;
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    bool CanFilterInBands() override;

    // Clears the count and histograms, copies the 256 hue weights (all 0 for
    // null) and keeps the window and the cuts.
    virtual void SetMask(const uint8_t* weights, uint8_t saturationLow, uint8_t saturationHigh,
                         uint8_t lightnessLow, uint8_t lightnessHigh, uint8_t darkCut, uint8_t lightCut,
                         uint8_t greyCut);
    // low <= high: low <= v <= high. low > high (a window wrapping past 255):
    // v > low or v < high.
    virtual bool InRange(int v, int low, int high);
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);

private:
    THistogramHSLB m_block;
    uint8_t m_weights[256];
    uint8_t m_saturationLow = 0, m_saturationHigh = 255;
    uint8_t m_lightnessLow = 0, m_lightnessHigh = 255;
    uint8_t m_lightCut = 0, m_darkCut = 0, m_greyCut = 0;
};
