/*
 * Keeps a table of tabs for each filter kind and swaps the strip's tabs when a different filter
 * comes up for editing. MakeSets fills the tables, the constructor copies them into m_sets and
 * hides their pages, and ListenToMessage later picks one through SetOfKind. The Set value is the
 * only link between these steps, so the rows in MakeSets, the Set enum and the cases in SetOfKind
 * have to change together.
 */
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"

#include "framework/panes/PaneText.h"
#include "framework/panes/TabPane.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// m_sets copies the tables but only the pointers to the page groups, so those groups must stay
// alive while this pane handles messages.
SepOptionsTabPane::SepOptionsTabPane(wxControl* tabItem, wxControl* menuItem,
                                     const std::array<TabPaneInfo, kSetCount>& sets, int32_t normalPicture,
                                     int32_t pressedPicture, int32_t disabledPicture, bool)
    : TabMenuGroup(tabItem, menuItem, normalPicture, pressedPicture, disabledPicture, true), m_sets(sets)
{
    // The clamp keeps a negative or oversized count from indexing outside panes.
    for (const TabPaneInfo& set : m_sets)
        for (int32_t i = 0; i < std::clamp(set.count, 0, kMaxTabs); ++i)
            if (set.panes[i])
                set.panes[i]->Hide();
}

SepOptionsTabPane::~SepOptionsTabPane() = default;

std::array<TabPaneInfo, SepOptionsTabPane::kSetCount> SepOptionsTabPane::MakeSets(const Pages& pages,
                                                                                  SPPlugin* plugin)
{
    struct Tab
    {
        int32_t title;
        ItemPane* page;
        int16_t firstText, lastText;
    };
    const Tab level{0, pages.level, 16330, 16330};
    // The tab comes in by value, so each set gets its own title for the levels page while the
    // shared level entry stays unchanged.
    const auto withTitle = [](Tab tab, int32_t title) {
        tab.title = title;
        return tab;
    };
    // Rows are matched to Set by position alone: row 0 is kHSL, row 9 is kMedian. The median row
    // is the only one without a levels tab.
    const std::array<std::vector<Tab>, kSetCount> tables{{
        {{16100, pages.hsl, 16300, 16306}, {16101, pages.saturation, 16380, 16381}, withTitle(level, 16102)},
        {{16103, pages.hsb, 16360, 16366}, {16101, pages.saturation, 16380, 16381}, withTitle(level, 16105)},
        {{16106, pages.cmy, 16310, 16310}, withTitle(level, 16107)},
        {{16108, pages.black, 16320, 16324}, withTitle(level, 16109)},
        {{16110, pages.white, 16340, 16341}, withTitle(level, 16111)},
        {{16112, pages.channel, 16350, 16350}, withTitle(level, 16113)},
        {{16114, pages.separation, 16370, 16370}, withTitle(level, 16115)},
        {{16116, pages.palette, 16370, 16370},
         {16117, pages.paletteIntensity, 16370, 16370},
         withTitle(level, 16118)},
        {{16119, pages.lab, 16370, 16370}, withTitle(level, 16120)},
        {{16121, pages.median, 16370, 16370}},
    }};
    std::array<TabPaneInfo, kSetCount> sets{};
    for (size_t s = 0; s < sets.size(); ++s) {
        TabPaneInfo& info = sets[s];
        // count serves as the write index below, so it has to start at 0. The HSL set ends with
        // count 3, the median set with 1.
        ClearTabPaneInfo(info);
        for (const Tab& tab : tables[s]) {
            const std::string title = GetPluginString(plugin, tab.title);
            // A title too long for its slot is cut and still terminated. The "%s" keeps a percent
            // sign in a title from being read as a format.
            std::snprintf(info.titles[info.count], sizeof info.titles[0], "%s", title.c_str());
            info.panes[info.count] = tab.page;
            info.values[info.count] = MakeMenuRange(tab.firstText, tab.lastText);
            ++info.count;
        }
    }
    return sets;
}

int32_t SepOptionsTabPane::SetOfKind(uint32_t kind)
{
    switch (kind) {
    case CSepFilterHSL::kType:
        return kHSL;
    case CSepFilterHSB::kType:
        return kHSB;
    case CSepFilterCMY::kType:
        return kCMY;
    case CSepFilterK::kType:
        return kK;
    case CSepFilterW::kType:
        return kW;
    case CSepFilterChannel::kType:
        return kChannel;
    case CSepFilterSeparation::kType:
        return kSeparation;
    case CSepFilterColorIndexed::kType:
        return kPalette;
    case CSepFilterLAB::kType:
        return kLab;
    case CSepFilterMedian::kType:
        return kMedian;
    // The caller takes -1 as a reason to leave the current tabs alone.
    default:
        return -1;
    }
}

void SepOptionsTabPane::ListenToMessage(int32_t message, void* parameter)
{
    TabPane* tabs = GetTabPane();
    if (message != KalidorMessages::kFilterCurrent) {
        tabs->ListenToMessage(message, parameter);
        return;
    }
    // Read before SetTabs replaces the tabs, since the choice below starts from the tab in front.
    int32_t index = tabs->GetCurrentTab();
    const auto* filter = static_cast<const CSeparationFilter*>(parameter);
    if (!filter) {
        TabPaneInfo empty;
        ClearTabPaneInfo(empty);
        tabs->SetTabs(empty, 0);
        return;
    }
    const int32_t set = SetOfKind(filter->GetFilterType());
    if (set < 0)
        return;
    // The curve pages of HSL, HSB and CMY line up; the other kinds share only their first
    // page and the levels.
    if (set != kHSL && set != kHSB && set != kCMY)
        index = std::min(index, 1);
    // From tab 2 of an HSL filter, the levels, a black filter gets index 1, its own levels tab,
    // while an HSB filter keeps 2.
    tabs->SetTabs(m_sets[size_t(set)], index);
}
