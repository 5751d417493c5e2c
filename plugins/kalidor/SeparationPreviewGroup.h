#pragma once
// One of the separation editor's two previews: the framework's preview group (preview,
// scroll bars, zoom field, rulers) with the options menu under it. Index 0 starts on the
// source image, index 1 on the separated colours; each keeps its mode in the preferences
// ("Interface.OriginalPreviewMode", default 0, and "Interface.SeparationPreviewMode",
// default 4), read when the group is made and written when it is destroyed, so a
// cancelled run keeps the modes too. The two colour-selection modes switch the preview
// pane's display flag on, the other modes switch it off.

#include "framework/panes/PreviewSPRGroup.h"

#include <cstdint>

class SeparationPrewOptionsPane;

class SeparationPreviewGroup : public PreviewSPRGroup
{
public:
    // The base group's items and arguments, the options item and the preview's index.
    SeparationPreviewGroup(const Items& items, wxControl* optionsItem, int32_t index, const VRect& document,
                           const ChannelSelection& viewData, int32_t displayMode, const char* profileName,
                           int32_t documentWidth, int32_t documentHeight, double resolution,
                           const ChannelSelection& tileState, CPIPixelDisplay* colourDrawer,
                           int32_t rulerUnit, CPILayerFilterCTNR* chain, CPIPreviewComponentCTNR* tool);
    ~SeparationPreviewGroup() override;

    // The options pane follows: it moves with the group, stays under the preview's bottom
    // edge when the group grows, and shows and hides with it.
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void Show(bool show) override;
    void Hide() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    int32_t GetIndex() const { return m_index; }
    SeparationPrewOptionsPane* GetOptions() const { return m_options; }

    // The preference key of a preview's mode and its default.
    static const char* ModePreferenceKey(int32_t index);
    static int32_t StoredMode(int32_t index);

private:
    int32_t m_index;
    SeparationPrewOptionsPane* m_options;
};
