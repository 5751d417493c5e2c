#pragma once
// The coloration preview: every source plane k below the channel count is an ink whose
// 8-bit value v (0 full ink, 255 none) selects entry t = 255 - (((255 - v) x opacity +
// 255) >> 8) of the ink's ramp; the entries are laid in channel order onto a working
// colour (the fixed base colour, or the destination's planes 0..2) by add
// (max(0, b + r - 255)) or multiply ((b x r + 255) >> 8), and the result is written to
// destination planes 0..2 (further planes untouched). Mode 2 first maps each value
// through the channel's lookup table when it has one.
//
// Channel counts above 56 are taken as 56 and a channel without a ramp mixes nothing.
// 8-bit samples only: other depths, missing records or areas, a source with fewer planes
// than channels, a destination with fewer than 3 planes or a source area smaller than the
// destination area answer -1 and write nothing. Runs in bands (each band its own rows).

#include "framework/colorfilters/TColorationFilterParams.h"
#include "framework/filters/CImageFilter.h"

class CColorationIF : public CImageFilter
{
public:
    void SetParameters(const void* params) override;
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    int16_t FilterByMode(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                         const VRect* destinationArea);
    int16_t FilterDirect(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                         const VRect* destinationArea);
    int16_t FilterWithLookup(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea);

private:
    int16_t Filter(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                   const VRect* destinationArea, bool withLookup);

    TColorationFilterParams m_params;
};
