/*
 * Turns the coloration's pixels into a Lab soft proof and lets messages switch that view on and
 * off. A message only changes the binding or the active state and announces it; the proof settings
 * are not touched there. They are read afresh from the bound coloration in the parameter pass,
 * written into the filter's own block and into a settings object that the block points to. Input
 * is described in any mode, while pulled output is fixed to Lab.
 */
#include "plugins/colorations/core/CPILayerNProofing.h"

#include "framework/host/stages/StageMessages.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NProofing.h"
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kLabHostMode = 9;

} // namespace

void FillProofingInfo(CProofingInfo& info, NProofing& proofing)
{
    NString name;
    proofing.GetProfileName(name);
    info.SetName(name);
    info.SetColorSpace(static_cast<int16_t>(SpaceToColorMode(proofing.GetSpace())));
    info.SetBlackPointCompensation(static_cast<int8_t>(proofing.GetBlackPoint()));
    // A missing or unknown intent leaves the choice to the colour settings.
    const int intent = proofing.GetIntent();
    info.SetRenderingIntent(intent >= 0 && intent <= 3 ? intent : -1);
    info.SetPreserveColors(proofing.GetPreserveColors() ? 1 : 0);
    info.SetWhitePaper(static_cast<int8_t>(proofing.GetWhitePaper()));
    info.SetBlackInk(static_cast<int8_t>(proofing.GetBlackInk()));
    uint8_t color[4] = {};
    int16_t space = 0;
    if (proofing.GetGamutColor(color, space)) {
        info.SetGamutColorSpace(space);
        info.SetGamutColor(color);
    }
    info.SetShowGamut(proofing.GetShowGamut() ? 1 : 0);
    info.SetActive(proofing.IsActive() ? 1 : 0);
}

// The base that owns the filter is constructed before CPILayerFilterItem, so its pointer is valid
// here. The stage is off until a message turns it on.
CPILayerNProofing::CPILayerNProofing(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
    SetActive(false);
}

CPILayerNProofing::~CPILayerNProofing() = default;

bool CPILayerNProofing::GetOutputProfileName(char* text, int32_t capacity) const
{
    // A capacity of 0 or less has to leave before the cast to size_t below, where a negative value
    // would turn huge. The name has 19 characters, so 20 bytes take it with its zero and 19 give
    // the empty text.
    if (!text || capacity <= 0)
        return true;
    const size_t length = std::strlen(kLabProfileName);
    if (static_cast<size_t>(capacity) > length)
        std::memcpy(text, kLabProfileName, length + 1);
    else
        text[0] = '\0';
    return true;
}

int16_t CPILayerNProofing::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                          int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                          const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                          const ChannelSelection&, int32_t)
{
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    sourceSelection->mode = -1;
    sourceSelection->mask[kChannelListComposite] = InheritMask;
    *sourceMode = -1;
    return 0;
}

int16_t CPILayerNProofing::ApplyParameters(const ChannelSelection&, int32_t)
{
    // Written in place: the filter notices the new settings at its next tile.
    auto* block = static_cast<CProofingIF::Parameters*>(m_ownedFilter->GetParameters());
    // Cleared first so that the early returns below cannot leave the name of the coloration
    // proofed before.
    block->sourceProfile[0] = '\0';
    if (!m_coloration) {
        // The result is 0 here too: a null proofing pointer, not the return value, tells the
        // filter that it has no settings.
        block->sourceMode = 0;
        block->proofing = nullptr;
        return 0;
    }
    NProfile& profile = m_coloration->GetProfile();
    block->sourceMode = static_cast<int16_t>(SpaceToColorMode(profile.GetSpace()));
    NString name;
    const std::string text = profile.GetString("ProfileName", name) ? name.GetStdString() : std::string();
    if (text.size() >= sizeof block->sourceProfile) {
        // A cut name would proof through another profile: no settings, the tiles fail.
        block->proofing = nullptr;
        return 0;
    }
    std::memcpy(block->sourceProfile, text.c_str(), text.size() + 1);
    FillProofingInfo(m_settings, m_coloration->GetProofing());
    // The block gets a pointer to this stage's member, not a copy, so it is set only after the
    // fill above, and the contents change with each later fill.
    block->proofing = &m_settings;
    return 0;
}

int16_t CPILayerNProofing::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                      const ChannelSelection&, int32_t, double scale,
                                      const ChannelSelection* defaults, int32_t depth, bool* changed,
                                      int32_t id)
{
    ChannelSelection planes = EmptyChannelSelection();
    // The view's own selection is ignored; 0x7 asks for the three Lab planes.
    planes.mode = kLabHostMode;
    planes.mask[kChannelListComposite] = 0x7;
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, kLabHostMode, scale, defaults, depth,
                                          changed, id);
}

void CPILayerNProofing::Changed()
{
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

void CPILayerNProofing::ListenToMessage(int32_t message, void* parameter)
{
    using namespace coloration_messages;
    switch (message) {
    case kSelectColoration: {
        auto* coloration = static_cast<NColoration*>(parameter);
        if (coloration != m_coloration) {
            SetColoration(coloration);
            Changed();
        }
        return;
    }
    case kColorationChanged:
    case kColorationSettingsChanged:
    case kColorationEdited:
    case kColorationEditedAlso:
        Changed();
        return;
    case kProofingSwitch: {
        // A null parameter counts as off. Repeating the present state does nothing, and switching
        // off here notifies without invalidating the views.
        const bool on = parameter && *static_cast<const uint8_t*>(parameter) != 0;
        if (!on && IsActive()) {
            SetActive(false);
            StageMessages::NotifyChanged(*this);
        } else if (on && !IsActive()) {
            SetActive(true);
            Changed();
        }
        return;
    }
    case kProofingOn:
        // Unlike the switch above, the separate on and off messages do not look at the present
        // state: a repeated one invalidates and notifies again.
        SetActive(true);
        Changed();
        return;
    case kProofingOff:
        SetActive(false);
        Changed();
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}

bool CPILayerNProofing::TransfersTilesAtOnce() const
{
    return FilterTakesTilesAtOnce();
}
