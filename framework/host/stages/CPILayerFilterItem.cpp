/*
 * Computes the tiles of one filter stage: each of the stage's views holds a port with results and
 * a map of dirty tiles, and a walk fills the dirty tiles of a requested rectangle by filtering or
 * copying from the port of an earlier stage. PullPixels first updates a view for the request;
 * ProcessViewRect then picks a walk: tile by tile, batches on workers, or batches whose results a
 * filter commits in turn. For each dirty tile DescribeSource says which source rectangle and
 * channels are needed and the transfer writes the tile. Tiles are marked valid only after they
 * succeed, so an aborted or failed walk resumes with what is left.
 */
#include "framework/host/stages/CPILayerFilterItem.h"

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The rectangle widened to whole tiles of the view's grid, then clipped to the view.
VRect AlignedArea(const CPILayerView& view, const VRect& rect)
{
    // With tiles of 256 from origin 0 and a view 1000 high, rows 300 to 400 widen to 256 to 512,
    // and rows 900 to 950 widen to 768 to 1024 and are cut back to 1000. Widening comes first
    // because a tile is marked valid as a whole and so must be computed as a whole. A rectangle
    // outside the view comes out empty, which callers have to test.
    VPoint origin{}, size{};
    view.GetTileOrigin(&origin);
    view.GetTileSize(&size);
    VRect area = rect;
    RectAlignToTileGrid(area, size.h, size.v, origin.h, origin.v);
    const VRect bounds = view.GetRect();
    return VRect{std::max(area.top, bounds.top), std::max(area.left, bounds.left),
                 std::min(area.bottom, bounds.bottom), std::min(area.right, bounds.right)};
}

// Views are told apart by their type code, not by run-time type information, which
// objects of other modules do not share.
CPILayerViewPlus* AsPlus(CPILayerView* view)
{
    // The cast is static, so the type code check is what makes it valid; a null view or one of
    // another kind gives null, which callers skip.
    return view && view->GetViewType() == CPILayerViewPlus::kViewType ? static_cast<CPILayerViewPlus*>(view)
                                                                      : nullptr;
}

// The tiles per worker of the walk running on this thread. A filter that takes its
// tiles in turn keeps what each turn gathers until the turn is committed, so its walks
// take one a worker and hold no more of it than before.
thread_local size_t t_tilesPerWorker = size_t(CPILayerFilterItem::kTilesAtOncePerWorker);

// One tile a worker for the walks of its lifetime on this thread.
class OneTileAWorker
{
public:
    // WalkDirtyTilesAtOnce reads the value on the thread that walks, so the object has to be
    // created on that thread and before the walk starts.
    OneTileAWorker() { t_tilesPerWorker = 1; }
    ~OneTileAWorker() { t_tilesPerWorker = m_was; }
    OneTileAWorker(const OneTileAWorker&) = delete;
    OneTileAWorker& operator=(const OneTileAWorker&) = delete;

private:
    // Initialised before the constructor's body sets 1, so it holds the value in force earlier,
    // and nested scopes restore correctly.
    size_t m_was = t_tilesPerWorker;
};

// The sides are turned into doubles before they are multiplied, so the product of a very large
// rectangle cannot overflow an integer.
double Area(const VRect& r)
{
    return VRectIsEmpty(r) ? 0.0 : double(r.bottom - r.top) * double(r.right - r.left);
}

// Busy for the walk and the tile map locked once for it, both released on every path.
class WalkScope
{
public:
    // The destructor undoes the two steps in reverse, so the map is unlocked before the stage
    // stops being busy.
    WalkScope(CPILayerFilter& stage, const CBitMap2D& map) : m_stage(stage), m_map(map)
    {
        m_stage.SetBusy(true);
        m_map.Lock();
    }
    ~WalkScope()
    {
        m_map.Unlock();
        m_stage.SetBusy(false);
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    CPILayerFilter& m_stage;
    const CBitMap2D& m_map;
};

} // namespace

// The filter is only pointed to, while the view list is created here and deleted by the
// destructor. Whoever supplies the filter must keep it alive for as long as the stage may use it.
CPILayerFilterItem::CPILayerFilterItem(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       CImageFilter* filter)
    : CPILayerFilter(suite, controller), m_filter(filter), m_views(new CPILayerViewCTNR(suite, controller))
{
}

CPILayerFilterItem::~CPILayerFilterItem()
{
    delete m_views;
}

int32_t CPILayerFilterItem::GetFilterType() const
{
    return kFilterType;
}

int32_t CPILayerFilterItem::AddView(CListener* listener, int32_t id)
{
    return AdoptView(m_views->NewView(listener, id));
}

// Brings a view up to the state the stage was given before the view existed: its active flag and,
// when neither side is zero, its tile size. The id is returned as it came even when no view has
// it, so AddView passes on whatever NewView answered.
int32_t CPILayerFilterItem::AdoptView(int32_t id)
{
    if (CPILayerView* view = m_views->GetView(id)) {
        view->SetActive(m_active);
        if (m_tileSize.v != 0 && m_tileSize.h != 0)
            view->SetTileSize(m_tileSize);
    }
    return id;
}

