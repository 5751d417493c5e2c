/*
 * Tracks the dirty channels of each tile in m_channelMap alongside the base view's m_tileMap,
 * whose bit is set for a valid tile. The marking calls change a record and then derive the tile's
 * bit from it again through SetValidity. Both maps count from the view's first column and row, so
 * tile numbers are shifted before use. Update resizes the channel map when the base takes a new
 * rectangle, while Purge, AddChannels and RemoveChannels act only when there is a layer port.
 */
#include "framework/host/stages/CPILayerViewPlus.h"

#include "framework/host/ports/CPILayerPort.h"

#include <algorithm>

namespace {

bool SharesBit(const ChannelSelection& a, const ChannelSelection& b)
{
    for (int32_t k = 0; k < kChannelListCount; ++k)
        if ((a.mask[k] & b.mask[k]) != 0)
            return true;
    return false;
}

constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(ChannelSelection));

} // namespace

// The map starts as a single record; Update gives it the size of the tile grid.
CPILayerViewPlus::CPILayerViewPlus(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   VPoint tileSize)
    : CPILayerView(suite, controller, tileSize), m_channelMap(new CArray2D(controller, 1, 1, kRecordSize))
{
}

CPILayerViewPlus::~CPILayerViewPlus()
{
    delete m_channelMap;
}

int32_t CPILayerViewPlus::GetViewType() const
{
    return kViewType;
}

// Changes the records only, not the tile bits, and sends no message.
void CPILayerViewPlus::AllDirty()
{
    auto* records = static_cast<ChannelSelection*>(m_channelMap->Lock());
    if (!records)
        return;
    const int32_t count = m_channelMap->GetCount();
    for (int32_t i = 0; i < count; ++i)
        for (uint64_t& mask : records[i].mask)
            mask = InheritMask;
    m_channelMap->Unlock();
}

void CPILayerViewPlus::Purge()
{
    if (!GetLayerPort())
        return;
    CPILayerView::Purge();
    AllDirty();
}

void CPILayerViewPlus::SetValidity(const ChannelSelection& record, int32_t mapColumn, int32_t mapRow)
{
    // With a record of 0b0110, a view holding 0b0001 keeps the tile valid, while one holding
    // 0b0010 makes it invalid.
    m_tileMap->SetBit(mapRow, mapColumn, !SharesBit(record, m_selection));
}

void CPILayerViewPlus::MarkRecord(ChannelSelection& record, int32_t mapColumn, int32_t mapRow, bool dirty,
                                  const ChannelSelection& masks)
{
    // For record 0b0011 and masks 0b0110, marking dirty gives 0b0111 and marking clean gives
    // 0b0001.
    for (int32_t k = 0; k < kChannelListCount; ++k)
        record.mask[k] = dirty ? (record.mask[k] | masks.mask[k]) : (record.mask[k] & ~masks.mask[k]);
    SetValidity(record, mapColumn, mapRow);
}

void CPILayerViewPlus::SetTileChannelsDirty(bool dirty, int32_t column, int32_t row,
                                            const ChannelSelection& masks)
{
    int32_t c = 0;
    int32_t r = 0;
    if (!MapPlace(column, row, c, r))
        return;
    if (m_channelMap->Lock()) {
        if (auto* record = static_cast<ChannelSelection*>(m_channelMap->PtrAt(r, c)))
            MarkRecord(*record, c, r, dirty, masks);
        m_channelMap->Unlock();
    }
    Broadcast(dirty);
}

void CPILayerViewPlus::SetRectChannelsDirty(bool dirty, const ChannelSelection& masks, const VRect* rect)
{
    int32_t columns = 0, rows = 0;
    MapSize(columns, rows);
    int32_t firstC = 0, firstR = 0, lastC = columns - 1, lastR = rows - 1;
    if (rect) {
        // An empty rectangle leaves the rows at 0 to -1, which stays an empty range after the
        // shift below, so no record changes but the message is still sent.
        int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
        if (!VRectIsEmpty(*rect))
            TileRange(*rect, c0, r0, c1, r1);
        else
            c0 = c1 + 1 + m_firstColumn; // no tiles
        // Shifts tile numbers to map places and clips them to the grid: with first column 4 and 3
        // columns, tiles 5 to 9 become places 1 to 2.
        firstC = std::max(c0 - m_firstColumn, 0);
        lastC = std::min(c1 - m_firstColumn, columns - 1);
        firstR = std::max(r0 - m_firstRow, 0);
        lastR = std::min(r1 - m_firstRow, rows - 1);
    }
    if (m_channelMap->Lock()) {
        if (m_tileMap->Lock()) {
            for (int32_t r = firstR; r <= lastR; ++r)
                for (int32_t c = firstC; c <= lastC; ++c)
                    if (auto* record = static_cast<ChannelSelection*>(m_channelMap->PtrAt(r, c)))
                        MarkRecord(*record, c, r, dirty, masks);
            m_tileMap->Unlock();
        }
        m_channelMap->Unlock();
    }
    Broadcast(dirty);
}

