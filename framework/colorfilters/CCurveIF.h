#pragma once
// A 256-entry curve over 8-bit samples: every destination plane of every pixel takes the
// table's entry for the same plane of the source. The table is the parameter block
// (identity at first). Source and destination are both interleaved (plane bytes 1) or
// both planar; a mixed pair writes nothing and answers 0. A source with fewer planes
// than the destination answers -1 and writes nothing (it would be read past its pixels).

#include "framework/filters/CImageFilter.h"

class CCurveIF : public CImageFilter
{
public:
    CCurveIF();
    void* GetParameters() override { return m_table; }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // In place where MapSamples is (MappedSamplesUse); a kind that overrides
    // FilterPixels answers for it.
    DestinationUse GetDestinationUse(const TImageRect* source, const TImageRect& destination) override;
    virtual int16_t ReservedOperation() { return 0; }
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);

private:
    uint8_t m_table[256];
};