void CPILayerFilterItem::DeleteView(int32_t id)
{
    m_views->DeleteView(id);
}

bool CPILayerFilterItem::HasView(int32_t id) const
{
    return m_views->GetView(id) != nullptr;
}

// The id kAllViews purges each view in the list; any other id purges its own view, and an id
// without a view does nothing.
void CPILayerFilterItem::PurgeView(int32_t id)
{
    if (id == kAllViews) {
        for (int32_t i = 0; i < m_views->GetCount(); ++i)
            m_views->ViewAt(i)->Purge();
    } else if (CPILayerView* view = m_views->GetView(id)) {
        view->Purge();
    }
}

void CPILayerFilterItem::BroadcastViewChanged(int32_t id, bool flag)
{
    if (id == kAllViews) {
        for (int32_t i = 0; i < m_views->GetCount(); ++i)
            m_views->ViewAt(i)->BroadcastChanged(flag);
    } else {
        m_views->BroadcastViewChanged(id, flag);
    }
}

void CPILayerFilterItem::SetTileDirty(bool dirty, int32_t column, int32_t row, int32_t id)
{
    if (CPILayerView* view = m_views->GetView(id))
        view->SetTileDirty(dirty, column, row);
}

void CPILayerFilterItem::SetTileDirtyInAllViews(bool dirty, int32_t column, int32_t row)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        m_views->ViewAt(i)->SetTileDirty(dirty, column, row);
}

void CPILayerFilterItem::SetViewRectDirty(bool dirty, int32_t id, const VRect* rect)
{
    if (CPILayerView* view = m_views->GetView(id))
        view->SetRectDirty(dirty, rect);
}

void CPILayerFilterItem::InvalidateViews(bool dirty, const VRect* rect)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        m_views->ViewAt(i)->SetRectDirty(dirty, rect);
}

// An id without a view reads as not dirty here, and as needing nothing in ViewNeedsRect, so false
// does not prove that valid pixels exist.
bool CPILayerFilterItem::IsViewTileDirty(int32_t column, int32_t row, int32_t id) const
{
    const CPILayerView* view = m_views->GetView(id);
    return view && view->IsTileDirty(column, row);
}

bool CPILayerFilterItem::ViewNeedsRect(int32_t id, const VRect* rect) const
{
    const CPILayerView* view = m_views->GetView(id);
    return view && view->NeedsUpdate(rect);
}

void CPILayerFilterItem::AddViewChannels(const ChannelSelection& selection)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        m_views->ViewAt(i)->AddChannels(selection);
}

void CPILayerFilterItem::RemoveViewChannels(const ChannelSelection& selection)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        m_views->ViewAt(i)->RemoveChannels(selection);
}

void CPILayerFilterItem::SetViewActive(bool active, int32_t id)
{
    // Activating one view also makes the stage active, but deactivating a view leaves m_active
    // alone, even when it was the last active view. IsActive can thus be true while IsViewActive
    // is false for every id. An unknown id changes neither.
    if (CPILayerView* view = m_views->GetView(id)) {
        view->SetActive(active);
        if (active)
            m_active = true;
    }
}

// Overwrites the state of every view, including those switched one by one through SetViewActive,
// and is kept for the views AdoptView sees later.
void CPILayerFilterItem::SetActive(bool active)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        m_views->ViewAt(i)->SetActive(active);
    m_active = active;
}

bool CPILayerFilterItem::IsViewActive(int32_t id) const
{
    const CPILayerView* view = m_views->GetView(id);
    return view && view->IsActive();
}

bool CPILayerFilterItem::IsActive() const
{
    return m_active;
}

void CPILayerFilterItem::SetTileSize(VPoint size)
{
    // Kept besides being passed on, because AdoptView gives it to views added afterwards.
    m_tileSize = size;
    m_views->SetTileSizeAll(size);
}

CPILayerPort* CPILayerFilterItem::GetViewPort(int32_t id) const
{
    const CPILayerView* view = m_views->GetView(id);
    return view ? view->GetLayerPort() : nullptr;
}

CBitMap2D* CPILayerFilterItem::GetViewTileMap(int32_t id) const
{
    const CPILayerView* view = m_views->GetView(id);
    return view ? view->GetTileMap() : nullptr;
}

// Names no color type; a stage that determines one has to override this.
int16_t CPILayerFilterItem::GetOutputColorType() const
{
    return -1;
}

bool CPILayerFilterItem::GetOutputProfileName(char* text, int32_t capacity) const
{
    // The buffer is left as an empty string rather than untouched, so a caller that ignores the
    // false result does not read stale text. A capacity of 0 leaves no room even for the
    // terminator.
    if (text && capacity > 0)
        text[0] = '\0';
    return false;
}

