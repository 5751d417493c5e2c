#pragma once
// A layer view: the cache through which a layer filter stage delivers the pixels of one
// request (a channel selection over a rectangle, at an image mode, depth and scale). The
// pixels live in a layer port on the host's tile grid; a one-bit tile map says which
// tiles hold valid pixels (set = valid). Stages fill the invalid tiles and mark them
// valid; any change of the request invalidates what it affects.
//
// Views announce changes with message kViewChanged (the parameter points at a bool:
// true when tiles became invalid) and pass on what they hear from views they listen to.
// Every broadcast is made with the view's own listening off, so views that listen to
// each other do not echo.
//
// Tiles are addressed by the column and row of the grid (tile origin, tile size); the
// tile map covers the tiles that meet the view's rectangle, counted from the first of
// them. Tiles outside the map count as dirty and are never marked.
//
// Host thread only: no locks.

#include "libs/geometric/CBitMap2D.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPILayerPort;
class CPILayerViewCTNR;

class CPILayerView : public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kViewChanged = 18100;
    static constexpr int32_t kViewType = 0x4C795649; // 'LyVI'

    // A tile size is fixed only when both halves are non-zero.
    CPILayerView(const PSChannelPortsSuite3* suite, CNewDataController* controller, VPoint tileSize = {0, 0});
    CPILayerView(const CPILayerView&) = delete;
    CPILayerView& operator=(const CPILayerView&) = delete;
    ~CPILayerView() override;

    virtual int32_t GetViewType() const;
    virtual const PSChannelPortsSuite3* GetPortsSuite() const;
    virtual CNewDataController* GetController() const;
    // Releases the port's storage (channels and selection stay) and invalidates every
    // tile; sends nothing.
    virtual void Purge();
    // Gives the storage of every tile back and marks every tile dirty, keeping the
    // rectangle, channels and grid: a client done with the pixels made so far lets the
    // next ones take the memory. On a failure the view is purged and the host's code
    // answered.
    int16_t ReleaseTiles();
    // Gives the storage of the channel at position in a list (ChannelListIndex) back
    // (storage made afresh over the rectangle, its tiles only when written) and marks
    // every tile dirty: the other channels keep their samples for a client that reads the
    // port itself, but no tile counts as valid any more. 0 without such a channel; on a
    // failure the view is purged and the host's code answered.
    int16_t ReleaseChannel(int32_t list, int32_t position);
    // The rows of tiles that lie wholly above row `bottom` (every row for a bottom at or
    // past the view's) are cleared in every channel to the value fresh storage reads,
    // which the host keeps without memory, and marked dirty: a client that reads the view
    // from the top down lets the rows it is done with give their memory back while the
    // rows below stay valid. On a failure the view is purged and the host's code answered.
    // Rows an earlier call cleared and that hold no valid tile since are not cleared again,
    // so a pass that releases after every step clears each row once.
    int16_t ReleaseRowsAbove(int32_t bottom);
    virtual void BroadcastChanged(bool flag);
    virtual void SetTileDirty(bool dirty, int32_t column, int32_t row);
    // Every tile the rectangle touches (every tile for null), then one message.
    virtual void SetRectDirty(bool dirty, const VRect* rect);
    virtual bool IsTileDirty(int32_t column, int32_t row) const;
    // Whether a tile of the rectangle (clipped to the view; all tiles for null) is not
    // valid.
    virtual bool NeedsUpdate(const VRect* rect) const;
    virtual void AddChannels(const ChannelSelection& selection);
    virtual void RemoveChannels(const ChannelSelection& selection);
    // Kept for the owning stage; the view does not read it.
    virtual void SetActive(bool active);
    virtual bool IsActive() const;
    virtual const ChannelSelection* GetSelection() const;
    virtual int32_t GetMode() const;
    virtual double GetScale() const;
    virtual VRect GetRect() const;
    // Null before the first Update.
    virtual CPILayerPort* GetLayerPort() const;
    virtual CBitMap2D* GetTileMap() const;
    virtual int32_t GetDepth() const;
    virtual VRect GetRequestRect() const;
    virtual void SetTileSize(VPoint size);
    virtual void GetTileOrigin(VPoint* origin) const;
    virtual void GetTileSize(VPoint* size) const;
    virtual CPILayerViewCTNR* GetOwner() const;
    virtual void SetOwner(CPILayerViewCTNR* owner);
    // Prepares the port for a request: masks equal to InheritMask take the reference's,
    // the map always comes from the reference. Rebuilds what changed (port for a new
    // mode or depth, channels, storage for a new non-empty rectangle) and invalidates
    // every tile when anything was rebuilt or the scale changed (changed = true). 0, the
    // host's code of a failing port call, or -108.
    virtual int16_t Update(const VRect& requestRect, const VRect& rect, const ChannelSelection& selection,
                           int32_t mode, double scale, const ChannelSelection& reference, int32_t depth,
                           bool* changed);

    void ListenToMessage(int32_t message, void* parameter) override;

    // The first tile column and row of the map on the view's grid.
    int32_t FirstColumn() const { return m_firstColumn; }
    int32_t FirstRow() const { return m_firstRow; }

protected:
    // The tile's place in the map; false outside it.
    bool MapPlace(int32_t column, int32_t row, int32_t& mapColumn, int32_t& mapRow) const;
    // The tile range of a rectangle on the view's grid (not clipped).
    void TileRange(const VRect& rect, int32_t& firstColumn, int32_t& firstRow, int32_t& lastColumn,
                   int32_t& lastRow) const;
    // The tiles of the rectangle clipped to the view (of the whole map for null); false
    // when the clipped rectangle is empty.
    bool TileSpan(const VRect* rect, int32_t& c0, int32_t& r0, int32_t& c1, int32_t& r1) const;
    // The map's columns and rows.
    void MapSize(int32_t& columns, int32_t& rows) const;
    void Broadcast(bool flag);
    // Compacts every non-zero mask of removed out of target: kept bits move down over
    // the removed positions, all 64 bits considered.
    static void CompactMasks(ChannelSelection& target, const ChannelSelection& removed);
    static uint64_t CompactMask(uint64_t mask, uint64_t removed);

    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
    bool m_active = true;
    ChannelSelection m_selection = EmptyChannelSelection();
    VRect m_rect{};
    int32_t m_mode = -1;
    double m_scale = 1.0;
    int32_t m_depth = 8;
    CPILayerPort* m_port = nullptr;
    VRect m_requestRect{};
    CBitMap2D* m_tileMap;
    VPoint m_tileOrigin{0, 0};
    VPoint m_tileSize{0, 0};
    bool m_tileSizeFixed = false;
    CPILayerViewCTNR* m_owner = nullptr;
    // The rows [m_rect.top, m_releasedBottom) ReleaseRowsAbove cleared, while the view's
    // rectangle is m_releasedOf: storage made afresh or a new rectangle forgets them.
    VRect m_releasedOf{};
    int32_t m_releasedBottom = 0;
    int32_t m_firstColumn = 0;
    int32_t m_firstRow = 0;
};
