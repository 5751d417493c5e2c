#pragma once
// An owner-drawn tab bar on one dialog item: up to 32 tabs, each showing its own
// pane while current and broadcasting its value when it becomes current. A mouse-up
// on another tab selects it.

#include "framework/panes/ItemADMPane.h"
#include "framework/panes/TabPaneInfo.h"

class TabMenuButtonPane;

class TabPane : public ItemADMPane
{
public:
    TabPane(wxControl* item, bool hideWhenEmpty);
    ~TabPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void CopyValues(TabPane* other);
    // current is limited to the last tab (0 without tabs).
    virtual void SetTabs(const TabPaneInfo& table, int32_t current);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    void SetMenuButton(TabMenuButtonPane* pane) { m_menuButton = pane; }
    int32_t GetCurrentTab() const { return m_current; }
    int32_t GetTabCount() const { return m_tabs.count; }
    void SelectTab(int32_t index);
    // Item-local rectangles of the tabs as the last draw laid them out.
    const _t_ADMRect& TabRect(int32_t index) const { return m_tabRects[index]; }

private:
    ItemPane* CurrentPane() const;
    void BroadcastCurrent();

    TabMenuButtonPane* m_menuButton = nullptr;
    int32_t m_current = 0;
    bool m_firstDraw = true;
    TabPaneInfo m_tabs{};
    bool m_hideWhenEmpty = false;
    _t_ADMRect m_tabRects[kMaxTabs + 1]{};
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_setTabsMessage = kPaneSetTabs;
    int32_t m_tabValueMessage = kPaneFillMenu;
    int32_t m_tabPaneMessage = kPaneTabPane;
};
