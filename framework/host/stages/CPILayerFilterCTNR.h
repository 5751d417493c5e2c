#pragma once
// A chain of layer filter stages that behaves as one stage. PullPixels prepares the
// views of one id for a request, walking from the last stage back to the first;
// ProcessViewRect first walks back to learn the rectangle each stage must produce, then
// forward so that each stage reads the output of the active stage before it. Only stages
// active in the view take part, only tiles not marked valid are computed, and a stage
// whose view is up to date is skipped until an earlier stage has computed something.
//
// The chain does not own its stages; a stage may sit in several chains and must outlive
// them. Walks hold the stage list's lock, during which AddStage answers -1.
//
// Host thread only.

#include "framework/host/stages/CPILayerFilter.h"
#include "libs/utilities/CList.h"

#include <cstdint>

class CPILayerFilterCTNR : public CPILayerFilter
{
public:
    static constexpr int32_t kFilterType = 0x4C794643; // 'LyFC'

    // Kept for the chain's owner; the chain only stores it.
    struct AuxiliaryRecord
    {
        uint8_t first[16];
        uint8_t second[16];
        uint8_t third[8];
    };
    static_assert(sizeof(AuxiliaryRecord) == 40);

    struct Entry
    {
        CPILayerFilter* stage;
        VRect rect; // what the stage must produce in the current ProcessViewRect
    };
    static_assert(sizeof(Entry) == 24);

    CPILayerFilterCTNR(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                       const ChannelSelection* defaults, const AuxiliaryRecord* record = nullptr);
    ~CPILayerFilterCTNR() override;

    int32_t GetFilterType() const override;
    const ChannelSelection* GetOutputSelection() const override;
    const void* GetAuxiliaryRecord() const override;
    // Each stage in turn; with -2 the first stage draws the id and the others use it.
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
    void SetViewActive(bool active, int32_t id) override;
    void SetActive(bool active) override;
    bool IsViewActive(int32_t id) const override;
    bool IsActive() const override;
    void SetTileSize(VPoint size) override;
    // The last stage active in the view answers: the chain's output is its view.
    CPILayerPort* GetViewPort(int32_t id) const override;
    CBitMap2D* GetViewTileMap(int32_t id) const override;
    int16_t GetOutputColorType() const override;
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    bool IsBusy() const override;
    void SetStageFlag(bool flag) override;
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // A progress total of 0 is first set to the sum of the stages' pixel counts.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    int16_t Finish(int32_t id) override;

    // Null leaves the selection or record as it is.
    virtual void SetDefaultSelection(const ChannelSelection* selection);
    virtual void SetAuxiliaryRecord(const AuxiliaryRecord* record);
    // From: the given stage and every later one, each only when IsActive.
    virtual void SetTileDirtyFrom(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row, int32_t id);
    virtual void SetTileDirtyInAllViewsFrom(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row);
    virtual void SetViewRectDirtyFrom(bool dirty, CPILayerFilter* stage, int32_t id, const VRect* rect);
    virtual void InvalidateViewsFrom(bool dirty, CPILayerFilter* stage, const VRect* rect);
    // After: every later stage, active in the view (id forms) or with IsActive.
    virtual void SetTileDirtyAfter(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row,
                                   int32_t id);
    virtual void SetTileDirtyInAllViewsAfter(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row);
    virtual void SetViewRectDirtyAfter(bool dirty, CPILayerFilter* stage, int32_t id, const VRect* rect);
    // What a stage calls to tell its chain that its output changed.
    virtual void InvalidateViewsAfter(bool dirty, CPILayerFilter* stage, const VRect* rect);
    virtual void SetTileSizeAfter(VPoint size, CPILayerFilter* stage);
    virtual int16_t GetOutputColorTypeFrom(CPILayerFilter* stage) const;
    // Over the stages before index, nearest first; -1 when none answers.
    virtual int16_t GetOutputColorTypeBefore(int32_t index) const;
    virtual bool GetOutputProfileNameFrom(CPILayerFilter* stage, char* text, int32_t capacity) const;
    virtual bool GetOutputProfileNameBefore(int32_t index, char* text, int32_t capacity) const;
    virtual bool GetOutputProfileNameForView(char* text, int32_t capacity, int32_t id) const;
    virtual int32_t GetStageCount() const;
    // The index, or -1 (the stage keeps no container) when the list cannot grow or a
    // walk holds it.
    virtual int32_t AddStage(CPILayerFilter* stage);
    // The removed stage (the caller's again), or null; invalidates the views of every
    // active stage from the removal position on.
    virtual CPILayerFilter* RemoveStage(int32_t index);
    virtual CPILayerFilter* GetStage(int32_t index) const;
    virtual CPILayerFilter* GetNextStage(const CPILayerFilter* stage) const;
    virtual CPILayerFilter* GetPreviousStage(const CPILayerFilter* stage) const;
    virtual void SetStageViewActive(bool active, CPILayerFilter* stage, int32_t id);
    virtual void SetStageActive(bool active, CPILayerFilter* stage);
    virtual void SetStageViewActiveAt(bool active, int32_t index, int32_t id);
    virtual void SetStageActiveAt(bool active, int32_t index);
    virtual bool IsStageViewActiveAt(int32_t index, int32_t id) const;
    virtual bool IsStageActiveAt(int32_t index) const;

