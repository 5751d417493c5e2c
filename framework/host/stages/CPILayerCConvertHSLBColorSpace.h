#pragma once
// The stage that turns RGB pixels into four planes: hue, saturation, lightness and
// brightness (CConvertHSLBColorSpaceIF). It asks the stage before it for RGB and tells
// its consumers that it delivers four planes; everything else is the ordinary stage.

#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"

class CPILayerCConvertHSLBColorSpace : private OwnedImageFilter<CConvertHSLBColorSpaceIF>,
                                       public CPILayerFilterItem
{
public:
    CPILayerCConvertHSLBColorSpace(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerCConvertHSLBColorSpace() override;

    // The same rectangle from the RGB planes before it, for any view: selection mode -1
    // with the composite mask inherited, nothing else; mode 3; the rectangle's area as
    // the pixel count. Always 0.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Whatever was asked, the view holds four composite planes in mode 4.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;

protected:
    // The dirty tiles of a row are expanded at once, a tile a task: each pixel's planes
    // come from that pixel alone.
    bool TransfersTilesAtOnce() const override;
};
