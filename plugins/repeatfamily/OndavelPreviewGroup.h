#pragma once
// The repeat preview: the framework's preview group (preview, scroll bars, zoom field,
// rulers) with an information text and the channel menu in the bar under the preview.
// Both follow the group: they move with it, stay under the preview when it grows, and
// show and hide with it. The preview pane and the information text hear the menu's
// choices; the dialog adds the filter stages that do.

#include "framework/panes/PreviewSPRGroup.h"

#include <cstdint>
#include <string>
#include <vector>

class OndavelPrewOptionsPane;
class StaticTextPane;

class OndavelPreviewGroup : public PreviewSPRGroup
{
public:
    OndavelPreviewGroup(const Items& items, wxControl* infoItem, wxControl* optionsItem,
                        const std::vector<std::string>& channelNames, int32_t initialEntry,
                        const VRect& document, const ChannelSelection& viewData, int32_t mode,
                        const char* profileName, int32_t documentWidth, int32_t documentHeight,
                        double resolution, const ChannelSelection& tileState, CPIPixelDisplay* colourDrawer,
                        int32_t rulerUnit, CPILayerFilterCTNR* chain, CPIPreviewComponentCTNR* tool);
    ~OndavelPreviewGroup() override;

    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void Show(bool show) override;
    void Hide() override;

    StaticTextPane* GetInfoText() const { return m_infoText; }
    OndavelPrewOptionsPane* GetOptionsPane() const { return m_optionsPane; }

private:
    template <class Each> void ForBoth(const Each& each);
    StaticTextPane* m_infoText;
    OndavelPrewOptionsPane* m_optionsPane;
};
