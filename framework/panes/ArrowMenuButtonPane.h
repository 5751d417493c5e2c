#pragma once
// A menu button that shows only a small right-pointing arrow (with a one-pixel
// relief line along its upper edges) and, when asked, a frame; reports the chosen
// entry with 18201. Option panes of other dialogs derive from it.

#include "framework/panes/ItemADMPane.h"

class ArrowMenuButtonPane : public ItemADMPane
{
public:
    ArrowMenuButtonPane(wxControl* item, void* userData, bool enableAtInit, bool framed);
    ~ArrowMenuButtonPane() override;

    // The clone is enabled and framed whatever this pane is.
    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    // Only the user's choice is handled: it is broadcast; every other notification
    // is dropped.
    void Notify(jovADMNotifier* notifier) override;

    virtual void Broadcast(int32_t index);

private:
    uint8_t m_firstTime = 1;
    uint8_t m_enableAtInit = 1;
    uint8_t m_pressed = 0;
    uint8_t m_framed = 0;
};
