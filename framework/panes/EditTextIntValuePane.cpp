/*
 * Keeps an integer field of a dialog in step with other panes. A user's change and an incoming
 * message that calls for a report both end in Broadcast, which sends the value under the
 * setAndReport number.
 */
#include "framework/panes/EditTextIntValuePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CompactEntry.h"

EditTextIntValuePane::EditTextIntValuePane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    sADMItem.SetUnits(m_item, ADMUnits(0));
    sADMItem.ShowUnits(m_item, 0);
    sADMItem.SetIntValue(m_item, 0);
    MakeEntryCompact(m_item);
}

EditTextIntValuePane::~EditTextIntValuePane() = default;

ItemPane* EditTextIntValuePane::Clone()
{
    auto* pane = new EditTextIntValuePane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

void EditTextIntValuePane::Notify(jovADMNotifier* notifier)
{
    // The first pre-selection takes the activation away once; a clone starts with its own flag and
    // does the same.
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier))
        Broadcast(sADMItem.GetIntValue(m_item));
    BaseADMItem::Notify(notifier);
}

void EditTextIntValuePane::ListenToMessage(int32_t message, void* parameter)
{
    int32_t value = 0;
    // Obey fills in the value and tells whether it has to be reported.
    if (m_messages.Obey(*this, m_item, message, parameter, value))
        Broadcast(value);
}

void EditTextIntValuePane::Broadcast(int32_t value)
{
    BroadcastQuietly(m_messages.setAndReport, &value);
}

void EditTextIntValuePane::CopyValues(EditTextIntValuePane* source)
{
    m_messages = source->m_messages;
}

void EditTextIntValuePane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    m_messages.Change(oldMessage, newMessage);
}
