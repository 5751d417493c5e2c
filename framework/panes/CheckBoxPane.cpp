/*
 * Draws a toggle item as a check box and reports each change by the user, unchecking as well as
 * checking.
 */
#include "framework/panes/CheckBoxPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"

CheckBoxPane::CheckBoxPane(wxControl* item, uint8_t checked, void* userData)
    : ToggleItemPane(item, checked, userData)
{
}

CheckBoxPane::~CheckBoxPane() = default;

ItemPane* CheckBoxPane::Clone()
{
    // The copy starts from the item's present state, not from the one this pane was built with,
    // and without user data.
    auto* pane =
        new CheckBoxPane(CloneADMItem(), static_cast<uint8_t>(sADMItem.GetBooleanValue(m_item)), nullptr);
    pane->CopyValues(this);
    return pane;
}

void CheckBoxPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!BeginPanelDraw(drawer))
        return;
    DrawCheckBoxLook(m_item, drawer, LookForItem(m_item, m_pressed != 0));
    EndPanelDraw(drawer);
}

bool CheckBoxPane::ReportsUserChange(uint8_t) const
{
    return true;
}
