/*
 * Builds a complete coloration record from the separation and hands it to the owned filter.
 * BuildParameters has no side effects on the stage, so the record for a view can be inspected
 * without applying it.
 */
#include "framework/host/stages/CPILayerSepColoration.h"

#include "framework/host/stages/SeparationListLock.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>

CPILayerSepColoration::~CPILayerSepColoration() = default;

TColorationFilterParams CPILayerSepColoration::BuildParameters(int32_t id) const
{
    const int32_t mode = m_state.GetMode(id);
    TColorationFilterParams p{};
    p.mode = 1;
    // Start every pixel from white.
    p.fixedBase = 1;
    std::fill(std::begin(p.baseColor), std::end(p.baseColor), uint8_t{255});
    const SeparationListLock items(m_state.GetSeparation());
    const int32_t count = std::min(items.Count(), psapi::kMaxDocumentChannels);
    p.channelCount = count;
    // Slot k stays tied to item k: disabled items get method 1 instead of being dropped, and a
    // null item leaves its slot zeroed. Closing the gaps would shift later items onto the wrong
    // channels.
    for (int32_t k = 0; k < count; ++k) {
        const CSeparationItem* item = items.At(k);
        if (!item)
            continue;
        p.method[k] = item->IsEnabled() ? 3 : 1;
        p.opacity[k] = item->GetOpacityLevel(false);
        // The colour space must match the ramp chosen below, so mode 2 switches both together.
        p.rampColorSpace[k] = mode == 2 ? int16_t{0} : item->GetColorType();
        p.ramp[k] = mode == 2 ? m_state.MonochromeRamp() : item->GetColorData();
    }
    return p;
}

int16_t CPILayerSepColoration::ApplyParameters(const ChannelSelection&, int32_t id)
{
    const TColorationFilterParams p = BuildParameters(id);
    m_ownedFilter->SetParameters(&p);
    return 0;
}
