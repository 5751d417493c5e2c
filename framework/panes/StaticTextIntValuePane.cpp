/*
 * Turns a static text into a number display by giving its item whole-number formatting and
 * pointing the inherited third message field at the set-value message. The listener then reads an
 * integer through the parameter, while drawing stays with the base class, which shows the item's
 * text.
 */
#include "framework/panes/StaticTextIntValuePane.h"

#include "framework/host/module/ADMSuiteObjects.h"

StaticTextIntValuePane::StaticTextIntValuePane(wxControl* item, ADMFont font, ADMJustify justify, bool framed,
                                               void* userData)
    : StaticTextPane(item, font, justify, framed, userData)
{
    sADMItem.SetUnits(m_item, ADMUnits(0));
    sADMItem.ShowUnits(m_item, 0);
    sADMItem.SetPrecision(m_item, 0);
    sADMItem.SetFloatValue(m_item, 0);
    // The third message field sets the value instead of the text.
    m_setTextMessage = kPaneSetValueQuietly;
}

StaticTextIntValuePane::~StaticTextIntValuePane() = default;

ItemPane* StaticTextIntValuePane::Clone()
{
    auto* pane = new StaticTextIntValuePane(CloneADMItem(), ADMFont(2), ADMJustify(0), false, nullptr);
    pane->CopyValues(this);
    return pane;
}

void StaticTextIntValuePane::ListenToMessage(int32_t message, void* parameter)
{
    // Both the geometry messages and the value are read through the pointer, so a null one ends
    // here.
    if (!parameter)
        return;
    FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage);
    if (message == m_setTextMessage)
        sADMItem.SetIntValue(m_item, *static_cast<const int32_t*>(parameter));
}

// The parameter type differs from the base class's CopyValues, so this one hides it instead of
// overriding it.
void StaticTextIntValuePane::CopyValues(StaticTextIntValuePane* source)
{
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_setTextMessage = source->m_setTextMessage;
}

void StaticTextIntValuePane::SetUnits(int32_t units)
{
    sADMItem.SetUnits(m_item, ADMUnits(units));
    // Units of 0 also hide the units.
    sADMItem.ShowUnits(m_item, units != 0 ? 1 : 0);
}
