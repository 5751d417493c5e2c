#pragma once
// The menu button of a tab bar: shows the current tab's menu and sends its choices
// to the current tab's pane, which it takes on as a listener whenever the bar says
// which pane is current.

#include "framework/panes/PictureMenuButtonPane.h"

class TabMenuButtonPane : public PictureMenuButtonPane
{
public:
    TabMenuButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture, int32_t disabledPicture,
                      bool hideWhenEmpty);
    ~TabMenuButtonPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void SetMenuID(int32_t id) override;
    void LoadMenuFromStrings(int16_t first, int16_t last) override;

    virtual void CopyValues(TabMenuButtonPane* other);
    virtual bool GetHideWhenEmpty();

    ItemPane* GetListeningPane() const { return m_listeningPane; }

private:
    bool m_hideWhenEmpty = false;
    ItemPane* m_listeningPane = nullptr;
    int32_t m_tabPaneMessage = kPaneTabPane;
};
