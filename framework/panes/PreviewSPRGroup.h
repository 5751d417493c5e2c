#pragma once
// A complete document preview built from seven dialog items: the preview, its horizontal
// and vertical scroll bars, the zoom field, the two rulers and the box where they meet.
// The group creates and owns the seven panes and wires them so that they follow each
// other without the dialog: the preview tells the zoom field, both bars and both rulers;
// the zoom field and both bars tell the preview. It moves, sizes, shows and hides them as
// one pane, keeping the bars on the right and bottom edges and the zoom field at the
// bottom; the rulers' band can be given to the preview and taken back.

#include "framework/panes/ItemPane.h"
#include "framework/panes/PreviewPaneSet.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPILayerFilterCTNR;
class CPIPixelDisplay;
class CPIPreviewComponentCTNR;
class EditTextZoomPane;
class PreviewPane;
class RuleHPane;
class RuleVPane;
class RulesOriginPane;
class ScrollBarHPane;
class ScrollBarVPane;
class wxControl;

class PreviewSPRGroup : public ItemPane
{
public:
    using Items = PreviewItems;

    // The preview's arguments as PreviewPane takes them; the rulers get the document's
    // width and height, its resolution and rulerUnit.
    PreviewSPRGroup(const Items& items, const VRect& document, const ChannelSelection& viewData,
                    int32_t displayMode, const char* profileName, int32_t documentWidth,
                    int32_t documentHeight, double resolution, const ChannelSelection& tileState,
                    CPIPixelDisplay* colourDrawer, int32_t rulerUnit, CPILayerFilterCTNR* chain,
                    CPIPreviewComponentCTNR* tool);
    ~PreviewSPRGroup() override;
    PreviewSPRGroup(const PreviewSPRGroup&) = delete;
    PreviewSPRGroup& operator=(const PreviewSPRGroup&) = delete;

    ItemPane* Clone() override;
    // The union of the seven panes' bounds, hidden ones too.
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override;

    virtual PreviewPane* GetPreviewPane();
    // With true the rulers show and the preview gives up their band; with false as
    // HideRulers. Nothing happens when the rulers are already as asked.
    virtual void ShowRulers(bool show);
    virtual void HideRulers();

    ScrollBarHPane* GetScrollBarH() const { return m_panes.scrollH; }
    ScrollBarVPane* GetScrollBarV() const { return m_panes.scrollV; }
    EditTextZoomPane* GetZoomField() const { return m_panes.zoom; }
    RuleHPane* GetRulerH() const { return m_panes.rulerH; }
    RuleVPane* GetRulerV() const { return m_panes.rulerV; }
    RulesOriginPane* GetOrigin() const { return m_panes.origin; }
    int32_t GetBandHeight() const { return m_panes.bandHeight; }
    int32_t GetBandWidth() const { return m_panes.bandWidth; }
    bool AreRulersShown() const { return m_panes.rulersShown; }

private:
    bool m_visible = true;
    PreviewPaneSet m_panes;
};
