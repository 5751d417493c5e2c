#pragma once
// A push button drawn in the panel look; reports clicks with its clicked message.

#include "framework/panes/ItemADMPane.h"

class PushButtonPane : public ItemADMPane
{
public:
    PushButtonPane(wxControl* item, void* userData);
    ~PushButtonPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;

    virtual void Broadcast();
    virtual void CopyValues(PushButtonPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

protected:
    uint8_t m_firstTime = 1;
    uint8_t m_pressed = 0;
    int32_t m_clickedMessage = kPaneClicked;
};
