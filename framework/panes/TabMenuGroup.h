#pragma once
// A tab bar and its menu button wired to each other and handled as one pane; the
// group owns both.

#include "framework/panes/ItemPane.h"

class TabMenuButtonPane;
class TabPane;
class wxControl;

class TabMenuGroup : public ItemPane
{
public:
    TabMenuGroup(wxControl* tabItem, wxControl* buttonItem, int32_t normalPicture, int32_t pressedPicture,
                 int32_t disabledPicture, bool hideWhenEmpty);
    ~TabMenuGroup() override;

    ItemPane* Clone() override;
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    // The bar grows; the button moves down with its lower edge.
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override;

    TabPane* GetTabPane() const { return m_tabPane; }
    TabMenuButtonPane* GetMenuButton() const { return m_menuButton; }

private:
    TabPane* m_tabPane;
    TabMenuButtonPane* m_menuButton;
    bool m_visible = true;
};
