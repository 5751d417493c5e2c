#pragma once
// The base of the two stages that show a separation through an image filter of their own
// (the coloration filter and the colour sampler): the filter, the separation's state
// (SepStageState), the request for the separation's extra channels and the per-view
// messages. The stages add the filter's parameters.

#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "framework/host/stages/SepStageState.h"

class CSeparation;

template <class Filter> class SepPreviewStage : protected OwnedImageFilter<Filter>, public CPILayerFilterItem
{
public:
    // The separation (may be null) stays the caller's and must outlive the stage.
    SepPreviewStage(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                    CSeparation* separation)
        : CPILayerFilterItem(suite, controller, this->m_ownedFilter.get()), m_state(separation)
    {
    }

    // The same rectangle, for any view: the separation's extra channels (SepStageState's
    // alpha mask) in multichannel mode 7.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection&, int32_t, double scale, const ChannelSelection&,
                           int32_t) override
    {
        DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
        sourceSelection->mask[kChannelListAlpha] = m_state.AlphaMask();
        *sourceMode = 7;
        return 0;
    }
    // The messages of SepStageState; others are ignored.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        m_state.ListenToMessage(*this, message, parameter);
    }

    SepStageState& GetState() { return m_state; }
    const SepStageState& GetState() const { return m_state; }

protected:
    SepStageState m_state;
};
