#pragma once
// The ordinary layer filter stage: a list of views, one per client of the stage's
// output, and an optional image filter that computes the output from the input tile by
// tile. ProcessViewRect brings the tiles of a view that are not marked valid up to
// date, each through the image filter (in place when DescribeSource answers no source,
// else from the input port); a stage without an image filter copies its source and
// leaves a tile without a source as it is.
//
// Messages heard: kParametersChanged hands its data to the image filter's
// SetParameters and invalidates every view; kInvalidateViews as the base.

#include "framework/host/stages/CPILayerFilter.h"
#include "framework/host/stages/CPILayerViewCTNR.h"
#include "libs/geometric/TImageRect.h"

#include <functional>

class CImageFilter;
class CPILayerViewPlus;

class CPILayerFilterItem : public CPILayerFilter
{
public:
    static constexpr int32_t kFilterType = 0x4C79466C; // 'LyFl'
    // The dirty tiles a walk whose tiles are computed at once hands over together, per
    // worker: every worker waits for the last tile of a hand-over before its tiles are
    // committed and the walk goes on, so the more tiles each takes, the less of its time is
    // that wait (at two a worker it was about a quarter, at eight under a tenth). Passes
    // that step over an image a few rows at a time step by as many.
    static constexpr int64_t kTilesAtOncePerWorker = 8;

    // The image filter (may be null) stays the caller's.
    CPILayerFilterItem(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                       CImageFilter* filter);
    ~CPILayerFilterItem() override;

    int32_t GetFilterType() const override;
    int32_t AddView(CListener* listener, int32_t id) override;
    void DeleteView(int32_t id) override;
    bool HasView(int32_t id) const override;
    void PurgeView(int32_t id) override;
    void BroadcastViewChanged(int32_t id, bool flag) override;
    void SetTileDirty(bool dirty, int32_t column, int32_t row, int32_t id) override;
    void SetTileDirtyInAllViews(bool dirty, int32_t column, int32_t row) override;
    void SetViewRectDirty(bool dirty, int32_t id, const VRect* rect) override;
    void InvalidateViews(bool dirty, const VRect* rect) override;
    bool IsViewTileDirty(int32_t column, int32_t row, int32_t id) const override;
    bool ViewNeedsRect(int32_t id, const VRect* rect) const override;
    void AddViewChannels(const ChannelSelection& selection) override;
    void RemoveViewChannels(const ChannelSelection& selection) override;
    // A true flag also makes the stage active; false leaves the stage's flag.
    void SetViewActive(bool active, int32_t id) override;
    void SetActive(bool active) override;
    bool IsViewActive(int32_t id) const override;
    bool IsActive() const override;
    void SetTileSize(VPoint size) override;
    CPILayerPort* GetViewPort(int32_t id) const override;
    CBitMap2D* GetViewTileMap(int32_t id) const override;
    int16_t GetOutputColorType() const override;
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    int16_t Finish(int32_t id) override;

    virtual void SetViewsTileChannelsDirty(bool dirty, int32_t column, int32_t row,
                                           const ChannelSelection& selection);
    virtual void SetViewsRectChannelsDirty(bool dirty, const ChannelSelection& selection, const VRect* rect);
    virtual void* GetOutputProfile() const;
    virtual CImageFilter* GetImageFilter() const;
    virtual CPILayerViewCTNR* GetViewList() const;
    // From now on the view of id shows the pixels of the view heldId, so that what the
    // stage made for one client serves another; deleting id leaves heldId alone. False,
    // nothing changed, when either view is missing or the link would close a cycle.
    bool ShareView(int32_t id, int32_t heldId);
    // The view's tiles give their storage back and are dirty again (see
    // CPILayerView::ReleaseTiles); 0 for a missing view.
    int16_t ReleaseViewTiles(int32_t id);
    // The storage of the view's channel at position in a list given back, every tile of
    // the view dirty (see CPILayerView::ReleaseChannel); 0 for a missing view.
    int16_t ReleaseViewChannel(int32_t id, int32_t list, int32_t position);
    // The view's rows of tiles above row bottom cleared and dirty (see
    // CPILayerView::ReleaseRowsAbove); 0 for a missing view.
    int16_t ReleaseViewRowsAbove(int32_t id, int32_t bottom);
    bool IsSourceInterleaved() const { return m_sourceInterleaved; }
    bool IsDestinationInterleaved() const { return m_destinationInterleaved; }

