#pragma once
// Inversion of 8-bit samples: every destination plane of every pixel is 255 minus the
// same plane of the source. Layouts as the curve's (CCurveIF): a mixed interleaved and
// planar pair writes nothing and answers 0.

#include "framework/filters/CImageFilter.h"

class CInvertIF : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // In place where MapSamples is (MappedSamplesUse).
    DestinationUse GetDestinationUse(const TImageRect* source, const TImageRect& destination) override;
};
