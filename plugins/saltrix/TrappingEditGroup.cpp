/*
 * Joins the list, the scroll bar and the tolerance group into one group on construction, takes
 * them out again on destruction and passes height changes on to them; each may be absent, so every
 * step tests its pointer.
 */
#include "plugins/saltrix/TrappingEditGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/ScrollBarVPane.h"
#include "plugins/saltrix/TrappingParamsViewGroup.h"
#include "plugins/saltrix/TrappingViewContainerPane.h"

TrappingEditGroup::TrappingEditGroup(BaseADMDialog* dialog, const Items& items,
                                     TrappingViewContainerPane* list, TrappingParamsViewGroup* tolerance)
    : GroupPane(dialog, items.frame), m_list(list), m_tolerance(tolerance)
{
    // The frame went to the base class and the scroll bar gets a pane below, so neither id is
    // added here.
    for (int32_t id : {items.logo, items.version, items.ok, items.cancel, items.make, items.documentName})
        AddItemID(id);
    // With no dialog, window or bar item, m_scrollBar stays null and the list goes unlinked.
    if (wxControl* bar = dialog && dialog->GetDialog()
                             ? sADMDialog.GetItem(dialog->GetDialog(), items.scrollBar)
                             : nullptr)
        m_scrollBar = std::make_unique<ScrollBarVPane>(bar, nullptr);
    if (m_list)
        AddPane(m_list);
    if (m_scrollBar)
        AddPane(m_scrollBar.get());
    if (m_tolerance)
        AddPane(m_tolerance);
    if (m_list && m_scrollBar) {
        m_list->AddListener(m_scrollBar.get());
        m_scrollBar->AddListener(m_list);
    }
}

TrappingEditGroup::~TrappingEditGroup()
{
    // The members go before the group's lists do.
    if (m_scrollBar)
        RemovePane(m_scrollBar.get());
    if (m_list)
        RemovePane(m_list);
    if (m_tolerance)
        RemovePane(m_tolerance);
}

void TrappingEditGroup::ResizeBy(int32_t, int32_t dh)
{
    // A dh of 40 makes both 40 taller and moves the tolerance group down 40; -40 reverses this,
    // with no minimum height kept here.
    if (m_list)
        m_list->ResizeBy(0, dh);
    if (m_scrollBar)
        m_scrollBar->ResizeBy(0, dh);
    if (m_tolerance)
        m_tolerance->MoveBy(0, dh);
}
