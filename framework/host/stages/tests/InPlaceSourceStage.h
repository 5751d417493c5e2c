#pragma once
// A first stage for the chain tests: its pixels come from its own image filter, run in
// place, so it answers an empty source like a reader does.

#include "framework/host/stages/CPILayerFilterItem.h"

namespace tvrk::porttest {

class InPlaceSourceStage : public CPILayerFilterItem
{
public:
    using CPILayerFilterItem::CPILayerFilterItem;
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override
    {
        const int16_t result =
            CPILayerFilterItem::DescribeSource(sourceRect, sourceSelection, sourceMode, sourceScale,
                                               pixelCount, rect, selection, mode, scale, defaults, id);
        *sourceRect = VRect{};
        return result;
    }
};

} // namespace tvrk::porttest
