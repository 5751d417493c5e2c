/*
 * Ties a two-state dialog item to the pane message system in both directions. A user's change
 * reaches Notify, which reads the new state back from the item and broadcasts it if the derived
 * class agrees. A message from another pane goes through ListenToMessage, which writes the state
 * into the item and, for the changed message, passes it on as well.
 */
#include "framework/panes/ToggleItemPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"

ToggleItemPane::ToggleItemPane(wxControl* item, uint8_t checked, void* userData) : ItemADMPane(item, userData)
{
    sADMItem.SetBooleanValue(m_item, checked);
    // The toolkit draws the label itself, in its own dark text colour unless told
    // otherwise: on a dark panel that label would vanish.
    sADMItem.SetItemForegroundColour(m_item, *GetPanelColor(29));
    sADMItem.SetItemBackgroundColour(m_item, *GetPanelColor(1));
}

ToggleItemPane::~ToggleItemPane() = default;

bool ToggleItemPane::Track(jovADMTracker* tracker)
{
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void ToggleItemPane::Notify(jovADMNotifier* notifier)
{
    // The item is deactivated once, at the first pre-selection notification; m_firstTime then
    // stays 0.
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier)) {
        const uint8_t checked = sADMItem.GetBooleanValue(m_item) ? 1 : 0;
        if (ReportsUserChange(checked))
            Broadcast(checked);
    }
}

void ToggleItemPane::ListenToMessage(int32_t message, void* parameter)
{
    // Both messages carry a pointer to one state byte, so a message without a parameter has
    // nothing to apply.
    if (!parameter)
        return;
    const uint8_t checked = *static_cast<const uint8_t*>(parameter);
    if (message == m_setMessage)
        sADMItem.SetBooleanValue(m_item, checked);
    if (message == m_changedMessage) {
        sADMItem.SetBooleanValue(m_item, checked);
        Broadcast(checked);
    }
}

void ToggleItemPane::Broadcast(uint8_t checked)
{
    // Listeners get the address of this call's own parameter and must read the byte before they
    // return.
    BroadcastQuietly(m_changedMessage, &checked);
}

void ToggleItemPane::CopyValues(ToggleItemPane* source)
{
    m_changedMessage = source->m_changedMessage;
    m_setMessage = source->m_setMessage;
}

void ToggleItemPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_changedMessage, oldMessage, newMessage);
    RenumberMessage(m_setMessage, oldMessage, newMessage);
}
