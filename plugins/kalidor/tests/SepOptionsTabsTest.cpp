// The filter editor's tab strip on a real dialog: the set and tab shown for each filter
// kind as the filter list reports it, the strip and menu button hidden without a filter,
// and the menu button following the page in front.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/TabMenuButtonPane.h"
#include "framework/panes/TabPane.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace panetest;

namespace {

// A page group stand-in that records what reaches it.
class Page : public ItemADMPane
{
public:
    using ItemADMPane::ItemADMPane;
    void ListenToMessage(int32_t message, void* parameter) override
    {
        heard.push_back(message);
        ItemADMPane::ListenToMessage(message, parameter);
    }
    std::vector<int32_t> heard;
};

// Four pages are shared by the sets of all filter kinds, so one page can stand at different places
// in different sets. Tests hand a filter to the pane through Select, as a kFilterCurrent message,
// and read the result back through the strip and button helpers. Filters are made in one item of a
// real separation, which owns them.
class FilterTabs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        wxDialog* d = dialog->GetDialog();
        for (int i = 0; i < 4; ++i)
            pages.push_back(std::make_unique<Page>(AddUserItem(d, 10, 60, 200, 200), nullptr));
        // Page 0: the first page of a kind, 1: saturation, 2: levels, 3: intensities.
        auto set = [&](std::initializer_list<int> tabs) {
            TabPaneInfo info;
            ClearTabPaneInfo(info);
            for (int page : tabs) {
                std::snprintf(info.titles[info.count], 256, "Page %d", page);
                info.panes[info.count] = pages[size_t(page)].get();
                // The menu range grows with the page number, so the entry count tells which page
                // the menu button serves: page 0 gets 16090 alone, page 3 gets 16090 to 16093,
                // four entries.
                info.values[info.count] = MakeMenuRange(16090, int16_t(16090 + page));
                ++info.count;
            }
            return info;
        };
        std::array<TabPaneInfo, SepOptionsTabPane::kSetCount> sets{};
        sets[SepOptionsTabPane::kHSL] = set({0, 1, 2});
        sets[SepOptionsTabPane::kHSB] = set({0, 1, 2});
        for (int32_t s :
             {SepOptionsTabPane::kCMY, SepOptionsTabPane::kK, SepOptionsTabPane::kW,
              SepOptionsTabPane::kChannel, SepOptionsTabPane::kSeparation, SepOptionsTabPane::kLab})
            sets[size_t(s)] = set({0, 2});
        sets[SepOptionsTabPane::kPalette] = set({0, 3, 2});
        sets[SepOptionsTabPane::kMedian] = set({0});
        // The pages are made visible before the tab pane exists, so that finding them hidden in
        // EveryGroupStartsHidden is the work of the pane's constructor and not just their starting
        // state.
        for (auto& p : pages)
            p->Show(true);
        tabs = std::make_unique<SepOptionsTabPane>(AddUserItem(d, 10, 10, 310, 40),
                                                   dialog->Item(kMenuButtonID), sets, 100, 101, 102, false);
        separation = std::make_unique<CSeparation>(&controller);
        item = separation->AddItem(nullptr);
    }
    void TearDown() override
    {
        // The tab pane goes first because its sets hold raw pointers to the pages, and both go
        // before the base fixture takes down the dialog whose items they use.
        tabs.reset();
        pages.clear();
        DialogTest::TearDown();
    }
    CSeparationFilter* Filter(uint32_t kind) { return item->AddNewFilter(kind); }
    void Select(CSeparationFilter* filter) { tabs->ListenToMessage(KalidorMessages::kFilterCurrent, filter); }
    int32_t Current() const { return tabs->GetTabPane()->GetCurrentTab(); }
    int32_t Count() const { return tabs->GetTabPane()->GetTabCount(); }
    bool StripVisible() const { return sADMItem.IsVisible(tabs->GetTabPane()->GetItem()); }
    bool ButtonVisible() const { return sADMItem.IsVisible(tabs->GetMenuButton()->GetItem()); }

    // Declared before the separation, which keeps its address, so that it is destroyed after it.
    CNewDataController controller;
    std::unique_ptr<CSeparation> separation;
    CSeparationItem* item = nullptr;
    std::vector<std::unique_ptr<Page>> pages;
    std::unique_ptr<SepOptionsTabPane> tabs;
};

} // namespace

