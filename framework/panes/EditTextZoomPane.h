#pragma once
// The zoom field of a preview: a numeric text field showing the zoom in percent (limits
// 0.2 and 1600, three decimals). A typed zoom is reported as 18001 with zoom = value / 100;
// every zoom announced with 18001 is shown. An emptied or unreadable field reports
// nothing and shows the last zoom again, so no zoom outside the limits leaves it.

#include "framework/panes/ItemADMPane.h"

class EditTextZoomPane : public ItemADMPane
{
public:
    EditTextZoomPane(wxControl* item, void* userData);
    ~EditTextZoomPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    uint8_t m_firstTime = 1;
    double m_zoom = 1.0; // the zoom shown last
};
