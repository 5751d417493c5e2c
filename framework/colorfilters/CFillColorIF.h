#pragma once
// Fills an area with a constant colour; the source is ignored. The parameter block is 112
// bytes of fill values, plane j of the destination (counted from its first plane) taking
// byte j at 8 bits or the int16 j at 16 bits. The block covers 112 planes at 8 bits and
// 56 at 16: a destination with more planes answers -1 and nothing is written, as does
// any other depth.

#include "framework/filters/CImageFilter.h"

class CFillColorIF : public CImageFilter
{
public:
    static constexpr size_t kBlockBytes = 112;

    void* GetParameters() override { return m_fill; }
    // No source: empty bounds, no channels, mode -1.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // Every plane of every pixel of the area set, none read (or nothing written and -1);
    // a kind that overrides FilterPixels answers for it.
    DestinationUse GetDestinationUse(const TImageRect* source, const TImageRect& destination) override;
    virtual int16_t ReservedOperation() { return 0; }
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);

private:
    alignas(2) uint8_t m_fill[kBlockBytes] = {};
};