// Aligns the request to the view's tiles, fills in the inherited channels, then lets the filter
// map area and channels back to what it must read. Without a filter the source is the same area,
// selection and mode. The pixel count is that of the aligned output area, not of the source
// rectangle, which a filter may choose differently.
int16_t CPILayerFilterItem::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                           int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                           const VRect& rect, const ChannelSelection& selection, int32_t mode,
                                           double scale, const ChannelSelection& defaults, int32_t id)
{
    VRect area{};
    if (!AlignToView(id, rect, &area, pixelCount))
        return -109;
    ChannelSelection wanted = selection;
    // Each channel list is settled by itself: a mask equal to InheritMask takes the default's mask
    // for that list, and an explicit mask stays as requested.
    for (int32_t k = 0; k < kChannelListCount; ++k)
        if (wanted.mask[k] == InheritMask)
            wanted.mask[k] = defaults.mask[k];
    // The map is taken whole from the defaults, even for lists whose mask was explicit.
    std::memcpy(wanted.map, defaults.map, sizeof wanted.map);
    *sourceScale = scale;
    if (m_filter) {
        return tvrk::AtBoundary("CPILayerFilterItem::DescribeSource", -108, [&]() -> int16_t {
            return m_filter->MapRequest(*sourceRect, *sourceSelection, *sourceMode, area, wanted, mode);
        });
    }
    *sourceRect = area;
    *sourceSelection = wanted;
    *sourceMode = mode;
    return 0;
}

// Uses the rectangle as given, without aligning it to a view, and leaves the selection empty and
// the mode to the caller.
void CPILayerFilterItem::DescribeSameArea(VRect* sourceRect, ChannelSelection* sourceSelection,
                                          double* sourceScale, double* pixelCount, const VRect& rect,
                                          double scale)
{
    *sourceRect = rect;
    *sourceSelection = EmptyChannelSelection();
    *sourceScale = scale;
    *pixelCount = Area(rect);
}

void CPILayerFilterItem::DescribeNoSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                          int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                          const VRect& rect, double scale)
{
    // Goes first because it also writes the rectangle and the selection, which are then
    // overridden. The pixel count keeps the area of the output, so progress still counts a stage
    // that reads nothing. The empty rectangle is what TransferDescribedTile takes as the sign that
    // no source is needed.
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    *sourceRect = VRect{};
    sourceSelection->mode = -1;
    *sourceMode = -1;
}

// Null means that no view has the id, and then neither output has been written.
CPILayerView* CPILayerFilterItem::AlignToView(int32_t id, const VRect& rect, VRect* area,
                                              double* pixelCount) const
{
    CPILayerView* view = m_views->GetView(id);
    if (!view)
        return nullptr;
    *area = AlignedArea(*view, rect);
    *pixelCount = Area(*area);
    return view;
}

// On success the view has both a non-empty rectangle and a port, which lets the transfer
// dereference GetLayerPort without testing it again. On failure the caller's pointer is null, also
// when a view was found but is empty.
int16_t CPILayerFilterItem::CheckedView(int32_t id, CPILayerView*& view) const
{
    view = nullptr;
    CPILayerView* found = m_views->GetView(id);
    if (!found)
        return -109;
    if (VRectIsEmpty(found->GetRect()) || !found->GetLayerPort())
        return kEmptyViewErr;
    view = found;
    return 0;
}

// Success vouches for the view only: the area may still be empty when the rectangle lies outside
// it, and its pixel count is then 0.
int16_t CPILayerFilterItem::CheckedView(int32_t id, const VRect& rect, CPILayerView*& view, VRect* area,
                                        double* pixelCount) const
{
    if (const int16_t checked = CheckedView(id, view))
        return checked;
    *area = AlignedArea(*view, rect);
    *pixelCount = Area(*area);
    return 0;
}

int16_t CPILayerFilterItem::ApplyParameters(const ChannelSelection&, int32_t)
{
    return 0;
}

int16_t CPILayerFilterItem::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                       const ChannelSelection& selection, int32_t mode, double scale,
                                       const ChannelSelection* defaults, int32_t depth, bool* changed,
                                       int32_t id)
{
    CPILayerView* view = m_views->GetView(id);
    if (!view)
        return -109;
    // Null defaults become an empty selection; no stored default of the stage is used instead.
    const ChannelSelection reference = defaults ? *defaults : EmptyChannelSelection();
    return view->Update(requestRect, viewRect, selection, mode, scale, reference, depth, changed);
}

int16_t CPILayerFilterItem::DescribeTile(CPILayerView& view, int32_t id, const VRect& tile,
                                         const ChannelSelection& defaults, TileSource& wanted)
{
    // Mode, scale and count are asked for only because DescribeSource returns them. The transfer
    // needs just the rectangle and the selection, and the walks take their progress from the
    // tile's own area.
    int32_t sourceMode = 0;
    double sourceScale = 0;
    double count = 0;
    // This stage's own DescribeSource, which readers override.
    return DescribeSource(&wanted.rect, &wanted.selection, &sourceMode, &sourceScale, &count, tile,
                          *view.GetSelection(), view.GetMode(), view.GetScale(), defaults, id);
}

