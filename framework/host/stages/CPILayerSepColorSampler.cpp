/*
 * Fills the colour sampler's parameter record in place from the separation's enabled items.
 * ApplyParameters holds the item list through a SeparationListLock while it reads, packs the
 * enabled items into consecutive slots and then resets the settings that apply to the whole
 * record. GetParameters exposes that same record, so it shows the result of the latest
 * ApplyParameters.
 */
#include "framework/host/stages/CPILayerSepColorSampler.h"

#include "framework/host/stages/SeparationListLock.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/MixMethods.h"

CPILayerSepColorSampler::~CPILayerSepColorSampler() = default;

const TColorSamplerParams& CPILayerSepColorSampler::GetParameters() const
{
    return *static_cast<const TColorSamplerParams*>(m_ownedFilter->GetParameters());
}

int16_t CPILayerSepColorSampler::ApplyParameters(const ChannelSelection&, int32_t id)
{
    const SeparationListLock items(m_state.GetSeparation());
    if (!items.IsValid())
        return -108;
    const int32_t mode = m_state.GetMode(id);
    auto& p = *static_cast<TColorSamplerParams*>(m_ownedFilter->GetParameters());
    p.version = 2;
    p.colorSpace = 0;
    int32_t used = 0;
    for (int32_t j = 0; j < items.Count() && used < kColorSamplerChannels; ++j) {
        const CSeparationItem* item = items.At(j);
        if (!item || !item->IsEnabled())
            continue;
        // Slots are packed, but planes keeps the item's position in the separation. With item 1 of
        // three disabled, slots 0 and 1 read planes 0 and 2, and channelCount becomes 2.
        const auto i = size_t(used++);
        p.ramps[i] = mode == 2 ? m_state.MonochromeRamp() : item->GetColorData();
        p.planes[i] = j;
        p.opacities[i] = item->GetOpacityLevel(true);
        p.methods[i] = colormix::kMethodMultiply;
        p.rgbRamps[i] = nullptr;
        p.textureImages[i] = nullptr;
        p.textureAlphaPlanes[i] = -1;
        p.textureRepeats[i] = nullptr;
    }
    // Slots from this count upwards are not cleared and may hold values from an earlier call.
    p.channelCount = used;
    for (const uint8_t*& curve : p.curves)
        curve = nullptr;
    p.globalCurve = nullptr;
    p.productionMode = 0;
    p.backPredominance = 255;
    p.forePredominance = 255;
    p.darkPredominance = 255;
    p.darkMode = 0;
    p.supportDensity = 255;
    p.maxInk = 2295;
    for (const double*& table : p.interactionTables)
        table = nullptr;
    return 0;
}
