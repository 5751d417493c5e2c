/*
 * Shows the tab pages that belong to the kind of separation filter being edited. A kFilterCurrent
 * message carries the filter; SetOfKind turns its type code into an index into m_sets, and that
 * set goes to the tab pane of the base group. Other messages pass straight through to the tab
 * pane.
 */
#include "plugins/kalidor/SepOptionsTabPane.h"

#include "framework/cms/separation/CSepFilterCMY.h"
#include "framework/cms/separation/CSepFilterChannel.h"
#include "framework/cms/separation/CSepFilterColorIndexed.h"
#include "framework/cms/separation/CSepFilterHSB.h"
#include "framework/cms/separation/CSepFilterHSL.h"
#include "framework/cms/separation/CSepFilterK.h"
#include "framework/cms/separation/CSepFilterLAB.h"
#include "framework/cms/separation/CSepFilterMedian.h"
#include "framework/cms/separation/CSepFilterSeparation.h"
#include "framework/cms/separation/CSepFilterW.h"
#include "framework/panes/TabPane.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <algorithm>

SepOptionsTabPane::SepOptionsTabPane(wxControl* tabItem, wxControl* menuItem,
                                     const std::array<TabPaneInfo, kSetCount>& sets, int32_t normalPicture,
                                     int32_t pressedPicture, int32_t disabledPicture, bool)
    : TabMenuGroup(tabItem, menuItem, normalPicture, pressedPicture, disabledPicture, true), m_sets(sets)
{
    // No set is in front until the first filter message, so the pages of every set start hidden.
    // The clamp keeps the loop inside the panes array: a count of -1 gives no pass, and one above
    // kMaxTabs stops at kMaxTabs.
    for (const TabPaneInfo& set : m_sets)
        for (int32_t i = 0; i < std::clamp(set.count, 0, kMaxTabs); ++i)
            if (set.panes[i])
                set.panes[i]->Hide();
}

SepOptionsTabPane::~SepOptionsTabPane() = default;

int32_t SepOptionsTabPane::SetOfKind(uint32_t kind)
{
    // The result is used directly as an index into m_sets, so the array given to the constructor
    // must follow the order of the Set enum.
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
    // Read before SetTabs switches the set, so that the tab in front can be carried over.
    int32_t index = tabs->GetCurrentTab();
    const auto* filter = static_cast<const CSeparationFilter*>(parameter);
    if (!filter) {
        TabPaneInfo empty;
        ClearTabPaneInfo(empty);
        tabs->SetTabs(empty, 0);
        return;
    }
    const int32_t set = SetOfKind(filter->GetFilterType());
    // A kind without pages leaves the strip as it was.
    if (set < 0)
        return;
    // The curve pages of HSL, HSB and CMY line up; the other kinds share only their first
    // page and the levels.
    if (set != kHSL && set != kHSB && set != kCMY)
        index = std::min(index, 1);
    // With tab 3 in front, a change to kCMY keeps 3, while kK gets min(3, 1) = 1.
    tabs->SetTabs(m_sets[size_t(set)], index);
}
