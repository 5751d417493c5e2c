#pragma once
// Expands 8-bit RGB into hue, saturation, lightness and brightness: destination planes 0
// to 3 of every pixel of the source area (its rows and columns, not the destination's)
// from source planes 0 to 2, in integer arithmetic (hue 0..255 over the whole circle,
// saturation of the lightness model, lightness (max + min) / 2, brightness max). Further
// destination planes are not written.

#include "framework/filters/CImageFilter.h"

class CConvertHSLBColorSpaceIF : public CImageFilter
{
public:
    // The area as asked, the composite and transparency channels, RGB mode.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    virtual int16_t ReservedOperation() { return 0; }
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);
};
