/*
 * Turns a separation into the item list of a coloration the stage owns, then lets the base stage
 * run that coloration. DescribeSource asks for the channels the items will read, and
 * ApplyParameters rebuilds the items under the separation list's lock before it calls the base.
 * Both take the display mode from m_state, and the channel numbers written into the items must fit
 * the channels requested. The base holds a plain pointer to the coloration, set in the constructor
 * and withdrawn in the destructor.
 */
#include "framework/host/stages/CPILayerSepNColoration.h"

#include "framework/host/stages/SeparationListLock.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/ImageModes.h"

#include <string>

namespace {

constexpr uint32_t kLevels = 256;
constexpr int32_t kOverComposite = 1;
constexpr int32_t kMonochrome = 2;

} // namespace

CPILayerSepNColoration::CPILayerSepNColoration(const PSChannelPortsSuite3* suite,
                                               CNewDataController* controller, CSeparation* separation,
                                               const NProfile& profile)
    : CPILayerNColoration(suite, controller, nullptr, nullptr, 0, 0, 0), m_state(separation),
      m_profile(profile), m_black(std::make_unique<NGradient>()),
      m_ownColoration(std::make_unique<NColoration>())
{
    const uint8_t black[3] = {0, 0, 0};
    m_black->Init(kLevels, kSpaceRGB, 3, m_profile.GetHandle(false), true, nullptr);
    // Black at both the first and the last level, 0 and 255, makes the whole gradient flat;
    // RebuildColoration uses it for every item in the monochrome mode.
    m_black->SetColorAt(0, NColor(kSpaceRGB, 3, black), 0);
    m_black->SetColorAt(kLevels - 1, NColor(kSpaceRGB, 3, black), 0);
    m_ownColoration->SetProfileFromHost(m_profile);
    SetColoration(m_ownColoration.get());
}

// m_ownColoration is destroyed before the base class destructor runs, so the base's pointer is
// cleared here, while the coloration still exists.
CPILayerSepNColoration::~CPILayerSepNColoration()
{
    // The coloration stage keeps only the pointer.
    SetColoration(nullptr);
}

int16_t CPILayerSepNColoration::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                               int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                               const VRect& rect, const ChannelSelection&, int32_t,
                                               double scale, const ChannelSelection& defaults, int32_t id)
{
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    sourceSelection->mask[kChannelListAlpha] = m_state.AlphaMask();
    *sourceMode = 7;
    // Only this mode reads the document's own image, so the composite mask is added beside the
    // extra channels; RebuildColoration shifts its channel numbers to match.
    if (m_state.GetMode(id) == kOverComposite) {
        sourceSelection->mask[kChannelListComposite] = defaults.mask[kChannelListComposite];
        *sourceMode = 3;
    }
    return 0;
}

void CPILayerSepNColoration::RebuildColoration(const SeparationListLock& items, int32_t mode, int32_t offset)
{
    NColoration& coloration = *m_ownColoration;
    // Starting from an empty list keeps items of an earlier run, perhaps built for another view's
    // mode, out of this one.
    coloration.ClearItems();
    const ProfileHandle handle = coloration.GetProfile().GetHandle(false);
    const int32_t space = SpaceOfProfile(handle);
    const auto components = uint32_t(ChannelCountOfSpace(space));
    for (int32_t k = 0; k < items.Count(); ++k) {
        const CSeparationItem* separationItem = items.At(k);
        if (!separationItem || !separationItem->IsEnabled())
            continue;
        auto item = std::make_unique<NColorationItem>(space, nullptr);
        if (mode == kMonochrome) {
            item->SetGradient(*m_black);
        } else {
            NGradient gradient;
            gradient.Init(kLevels, space, int32_t(components), handle, true, nullptr);
            const uint8_t* ramp = separationItem->GetColorData();
            const uint8_t* marks = ramp + CSeparationItem::kRampMarksOffset;
            // The ramp holds four bytes per level, so level 128 starts at byte 512. Only levels
            // whose mark is 255 become stops.
            for (uint32_t i = 0; i < kLevels; ++i)
                if (marks[i] == 255)
                    gradient.SetColorAt(i, NColor(handle, components, ramp + 4 * i), 0);
            if (space == kSpaceCMYK)
                gradient.InvertStops();
            item->SetGradient(gradient);
        }
        const bool over = mode == kOverComposite;
        // The number follows the position in the separation, disabled items counted: with item 1
        // disabled, item 2 still reads channel 2. Over a composite of three channels the offset is
        // 3 and the same item reads channel 5.
        item->SetInt("ChannelNo", over ? offset + k : k);
        item->SetCString("Method", over ? "Pigment" : "Multiply");
        item->SetInt("Opacity", separationItem->GetOpacityLevel(true));
        coloration.AddItem(item.release(), false);
    }
    coloration.SetCString("CopySource", mode == kOverComposite ? "Y" : "N");
}

int16_t CPILayerSepNColoration::ApplyParameters(const ChannelSelection& defaults, int32_t id)
{
    const int32_t mode = m_state.GetMode(id);
    const int32_t offset = mode == kOverComposite ? psapi::ColorChannelCount(defaults.mode) : 0;
    {
        // The lock covers the rebuild only and is released at the end of this block, before the
        // base stage runs. An invalid lock returns before ClearItems, so the previous items stay
        // in place.
        const SeparationListLock items(m_state.GetSeparation());
        if (!items.IsValid())
            return -108;
        if (const int16_t status =
                tvrk::AtBoundary("CPILayerSepNColoration::ApplyParameters", -108, [&]() -> int16_t {
                    RebuildColoration(items, mode, offset);
                    return 0;
                }))
            return status;
    }
    return CPILayerNColoration::ApplyParameters(defaults, id);
}

void CPILayerSepNColoration::ListenToMessage(int32_t message, void* parameter)
{
    m_state.ListenToMessage(*this, message, parameter);
}
