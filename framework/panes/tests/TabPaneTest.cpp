// Tab bars on a real dialog: setting a table (current limited, panes placed under
// the strip, value and pane broadcast, hiding when empty), the layout of the tabs
// and the mouse-up hit test, and the menu button that follows the current tab.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/TabMenuButtonPane.h"
#include "framework/panes/TabMenuGroup.h"
#include "framework/panes/TabPane.h"
#include "libs/adm/jovADMListSuite.h"

#include <cmath>
#include <cstring>
#include <wx/control.h>
#include <wx/event.h>

using namespace panetest;

namespace {

// Records each message with its parameter as given.
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        params.push_back(parameter);
        // The parameter's type depends on the message, so it is read as a number only for the fill
        // message and when it is not null. The others get -1, which keeps the three lists in step:
        // one index means the same message in each.
        values.push_back(message == kPaneFillMenu && parameter ? *static_cast<int32_t*>(parameter) : -1);
    }
    std::vector<int32_t> messages;
    std::vector<void*> params;
    std::vector<int32_t> values;
};

// A pane that records what reaches it.
class ListeningPane : public ItemADMPane
{
public:
    using ItemADMPane::ItemADMPane;
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Recorded before being passed on, so the pane still behaves as a normal one.
        heard.push_back(message);
        ItemADMPane::ListenToMessage(message, parameter);
    }
    std::vector<int32_t> heard;
};

class TabPanes : public DialogTest
{
protected:
    explicit TabPanes(const char* brightness = "kPanelBrightnessOriginal") : DialogTest(brightness) {}
    wxControl* UserItem(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        return AddUserItem(dialog->GetDialog(), left, top, right, bottom);
    }
    static void MouseUp(wxControl* item, int32_t x, int32_t y)
    {
        wxMouseEvent event(wxEVT_LEFT_UP);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x;
        event.m_y = y;
        item->GetEventHandler()->ProcessEvent(event);
    }
    // Builds a table whose tab i has the value 1000 + i, which tells from a reported value which
    // tab it came from. Panes and offsets are left for the test to fill in.
    static TabPaneInfo Table(std::initializer_list<const char*> titles)
    {
        TabPaneInfo info;
        // Fills the table with junk first, so that a member ClearTabPaneInfo leaves out would not
        // look like zero by luck. The count has to be cleared, as the loop below uses it as its
        // index.
        std::memset(&info, 0xAB, sizeof info);
        ClearTabPaneInfo(info);
        for (const char* t : titles) {
            std::strncpy(info.titles[info.count], t, 255);
            info.values[info.count] = 1000 + info.count;
            ++info.count;
        }
        return info;
    }
    static void Draw(TabPane& pane)
    {
        // Larger than the bars drawn through this helper, so that no tab is cut off.
        OffscreenDrawer target(400, 120);
        pane.Draw(target.drawer);
    }
};

} // namespace

