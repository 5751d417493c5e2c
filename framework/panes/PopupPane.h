#pragma once
// A popup menu drawn in the panel look. The chosen entry lives in the item's list;
// the pane selects its initial entry once and reports user choices.

#include "framework/panes/ItemADMPane.h"

class PopupPane : public ItemADMPane
{
public:
    PopupPane(wxControl* item, int32_t initialIndex, void* userData);
    ~PopupPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void Broadcast(int32_t index);
    // Fills the entry list; subclasses override it.
    virtual void LoadEntries();
    virtual void CopyValues(PopupPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

protected:
    // Selects the entry and enables the item when the index names an entry.
    bool SelectIndex(int32_t index);

    uint8_t m_pendingSelection = 0;
    int32_t m_initialIndex = 0;
    uint8_t m_pressed = 0;
    int32_t m_chosenMessage = kPaneEntryChosen;
    int32_t m_selectMessage = kPaneSelectEntryQuietly;
};
