/*
 * Shows the ink values of the separation's items at the sampled point, and offers a menu for the
 * sample size. An eyedropper message copies the sample into m_channels, Recompute formats it
 * together with the items' enabled flags into m_field, and Draw paints that field. Checking or
 * unchecking an item formats the same sample again. A right click goes from Track to ShowSizeMenu,
 * which stores the chosen size and broadcasts it.
 */
#include "plugins/kalidor/filterpanes/SeparationTextGrayPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemValues.h"

#include <algorithm>

namespace {

// The index is the menu entry, so the order must match the size texts: entry 2 is size 5.
constexpr int32_t kSizes[] = {1, 3, 5, 10};
// "1x1", "Promedio 3x3", "Promedio 5x5", "Promedio 10x10".
constexpr int32_t kFirstSizeText = 17210;
constexpr int32_t kLastSizeText = 17213;

void SetText(CLayoutFieldItem& field, const char* key, const std::string& value)
{
    field.SetAttribute(key, value.c_str(), static_cast<int32_t>(value.size()), nullptr);
}

} // namespace

SeparationTextGrayPane::SeparationTextGrayPane(wxControl* item, CSeparation* separation)
    : ItemADMPane(item, nullptr), m_separation(separation),
      m_field(std::make_unique<CLayoutFieldItem>(GetGlobalDataController(), nullptr))
{
    m_channels.fill(255);
    if (m_item)
        SetItemTextUTF8(m_item, "");
}

SeparationTextGrayPane::~SeparationTextGrayPane() = default;

// Lays the field out at the pane's size and resets the readout. Draw calls it while m_firstDraw is
// set.
int32_t SeparationTextGrayPane::Init()
{
    const _t_ADMRect local = LocalRect();
    SetText(*m_field, "NAME=", "Color");
    SetText(*m_field, "TOP=", "0");
    SetText(*m_field, "LEFT=", "0");
    SetText(*m_field, "WIDTH=", std::to_string(local.right - local.left));
    SetText(*m_field, "HEIGHT=", std::to_string(local.bottom - local.top));
    SetText(*m_field, "FONT_NAME=", "Geneva");
    SetText(*m_field, "FONT_SIZE=", "9");
    SetText(*m_field, "CAPTION=", "K");
    m_field->SetScale(GetPanelScaleX());
    // No sample yet: nothing reads as ink, whatever the items' state.
    m_channels.fill(255);
    m_channelCount = 0;
    m_field->SetCString(FormatInkReadout(nullptr, nullptr, 0).c_str());
    if (m_item)
        sADMItem.SetMask(m_item, -1);
    // Without this, each Draw would run Init again and wipe the sample and its text.
    m_firstDraw = false;
    return 0;
}

void SeparationTextGrayPane::Draw(NDrawer* drawer)
{
    if (m_firstDraw)
        Init();
    if (!m_item || !sADMItem.IsVisible(m_item))
        return;
    DrawLayoutItemOffscreen(drawer, *m_field);
}

std::string SeparationTextGrayPane::FormatText() const
{
    // One flag per channel, in the separation's item order; channels past the last
    // sample's count keep their last value (255 until sampled).
    std::array<bool, kMaxChannels> enabled{};
    // Limited to kMaxChannels because both arrays passed to the formatter are of fixed size.
    const int32_t items = m_separation ? std::min(m_separation->GetCount(), kMaxChannels) : 0;
    for (int32_t i = 0; i < items; ++i) {
        const CSeparationItem* item = m_separation->GetSepItem(i);
        enabled[size_t(i)] = item && item->IsEnabled();
    }
    return FormatInkReadout(m_channels.data(), enabled.data(), items);
}

std::string SeparationTextGrayPane::GetShownText() const
{
    // The field hands its texts out with the UTF-8 mark in front.
    const std::string text = m_field->GetCString();
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

void SeparationTextGrayPane::Recompute()
{
    // Only the text changes here; the invalidation makes the item draw it.
    m_field->SetCString(FormatText().c_str());
    if (m_item)
        sADMItem.Invalidate(m_item);
}

void SeparationTextGrayPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == KalidorMessages::kSeparatedPickPress || message == KalidorMessages::kSeparatedPickDrag) {
        const auto* sample = static_cast<const EyedropperSample*>(parameter);
        if (!sample || !sample->values)
            return;
        // The separated preview's sample: four colour bytes, then one byte per item.
        // Its channel count is the run of set bits from bit 0 of the channel mask,
        // bounded by the bytes the record carries.
        const uint64_t mask = sample->selection.mask[kChannelListComposite];
        // Counting stops at the first clear bit: a mask ending in 10111 gives 3, although bit 4 is
        // set. Testing count < 64 first keeps the shift within the width of the mask.
        int32_t count = 0;
        while (count < 64 && (mask >> count) & 1u)
            ++count;
        // The 4 leaves out the colour bytes in front, so the copy stays within both the record and
        // m_channels.
        count = std::min({count, EyedropperSample::kMaxChannels - 4, kMaxChannels});
        std::copy(sample->values + 4, sample->values + 4 + count, m_channels.begin());
        m_channelCount = count;
        Recompute();
    } else if (message == KalidorMessages::kSepItemChecked || message == KalidorMessages::kSepItemUnchecked) {
        // The samples are unchanged; only the enabled flags read by FormatText differ.
        Recompute();
    } else {
        FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
    }
}

// A size that is not in the table falls back to entry 0, the 1x1 sample.
int32_t SeparationTextGrayPane::EntryOfSize(int32_t size)
{
    const auto* found = std::find(std::begin(kSizes), std::end(kSizes), size);
    return found == std::end(kSizes) ? 0 : int32_t(found - std::begin(kSizes));
}

int32_t SeparationTextGrayPane::SizeOfEntry(int32_t entry)
{
    // Entry 0 and entries out of range give 1, the same as kSizes[0].
    return entry >= 1 && entry <= 3 ? kSizes[entry] : 1;
}

// Stores the size for the menu's check mark without broadcasting it, unlike a choice made in the
// menu.
void SeparationTextGrayPane::SetSampleSize(int32_t size)
{
    m_sampleSize = size;
}

void SeparationTextGrayPane::ShowSizeMenu(int32_t h, int32_t v)
{
    StdContextualPopup menu(sADMItem.GetDialog(m_item));
    menu.InsertEntriesFromStrings(kFirstSizeText, kLastSizeText, 0);
    menu.CheckEntry(EntryOfSize(m_sampleSize));
    const int32_t chosen = menu.Display(h, v);
    if (chosen < 0)
        return; // closed without a choice
    m_sampleSize = SizeOfEntry(chosen);
    // The message carries a pointer to this local copy, which is valid only during the call.
    int32_t size = m_sampleSize;
    BroadcastQuietly(CPIEyedropperComponent::kSetSampleSize, &size);
}

bool SeparationTextGrayPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMRightButtonUpAction) {
        _t_ADMPoint point{};
        trackers.GetPoint(tracker, &point);
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(m_item, &bounds);
        // The item's origin is added to the tracker's point: (5, 3) in an item at (100, 40) opens
        // the menu at (105, 43).
        ShowSizeMenu(point.h + bounds.left, point.v + bounds.top);
    }
    // Default tracking also runs after the menu has closed, and its result is what the caller
    // gets.
    return sADMItem.DefaultTrack(m_item, tracker) != 0;
}
