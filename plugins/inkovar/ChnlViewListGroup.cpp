/*
 * Joins the channel list and its scroll bar into one group and keeps the list's filler pointed at
 * the model's entries. Either control may be absent from the dialog, so each step tests for its
 * pane. The group holds plain pointers to panes it owns itself, which sets the order of teardown.
 */
#include "plugins/inkovar/ChnlViewListGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ScrollBarVPane.h"
#include "plugins/inkovar/CChnlViewItem.h"

namespace {

constexpr uint32_t kPanelBackground = 1;
constexpr uint32_t kPanelText = 29;
constexpr uint32_t kPanelSelection = 10;
constexpr uint32_t kPanelLine = 14;

} // namespace

void ChnlViewContainerPane::SetModel(CContainerMarked* model)
{
    // The base goes first because PointFillerAtEntries reads the model back through GetModel().
    ViewContainerPaneDD::SetModel(model);
    PointFillerAtEntries();
}

void ChnlViewContainerPane::SetSources(CContainerMarked* model, CLayout* layout, CLayoutFillData* filler)
{
    ViewContainerPaneDD::SetSources(model, layout, filler);
    PointFillerAtEntries();
}

void ChnlViewContainerPane::PointFillerAtEntries()
{
    // A null model or one of another type leaves the filler's source as it was.
    if (auto* marked = dynamic_cast<NVectorMarked*>(GetModel()))
        if (CLayoutFillData* filler = GetFiller())
            filler->SetSource(marked->GetVector());
}

ChnlViewListGroup::ChnlViewListGroup(BaseADMDialog* dialog, const Record& record, int32_t scrollBarItem)
    : GroupPane(dialog)
{
    wxDialog* window = dialog ? dialog->GetDialog() : nullptr;
    // Without a dialog window or the item, m_list stays null and the group works without it.
    if (wxControl* item = window ? sADMDialog.GetItem(window, record.listItem) : nullptr) {
        m_list = std::make_unique<ChnlViewContainerPane>(item, record.controller, record.marks, record.layout,
                                                         record.filler, nullptr);
        const GlobalsADMItem globals;
        m_list->SetBackgroundColor(*GetPanelColor(kPanelBackground));
        m_list->SetCellColor(*GetPanelColor(kPanelBackground));
        m_list->SetContentColor(*GetPanelColor(kPanelText));
        m_list->SetSelectionColor(*GetPanelColor(kPanelSelection));
        m_list->SetGridColor(*GetPanelColor(kPanelLine));
    }
    if (wxControl* item = window ? sADMDialog.GetItem(window, scrollBarItem) : nullptr)
        m_scrollBar = std::make_unique<ScrollBarVPane>(item, nullptr);
    // Each pane hears the other, so they are linked only when both exist.
    if (m_list && m_scrollBar) {
        m_list->AddListener(m_scrollBar.get());
        m_scrollBar->AddListener(m_list.get());
    }
    if (m_list) {
        AddPane(m_list.get());
        // Runs after the listeners are joined, so that a message sent from here can reach the
        // scroll bar.
        m_list->Init();
    }
    if (m_scrollBar)
        AddPane(m_scrollBar.get());
}

ChnlViewListGroup::~ChnlViewListGroup()
{
    // Panes leave the group before they are destroyed, or it would be left with dangling pointers.
    if (m_list)
        RemovePane(m_list.get());
    if (m_scrollBar)
        RemovePane(m_scrollBar.get());
    m_scrollBar.reset();
    m_list.reset();
}

void ChnlViewListGroup::ResizeBy(int32_t dw, int32_t dh)
{
    if (m_list)
        m_list->ResizeBy(dw, dh);
    // Growing by 20 and 10 moves the bar 20 to the right and makes it 10 taller; its width is
    // fixed.
    if (m_scrollBar) {
        m_scrollBar->MoveBy(dw, 0);
        m_scrollBar->ResizeBy(0, dh);
    }
    // Read after the resize, which may have changed it; 0 without a list. Listeners get the
    // address of a local, so they must not keep it.
    int32_t position = m_list ? m_list->GetScrollV() : 0;
    BroadcastMessage(kScrolledV, &position);
}
