#pragma once
// The first stage of the texture view: the texture image of the current panel, or the
// checkerboard when there is none. It owns two sources, the checkerboard
// (CPILayerSquare, source 0) and a reader of the panel's texture file through the shared
// list of image files (CPILayerFileSharedReader, source 1), and is whichever of them is
// active: requests, pixels and views go to the active source, view bookkeeping to both.
//
// The texture is shown for a current panel filled with an image (fill mode 1) in the fill
// display modes when its path is set, the file exists and the reader takes it; in every
// other case the checkerboard, at the current panel's texture resolution. Whenever the
// choice or what it shows changes, the stage broadcasts the active source's repeat
// description (17100) and repeat display settings (17101), which the repeat stage after
// it hears, and invalidates itself and its chain.
//
// Messages heard: 17213 (the current panel), 17404 to 17407 (the current panel's fill
// and texture), 17300, 17301 and 17400 (the model or a panel changed), 17302 to 17304
// (display modes), 17307 to 17309 (the checkerboard's size and colours).
//
// Host thread only.

#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/drapescope/CPILayerSquare.h"

#include <cstdint>
#include <string>

class CDrapescopePanel;
class CPIFileSharedList;

class CPILayerVirtualTexture : public CPILayerFilterItem
{
public:
    // The longest layer name kept; a longer one is stored empty.
    static constexpr size_t kMaxLayerName = 256;

    // The list may be null: then only the checkerboard is shown.
    CPILayerVirtualTexture(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                           CNewDataController* controller);
    ~CPILayerVirtualTexture() override;

    // Views: the first source's id is the one both use.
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
    CPILayerPort* GetViewPort(int32_t id) const override;
    CBitMap2D* GetViewTileMap(int32_t id) const override;
    const ChannelSelection* GetOutputSelection() const override;
    // The layer index the plug-in set (-1 at first).
    int16_t GetOutputColorType() const override;
    // The layer name (empty when text, of capacity + 1 bytes, cannot hold it); true.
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

    void ListenToMessage(int32_t message, void* parameter) override;

    // Source 0 (the checkerboard) or 1 (the texture reader); null for other indexes.
    CPILayerFilterItem* GetSource(int32_t index) const;
    int32_t GetActiveIndex() const { return m_activeIndex; }
    // The active source's repeat description and repeat display settings.
    VRapport GetRepeatInfo() const;
    Repeat GetRepeatDisplay() const;
    void SetLayer(int32_t index, const char* name);

    CPILayerSquare& Square() { return m_square; }
    const CDrapescopePanel* CurrentPanel() const { return m_currentPanel; }
    int16_t GetDisplayMode() const { return m_displayMode; }

private:
    CPILayerFilterItem& Active() const;
    // The call on the square, then on the file reader: the view bookkeeping both keep.
    template <class Call> void BothSources(const Call& call);
    // Picks the source for the current panel and display mode; announces the repeat when
    // the source or what it shows changed (or changed was already set).
    void ChooseSource();

    CPILayerSquare m_square;
    CPILayerFileSharedReader m_file;
    CPIFileSharedList* m_list;
    int32_t m_activeIndex = 0;
    const CDrapescopePanel* m_currentPanel = nullptr;
    int16_t m_displayMode = 1;
    bool m_changed = false;
    bool m_active = true;
    int32_t m_layerIndex = -1;
    std::string m_layerName;
};
