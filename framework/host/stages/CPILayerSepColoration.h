#pragma once
// The separation shown through the coloration preview filter (CColorationIF): each item k
// of the separation is the document's extra channel k, mixed by multiplication in its
// preview ramp (display mode 0, also for mode 1) or in the black-to-white ramp (mode 2),
// at its percentage (truncated to 0..255), onto white; disabled items keep their channel
// but mix nothing. The filter's record holds 56 channels: further items are left out.

#include "framework/colorfilters/CColorationIF.h"
#include "framework/colorfilters/TColorationFilterParams.h"
#include "framework/host/stages/SepPreviewStage.h"

class CPILayerSepColoration : public SepPreviewStage<CColorationIF>
{
public:
    using SepPreviewStage::SepPreviewStage;
    ~CPILayerSepColoration() override;

    // Hands the filter the record for the view's mode; always 0.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;

    // The record ApplyParameters hands over for a view.
    TColorationFilterParams BuildParameters(int32_t id) const;
};
