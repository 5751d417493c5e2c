#pragma once
// The first stage of the combination preview: turns the document's RGB pixels into the
// ten-plane analysis image the separation editor reads (red, green, blue, L, a, b, hue,
// saturation, brightness and lightness; CConvertRGBLABHSBIF), keeping the transparency
// and alpha channels the defaults name. Everything else is the ordinary stage.

#include "framework/colorfilters/CConvertRGBLABHSBIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"

class CPILayerPreKalidor : private OwnedImageFilter<CConvertRGBLABHSBIF>, public CPILayerFilterItem
{
public:
    static constexpr uint64_t kAnalysisPlanes = 0x3FF;

    CPILayerPreKalidor(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerPreKalidor() override;

    // The same rectangle, for any view, in the planes of the defaults' mode, with the
    // transparency and alpha channels inherited; the mode value is the defaults' mode.
    // The defaults are the document's information record, so their mode is the host's
    // image mode (RGB 3, CMYK 4, Lab 9, grey 1), as for every other stage of the chain;
    // any other mode asks for no plane.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // The view holds the ten analysis planes (selection mode 3) with the defaults'
    // transparency and alpha masks, whatever was asked; the rest goes on unchanged.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;

    // StageMessages::kViewFirst makes the view of the id (the parameter's first 32 bits)
    // inactive, the six after it active, through the owner chain when there is one; other
    // messages go to the ordinary stage.
    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    // The dirty tiles of a row are made at once: the conversion keeps its colours per
    // call, so tiles and bands share nothing.
    bool TransfersTilesAtOnce() const override;
};
