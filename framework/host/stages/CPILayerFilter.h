#pragma once
// The interface of a layer filter stage, shared by every stage and by the chain that
// behaves as one stage: views keyed by id (one per client picture of the stage's
// output), tile marks, activation, and the three steps of a render: DescribeSource (what
// the stage needs of the stage before it), PullPixels (prepare the views for a request)
// and ProcessViewRect (bring the tiles of a rectangle up to date).
//
// View ids: -2 asks for a fresh id, -1 means every view where an operation accepts it
// and failure as a result. Results are 16-bit host codes: 0, a failing call's code,
// -109 for an id without a view, -108 for any other failure.
//
// The order of the virtual operations is the stage interface every stage implements;
// stages add theirs after it.
//
// Messages heard: kInvalidateViews (the first data byte is the dirty flag) invalidates
// every view.
//
// Host thread only. Transfers split tiles into bands on worker threads and wait for
// them; no stage state is touched meanwhile.

#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CBitMap2D;
class CPILayerFilterCTNR;
class CPILayerPort;

class CPILayerFilter : public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kFilterType = 0x4C794162; // 'LyAb'
    static constexpr int32_t kInvalidateViews = 18220;
    static constexpr int32_t kParametersChanged = 18221;
    static constexpr int32_t kFreshView = -2;
    static constexpr int32_t kAllViews = -1;

    CPILayerFilter(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    CPILayerFilter(const CPILayerFilter&) = delete;
    CPILayerFilter& operator=(const CPILayerFilter&) = delete;
    ~CPILayerFilter() override;

    virtual int32_t GetFilterType() const;
    virtual const PSChannelPortsSuite3* GetPortsSuite() const;
    virtual CNewDataController* GetController() const;
    // The selection the stage delivers, or null when it does not decide it.
    virtual const ChannelSelection* GetOutputSelection() const;
    virtual const void* GetAuxiliaryRecord() const;
    // The id used (a fresh one for -2), or -1.
    virtual int32_t AddView(CListener* listener, int32_t id) = 0;
    virtual void DeleteView(int32_t id) = 0;
    virtual bool HasView(int32_t id) const = 0;
    virtual void PurgeView(int32_t id) = 0;
    virtual void BroadcastViewChanged(int32_t id, bool flag) = 0;
    virtual void SetTileDirty(bool dirty, int32_t column, int32_t row, int32_t id) = 0;
    virtual void SetTileDirtyInAllViews(bool dirty, int32_t column, int32_t row) = 0;
    // Null is the whole view.
    virtual void SetViewRectDirty(bool dirty, int32_t id, const VRect* rect) = 0;
    virtual void InvalidateViews(bool dirty, const VRect* rect) = 0;
    virtual bool IsViewTileDirty(int32_t column, int32_t row, int32_t id) const = 0;
    virtual bool ViewNeedsRect(int32_t id, const VRect* rect) const = 0;
    virtual void AddViewChannels(const ChannelSelection& selection) = 0;
    virtual void RemoveViewChannels(const ChannelSelection& selection) = 0;
    virtual void SetViewActive(bool active, int32_t id) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsViewActive(int32_t id) const = 0;
    virtual bool IsActive() const = 0;
    virtual void SetTileSize(VPoint size) = 0;
    virtual CPILayerPort* GetViewPort(int32_t id) const = 0;
    virtual CBitMap2D* GetViewTileMap(int32_t id) const = 0;
    // -1 for none.
    virtual int16_t GetOutputColorType() const = 0;
    virtual bool GetOutputProfileName(char* text, int32_t capacity) const = 0;
    virtual bool IsBusy() const;
    virtual void SetBusy(bool busy);
    virtual CPILayerFilterCTNR* GetContainer() const;
    virtual void SetContainer(CPILayerFilterCTNR* container);
    virtual void* GetFilterData() const;
    virtual void SetFilterData(void* data);
    virtual void SetStageFlag(bool flag);
    // What the stage needs of the stage before it to produce rect in the view.
    virtual int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                                   double* sourceScale, double* pixelCount, const VRect& rect,
                                   const ChannelSelection& selection, int32_t mode, double scale,
                                   const ChannelSelection& defaults, int32_t id) = 0;
    virtual int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) = 0;
    // Prepares the view for a request; changed tells whether its tiles were invalidated.
    // Null defaults: the stage's or chain's own.
    virtual int16_t PullPixels(const VRect& requestRect, const VRect& viewRect,
                               const ChannelSelection& selection, int32_t mode, double scale,
                               const ChannelSelection* defaults, int32_t depth, bool* changed,
                               int32_t id) = 0;
    // Brings the view's tiles over rect up to date; source is the input port (or null).
    // Progress counts pixels; both pointers may be null.
    virtual int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                                    bool* computed, double* progressCount, double* progressTotal,
                                    int32_t id) = 0;
    virtual int16_t Finish(int32_t id) = 0;
    // One tile per call over area: an empty cursor starts at the first tile, otherwise it
    // moves on; tiles already valid are passed over. The cursor is left on the processed
    // tile, or all zero when the area is done. -109 without a view port.
    virtual int16_t ProcessNextDirtyTile(const VRect& area, VRect* cursor, const ChannelSelection* defaults,
                                         int32_t id);
    // Moves exactly one tile and processes it when it is dirty; -108 without a view port.
    virtual int16_t ProcessNextTile(const VRect& area, VRect* cursor, const ChannelSelection* defaults,
                                    int32_t id);

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    // The tile under the cursor, with progress of its own.
    int16_t ProcessCursor(const VRect& cursor, const ChannelSelection* defaults, int32_t id);
    // Moves the cursor to the first (empty cursor) or next tile of area on the port's
    // grid; all zero past the last. Answers the tile's column and row.
    static bool StepCursor(const CPILayerPort& port, const VRect& area, VRect& cursor, int32_t& column,
                           int32_t& row);

    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
    CPILayerFilterCTNR* m_container = nullptr;
    int32_t m_busy = 0;
};
