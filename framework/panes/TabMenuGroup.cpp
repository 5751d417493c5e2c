/*
 * Joins a tab bar and a menu button so that they move, show and clone as one pane. The bar tells
 * the button which tab is current, and the button sends its broadcasts back to the bar. Geometry
 * is that of the bar, with the button following by the same distances.
 */
#include "framework/panes/TabMenuGroup.h"

#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/TabMenuButtonPane.h"
#include "framework/panes/TabPane.h"

TabMenuGroup::TabMenuGroup(wxControl* tabItem, wxControl* buttonItem, int32_t normalPicture,
                           int32_t pressedPicture, int32_t disabledPicture, bool hideWhenEmpty)
    : ItemPane(GetGlobalDataController()), m_tabPane(new TabPane(tabItem, hideWhenEmpty)),
      m_menuButton(
          new TabMenuButtonPane(buttonItem, normalPicture, pressedPicture, disabledPicture, hideWhenEmpty))
{
    m_tabPane->SetMenuButton(m_menuButton);
    m_tabPane->AddListener(m_menuButton);
    m_menuButton->AddListener(m_tabPane);
}

TabMenuGroup::~TabMenuGroup()
{
    // Both links are cut while both panes still exist; only then is either deleted.
    m_tabPane->RemoveListener(m_menuButton);
    m_menuButton->RemoveListener(m_tabPane);
    delete m_menuButton;
    delete m_tabPane;
}

ItemPane* TabMenuGroup::Clone()
{
    int32_t normal = 0, pressed = 0, disabled = 0;
    m_menuButton->GetPictureIDs(&normal, &pressed, &disabled);
    wxControl* tabItem = m_tabPane->CloneADMItem();
    wxControl* buttonItem = m_menuButton->CloneADMItem();
    // Only items, pictures and the hide flag go into the clone; its bar starts with no tabs.
    auto* group =
        new TabMenuGroup(tabItem, buttonItem, normal, pressed, disabled, m_menuButton->GetHideWhenEmpty());
    group->m_visible = m_visible;
    return group;
}

void TabMenuGroup::GetBounds(PaneRect& bounds)
{
    m_tabPane->GetBounds(bounds);
}

void TabMenuGroup::MoveBy(int32_t dh, int32_t dv)
{
    m_tabPane->MoveBy(dh, dv);
    m_menuButton->MoveBy(dh, dv);
}

void TabMenuGroup::ResizeBy(int32_t dw, int32_t dh)
{
    m_tabPane->ResizeBy(dw, dh);
    m_menuButton->MoveBy(0, dh);
}

void TabMenuGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect before{};
    m_tabPane->GetBounds(before);
    m_tabPane->MoveTo(h, v);
    PaneRect after{};
    m_tabPane->GetBounds(after);
    // The button moves by the distance the bar really moved: from (10, 10) to (30, 15) it goes 20
    // across and 5 down, keeping its place on the bar.
    m_menuButton->MoveBy(after.left - before.left, after.top - before.top);
}

void TabMenuGroup::SizeTo(int32_t width, int32_t height)
{
    PaneRect r{};
    GetBounds(r);
    // Going from 200 by 100 to 250 by 80 becomes ResizeBy(50, -20), which also lifts the button by
    // 20.
    ResizeBy(width - (r.right - r.left), height - (r.bottom - r.top));
}

void TabMenuGroup::Show(bool show)
{
    m_tabPane->Show(show);
    m_menuButton->Show(show);
    m_visible = show;
}

void TabMenuGroup::Hide()
{
    m_tabPane->Hide();
    m_menuButton->Hide();
    m_visible = false;
}

bool TabMenuGroup::IsVisible()
{
    // This is the state last set through the group; an item hidden for want of tabs or a menu does
    // not change it.
    return m_visible;
}
