/*
 * Fills a popup from channel names and reports which entry is chosen. A user's choice arrives
 * through Notify and an owner's through ListenToMessage; both end in Broadcast with the entry's
 * index. The popup's list is the only store of the names, so the channel vector is not needed
 * after SetChannels returns.
 */
#include "framework/panes/PopupChannelsPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

PopupChannelsPane::PopupChannelsPane(wxControl* item, const std::vector<PopupChannelRecord>* channels,
                                     void* userData)
    : PopupPane(item, 0, userData)
{
    // During construction this virtual call runs this class's version, even when the object is of
    // a derived class.
    SetChannels(channels);
}

PopupChannelsPane::~PopupChannelsPane() = default;

ItemPane* PopupChannelsPane::Clone()
{
    // A null channel list leaves the new popup unfilled; its entries then come from this popup's
    // list through CopyEntries.
    auto* pane = new PopupChannelsPane(CloneADMItem(), nullptr, nullptr);
    pane->CopyEntries(this);
    return pane;
}

void PopupChannelsPane::SetChannels(const std::vector<PopupChannelRecord>* channels)
{
    if (channels)
        AppendPopupEntriesFromChannels(m_item, *channels);
}

void PopupChannelsPane::CopyEntries(PopupChannelsPane* source)
{
    CopyPopupEntries(m_item, source->m_item);
    sADMItem.Enable(m_item, 1);
}

void PopupChannelsPane::Broadcast(int32_t index)
{
    // Always the chosen-entry number, whatever the owner renumbered.
    BroadcastQuietly(kPaneEntryChosen, &index);
}

void PopupChannelsPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier))
        if (jovADMList* list = sADMItem.GetList(m_item))
            if (jovADMEntry* active = jovADMListSuite().GetActiveEntry(list))
                Broadcast(jovADMEntrySuite().GetIndex(active));
}

void PopupChannelsPane::ListenToMessage(int32_t message, void* parameter)
{
    // The select message ends here and is not passed on to ItemPane, unlike all other messages.
    if (message != m_selectMessage) {
        ItemPane::ListenToMessage(message, parameter);
        return;
    }
    if (!parameter)
        return;
    const int32_t index = *static_cast<const int32_t*>(parameter);
    jovADMList* list = sADMItem.GetList(m_item);
    jovADMListSuite lists;
    // An index that names no entry selects and reports nothing.
    if (!list || index < 0 || index >= lists.NumberOfEntries(list))
        return;
    jovADMEntrySuite().Select(lists.IndexEntry(list, index), 1);
    Broadcast(index);
}