    // The pixels the stages before this one in its chain deliver for rect, read into the
    // caller's record (the rectangle's top-left at the record's data origin). The
    // request's masks equal to InheritMask take the source stage's view masks; mode,
    // scale and depth are this stage's view's. The owner chain prepares and processes
    // only the stages before this one, under view id. The transfer's status, or -109
    // without an owner chain, an active stage before this one or a view.
    virtual int16_t PullFromSource(const TImageRect& target, const VRect& rect,
                                   const ChannelSelection& selection, int32_t id);
    // What a stage that keeps extra colour channels ahead of its ink channels tells the
    // coloration stage after it; 0 for every other stage.
    virtual int32_t GetPreProfileValue() const;

    void ListenToMessage(int32_t message, void* parameter) override;

    // The layout flags handed to the transfers for the input and output buffers.
    void SetLayoutFlags(bool sourceInterleaved, bool destinationInterleaved);

protected:
    // The view with the id (as the view list answered it) takes the stage's activity and
    // tile size; the id is handed back. Every way of adding a view ends here.
    int32_t AdoptView(int32_t id);
    // Adds pixels to the progress count and reports it (when both are given): true when
    // the user asked to cancel.
    static bool AdvanceProgress(double pixels, double* progressCount, double* progressTotal);
    // Replaces the image filter (null: none); it stays the caller's.
    void SetImageFilter(CImageFilter* filter);
    // One tile of a stage without an image filter whose source is not empty: a copy of
    // the source area into the tile.
    virtual int16_t TransferTile(CPILayerPort& source, const ChannelSelection& sourceSelection,
                                 CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                 const VRect& sourceRect, const VRect& tile);

    // The request of a stage that needs of its source exactly the pixels it makes, for
    // any view: the rectangle as given, its area as the pixel count (0 when empty), the
    // scale as given and an empty selection for the stage to fill in.
    static void DescribeSameArea(VRect* sourceRect, ChannelSelection* sourceSelection, double* sourceScale,
                                 double* pixelCount, const VRect& rect, double scale);
    // The request of a stage that makes its pixels without a source: no rectangle, an
    // empty selection and mode of -1, the rectangle's area as the pixel count and the
    // scale as given.
    static void DescribeNoSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                                 double* sourceScale, double* pixelCount, const VRect& rect, double scale);
    // The view the id names, or null. area is rect aligned outward to whole tiles of the
    // view's grid and clipped to the view; pixelCount its width times height.
    CPILayerView* AlignToView(int32_t id, const VRect& rect, VRect* area, double* pixelCount) const;
    // What a stage answers for a view (or a part of one) that holds no pixels to fill.
    static constexpr int16_t kEmptyViewErr = -2036;
    // The view the id names, for a stage about to fill it: 0 with view set; -109 when
    // there is none, kEmptyViewErr when it is empty or has no port (view stays null).
    int16_t CheckedView(int32_t id, CPILayerView*& view) const;
    // CheckedView with rect aligned to the view as AlignToView does.
    int16_t CheckedView(int32_t id, const VRect& rect, CPILayerView*& view, VRect* area,
                        double* pixelCount) const;
    // One step of a tile walk: brings the tile (grid column and row) up to date; 0 or the
    // code that ends the walk.
    using TileStep = std::function<int16_t(const VRect& tile, int32_t column, int32_t row)>;
    // The tile loop of ProcessViewRect: the rectangle widened to whole tiles and clipped to
    // the view, walked row by row with the stage busy and the tile map locked; step runs on
    // every tile the map does not mark valid, progress goes after each tile and a cancel
    // ends the walk with -108. computed tells whether a step ran.
    int16_t WalkDirtyTiles(CPILayerView& view, const VRect& rect, bool* computed, double* progressCount,
                           double* progressTotal, const TileStep& step);
    // One step of the walk of a stage whose views keep per-channel tile records.
    using ChannelTileStep = std::function<int16_t(CPILayerViewPlus& view, CPILayerPort& source,
                                                  const VRect& tile, int32_t column, int32_t row)>;
    // ProcessViewRect of such a stage: the view the id names (-109 when there is none,
    // -2036 when it is empty or has no port, -108 when it is not a view with channel
    // records, as AddView makes them), the source (-109 when null), the view's records
    // locked for the walk and step on every tile WalkDirtyTiles reaches.
    int16_t WalkChannelRecordTiles(CPILayerPort* source, const VRect& rect, bool* computed,
                                   double* progressCount, double* progressTotal, int32_t id,
                                   const ChannelTileStep& step);

    // A tile of a walk whose tiles are computed at once: compute runs on any thread and
    // touches only the tile's own pixels (no records, no host questions), commit runs on
    // the calling thread once compute has succeeded and marks the records (left empty, the
    // tile is marked valid).
    struct TileWork
    {
        std::function<int16_t()> compute;
        std::function<void()> commit;
    };
    // Fills in the work of a dirty tile on the calling thread (it may read the records);
    // 0 or the code that ends the walk.
    using ChannelTilePlan =
        std::function<int16_t(CPILayerViewPlus& view, CPILayerPort& source, const VRect& tile, int32_t column,
                              int32_t row, TileWork& work)>;
    // WalkChannelRecordTiles with the dirty tiles of each row of tiles (of as many whole
    // rows as it takes to hold eight dirty tiles a worker, one in turns) computed
    // at once on the band threads (RunEachOnWorkers), then, in walk order on this thread,
    // committed with progress after each tile and a cancel ending the walk with -108, as
    // one tile at a time does. A failing tile ends the walk with its code, every tile before it
    // committed and none after (those stay dirty, to be computed again).
    int16_t WalkChannelRecordTilesAtOnce(CPILayerPort* source, const VRect& rect, bool* computed,
                                         double* progressCount, double* progressTotal, int32_t id,
                                         const ChannelTilePlan& plan);
    // The same walk over a view without channel records: plan fills in each dirty tile's
    // work, and commit marks the tile valid.
    // Rows of dirty tiles of fewer pixels than kMinimumTilesAtOncePixels are computed in
    // order on the calling thread.
    using TilePlan = std::function<int16_t(const VRect& tile, int32_t column, int32_t row, TileWork& work)>;
    static constexpr int64_t kMinimumTilesAtOncePixels = 64 * 64;
    int16_t WalkDirtyTilesAtOnce(CPILayerView& view, const VRect& rect, bool* computed, double* progressCount,
                                 double* progressTotal, const TilePlan& plan);
    // Whether the view's tiles can be computed at once at all: more than one band thread
    // and the view's tiles the very cells of its port's, so that no two tiles write into
    // one tile of the port.
    static bool CanComputeTilesAtOnce(const CPILayerView& view);
    // Whether ProcessViewRect may compute this stage's dirty tiles at once, each tile's
    // transfer on a band thread (DescribeSource staying on the calling thread): only a
    // stage whose tile transfer reads and writes nothing but the tile's own pixels says
    // so. False here.
    virtual bool TransfersTilesAtOnce() const;
    // Whether the stage's filter takes its tiles in turn (CImageFilter::FiltersTilesInTurn):
    // ProcessViewRect then computes a row of dirty tiles at once, each tile's transfer in
    // a turn of the filter on a band thread, and commits the turns in walk order on the
    // calling thread before marking each tile valid.
    bool FiltersTilesInTurn() const;
    // What a stage of the ordinary tile transfer (its filter from the source or in place,
    // or a copy) answers there when its DescribeSource only describes: its filter, if
    // any, takes several tiles at once as it takes bands.
    bool FilterTakesTilesAtOnce() const;

