#pragma once
// A layer view that also records, per tile, which channels are dirty: one record per
// tile laid out as a ChannelSelection of which only the seven masks are used (a set bit
// is a dirty channel). A tile is valid when its record shares no bit with the view's
// own masks, so a change to channels the view does not hold leaves its tiles valid.
// Combination stages make these.

#include "framework/host/stages/CPILayerView.h"
#include "libs/geometric/CArray2D.h"

class CPILayerViewPlus : public CPILayerView
{
public:
    static constexpr int32_t kViewType = 0x4C795663; // 'LyVc'

    CPILayerViewPlus(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                     VPoint tileSize = {0, 0});
    ~CPILayerViewPlus() override;

    int32_t GetViewType() const override;
    void Purge() override;
    void SetTileDirty(bool dirty, int32_t column, int32_t row) override;
    void SetRectDirty(bool dirty, const VRect* rect) override;
    void AddChannels(const ChannelSelection& selection) override;
    void RemoveChannels(const ChannelSelection& selection) override;
    int16_t Update(const VRect& requestRect, const VRect& rect, const ChannelSelection& selection,
                   int32_t mode, double scale, const ChannelSelection& reference, int32_t depth,
                   bool* changed) override;

    // ORs the masks into the tile's record (dirty) or clears them, then sets the tile's
    // validity and sends one message. A tile outside the grid changes nothing.
    virtual void SetTileChannelsDirty(bool dirty, int32_t column, int32_t row, const ChannelSelection& masks);
    // The same for every tile of the rectangle's range (the whole grid for null), then
    // one message.
    virtual void SetRectChannelsDirty(bool dirty, const ChannelSelection& masks, const VRect* rect);
    // False outside the grid.
    virtual bool TileHasDirtyChannels(int32_t column, int32_t row, const ChannelSelection& masks) const;
    virtual bool RectHasDirtyChannels(const ChannelSelection& masks, const VRect* rect) const;
    virtual CArray2D* GetChannelMap() const;

private:
    // Marks one locked record and its tile's validity.
    void MarkRecord(ChannelSelection& record, int32_t mapColumn, int32_t mapRow, bool dirty,
                    const ChannelSelection& masks);
    void SetValidity(const ChannelSelection& record, int32_t mapColumn, int32_t mapRow);
    // Every record's masks set to InheritMask.
    void AllDirty();

    CArray2D* m_channelMap;
};

namespace tvrk::framework {

// A view's per-tile channel records held locked for a stage's walk over its tiles, and
// released on every way out of it.
class ChannelRecordsLock
{
public:
    explicit ChannelRecordsLock(const CPILayerViewPlus& view) : m_records(*view.GetChannelMap())
    {
        m_records.Lock();
    }
    ~ChannelRecordsLock() { m_records.Unlock(); }
    ChannelRecordsLock(const ChannelRecordsLock&) = delete;
    ChannelRecordsLock& operator=(const ChannelRecordsLock&) = delete;

private:
    const CArray2D& m_records;
};

} // namespace tvrk::framework