TEST_F(TabPanes, SettingTabsPlacesTheirPanesAndBroadcastsTheCurrentOne)
{
    wxControl* bar = UserItem(20, 30, 320, 130);
    ASSERT_NE(bar, nullptr);
    // The second argument asks the bar to hide while it has no tabs, which applies from
    // construction on.
    TabPane tabs(bar, true);
    EXPECT_FALSE(sADMItem.IsVisible(bar)) << "hidden at once when empty";
    ItemADMPane first(dialog->Item(kStaticID), nullptr);
    ItemADMPane second(dialog->Item(kSliderID), nullptr);
    Heard heard;
    tabs.AddListener(&heard);

    TabPaneInfo table = Table({"One", "Two"});
    table.panes[0] = &first;
    table.panes[1] = &second;
    // Offsets give the vertical part first. With the bar at (20, 30), {4, 6} puts the first pane's
    // left edge at 26 and its top 4 below the strip.
    table.offsets[0] = TabPaneInfo::Offset{4, 6};
    table.offsets[1] = TabPaneInfo::Offset{-2, 0};
    // Asks for tab 5 of two, which is limited to index 1.
    tabs.SetTabs(table, 5);
    EXPECT_EQ(tabs.GetCurrentTab(), 1) << "a current tab beyond the table takes the last";
    EXPECT_TRUE(sADMItem.IsVisible(bar));
    const int32_t strip = int32_t(std::lround(20.0 * GetPanelScaleY()));
    PaneRect r{};
    first.GetBounds(r);
    EXPECT_EQ(r.left, 26);
    EXPECT_EQ(r.top, 30 + strip + 4);
    second.GetBounds(r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30 + strip - 2);
    EXPECT_FALSE(first.IsVisible());
    EXPECT_FALSE(second.IsVisible()) << "the current pane shows at the next draw";
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{kPaneFillMenu, kPaneTabPane}));
    EXPECT_EQ(heard.values[0], 1001);
    // The parameter arrives as a void pointer, so the expected address must be that of the same
    // base class. The address of the derived pane need not be equal.
    EXPECT_EQ(heard.params[1], static_cast<ItemPane*>(&second));
    EXPECT_TRUE(tabs.listening) << "listening is back on after the broadcasts";
    Draw(tabs);
    EXPECT_TRUE(second.IsVisible());

    // Changing tabs later swaps the panes at once, without waiting for a draw as the first display
    // did.
    tabs.SelectTab(0);
    EXPECT_TRUE(first.IsVisible());
    EXPECT_FALSE(second.IsVisible());
    EXPECT_EQ(heard.values[2], 1000);
    EXPECT_EQ(heard.params[3], static_cast<ItemPane*>(&first));

    // An empty table: tab 0, value zero, no pane, the bar hidden.
    heard = Heard();
    tabs.AddListener(&heard);
    TabPaneInfo empty = Table({});
    tabs.SetTabs(empty, 3);
    EXPECT_EQ(tabs.GetCurrentTab(), 0);
    EXPECT_FALSE(sADMItem.IsVisible(bar));
    EXPECT_FALSE(first.IsVisible());
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{kPaneFillMenu, kPaneTabPane}));
    // With no tabs both messages are still sent, with zero and a null pane, so listeners can let
    // go of the previous tab.
    EXPECT_EQ(heard.values[0], 0);
    EXPECT_EQ(heard.params[1], nullptr);

    // The set-tabs message takes the table and makes the first tab current.
    tabs.ListenToMessage(kPaneSetTabs, &table);
    EXPECT_EQ(tabs.GetCurrentTab(), 0);
    tabs.ChangeMessage(kPaneSetTabs, 4242);
    // The empty table would hide the bar if the old number still worked, so the bar staying
    // visible shows that the message was ignored.
    tabs.ListenToMessage(kPaneSetTabs, &empty);
    EXPECT_TRUE(sADMItem.IsVisible(bar)) << "the old number is no longer heard";
    tabs.ListenToMessage(4242, &empty);
    EXPECT_FALSE(sADMItem.IsVisible(bar));
}