private:
    // What a tile asks of the source, as this stage's DescribeSource answers it.
    struct TileSource
    {
        VRect rect{};
        ChannelSelection selection = EmptyChannelSelection();
    };
    int16_t DescribeTile(CPILayerView& view, int32_t id, const VRect& tile, const ChannelSelection& defaults,
                         TileSource& wanted);
    // The tile's transfer from what DescribeTile answered.
    int16_t TransferDescribedTile(CPILayerView& view, CPILayerPort* source, const VRect& tile,
                                  const TileSource& wanted);
    int16_t ProcessTile(CPILayerView& view, int32_t id, CPILayerPort* source, const VRect& tile,
                        const ChannelSelection& defaults);
    int16_t WalkTilesInTurn(CPILayerView& view, int32_t id, CPILayerPort* source, const VRect& rect,
                            const ChannelSelection& reference, bool* computed, double* progressCount,
                            double* progressTotal);
    // The start of a tile walk over rect: the view's grid and the area widened to whole
    // tiles, or, where nothing is to be walked (an empty area; all tiles valid and no
    // progress to report tile by tile), finished with the walk's code.
    struct WalkStart
    {
        VPoint origin{}, size{};
        VRect area{};
        bool allValid = false;
        bool finished = false;
        int16_t code = 0;
    };
    static WalkStart StartWalk(CPILayerView& view, const VRect& rect, bool* computed, double* progressCount,
                               double* progressTotal);
    // body over the plus view the id names, its records locked, or the code of
    // WalkChannelRecordTiles when there is no such view or no source.
    int16_t WithChannelRecords(int32_t id, CPILayerPort* source,
                               const std::function<int16_t(CPILayerViewPlus& view)>& body) const;

    CImageFilter* m_filter;
    VPoint m_tileSize{0, 0};
    bool m_active = true;
    bool m_sourceInterleaved = false;
    bool m_destinationInterleaved = false;
    CPILayerViewCTNR* m_views;
};
