/*
 * Runs a trapping set over the tiles of a layer's views and recomputes the channels marked dirty.
 * A message or a new set changes the settings, after which the views are invalidated and the chain
 * is told. A later request goes through DescribeSource, which widens the area and channels asked
 * of the source, and then ProcessViewRect, which hands each tile to ProcessTile. The set is shared
 * with its owner through a plain pointer, and without one the item count is taken as 0.
 */
#include "plugins/saltrix/CPILayerTrapping.h"

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NLine.h"
#include "plugins/saltrix/CTrapping.h"

#include <algorithm>
#include <new>

namespace {

ChannelSelection AlphaMask(uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListAlpha] = mask;
    return s;
}

// An index outside the range gives no bit, because a shift by a negative count or by 64 and more
// is undefined. Channel 3 gives 8.
uint64_t ChannelBit(int32_t channel)
{
    return channel >= 0 && channel < CTrappingChannelEntries::kChannels ? uint64_t{1} << channel : 0;
}

} // namespace

CPILayerTrapping::CPILayerTrapping(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   const ChannelSelection& documentInfo)
    : CPILayerFilterItem(suite, controller, nullptr), m_info(documentInfo), m_filter(controller),
      m_entries(controller)
{
}

CPILayerTrapping::~CPILayerTrapping() = default;

int32_t CPILayerTrapping::AddView(CListener* listener, int32_t id)
{
    auto* view = new (std::nothrow) CPILayerViewPlus(GetPortsSuite(), GetController());
    if (!view)
        return -1;
    if (listener)
        view->AddListener(listener);
    return AdoptView(GetViewList()->AddView(view, id));
}

void CPILayerTrapping::SetTrappingSet(CTrapping* set)
{
    m_set = set;
    if (set)
        Changed();
}

// The views are marked dirty before the chain is told, so a listener that asks for pixels at once
// finds them due for computing.
void CPILayerTrapping::Changed()
{
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

// The bits follow list positions, not the channel numbers stored in the items: three items give
// bits 0 to 2, mask 7.
uint64_t CPILayerTrapping::ItemChannels() const
{
    uint64_t mask = 0;
    const int32_t count = m_set ? std::min(m_set->GetItemCount(), CTrappingChannelEntries::kChannels) : 0;
    for (int32_t c = 0; c < count; ++c)
        mask |= ChannelBit(c);
    return mask;
}

int16_t CPILayerTrapping::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                         int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                         const VRect& rect, const ChannelSelection& selection, int32_t mode,
                                         double scale, const ChannelSelection& defaults, int32_t id)
{
    if (const int16_t result =
            CPILayerFilterItem::DescribeSource(sourceRect, sourceSelection, sourceMode, sourceScale,
                                               pixelCount, rect, selection, mode, scale, defaults, id))
        return result;
    const int64_t margin = CTrappingChannelEntries::SourceMargin(m_set, scale);
    // The sum is formed in 64 bits and then clamped, so an edge near the 32-bit limit stays there
    // instead of wrapping to the other side.
    const auto grow = [](int32_t edge, int64_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(edge + by, INT32_MIN, INT32_MAX));
    };
    *sourceRect = VRect{grow(sourceRect->top, -margin), grow(sourceRect->left, -margin),
                        grow(sourceRect->bottom, margin), grow(sourceRect->right, margin)};
    // An inherited mask is left as it is. An explicit one gains the channels of all items, since a
    // trap in one channel may read the others.
    if (sourceSelection->mask[kChannelListAlpha] != InheritMask)
        sourceSelection->mask[kChannelListAlpha] |= ItemChannels();
    return 0;
}