// Takes a finished description and calls no DescribeSource, so it can run on a worker once the
// walking thread has planned the tile. The view must have passed CheckedView.
int16_t CPILayerFilterItem::TransferDescribedTile(CPILayerView& view, CPILayerPort* source, const VRect& tile,
                                                  const TileSource& wanted)
{
    CPILayerPort& destination = *view.GetLayerPort();
    const ChannelSelection& destinationSelection = *view.GetSelection();
    CNewDataController* controller = GetController();
    // An empty source rectangle means that the output depends on no earlier stage: the filter
    // works on the destination itself. With no filter either there is nothing to write, and the
    // tile counts as done. This test precedes the one for a null source, so such a stage can run
    // without a source.
    if (VRectIsEmpty(wanted.rect)) {
        if (!m_filter)
            return 0;
        return CPSLayerProcs::FilterLayerInPlace(GetPortsSuite(), controller, destination,
                                                 destinationSelection, tile, m_destinationInterleaved,
                                                 *m_filter);
    }
    if (!source)
        return -109;
    if (!m_filter)
        return TransferTile(*source, wanted.selection, destination, destinationSelection, wanted.rect, tile);
    return CPSLayerProcs::FilterLayerToLayer(
        GetPortsSuite(), controller, *source, wanted.selection, destination, destinationSelection,
        wanted.rect, tile.left, tile.top, m_sourceInterleaved, m_destinationInterleaved, *m_filter);
}

// Leaves the dirty flag as it is; the step passed by ProcessViewRect clears it once the result is
// 0.
int16_t CPILayerFilterItem::ProcessTile(CPILayerView& view, int32_t id, CPILayerPort* source,
                                        const VRect& tile, const ChannelSelection& defaults)
{
    TileSource wanted;
    if (const int16_t result = DescribeTile(view, id, tile, defaults, wanted))
        return result;
    return TransferDescribedTile(view, source, tile, wanted);
}

// Chooses among three walks. Filters that take turns are tested first, since their results must be
// committed in tile order; then stages that allow tiles at once; the plain walk serves the rest,
// and also both other kinds when CanComputeTilesAtOnce refuses.
int16_t CPILayerFilterItem::ProcessViewRect(CPILayerPort* source, const VRect& rect,
                                            const ChannelSelection* defaults, bool* computed,
                                            double* progressCount, double* progressTotal, int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilterItem::ProcessViewRect", -108, [&]() -> int16_t {
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, view))
            return checked;
        const ChannelSelection reference = defaults ? *defaults : EmptyChannelSelection();
        if (FiltersTilesInTurn() && CanComputeTilesAtOnce(*view))
            return WalkTilesInTurn(*view, id, source, rect, reference, computed, progressCount,
                                   progressTotal);
        if (TransfersTilesAtOnce() && CanComputeTilesAtOnce(*view))
            return WalkDirtyTilesAtOnce(*view, rect, computed, progressCount, progressTotal,
                                        [&](const VRect& tile, int32_t, int32_t, TileWork& work) -> int16_t {
                                            TileSource wanted;
                                            if (const int16_t result =
                                                    DescribeTile(*view, id, tile, reference, wanted))
                                                return result;
                                            // The tile and its description are captured by value
                                            // because the planning call has returned, and its
                                            // locals are gone, by the time a worker runs this. No
                                            // commit is set, so the walk itself marks the tile
                                            // valid.
                                            work.compute = [this, view, source, tile, wanted] {
                                                return TransferDescribedTile(*view, source, tile, wanted);
                                            };
                                            return 0;
                                        });
        return WalkDirtyTiles(*view, rect, computed, progressCount, progressTotal,
                              [&](const VRect& tile, int32_t column, int32_t row) -> int16_t {
                                  const int16_t result = ProcessTile(*view, id, source, tile, reference);
                                  // A tile that failed stays dirty and is computed again by the
                                  // next walk.
                                  if (result == 0)
                                      view->SetTileDirty(false, column, row);
                                  return result;
                              });
    });
}

bool CPILayerFilterItem::FiltersTilesInTurn() const
{
    // A filter that can work in bands is left out even if it also offers turns, as it has no need
    // to be committed in order.
    return m_filter && !m_filter->CanFilterInBands() && m_filter->FiltersTilesInTurn();
}