    // The position of a stage, or -1.
    int32_t IndexOfStage(const CPILayerFilter* stage) const;
    // The last stage before index that is active in the view, or null.
    CPILayerFilter* LastActiveStageBefore(int32_t index, int32_t id) const;
    // PullPixels and ProcessViewRect over the stages before end only; the second takes
    // the request itself rather than the last one stored. PullPixelsBefore does not
    // store the request.
    int16_t PullPixelsBefore(int32_t end, const VRect& requestRect, const VRect& viewRect,
                             const ChannelSelection& selection, int32_t mode, double scale,
                             const ChannelSelection* defaults, int32_t depth, bool* changed, int32_t id);
    int16_t ProcessViewRectBefore(int32_t end, CPILayerPort* source, const VRect& rect,
                                  const ChannelSelection& selection, int32_t mode, double scale,
                                  const ChannelSelection* defaults, bool* computed, double* progressCount,
                                  double* progressTotal, int32_t id);

    // The rectangle the stage at index had to produce in the last ProcessViewRect.
    VRect GetStageRect(int32_t index) const;

private:
    // The first index a From (inclusive) or After (exclusive) walk visits; past the end
    // for a stage not in the chain.
    int32_t StartAt(const CPILayerFilter* stage, bool after) const;
    Entry EntryAt(int32_t index) const;
    // The call on every stage in order from the index first, the list locked so that no
    // stage goes meanwhile.
    template <class Call> void EachStage(const Call& call, int32_t first = 0);
    // The given defaults when set, else the chain's default selection.
    ChannelSelection DefaultsFor(const ChannelSelection* defaults) const;
    int16_t PullRange(int32_t end, const VRect& requestRect, const VRect& viewRect,
                      const ChannelSelection& selection, int32_t mode, double scale,
                      const ChannelSelection* defaults, int32_t depth, bool* changed, int32_t id);
    int16_t ProcessRange(int32_t end, CPILayerPort* source, const VRect& rect,
                         const ChannelSelection& selection, int32_t mode, double scale,
                         const ChannelSelection* defaults, bool* computed, double* progressCount,
                         double* progressTotal, int32_t id);

    CList m_stages;
    bool m_active = true;
    ChannelSelection m_lastSelection = EmptyChannelSelection();
    VRect m_lastRect{};
    int32_t m_lastMode = -1;
    double m_lastScale = 1.0;
    ChannelSelection m_defaults = EmptyChannelSelection();
    AuxiliaryRecord m_record{};
};
