#pragma once
// The separation shown through the colour sampler (CColorSamplerIF): each enabled item k
// of the separation reads the document's extra channel k through its preview ramp
// (display mode 0, also for mode 1) or the black-to-white ramp (mode 2), mixed by
// multiplication at its percentage (rounded to 0..255). The sampler's record holds 57
// channels: further enabled items are left out.

#include "framework/colorfilters/CColorSamplerIF.h"
#include "framework/host/stages/SepPreviewStage.h"

class CPILayerSepColorSampler : public SepPreviewStage<CColorSamplerIF>
{
public:
    using SepPreviewStage::SepPreviewStage;
    ~CPILayerSepColorSampler() override;

    // Fills the sampler's record in place for the view's mode: 0, or -108 (record
    // untouched) without a separation or when its item array cannot be had.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;

    const TColorSamplerParams& GetParameters() const;
};