TEST_F(TabPanes, AMouseUpOnAnotherTabSelectsItTheLowerIndexWinsWhereTabsOverlap)
{
    wxControl* bar = UserItem(0, 0, 360, 100);
    TabPane tabs(bar, false);
    TabPaneInfo table = Table({"Alpha", "Beta", "Gamma"});
    tabs.SetTabs(table, 0);
    Draw(tabs);
    // Tab heights follow the panel's scale and are rounded to whole pixels in the same way here as
    // in the expected value for the strip.
    const int32_t tabHeight = int32_t(std::lround(17 * GetPanelScaleY()));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs.TabRect(i).top, 0);
        EXPECT_EQ(tabs.TabRect(i).bottom, tabHeight);
        EXPECT_GT(tabs.TabRect(i).right, tabs.TabRect(i).left);
    }
    EXPECT_EQ(tabs.TabRect(0).left, 0);
    EXPECT_EQ(tabs.TabRect(1).left, tabs.TabRect(0).right) << "room enough: no overlap";

    const _t_ADMRect second = tabs.TabRect(1);
    MouseUp(bar, (second.left + second.right) / 2, 5);
    EXPECT_EQ(tabs.GetCurrentTab(), 1);
    // A point beyond all the tabs leaves the current one alone instead of taking the nearest.
    MouseUp(bar, second.right + 400, 5);
    EXPECT_EQ(tabs.GetCurrentTab(), 1) << "outside every tab";
    MouseUp(bar, tabs.TabRect(2).right, tabHeight); // the corner, edges included
    EXPECT_EQ(tabs.GetCurrentTab(), 2);

    // A narrow bar: tabs shift left by i steps and overlap; the shared edge goes to
    // the lower index.
    wxControl* narrow = UserItem(0, 0, 90, 100);
    TabPane squeezed(narrow, false);
    // Tab 2 starts as the current one, so the click in the overlap has to change the selection to
    // be noticed.
    squeezed.SetTabs(table, 2);
    Draw(squeezed);
    EXPECT_LT(squeezed.TabRect(1).left, squeezed.TabRect(0).right);
    // The room for tabs is the 90-pixel bar less one pixel, a tab's height and a scaled gap of 8:
    // at scale 1, 89 - 17 - 8 = 64.
    const int32_t available = 89 - tabHeight - int32_t(std::lround(8 * GetPanelScaleX()));
    EXPECT_LE(squeezed.TabRect(2).right, available) << "the last tab ends within the room";
    // Halfway between the second tab's left edge and the first tab's right edge, a point inside
    // both tabs.
    const int32_t overlap = (squeezed.TabRect(1).left + squeezed.TabRect(0).right) / 2;
    MouseUp(narrow, overlap, 5);
    EXPECT_EQ(squeezed.GetCurrentTab(), 0);
}

TEST_F(TabPanes, TheMenuButtonFollowsTheCurrentTab)
{
    wxControl* bar = UserItem(10, 10, 310, 110);
    auto group = std::make_unique<TabMenuGroup>(bar, dialog->Item(kMenuButtonID), 100, 101, 102, true);
    TabMenuButtonPane* button = group->GetMenuButton();
    EXPECT_FALSE(sADMItem.IsVisible(button->GetItem()));
    ListeningPane first(dialog->Item(kStaticID), nullptr);
    TabPaneInfo table = Table({"With menu", "Without"});
    table.panes[0] = &first;
    // The tab's value doubles as the range of strings for the menu button, and zero stands for no
    // menu. The button fills itself from the value the tab bar broadcasts.
    table.values[0] = MakeMenuRange(16090, 16094);
    table.values[1] = 0;
    group->GetTabPane()->SetTabs(table, 0);
    EXPECT_EQ(button->GetListeningPane(), &first);
    EXPECT_TRUE(sADMItem.IsVisible(button->GetItem())) << "a tab with a menu shows the button";
    EXPECT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(button->GetItem())), 5);
    // The button sends its choices to the pane of the current tab. The whole recorded list is
    // compared, so the pane must not have heard the messages between the tab bar and the button
    // either.
    int32_t chosen = 2;
    button->BroadcastMessage(kPaneEntryChosen, &chosen);
    EXPECT_EQ(first.heard, std::vector<int32_t>{kPaneEntryChosen}) << "the choice reaches the current pane";

    group->GetTabPane()->SelectTab(1);
    EXPECT_EQ(button->GetListeningPane(), nullptr);
    EXPECT_FALSE(sADMItem.IsVisible(button->GetItem())) << "a tab without a menu hides the button";
    // Sent once more with no pane connected: the first pane still has its single message, so
    // changing tabs really disconnected it.
    button->BroadcastMessage(kPaneEntryChosen, &chosen);
    EXPECT_EQ(first.heard.size(), 1u);

    // The group moves and resizes as one: the button follows the bar's lower edge.
    PaneRect b0{}, t0{};
    button->GetBounds(b0);
    group->GetBounds(t0);
    // The bar grows by 10 across and 6 down. The button moves down with the lower edge but keeps
    // its left position, as it is tied to the left side.
    group->ResizeBy(10, 6);
    PaneRect b1{}, t1{};
    button->GetBounds(b1);
    group->GetBounds(t1);
    EXPECT_EQ(t1.right - t1.left, t0.right - t0.left + 10);
    EXPECT_EQ(b1.top, b0.top + 6);
    EXPECT_EQ(b1.left, b0.left);
    // The bar goes from (10, 10) to (50, 60), so the button has to move by the same 40 and 50.
    group->MoveTo(50, 60);
    PaneRect b2{};
    button->GetBounds(b2);
    EXPECT_EQ(b2.left, b1.left + 40);
    EXPECT_EQ(b2.top, b1.top + 50);
    group->SizeTo(200, 90);
    group->GetBounds(t1);
    EXPECT_EQ(t1.right - t1.left, 200);
    EXPECT_EQ(t1.bottom - t1.top, 90);
    group->Hide();
    EXPECT_FALSE(group->IsVisible());
}

