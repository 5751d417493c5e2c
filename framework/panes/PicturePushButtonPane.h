#pragma once
// A push button that shows a picture of the plug-in (normal, pressed and disabled
// ids), on the panel button face when it has the button style.

#include "framework/panes/PushButtonPane.h"

class PicturePushButtonPane : public PushButtonPane
{
public:
    PicturePushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                          int32_t disabledPicture, void* userData, bool enabled, bool buttonStyle);
    ~PicturePushButtonPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;

    virtual void CopyValues(PicturePushButtonPane* source);

protected:
    uint8_t m_initialEnabled = 1;
    int32_t m_normalPicture = 0;
    int32_t m_pressedPicture = 0;
    int32_t m_disabledPicture = 0;
    uint8_t m_buttonStyle = 0;
};
