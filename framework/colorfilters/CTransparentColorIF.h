#pragma once
// A transparent-colour mask: over a source and a single-plane mask destination of the
// same depth, every mask sample that is 0 stays 0 where the source pixel equals the key
// colour in all its planes and becomes full (255 at 8 bits, 32768 on the host's 16-bit
// scale) where any plane differs; a mask sample already non-zero stays. The key colour
// is the parameter block, 56 bytes, one per source plane, compared on the source's
// scale: a source with more planes, another depth or a mask of another depth answers
// -1 and nothing is written.

#include "framework/filters/CImageFilter.h"

class CTransparentColorIF : public CImageFilter
{
public:
    static constexpr size_t kBlockBytes = 56;

    void* GetParameters() override { return m_key; }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    virtual int16_t ReservedOperation() { return 0; }
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);

private:
    uint8_t m_key[kBlockBytes] = {};
};
