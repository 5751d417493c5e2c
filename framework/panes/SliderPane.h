#pragma once
// A slider drawn in the panel look (track and pointer thumb); reports every value
// the user moves it to, intermediate steps included, and obeys the value, limit,
// enable, move and resize messages.

#include "framework/panes/IntValueMessages.h"
#include "framework/panes/ItemADMPane.h"

class SliderPane : public ItemADMPane
{
public:
    SliderPane(wxControl* item, void* userData);
    ~SliderPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void Broadcast(int32_t value);
    virtual void CopyValues(SliderPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    void DrawEnabled(NDrawer* drawer);
    void DrawDisabled(NDrawer* drawer);

protected:
    uint8_t m_firstTime = 1;
    IntValueMessages m_messages;
};
