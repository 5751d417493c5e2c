/*
 * Presents the panes of a document preview as one pane by forwarding each layout call to the panes
 * in a PreviewPaneSet. The constructor creates and links them, and the destructor deletes them.
 * Moves reach all panes alike, while a resize is shared out by each pane's place around the
 * preview. The group has no dialog item of its own, so it keeps its visibility in a flag.
 */
#include "framework/panes/PreviewSPRGroup.h"

#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"

#include <algorithm>

// PreviewArguments is filled by position, so the values must stay in the order of its fields. If
// Create throws, this destructor does not run, which is why Create deletes the panes it has made.
PreviewSPRGroup::PreviewSPRGroup(const Items& items, const VRect& document, const ChannelSelection& viewData,
                                 int32_t displayMode, const char* profileName, int32_t documentWidth,
                                 int32_t documentHeight, double resolution, const ChannelSelection& tileState,
                                 CPIPixelDisplay* colourDrawer, int32_t rulerUnit, CPILayerFilterCTNR* chain,
                                 CPIPreviewComponentCTNR* tool)
    : ItemPane(GetGlobalDataController()),
      m_panes(PreviewPaneSet::Create(
          items, PreviewArguments{document, viewData, displayMode, profileName, documentWidth, documentHeight,
                                  resolution, tileState, colourDrawer, rulerUnit, chain, tool}))
{
    m_panes.Link();
}

PreviewSPRGroup::~PreviewSPRGroup()
{
    m_panes.DeleteAll();
}

ItemPane* PreviewSPRGroup::Clone()
{
    PreviewPane* source = m_panes.preview;
    const Items items{source->CloneADMItem(),          m_panes.scrollH->CloneADMItem(),
                      m_panes.scrollV->CloneADMItem(), m_panes.zoom->CloneADMItem(),
                      m_panes.rulerH->CloneADMItem(),  m_panes.rulerV->CloneADMItem(),
                      m_panes.origin->CloneADMItem()};
    VRect document{};
    source->GetDocumentRect(document);
    ChannelSelection viewData{}, tileState{};
    source->GetViewDescription(viewData);
    source->GetTileState(tileState);
    // As large as the pane's own name buffer, so a name stored there fits with its zero.
    char profile[256] = {};
    source->GetProfileName(profile, sizeof profile);
    auto* group = new PreviewSPRGroup(items, document, viewData, source->GetDisplayMode(), profile,
                                      source->GetDocumentWidth(), source->GetDocumentHeight(),
                                      source->GetResolution(), tileState, source->GetColourDrawer(),
                                      m_panes.rulerH->GetUnit(), source->GetChain(), source->GetTool());
    group->m_visible = m_visible;
    return group;
}

void PreviewSPRGroup::GetBounds(PaneRect& bounds)
{
    // Starting from a real pane matters: a zeroed rectangle would stretch the union to the point
    // (0, 0).
    m_panes.preview->GetBounds(bounds);
    for (ItemPane* pane : m_panes.All()) {
        PaneRect r{};
        pane->GetBounds(r);
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
    }
}

void PreviewSPRGroup::MoveBy(int32_t dh, int32_t dv)
{
    for (ItemPane* pane : m_panes.All())
        pane->MoveBy(dh, dv);
}

// The preview takes the whole change, each bar and ruler grows only along its length, and the bars
// and zoom field shift to stay at the edges. For (10, 5) the horizontal bar widens by 10 and drops
// by 5; the origin box stays put.
void PreviewSPRGroup::ResizeBy(int32_t dw, int32_t dh)
{
    m_panes.preview->ResizeBy(dw, dh);
    m_panes.scrollH->ResizeBy(dw, 0);
    m_panes.scrollH->MoveBy(0, dh);
    m_panes.scrollV->ResizeBy(0, dh);
    m_panes.scrollV->MoveBy(dw, 0);
    m_panes.zoom->MoveBy(0, dh);
    m_panes.rulerH->ResizeBy(dw, 0);
    m_panes.rulerV->ResizeBy(0, dh);
}

void PreviewSPRGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect before{}, after{};
    m_panes.preview->GetBounds(before);
    m_panes.preview->MoveTo(h, v);
    m_panes.preview->GetBounds(after);
    // The others follow the distance the preview really moved, so the arrangement holds even if it
    // did not land exactly on (h, v).
    const int32_t dh = after.left - before.left, dv = after.top - before.top;
    for (ItemPane* pane : m_panes.All())
        if (pane != m_panes.preview)
            pane->MoveBy(dh, dv);
}

void PreviewSPRGroup::SizeTo(int32_t width, int32_t height)
{
    PaneRect bounds{};
    GetBounds(bounds);
    // The size asked for is that of the union: with bounds 300 wide, a width of 320 resizes by 20.
    ResizeBy(width - (bounds.right - bounds.left), height - (bounds.bottom - bounds.top));
}

void PreviewSPRGroup::Show(bool show)
{
    for (ItemPane* pane : m_panes.All())
        pane->Show(show);
    m_visible = show;
}

void PreviewSPRGroup::Hide()
{
    for (ItemPane* pane : m_panes.All())
        pane->Hide();
    m_visible = false;
}

bool PreviewSPRGroup::IsVisible()
{
    return m_visible;
}

PreviewPane* PreviewSPRGroup::GetPreviewPane()
{
    return m_panes.preview;
}

void PreviewSPRGroup::ShowRulers(bool show)
{
    if (show)
        m_panes.TakeRulerBandFromPreview();
    else
        m_panes.GiveRulerBandToPreview();
}

void PreviewSPRGroup::HideRulers()
{
    m_panes.GiveRulerBandToPreview();
}
