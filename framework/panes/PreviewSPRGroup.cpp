#include "framework/panes/PreviewSPRGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"

#include <algorithm>

PreviewSPRGroup::PreviewSPRGroup(const Items& items, const VRect& document, const ChannelSelection& viewData,
                                 int32_t displayMode, const char* profileName, int32_t documentWidth,
                                 int32_t documentHeight, double resolution, const ChannelSelection& tileState,
                                 CPIPixelDisplay* colourDrawer, int32_t rulerUnit, CPILayerFilterCTNR* chain,
                                 CPIPreviewComponentCTNR* tool)
    : ItemPane(GetGlobalDataController()),
      m_preview(new PreviewPane(items.preview, document, viewData, displayMode, profileName, documentWidth,
                                documentHeight, resolution, tileState, colourDrawer, chain, tool, nullptr)),
      m_scrollH(new ScrollBarHPane(items.scrollH, nullptr)),
      m_scrollV(new ScrollBarVPane(items.scrollV, nullptr)),
      m_zoom(new EditTextZoomPane(items.zoom, nullptr)),
      m_rulerH(new RuleHPane(items.rulerH, documentWidth, resolution, rulerUnit, nullptr)),
      m_rulerV(new RuleVPane(items.rulerV, documentHeight, resolution, rulerUnit, nullptr)),
      m_origin(new RulesOriginPane(items.origin, nullptr))
{
    _t_ADMRect r{};
    sADMItem.GetLocalRect(m_rulerH->GetItem(), &r);
    m_bandHeight = r.bottom - r.top - 1;
    sADMItem.GetLocalRect(m_rulerV->GetItem(), &r);
    m_bandWidth = r.right - r.left - 1;
    for (CListener* follower :
         std::initializer_list<CListener*>{m_zoom, m_scrollH, m_scrollV, m_rulerH, m_rulerV})
        m_preview->AddListener(follower);
    m_zoom->AddListener(m_preview);
    m_scrollH->AddListener(m_preview);
    m_scrollV->AddListener(m_preview);
}

PreviewSPRGroup::~PreviewSPRGroup()
{
    delete m_preview;
    delete m_scrollH;
    delete m_scrollV;
    delete m_zoom;
    delete m_rulerH;
    delete m_rulerV;
    delete m_origin;
}

template <class Each> void PreviewSPRGroup::ForEachPane(const Each& each)
{
    for (ItemPane* pane : std::initializer_list<ItemPane*>{m_preview, m_scrollH, m_scrollV, m_zoom, m_rulerH,
                                                           m_rulerV, m_origin})
        each(*pane);
}

ItemPane* PreviewSPRGroup::Clone()
{
    const Items items{m_preview->CloneADMItem(), m_scrollH->CloneADMItem(), m_scrollV->CloneADMItem(),
                      m_zoom->CloneADMItem(),    m_rulerH->CloneADMItem(),  m_rulerV->CloneADMItem(),
                      m_origin->CloneADMItem()};
    VRect document{};
    m_preview->GetDocumentRect(document);
    ChannelSelection viewData{}, tileState{};
    m_preview->GetViewDescription(viewData);
    m_preview->GetTileState(tileState);
    char profile[256] = {};
    m_preview->GetProfileName(profile, sizeof profile);
    auto* group = new PreviewSPRGroup(items, document, viewData, m_preview->GetDisplayMode(), profile,
                                      m_preview->GetDocumentWidth(), m_preview->GetDocumentHeight(),
                                      m_preview->GetResolution(), tileState, m_preview->GetColourDrawer(),
                                      m_rulerH->GetUnit(), m_preview->GetChain(), m_preview->GetTool());
    group->m_visible = m_visible;
    return group;
}

void PreviewSPRGroup::GetBounds(PaneRect& bounds)
{
    m_preview->GetBounds(bounds);
    ForEachPane([&](ItemPane& pane) {
        PaneRect r{};
        pane.GetBounds(r);
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
    });
}

void PreviewSPRGroup::MoveBy(int32_t dh, int32_t dv)
{
    ForEachPane([&](ItemPane& pane) { pane.MoveBy(dh, dv); });
}

void PreviewSPRGroup::ResizeBy(int32_t dw, int32_t dh)
{
    m_preview->ResizeBy(dw, dh);
    m_scrollH->ResizeBy(dw, 0);
    m_scrollH->MoveBy(0, dh);
    m_scrollV->ResizeBy(0, dh);
    m_scrollV->MoveBy(dw, 0);
    m_zoom->MoveBy(0, dh);
    m_rulerH->ResizeBy(dw, 0);
    m_rulerV->ResizeBy(0, dh);
}

void PreviewSPRGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect before{}, after{};
    m_preview->GetBounds(before);
    m_preview->MoveTo(h, v);
    m_preview->GetBounds(after);
    const int32_t dh = after.left - before.left, dv = after.top - before.top;
    for (ItemPane* pane :
         std::initializer_list<ItemPane*>{m_scrollH, m_scrollV, m_zoom, m_rulerH, m_rulerV, m_origin})
        pane->MoveBy(dh, dv);
}

void PreviewSPRGroup::SizeTo(int32_t width, int32_t height)
{
    PaneRect bounds{};
    GetBounds(bounds);
    ResizeBy(width - (bounds.right - bounds.left), height - (bounds.bottom - bounds.top));
}

void PreviewSPRGroup::Show(bool show)
{
    ForEachPane([&](ItemPane& pane) { pane.Show(show); });
    m_visible = show;
}

void PreviewSPRGroup::Hide()
{
    ForEachPane([](ItemPane& pane) { pane.Hide(); });
    m_visible = false;
}

bool PreviewSPRGroup::IsVisible()
{
    return m_visible;
}

PreviewPane* PreviewSPRGroup::GetPreviewPane()
{
    return m_preview;
}

void PreviewSPRGroup::ShowRulers(bool show)
{
    if (!show) {
        HideRulers();
        return;
    }
    // Shown twice, the preview would shift and shrink twice.
    if (m_rulersShown)
        return;
    m_rulersShown = true;
    m_preview->MoveBy(m_bandWidth, m_bandHeight);
    m_preview->ResizeBy(-m_bandWidth, -m_bandHeight);
    m_rulerH->Show(true);
    m_rulerV->Show(true);
    m_origin->Show(true);
}

void PreviewSPRGroup::HideRulers()
{
    if (!m_rulersShown)
        return;
    m_rulersShown = false;
    m_rulerH->Hide();
    m_rulerV->Hide();
    m_origin->Hide();
    m_preview->MoveBy(-m_bandWidth, -m_bandHeight);
    m_preview->ResizeBy(m_bandWidth, m_bandHeight);
}
