#pragma once
// What check boxes and radio buttons share: the checked state lives in the item,
// the pane follows the mouse for its pressed look, reports user changes with its
// changed message and obeys its set (quiet) and changed (set and report) messages.

#include "framework/panes/ItemADMPane.h"

class ToggleItemPane : public ItemADMPane
{
public:
    ToggleItemPane(wxControl* item, uint8_t checked, void* userData);
    ~ToggleItemPane() override;

    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void Broadcast(uint8_t checked);
    virtual void CopyValues(ToggleItemPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

protected:
    // Whether a user change that leaves the item with this state is reported.
    virtual bool ReportsUserChange(uint8_t checked) const = 0;

    uint8_t m_firstTime = 1;
    uint8_t m_pressed = 0;
    int32_t m_changedMessage = kPaneCheckedChanged;
    int32_t m_setMessage = kPaneSetCheckedQuietly;
};