namespace {

// The tab strip on the darkest panel, whose text colour is white: an erase would show
// there as white boxes and frames, and a title drawn over one would vanish.
class DarkTabPanes : public TabPanes
{
protected:
    DarkTabPanes() : TabPanes("kPanelBrightnessDarkGray") {}
};

} // namespace

TEST_F(DarkTabPanes, TheSelectedTabShowsItsTitleOnThePanelColourAndNothingIsWhite)
{
    wxControl* bar = UserItem(0, 0, 300, 100);
    TabPane tabs(bar, false);
    // (read while a pane holds the panel's globals)
    const uint32_t panel = 0xFF000000u | (GetPanelColor(1)->red >> 8) << 16 |
                           (GetPanelColor(1)->green >> 8) << 8 | (GetPanelColor(1)->blue >> 8);
    TabPaneInfo table = Table({"Alpha", "Beta", "Gamma"});
    tabs.SetTabs(table, 0);
    tabs.SelectTab(1); // as a click does: the next draw is a first draw again
    OffscreenDrawer target(300, 100);
    tabs.Draw(target.drawer);

    int32_t white = 0, unpainted = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            const uint32_t p = target.Pixel(x, y);
            // White is counted only below the tabs, because the titles themselves are light on
            // this panel.
            white += (p & 0xFFFFFFu) == 0xFFFFFFu && y > tabs.TabRect(1).bottom;
            unpainted += p == 0xFFFF0000u;
        }
    EXPECT_EQ(unpainted, 0) << "the whole item is painted";
    EXPECT_EQ(white, 0) << "no white frame around the page";
    EXPECT_EQ(target.Pixel(150, 60), panel) << "the page has the panel's colour";

    const _t_ADMRect r = tabs.TabRect(1);
    int32_t text = 0, fill = 0;
    // The loop leaves out the outermost pixels of the tab, so that its border is counted neither
    // as fill nor as text.
    for (int32_t y = r.top + 3; y < r.bottom; ++y)
        for (int32_t x = r.left + 2; x < r.right - 1; ++x) {
            const uint32_t p = target.Pixel(x, y);
            fill += p == panel;
            text += Red(p) > Red(panel) + 0x40; // the light title on the dark panel
        }
    EXPECT_GT(fill, 0) << "the selected tab has the panel's colour";
    EXPECT_GT(text, 10) << "the title of the selected tab shows";
    // Light pixels alone could also come from a filled box, so the panel's colour must cover more
    // of the tab than the title does.
    EXPECT_GT(fill, text) << "a title on the panel, not a light box";
}