// Gives each dirty tile a ticket, computes it inside a turn of the filter, and commits the turns
// on the walking thread in ticket order. The filter's result is therefore the same sequence
// whichever worker ends first.
int16_t CPILayerFilterItem::WalkTilesInTurn(CPILayerView& view, int32_t id, CPILayerPort* source,
                                            const VRect& rect, const ChannelSelection& reference,
                                            bool* computed, double* progressCount, double* progressTotal)
{
    CImageFilter& filter = *m_filter;
    // Must exist before the walk below, which reads the tiles per worker when it starts.
    const OneTileAWorker inTurns;
    int64_t tickets = 0;
    // A commit that fails leaves its tile and every later one dirty and ends the walk
    // with its code, as that tile's failing transfer would have.
    int16_t committed = 0;
    const int16_t result = WalkDirtyTilesAtOnce(
        view, rect, computed, progressCount, progressTotal,
        [&](const VRect& tile, int32_t column, int32_t row, TileWork& work) -> int16_t {
            // No row after a failed commit is computed.
            if (committed != 0)
                return committed;
            TileSource wanted;
            if (const int16_t described = DescribeTile(view, id, tile, reference, wanted))
                return described;
            // Plans run one after another on the walking thread, so a plain counter numbers the
            // tiles 0, 1, 2 in walk order.
            const int64_t ticket = tickets++;
            // CloseTurn follows a transfer that returned an error code too, so the worker does not
            // leave its turn open before the next tile.
            work.compute = [this, &view, &filter, source, tile, wanted, ticket] {
                filter.OpenTurn(ticket);
                const int16_t transferred = tvrk::AtBoundary(
                    "stage tile", -108, [&] { return TransferDescribedTile(view, source, tile, wanted); });
                filter.CloseTurn();
                return transferred;
            };
            // Runs on the walking thread in tile order. If tiles 0, 1 and 2 share a batch and the
            // commit of 1 fails, tile 0 is valid, 1 and 2 stay dirty, and CommitTurn is not called
            // for 2. The next plan call then returns the code and ends the walk.
            work.commit = [&view, &filter, &committed, column, row, ticket] {
                if (committed == 0)
                    committed = filter.CommitTurn(ticket);
                if (committed == 0)
                    view.SetTileDirty(false, column, row);
            };
            return 0;
        });
    // A walk that ended early may have computed turns that were not committed; they are dropped so
    // that none reaches a later walk, whose tickets start at 0 again.
    filter.DropTurns();
    // When the failed commit was in the last batch no further plan runs and the walk itself
    // reports 0, so the commit's code is looked at first.
    return committed != 0 ? committed : result;
}

// The common opening of both walks: clears the computed flag, gets the grid and the aligned area,
// and decides whether any walk is needed. When finished is set the caller returns the code at
// once, before a WalkScope locks the tile map.
CPILayerFilterItem::WalkStart CPILayerFilterItem::StartWalk(CPILayerView& view, const VRect& rect,
                                                            bool* computed, double* progressCount,
                                                            double* progressTotal)
{
    WalkStart start;
    if (computed)
        *computed = false;
    view.GetTileOrigin(&start.origin);
    view.GetTileSize(&start.size);
    start.area = AlignedArea(view, rect);
    if (VRectIsEmpty(start.area)) {
        start.finished = true;
        return start;
    }
    // A redraw over tiles that are all valid computes nothing: without a progress count
    // to report tile by tile, there is nothing to walk.
    start.allValid = !view.NeedsUpdate(&start.area);
    if (start.allValid && (!progressCount || !progressTotal)) {
        start.finished = true;
        // At least one counter is missing here, so AdvanceProgress adds nothing and just asks for
        // an abort; a cancelled redraw still ends with -108.
        start.code =
            AdvanceProgress(Area(start.area), progressCount, progressTotal) ? int16_t{-108} : int16_t{0};
    }
    return start;
}

// Calls the step for each dirty tile in order, on this thread. The step has to clear the tile's
// dirty flag itself, unlike in WalkDirtyTilesAtOnce, where that is done for a tile without a
// commit.
int16_t CPILayerFilterItem::WalkDirtyTiles(CPILayerView& view, const VRect& rect, bool* computed,
                                           double* progressCount, double* progressTotal, const TileStep& step)
{
    const auto [origin, size, area, allValid, finished, code] =
        StartWalk(view, rect, computed, progressCount, progressTotal);
    if (finished)
        return code;
    const WalkScope scope(*this, *view.GetTileMap());
    VRect tile{};
    int32_t column = 0, row = 0;
    RectFirstTileWithIndex(area, size.h, size.v, origin.h, origin.v, tile, column, row);
    bool more = !VRectIsEmpty(tile);
    while (more) {
        if (!allValid && view.IsTileDirty(column, row)) {
            const int16_t result = step(tile, column, row);
            if (result != 0)
                return result;
            if (computed)
                *computed = true;
        }
        // Valid tiles count as well: of four tiles of 256 by 256 with one dirty, progress still
        // grows by 4 times 65536, the whole area. Asking after each tile means that an abort keeps
        // the tiles finished so far.
        if (AdvanceProgress(Area(tile), progressCount, progressTotal))
            return -108;
        more = RectNextTileWithIndex(area, size.h, size.v, origin.h, origin.v, tile, column, row, true);
    }
    return 0;
}

