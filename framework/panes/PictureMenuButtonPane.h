#pragma once
// A button that shows a picture of the plug-in and opens its menu list; reports
// the chosen entry with 18201 and fills its menu from a range of plug-in strings.
// Its two message numbers are fixed.

#include "framework/panes/ItemADMPane.h"

class PictureMenuButtonPane : public ItemADMPane
{
public:
    PictureMenuButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                          int32_t disabledPicture, void* userData, bool enabled, bool framed);
    ~PictureMenuButtonPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void Broadcast(int32_t index);
    virtual void CopyValues(PictureMenuButtonPane* source);
    virtual void GetPictureIDs(int32_t* normal, int32_t* pressed, int32_t* disabled);
    virtual void SetMenuID(int32_t id);
    // Replaces the entries by the strings first .. last ("-" a separator); both 0
    // leaves the menu empty.
    virtual void LoadMenuFromStrings(int16_t first, int16_t last);

protected:
    uint8_t m_firstTime = 1;
    uint8_t m_initialEnabled = 1;
    uint8_t m_pressed = 0;
    int32_t m_normalPicture = 0;
    int32_t m_pressedPicture = 0;
    int32_t m_disabledPicture = 0;
    uint8_t m_framed = 0;
    int32_t m_setMenuIDMessage = kPaneSetMenuID;
    int32_t m_fillMenuMessage = kPaneFillMenu;
};
