/*
 * Serves as the menu button of a tab bar by following the bar's current pane and menu. The tab
 * pane message replaces the one listener this button tracks, so menu choices go to the pane of the
 * current tab. With the hide flag set, the button starts hidden and appears when a menu that isn't
 * empty is set.
 */
#include "framework/panes/TabMenuButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

TabMenuButtonPane::TabMenuButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                     int32_t disabledPicture, bool hideWhenEmpty)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, true),
      m_hideWhenEmpty(hideWhenEmpty)
{
    if (hideWhenEmpty)
        sADMItem.Show(m_item, 0);
}

// The broadcaster part lets go of the listening pane.
TabMenuButtonPane::~TabMenuButtonPane() = default;

ItemPane* TabMenuButtonPane::Clone()
{
    auto* pane = new TabMenuButtonPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture,
                                       m_hideWhenEmpty);
    // The listening pane is not copied; the clone has none until a tab pane message reaches it.
    pane->CopyValues(this);
    return pane;
}

void TabMenuButtonPane::CopyValues(TabMenuButtonPane* other)
{
    PictureMenuButtonPane::CopyValues(other);
    m_hideWhenEmpty = other->m_hideWhenEmpty;
}

bool TabMenuButtonPane::GetHideWhenEmpty()
{
    return m_hideWhenEmpty;
}

void TabMenuButtonPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_tabPaneMessage) {
        // A pane deleted meanwhile has already left our listeners.
        if (HasListener(m_listeningPane))
            RemoveListener(m_listeningPane);
        // A null parameter means the current tab has no pane, and the button then tracks no
        // listener.
        m_listeningPane = static_cast<ItemPane*>(parameter);
        if (m_listeningPane)
            AddListener(m_listeningPane);
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

void TabMenuButtonPane::SetMenuID(int32_t id)
{
    if (!m_hideWhenEmpty) {
        PictureMenuButtonPane::SetMenuID(id);
        return;
    }
    // With the flag set, an ID of 0 only hides the button and does not reach the base class.
    if (id != 0) {
        PictureMenuButtonPane::SetMenuID(id);
        sADMItem.Show(m_item, 1);
    } else
        sADMItem.Show(m_item, 0);
}

void TabMenuButtonPane::LoadMenuFromStrings(int16_t first, int16_t last)
{
    if (!m_hideWhenEmpty) {
        PictureMenuButtonPane::LoadMenuFromStrings(first, last);
        return;
    }
    // Only the pair 0, 0 counts as no menu; 0 to 5 is loaded and shown.
    if (first != 0 || last != 0) {
        PictureMenuButtonPane::LoadMenuFromStrings(first, last);
        sADMItem.Show(m_item, 1);
    } else
        sADMItem.Show(m_item, 0);
}

void TabMenuButtonPane::Draw(NDrawer* drawer)
{
    // The picture button's look without its frame: it sits on the tab bar's strip.
    const uint8_t framed = m_framed;
    // The base class reads this field while drawing, so it is cleared for that call only and then
    // put back.
    m_framed = 0;
    PictureMenuButtonPane::Draw(drawer);
    m_framed = framed;
    m_pressed = 0;
}
