/*
 * Draws a radio button from its pressed state and lets only a change to checked count as
 * reportable. When the choice moves from one button to another, the newly checked one answers true
 * and the other false.
 */
#include "framework/panes/RadioButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"

RadioButtonPane::RadioButtonPane(wxControl* item, uint8_t checked, void* userData)
    : ToggleItemPane(item, checked, userData)
{
}

RadioButtonPane::~RadioButtonPane() = default;

ItemPane* RadioButtonPane::Clone()
{
    // The checked state is read from this item and passed to the constructor; CopyValues runs
    // afterwards.
    auto* pane =
        new RadioButtonPane(CloneADMItem(), static_cast<uint8_t>(sADMItem.GetBooleanValue(m_item)), nullptr);
    pane->CopyValues(this);
    return pane;
}

void RadioButtonPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!BeginPanelDraw(drawer))
        return;
    DrawRadioButtonLook(m_item, drawer, LookForItem(m_item, m_pressed != 0));
    EndPanelDraw(drawer);
}

bool RadioButtonPane::ReportsUserChange(uint8_t checked) const
{
    return checked != 0;
}