// Computes the dirty planes of one tile in item order and stops at the first error. Planes
// finished before the error stay clean, while the failed one and those after it keep their marks
// for the next attempt.
int16_t CPILayerTrapping::ProcessTile(CPILayerViewPlus& view, CPILayerPort& source, const VRect& tile,
                                      int32_t column, int32_t row)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    CPILayerPort& target = *view.GetLayerPort();
    const int32_t count = m_set ? std::min(m_set->GetItemCount(), CTrappingChannelEntries::kChannels) : 0;
    // The source pixel holds every item's channel, channel c at byte c.
    const ChannelSelection sourceChannels = AlphaMask(ItemChannels());
    for (int32_t c = 0; c < count; ++c) {
        const ChannelSelection plane = AlphaMask(ChannelBit(c));
        if (!view.TileHasDirtyChannels(column, row, plane))
            continue;
        int16_t result = 0;
        if (CTrappingChannelEntries::IsTrapped(m_set, c)) {
            const TrappingParams* block = nullptr;
            // The block has to be prepared for this channel and the view's scale, then set on the
            // shared filter, before the filter runs. The same m_filter serves each channel in turn
            // and would otherwise still hold the previous one's parameters.
            result = m_entries.PrepareChannel(m_set, c, view.GetScale(), &block);
            if (result != 0)
                return result;
            m_filter.SetParameters(block);
            result = CPSLayerProcs::FilterLayerPullMapped(suite, controller, source, sourceChannels, target,
                                                          plane, target, tile, m_filter, true);
        } else {
            // Source and target use the same plane here, whereas the trap above reads the planes
            // of all items and writes one.
            result = CPSLayerProcs::CopyLayerTiles(suite, controller, source, plane, target, plane, tile,
                                                   tile.left, tile.top);
        }
        if (result != 0)
            return result;
        // The mark is cleared after the result is known to be 0, so a failed plane is not taken
        // for a finished one.
        view.SetTileChannelsDirty(false, column, row, plane);
    }
    // Channels of the view that no item names are not this stage's to compute.
    view.SetTileChannelsDirty(false, column, row, *view.GetSelection());
    return 0;
}

int16_t CPILayerTrapping::ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection*,
                                          bool* computed, double* progressCount, double* progressTotal,
                                          int32_t id)
{
    try {
        // The walk answers -108 for a cancel; a step's own -108 is told apart.
        bool stepFailed = false;
        const int16_t result = WalkChannelRecordTiles(
            source, rect, computed, progressCount, progressTotal, id,
            [&](CPILayerViewPlus& view, CPILayerPort& from, const VRect& tile, int32_t column, int32_t row) {
                const int16_t r = ProcessTile(view, from, tile, column, row);
                // This holds the outcome of the latest step. A step that returns -108 therefore
                // keeps that code, while a -108 with no failed step becomes kCancelled.
                stepFailed = r != 0;
                return r;
            });
        return result == -108 && !stepFailed ? kCancelled : result;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerTrapping::ProcessViewRect");
        return -108;
    }
}

int16_t CPILayerTrapping::PullTargetChannels(const TImageRect& buffer, const VRect& area, int32_t id)
{
    uint64_t mask = 0;
    // The item's stored channel number picks the bit here, not its list position as in
    // ItemChannels. Adding 32 and taking the remainder again keeps the shift from going negative:
    // -1 gives bit 31 and 33 gives bit 1.
    for (int32_t i = 0; m_set && i < m_set->GetItemCount(); ++i)
        mask |= uint64_t{1} << ((m_set->GetItem(i)->GetChannel() % 32 + 32) % 32);
    ChannelSelection selection = AlphaMask(mask ? mask : 1);
    selection.mode = -1;
    return PullFromSource(buffer, area, selection, id);
}

void CPILayerTrapping::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kMessageTolerance: {
        if (!parameter || !m_set)
            return;
        const int32_t percent = *static_cast<const int32_t*>(parameter);
        // The message carries percent while the set stores 0 to 255, so 40 becomes 102. The
        // comparison below is made after rounding, so a message that leaves the stored value as it
        // was causes no recomputing.
        const int32_t tolerance = RoundToInt(double(percent) * 255.0 / 100.0);
        if (tolerance == m_set->GetTolerance())
            return;
        // This writes into the caller's set, so other users of the same set see the new tolerance
        // too.
        m_set->SetTolerance(tolerance);
        Changed();
        return;
    }
    case kMessageActive: {
        if (!parameter)
            return;
        const bool active = *static_cast<const uint8_t*>(parameter) != 0;
        if (active == IsActive())
            return;
        SetActive(active);
        Changed();
        return;
    }
    case kMessageSet:
        // A null parameter is passed on and clears the set, unlike the other messages, which
        // ignore null.
        SetTrappingSet(static_cast<CTrapping*>(parameter));
        return;
    case kMessageItem: {
        const auto* item = static_cast<const CTrappingItem*>(parameter);
        if (!item || !m_set)
            return;
        // ChannelBit turns a channel number out of range into an empty mask, so no alpha channel
        // is named then, though the chain is still told.
        SetViewsRectChannelsDirty(true, AlphaMask(ChannelBit(item->GetChannel())), nullptr);
        StageMessages::NotifyChanged(*this);
        return;
    }
    default:
        return;
    }
}
