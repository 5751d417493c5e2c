/*
 * Keeps a popup's list selection in step with its messages and reports choices. SelectIndex serves
 * three sources: the stored initial index, a quiet select message and a chosen message. Broadcast
 * follows only a chosen message that named an entry, or a change made by the user. The initial
 * index is applied late, by Init or by the pre-selection notification, and m_pendingSelection
 * marks that it is still owed.
 */
#include "framework/panes/PopupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

// An initial index of 3 sets the pending flag to 1 until the first selection; 0 or a negative
// index leaves it at 0, so Draw forces no Init.
PopupPane::PopupPane(wxControl* item, int32_t initialIndex, void* userData)
    : ItemADMPane(item, userData), m_pendingSelection(initialIndex > 0 ? 1 : 0), m_initialIndex(initialIndex)
{
}

PopupPane::~PopupPane() = default;

ItemPane* PopupPane::Clone()
{
    auto* pane = new PopupPane(CloneADMItem(), m_initialIndex, nullptr);
    pane->CopyValues(this);
    return pane;
}

bool PopupPane::SelectIndex(int32_t index)
{
    jovADMListSuite lists;
    jovADMList* list = sADMItem.GetList(m_item);
    // With 4 entries, the indices -1 and 4 both fail here and leave the item's enabled state as it
    // was.
    if (!list || index < 0 || index >= lists.NumberOfEntries(list))
        return false;
    jovADMEntrySuite().Select(lists.IndexEntry(list, index), 1);
    sADMItem.Enable(m_item, 1);
    return true;
}

int32_t PopupPane::Init()
{
    SelectIndex(m_initialIndex);
    m_pendingSelection = 0;
    return 0;
}

void PopupPane::Draw(NDrawer* drawer)
{
    if (m_pendingSelection)
        Init();
    if (!BeginPanelDraw(drawer))
        return;
    DrawPopupLook(m_item, drawer, LookForItem(m_item, m_pressed != 0));
    EndPanelDraw(drawer);
}

bool PopupPane::Track(jovADMTracker* tracker)
{
    // A disabled item takes the event without updating m_pressed, so no press look can start.
    if (!sADMItem.IsEnabled(m_item))
        return true;
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void PopupPane::Notify(jovADMNotifier* notifier)
{
    if (m_pendingSelection && IsPreSelection(notifier)) {
        m_pendingSelection = 0;
        SelectIndex(m_initialIndex);
    }
    if (IsUserChanged(notifier))
        if (jovADMList* list = sADMItem.GetList(m_item))
            if (jovADMEntry* active = jovADMListSuite().GetActiveEntry(list))
                Broadcast(jovADMEntrySuite().GetIndex(active));
}

void PopupPane::ListenToMessage(int32_t message, void* parameter)
{
    // Other messages carry other parameters, often shorter than an index: only the
    // popup's own are read.
    if (!parameter || (message != m_selectMessage && message != m_chosenMessage))
        return;
    const int32_t index = *static_cast<const int32_t*>(parameter);
    // An index that names no entry selects nothing and is not reported.
    if (message == m_selectMessage)
        SelectIndex(index);
    if (message == m_chosenMessage && SelectIndex(index))
        Broadcast(index);
}

void PopupPane::Broadcast(int32_t index)
{
    // The address of the parameter goes out, so a listener has to read the index during the call.
    BroadcastQuietly(m_chosenMessage, &index);
}

void PopupPane::LoadEntries() {}

void PopupPane::CopyValues(PopupPane* source)
{
    m_chosenMessage = source->m_chosenMessage;
    m_selectMessage = source->m_selectMessage;
    CopyPopupEntries(m_item, source->m_item);
    m_initialIndex = source->m_initialIndex;
}

void PopupPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_chosenMessage, oldMessage, newMessage);
    RenumberMessage(m_selectMessage, oldMessage, newMessage);
}