TEST_F(FilterTabs, EveryGroupStartsHidden)
{
    for (auto& p : pages)
        EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(StripVisible());
}

TEST_F(FilterTabs, TheTabInFrontFollowsTheKind)
{
    // The rows build on each other and cannot be reordered: each starts from the tab the previous
    // one left in front. Page 2 is at index 2 in the HSL set {0, 1, 2} but at index 1 in the CMY
    // set {0, 2}, hence the expected 1 after the palette row picked 2.
    const struct
    {
        uint32_t kind;
        int32_t count, current;
        int32_t pickAfter; // the tab the user picks next, -1 for none
    } steps[] = {
        {CSepFilterHSL::kType, 3, 0, 2},          // the first filter shows its first tab
        {CSepFilterHSB::kType, 3, 2, -1},         // from the HSL levels HSB keeps index 2
        {CSepFilterColorIndexed::kType, 3, 1, 2}, // a palette filter from 2 shows 1
        {CSepFilterCMY::kType, 2, 1, -1},         // CMY keeps 2, which its two tabs hold at 1
        {CSepFilterMedian::kType, 1, 0, -1},      // its only tab
    };
    for (const auto& s : steps) {
        Select(Filter(s.kind));
        EXPECT_EQ(Count(), s.count) << s.kind;
        EXPECT_EQ(Current(), s.current) << s.kind;
        EXPECT_TRUE(StripVisible());
        // Picked after the checks, so it sets the starting tab of the next row and does not affect
        // this one.
        if (s.pickAfter >= 0)
            tabs->GetTabPane()->SelectTab(s.pickAfter);
    }
}

TEST_F(FilterTabs, NoFilterHidesTheStripAndUnknownKindsChangeNothing)
{
    Select(Filter(CSepFilterHSL::kType));
    tabs->GetTabPane()->SelectTab(1);
    // A plain base-class filter matches none of the sets. The strip must keep the three HSL tabs
    // and the picked tab 1.
    CSeparationFilter unknown(item);
    Select(&unknown);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Current(), 1);

    // Without a filter the pane also goes back to tab 0, so the pick of tab 1 is forgotten. The
    // HSB filter below therefore opens on its first tab, where it would have kept the index coming
    // straight from the HSL filter.
    Select(nullptr);
    EXPECT_FALSE(StripVisible());
    EXPECT_FALSE(ButtonVisible());
    EXPECT_EQ(Current(), 0);
    for (auto& p : pages)
        EXPECT_FALSE(p->IsVisible());

    Select(Filter(CSepFilterHSB::kType));
    EXPECT_TRUE(StripVisible());
    EXPECT_EQ(Current(), 0);
}

TEST_F(FilterTabs, TheMenuButtonServesThePageInFront)
{
    Select(Filter(CSepFilterColorIndexed::kType));
    // The palette set is {0, 3, 2}, so index 1 brings page 3 to the front and not page 1.
    tabs->GetTabPane()->SelectTab(1);
    TabMenuButtonPane* button = tabs->GetMenuButton();
    EXPECT_TRUE(ButtonVisible());
    // Tab 1 holds page 3: the range 16090-16093.
    EXPECT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(button->GetItem())), 4);
    int32_t chosen = 0;
    button->BroadcastMessage(kPaneEntryChosen, &chosen);
    // Comparing the whole record shows that page 3 got the choice once and nothing else. Page 0,
    // in front until the tab was picked, must have heard nothing.
    EXPECT_EQ(pages[3]->heard, std::vector<int32_t>{kPaneEntryChosen});
    EXPECT_TRUE(pages[0]->heard.empty());
}