// Checks the view, its kind and the source before the body runs, so the body may cast and
// dereference freely.
int16_t
CPILayerFilterItem::WithChannelRecords(int32_t id, CPILayerPort* source,
                                       const std::function<int16_t(CPILayerViewPlus& view)>& body) const
{
    CPILayerView* found = nullptr;
    if (const int16_t checked = CheckedView(id, found))
        return checked;
    // A view of another kind has no channel records to keep.
    if (found->GetViewType() != CPILayerViewPlus::kViewType)
        return -108;
    if (!source)
        return -109;
    auto& view = static_cast<CPILayerViewPlus&>(*found);
    // Held until the body returns, so it covers the whole walk, including tiles computed on
    // workers.
    const tvrk::framework::ChannelRecordsLock locked(view);
    return body(view);
}

int16_t CPILayerFilterItem::WalkChannelRecordTilesAtOnce(CPILayerPort* source, const VRect& rect,
                                                         bool* computed, double* progressCount,
                                                         double* progressTotal, int32_t id,
                                                         const ChannelTilePlan& plan)
{
    return WithChannelRecords(id, source, [&](CPILayerViewPlus& view) {
        return WalkDirtyTilesAtOnce(view, rect, computed, progressCount, progressTotal,
                                    [&](const VRect& tile, int32_t column, int32_t row, TileWork& work) {
                                        return plan(view, *source, tile, column, row, work);
                                    });
    });
}

// Asks for at least two workers and for a view whose tiles are the port's own tiles. With view
// tiles of 256 from 0 over port tiles of 256 from 128, neighbouring view tiles would share a port
// tile, and two workers could write to it at the same time.
bool CPILayerFilterItem::CanComputeTilesAtOnce(const CPILayerView& view)
{
    if (StripWorkerCount() < 2 || !view.GetLayerPort())
        return false;
    VPoint origin{}, size{}, portOrigin{}, portSize{};
    view.GetTileOrigin(&origin);
    view.GetTileSize(&size);
    view.GetLayerPort()->GetTileGrid(&portOrigin, &portSize);
    return HostTileGrid(origin, size).SameCells(HostTileGrid(portOrigin, portSize));
}

// Tiles go one at a time unless a derived stage states that its transfers may overlap.
bool CPILayerFilterItem::TransfersTilesAtOnce() const
{
    return false;
}

bool CPILayerFilterItem::FilterTakesTilesAtOnce() const
{
    // With no filter a tile is a plain copy, so there is no filter state for two tiles to disturb.
    return !m_filter || m_filter->CanFilterInBands();
}

// Works in batches of three phases: plan the dirty tiles in order on this thread, compute them on
// the workers, then commit, mark valid and report progress in order on this thread again. Only the
// compute part may run concurrently, so plans and commits can touch shared state without a lock.
int16_t CPILayerFilterItem::WalkDirtyTilesAtOnce(CPILayerView& view, const VRect& rect, bool* computed,
                                                 double* progressCount, double* progressTotal,
                                                 const TilePlan& plan)
{
    const auto [origin, size, area, allValid, finished, code] =
        StartWalk(view, rect, computed, progressCount, progressTotal);
    if (finished)
        return code;
    const WalkScope scope(*this, *view.GetTileMap());
    struct Entry
    {
        VRect tile;
        int32_t column, row;
        bool dirty;
        TileWork work;
    };
    // Whole rows of tiles go at once until they hold at least the dirty tiles a hand-over
    // gives the workers: a row of a narrow view holds fewer tiles than the workers.
    const size_t enough = static_cast<size_t>(std::max(StripWorkerCount(), int32_t{1})) * t_tilesPerWorker;
    std::vector<Entry> rowOfTiles;
    std::vector<int32_t> dirtyOnes;
    VRect tile{};
    int32_t column = 0, row = 0;
    RectFirstTileWithIndex(area, size.h, size.v, origin.h, origin.v, tile, column, row);
    bool more = !VRectIsEmpty(tile);
    while (more) {
        // Rows of tiles: their dirty tiles planned here, in order, until a plan fails.
        rowOfTiles.clear();
        dirtyOnes.clear();
        int16_t planned = 0;
        int32_t thisRow = row;
        // A row once begun is gathered to its end. With 8 workers, 4 tiles per worker and rows of
        // 10 dirty tiles, enough is 32: after three rows 30 tiles are held, a fourth row is begun,
        // and 40 go out together.
        while (more && planned == 0 && (row == thisRow || dirtyOnes.size() < enough)) {
            thisRow = row;
            // The dirty state is recorded once, at planning time, and the later phases rely on
            // this copy.
            Entry entry{tile, column, row, !allValid && view.IsTileDirty(column, row), {}};
            if (entry.dirty)
                planned = plan(tile, column, row, entry.work);
            // The failing tile is not added, but those before it are still computed and committed
            // below before the code is returned, as a walk tile by tile would have done.
            if (planned != 0)
                break;
            // Taken before the push, so the size is the index the entry is about to get. Indices
            // are kept rather than pointers because the vector moves its entries as it grows.
            if (entry.dirty)
                dirtyOnes.push_back(static_cast<int32_t>(rowOfTiles.size()));
            rowOfTiles.push_back(std::move(entry));
            more = RectNextTileWithIndex(area, size.h, size.v, origin.h, origin.v, tile, column, row, true);
        }
        // One slot for each dirty tile, and a call writes just its own slot, so the workers need
        // no lock.
        std::vector<int16_t> results(dirtyOnes.size(), 0);
        double pixels = 0;
        for (const int32_t i : dirtyOnes)
            pixels += Area(rowOfTiles[static_cast<size_t>(i)].tile);
        // Answers 0 even when the tile failed. The code goes into its slot, so the error reported
        // is the first in tile order, not the first in time.
        const std::function<int16_t(int32_t)> compute = [&](int32_t i) -> int16_t {
            Entry& entry = rowOfTiles[static_cast<size_t>(dirtyOnes[static_cast<size_t>(i)])];
            results[static_cast<size_t>(i)] =
                tvrk::AtBoundary("stage tile", -108, [&] { return entry.work.compute(); });
            return 0;
        };
        // Below the minimum the hand-over would cost more than the tiles: in order, here.
        if (pixels >= double(kMinimumTilesAtOncePixels))
            RunEachOnWorkers(static_cast<int32_t>(dirtyOnes.size()), compute);
        else
            for (size_t i = 0; i < dirtyOnes.size(); ++i)
                compute(static_cast<int32_t>(i));
        // Counts dirty entries only, in step with results: if the first tile is valid and the next
        // two are dirty, results 0 and 1 belong to the second and third tile.
        size_t next = 0;
        for (Entry& entry : rowOfTiles) {
            if (entry.dirty) {
                // Ends the walk at the first failed tile. Later tiles of the batch may already be
                // computed, but they are neither committed nor marked valid and will be done
                // again.
                if (const int16_t result = results[next++])
                    return result;
                // A commit takes over the marking too, so that it can leave the tile dirty when it
                // fails.
                if (entry.work.commit)
                    entry.work.commit();
                else
                    view.SetTileDirty(false, entry.column, entry.row);
                if (computed)
                    *computed = true;
            }
            // An abort here gives up the rest of the batch: tiles already computed but not reached
            // by this loop stay dirty.
            if (AdvanceProgress(Area(entry.tile), progressCount, progressTotal))
                return -108;
        }
        if (planned != 0)
            return planned;
    }
    return 0;
}

