#pragma once
// An integer edit field that speaks the slider's message set, so an edit field and a
// slider renumbered to the same numbers keep each other in step. Drawing and tracking
// are the dialog manager's.

#include "framework/panes/IntValueMessages.h"
#include "framework/panes/ItemADMPane.h"

class EditTextIntValuePane : public ItemADMPane
{
public:
    EditTextIntValuePane(wxControl* item, void* userData);
    ~EditTextIntValuePane() override;

    ItemPane* Clone() override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void Broadcast(int32_t value);
    virtual void CopyValues(EditTextIntValuePane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

private:
    uint8_t m_firstTime = 1;
    IntValueMessages m_messages;
};
