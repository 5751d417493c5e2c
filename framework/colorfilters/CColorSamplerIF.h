#pragma once
// The colour sampler: every channel of the source is a plane of 8-bit ink values (0 full
// ink, 255 none); each value selects an entry of the channel's 256-entry colour ramp and
// the entries are mixed in channel order by the channel's method (Add, Multiply, Pigment,
// Corrosion, Texture), weighted by opacity, tone curve, support density, the ink limit and
// the predominance weights, into an 8-bit RGB, Lab or CMYK preview. FilterPixels picks the
// kernel from the block's version, colour space and production mode and answers -1 when
// none fits (nothing written).
//
// The Lab production mix converts only its own destination area from RGB to Lab, so
// every pixel is converted once, after it is mixed, also when bands run in parallel.
// Channel counts above 57 are taken as 57 and a channel whose ramp is null mixes nothing.
// 8-bit samples only: missing records or areas, other depths, a destination with too few
// planes, a channel plane outside the source or a source area smaller than the destination
// area answer -1 and write nothing. Runs in bands (each band its own rows).

#include "framework/colorfilters/TColorSamplerParams.h"
#include "framework/filters/CImageFilter.h"

class CColorSamplerIF : public CImageFilter
{
public:
    void SetParameters(const void* params) override;
    void* GetParameters() override;
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    int16_t FilterPixels(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                         const VRect* destinationArea);
    int16_t MixLegacyRGB(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                         const VRect* destinationArea);
    int16_t MixMethodsRGB(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                          const VRect* destinationArea);
    int16_t MixProductionRGB(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea);
    int16_t MixMethodsLab(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                          const VRect* destinationArea);
    int16_t MixProductionLab(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea);
    int16_t MixMethodsCMYK(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                           const VRect* destinationArea);
    int16_t MixProductionCMYK(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea);

private:
    TColorSamplerParams m_params{};
};