void CPILayerViewPlus::SetTileDirty(bool dirty, int32_t column, int32_t row)
{
    // Only the view's own channels are marked, so cleaning a tile makes it valid yet keeps the
    // dirty bits of channels the view does not hold.
    SetTileChannelsDirty(dirty, column, row, m_selection);
}

void CPILayerViewPlus::SetRectDirty(bool dirty, const VRect* rect)
{
    const ChannelSelection own = m_selection;
    SetRectChannelsDirty(dirty, own, rect);
}

bool CPILayerViewPlus::TileHasDirtyChannels(int32_t column, int32_t row, const ChannelSelection& masks) const
{
    int32_t c = 0;
    int32_t r = 0;
    ChannelSelection record{};
    return MapPlace(column, row, c, r) && m_channelMap->GetAt(r, c, &record) && SharesBit(record, masks);
}

bool CPILayerViewPlus::RectHasDirtyChannels(const ChannelSelection& masks, const VRect* rect) const
{
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
    if (!TileSpan(rect, c0, r0, c1, r1))
        return false;
    // The lock spans the whole scan, and the loops end on the first hit instead of returning, so
    // the unlock is reached. A failed lock answers false, as an empty span does.
    if (!m_channelMap->Lock())
        return false;
    bool found = false;
    for (int32_t r = r0; r <= r1 && !found; ++r)
        for (int32_t c = c0; c <= c1 && !found; ++c)
            found = TileHasDirtyChannels(c, r, masks);
    m_channelMap->Unlock();
    return found;
}

CArray2D* CPILayerViewPlus::GetChannelMap() const
{
    return m_channelMap;
}

void CPILayerViewPlus::AddChannels(const ChannelSelection& selection)
{
    if (!GetLayerPort())
        return;
    CPILayerView::AddChannels(selection);
    if (auto* records = static_cast<ChannelSelection*>(m_channelMap->Lock())) {
        const int32_t count = m_channelMap->GetCount();
        for (int32_t i = 0; i < count; ++i)
            for (int32_t k = 0; k < kChannelListCount; ++k)
                records[i].mask[k] |= selection.mask[k];
        m_channelMap->Unlock();
    }
    // The tiles are invalidated together, without testing each record, because the added channels
    // are dirty everywhere.
    m_tileMap->Fill(false);
    Broadcast(true);
}

void CPILayerViewPlus::RemoveChannels(const ChannelSelection& selection)
{
    if (!GetLayerPort())
        return;
    // The base goes first, so SetValidity below tests each record against the selection the base
    // leaves.
    CPILayerView::RemoveChannels(selection);
    int32_t columns = 0, rows = 0;
    MapSize(columns, rows);
    if (m_channelMap->Lock()) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                auto* record = static_cast<ChannelSelection*>(m_channelMap->PtrAt(r, c));
                if (!record)
                    continue;
                CompactMasks(*record, selection);
                // The positions freed at the top of each compacted mask are dirty: they
                // name no channel the record knew.
                for (int32_t k = 0; k < kChannelListCount; ++k) {
                    const uint64_t removedMask = selection.mask[k];
                    // Skipping zero also avoids a shift by 64, which is undefined.
                    if (removedMask == 0)
                        continue;
                    // Removing 0b0101 frees two positions, so kept is 62 and bits 62 and 63 become
                    // dirty.
                    const int32_t kept = 64 - __builtin_popcountll(removedMask);
                    if (kept < 64)
                        record->mask[k] |= ~uint64_t{0} << kept;
                }
                SetValidity(*record, c, r);
            }
        m_channelMap->Unlock();
    }
    Broadcast(true);
}

int16_t CPILayerViewPlus::Update(const VRect& requestRect, const VRect& rect,
                                 const ChannelSelection& selection, int32_t mode, double scale,
                                 const ChannelSelection& reference, int32_t depth, bool* changed)
{
    // Has to be tested before the base call, which may replace m_rect; the comparison after it
    // tells whether the new rectangle was taken.
    const bool newRect = !VRectEquals(rect, m_rect) && !VRectIsEmpty(rect);
    bool localChanged = false;
    // The local flag is needed because the caller may pass null for changed, while AllDirty
    // depends on the answer.
    const int16_t result =
        CPILayerView::Update(requestRect, rect, selection, mode, scale, reference, depth, &localChanged);
    if (changed)
        *changed = localChanged;
    if (newRect && VRectEquals(rect, m_rect)) {
        int32_t columns = 0, rows = 0;
        MapSize(columns, rows);
        if (m_channelMap->Resize(rows, columns, kRecordSize, false) != 0)
            return -108;
    }
    if (localChanged)
        AllDirty();
    return result;
}