// The one-at-a-time counterpart of WalkChannelRecordTilesAtOnce; the step must update the records
// and the dirty state of its tile itself.
int16_t CPILayerFilterItem::WalkChannelRecordTiles(CPILayerPort* source, const VRect& rect, bool* computed,
                                                   double* progressCount, double* progressTotal, int32_t id,
                                                   const ChannelTileStep& step)
{
    return WithChannelRecords(id, source, [&](CPILayerViewPlus& view) {
        return WalkDirtyTiles(view, rect, computed, progressCount, progressTotal,
                              [&](const VRect& tile, int32_t column, int32_t row) {
                                  return step(view, *source, tile, column, row);
                              });
    });
}

int16_t CPILayerFilterItem::Finish(int32_t)
{
    return 0;
}

// Views without channel records are passed over and not marked at all, so they need
// SetTileDirtyInAllViews or InvalidateViews instead. SetViewsRectChannelsDirty does the same.
void CPILayerFilterItem::SetViewsTileChannelsDirty(bool dirty, int32_t column, int32_t row,
                                                   const ChannelSelection& selection)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        if (auto* view = AsPlus(m_views->ViewAt(i)))
            view->SetTileChannelsDirty(dirty, column, row, selection);
}

void CPILayerFilterItem::SetViewsRectChannelsDirty(bool dirty, const ChannelSelection& selection,
                                                   const VRect* rect)
{
    for (int32_t i = 0; i < m_views->GetCount(); ++i)
        if (auto* view = AsPlus(m_views->ViewAt(i)))
            view->SetRectChannelsDirty(dirty, selection, rect);
}

int16_t CPILayerFilterItem::TransferTile(CPILayerPort& source, const ChannelSelection& sourceSelection,
                                         CPILayerPort& destination,
                                         const ChannelSelection& destinationSelection,
                                         const VRect& sourceRect, const VRect& tile)
{
    // Only the top left corner of the tile is passed; the extent of the copy comes from
    // sourceRect.
    return CPSLayerProcs::CopyLayerTiles(GetPortsSuite(), GetController(), source, sourceSelection,
                                         destination, destinationSelection, sourceRect, tile.left, tile.top);
}

// True means that the user's abort was seen, not that progress moved. Both pointers are needed for
// counting, but the abort is asked for in either case.
bool CPILayerFilterItem::AdvanceProgress(double pixels, double* progressCount, double* progressTotal)
{
    if (progressCount && progressTotal) {
        *progressCount += pixels;
        StProgressSet(*progressCount, *progressTotal);
    }
    return StTestAbort();
}

void CPILayerFilterItem::SetImageFilter(CImageFilter* filter)
{
    // Swaps the pointer and nothing else: the former filter is not deleted, and tiles computed
    // with it stay valid until the views are invalidated.
    m_filter = filter;
}

