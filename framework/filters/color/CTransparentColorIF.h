#pragma once
// A transparent-colour mask: over an 8-bit source and a single-plane mask destination,
// every mask byte that is 0 stays 0 where the source pixel equals the key colour in all
// its planes and becomes 255 where any plane differs; a mask byte already non-zero stays.
// The key colour is the parameter block, 56 bytes, one per source plane: a source with
// more planes answers -1 and nothing is written.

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
