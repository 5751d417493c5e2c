#pragma once
// The trapping stage of a layer filter chain: applies a trapping set to the
// document's channels, tile by tile. For each item of the set (the item at list
// position c traps channel c, an alpha channel of a multichannel document) and
// each tile whose view marks that channel dirty, the stage prepares the channel's
// parameter block and masks (CTrappingChannelEntries) and runs the trap kernel
// from the tile grown by the set's margin into the tile, or copies the channel
// when the item is inactive or all its sizes are 0.
//
// Messages: 16150 the tolerance in percent (int32_t*), 16152 the stage on or off
// (uint8_t*), 16153 a new trapping set (CTrapping*), 16154 an item whose channel
// alone changed (CTrappingItem*). After a change the stage invalidates its views
// (for 16154 only the item's channel) and tells its chain. Others are ignored.
//
// Host thread only: the kernel and the masks serve one tile at a time.

#include "framework/host/stages/CPILayerFilterItem.h"
#include "plugins/saltrix/CTrappingChannelEntries.h"
#include "plugins/saltrix/CTrappingIF.h"

#include <cstdint>

class CPILayerViewPlus;
class CTrapping;

class CPILayerTrapping : public CPILayerFilterItem
{
public:
    static constexpr int32_t kMessageTolerance = 16150;
    static constexpr int32_t kMessageActive = 16152;
    static constexpr int32_t kMessageSet = 16153;
    static constexpr int32_t kMessageItem = 16154;
    // The user cancelled between tiles.
    static constexpr int16_t kCancelled = 20304;

    // The document information record is copied.
    CPILayerTrapping(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                     const ChannelSelection& documentInfo);
    ~CPILayerTrapping() override;

    // A plus view (per-tile channel marks) with the listener, added under the id.
    int32_t AddView(CListener* listener, int32_t id) override;

    CTrapping* GetTrappingSet() const { return m_set; }
    // The set stays the caller's and must outlive its use; a non-null set
    // invalidates the stage and tells the chain.
    void SetTrappingSet(CTrapping* set);

    // The request aligned to the view's tile grid and clipped to it, grown on every
    // side by the set's largest element size at the scale; the channels of every item
    // of the set are asked of the source besides the request's.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // The dirty channels of the dirty tiles of the rectangle, item by item. -109 for a
    // missing view or source or a set the stage cannot prepare, -2036 for an empty
    // view, 20304 when the user cancelled, the kernel's or a transfer's code, -108 for
    // anything else.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;

    void ListenToMessage(int32_t message, void* parameter) override;

    // The pixels the stages before this one deliver for area, into the caller's
    // record: the target channel of every item (alpha bit channel mod 32), or
    // channel 0 without a set or items. PullFromSource's code.
    int16_t PullTargetChannels(const TImageRect& buffer, const VRect& area, int32_t id);

    // How many shape masks were drawn so far.
    int64_t GetRedrawCount() const { return m_entries.GetRedrawCount(); }
    const ChannelSelection& GetDocumentInfo() const { return m_info; }

private:
    int16_t ProcessTile(CPILayerViewPlus& view, CPILayerPort& source, const VRect& tile, int32_t column,
                        int32_t row);
    // The alpha bits of the set's items: the channels a trap may read.
    uint64_t ItemChannels() const;
    void Changed();

    CTrapping* m_set = nullptr;
    ChannelSelection m_info;
    CTrappingPreciseIF m_filter;
    CTrappingChannelEntries m_entries;
};