int32_t CPILayerFilterItem::GetPreProfileValue() const
{
    return 0;
}

void* CPILayerFilterItem::GetOutputProfile() const
{
    return nullptr;
}

CImageFilter* CPILayerFilterItem::GetImageFilter() const
{
    return m_filter;
}

CPILayerViewCTNR* CPILayerFilterItem::GetViewList() const
{
    return m_views;
}

// An id without a view counts as success, since it has nothing to release; the two methods after
// this one do the same.
int16_t CPILayerFilterItem::ReleaseViewTiles(int32_t id)
{
    CPILayerView* view = m_views->GetView(id);
    return view ? view->ReleaseTiles() : int16_t{0};
}

int16_t CPILayerFilterItem::ReleaseViewChannel(int32_t id, int32_t list, int32_t position)
{
    CPILayerView* view = m_views->GetView(id);
    return view ? view->ReleaseChannel(list, position) : int16_t{0};
}

int16_t CPILayerFilterItem::ReleaseViewRowsAbove(int32_t id, int32_t bottom)
{
    CPILayerView* view = m_views->GetView(id);
    return view ? view->ReleaseRowsAbove(bottom) : int16_t{0};
}

// Refuses to link an id to itself, then asks that the id is in the list and that the held id
// yields a view. LinkView is reached only when all of this holds.
bool CPILayerFilterItem::ShareView(int32_t id, int32_t heldId)
{
    return id != heldId && m_views->IndexOfId(id) >= 0 && m_views->GetView(heldId) != nullptr &&
           m_views->LinkView(id, heldId);
}

void CPILayerFilterItem::SetLayoutFlags(bool sourceInterleaved, bool destinationInterleaved)
{
    // Read only when a filter works from one port to another; the destination flag also serves
    // filtering in place, and plain copies use neither.
    m_sourceInterleaved = sourceInterleaved;
    m_destinationInterleaved = destinationInterleaved;
}

void CPILayerFilterItem::ListenToMessage(int32_t message, void* parameter)
{
    // Other messages go to the base class, while this one is handled here and not passed on.
    if (message != kParametersChanged) {
        CPILayerFilter::ListenToMessage(message, parameter);
        return;
    }
    // The filter gets its parameters before the views are invalidated, so a redraw set off by the
    // invalidation already uses them. The views are marked dirty even without a filter.
    if (m_filter)
        m_filter->SetParameters(parameter);
    InvalidateViews(true, nullptr);
}

// Lets a stage read pixels of its input beyond what the walk hands it: brings the stages before it
// up to date for the rectangle, then copies from the port of the nearest one active in the view.
// It fails with -109 when the stage is in no chain or nothing active precedes it.
int16_t CPILayerFilterItem::PullFromSource(const TImageRect& target, const VRect& rect,
                                           const ChannelSelection& selection, int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilterItem::PullFromSource", -108, [&]() -> int16_t {
        CPILayerFilterCTNR* chain = GetContainer();
        const CPILayerView* view = m_views->GetView(id);
        if (!chain || !view)
            return -109;
        const int32_t index = chain->IndexOfStage(this);
        if (index < 0)
            return -109;
        CPILayerFilter* before = chain->LastActiveStageBefore(index, id);
        if (!before)
            return -109;
        // A selection with mode -1 leaves the mode open, and the view's own mode is used.
        const int32_t mode = selection.mode != -1 ? selection.mode : view->GetMode();
        // A target of kind 3 or more is pulled at its own Depth; a lower kind, such as 2, is
        // pulled at 8.
        const int32_t depth = target.Kind >= 3 ? target.Depth : 8;
        bool changed = false;
        // Has to precede the processing call, which computes into the views this one prepares. The
        // changed flag is not looked at, because the port is read either way.
        int16_t result = chain->PullPixelsBefore(index, rect, rect, selection, mode, view->GetScale(),
                                                 nullptr, depth, &changed, id);
        if (result != 0)
            return result;
        bool computed = false;
        // Null progress pointers keep this nested run from adding to the progress of the walk that
        // may be under way.
        result = chain->ProcessViewRectBefore(index, nullptr, rect, selection, mode, view->GetScale(),
                                              nullptr, &computed, nullptr, nullptr, id);
        if (result != 0)
            return result;
        CPILayerPort* port = before->GetViewPort(id);
        if (!port)
            return -109;
        // Inherited masks read what the source stage's port holds.
        ChannelSelection held = EmptyChannelSelection();
        // Read after the stages have run, so the masks are those of the port as it now stands.
        // They replace inherited masks list by list, and explicit ones stay.
        port->GetChannels(&held);
        ChannelSelection wanted = selection;
        for (int32_t k = 0; k < kChannelListCount; ++k)
            if (wanted.mask[k] == InheritMask)
                wanted.mask[k] = held.mask[k];
        return CPSLayerProcs::ReadPortPixelsTiled(GetPortsSuite(), GetController(), *port, wanted, target,
                                                  rect, 0, 0);
    });
}
