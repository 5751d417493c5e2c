#pragma once
// A push button drawn with three pictures of the plug-in (normal, pressed, disabled) at
// one pixel inside its item and, when framed, a one-pixel frame in the panel line
// colour. A click broadcasts its message (18150 unless replaced). The repeat plug-ins
// draw their detection button with it.

#include "framework/panes/ItemADMPane.h"

class IconPushButtonPane : public ItemADMPane
{
public:
    IconPushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                       int32_t disabledPicture, void* userData, bool enabled, bool framed);
    ~IconPushButtonPane() override;

    // A new icon button on a copy of the item, with the same pictures, enabled state,
    // frame and message.
    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;

    virtual void Broadcast();
    virtual void CopyValues(IconPushButtonPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    // The picture the state draws: disabled, else pressed while pressed, else normal.
    int32_t CurrentPicture() const;
    int32_t GetMessage() const { return m_message; }
    bool IsFramed() const { return m_framed != 0; }

protected:
    uint8_t m_firstDraw = 1;
    uint8_t m_initiallyEnabled = 1;
    int32_t m_normalPicture = 0;
    int32_t m_pressedPicture = 0;
    int32_t m_disabledPicture = 0;
    uint8_t m_framed = 0;
    uint8_t m_pressed = 0;
    int32_t m_message = 18150;
};
