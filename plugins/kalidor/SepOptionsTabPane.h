#pragma once
// The tab strip of the filter editor and its menu button: one tab set per filter kind,
// switched to whenever the filter list reports the filter being edited (16163). HSL, HSB
// and CMY filters keep the tab in front; the others fall back to their first two tabs.
// No filter hides the strip and the button. The page groups named in the sets belong to
// the main dialog; this pane only hides, places and shows them.

#include "framework/panes/TabMenuGroup.h"
#include "framework/panes/TabPaneInfo.h"

#include <array>
#include <cstdint>

class SepOptionsTabPane : public TabMenuGroup
{
public:
    // The sets in this order.
    enum Set : int32_t {
        kHSL,
        kHSB,
        kCMY,
        kK,
        kW,
        kChannel,
        kSeparation,
        kPalette,
        kLab,
        kMedian,
        kSetCount
    };

    // Every group named in any set is hidden. hideWhenEmpty is ignored: the strip always
    // hides when there is no filter.
    SepOptionsTabPane(wxControl* tabItem, wxControl* menuItem, const std::array<TabPaneInfo, kSetCount>& sets,
                      int32_t normalPicture, int32_t pressedPicture, int32_t disabledPicture,
                      bool hideWhenEmpty);
    ~SepOptionsTabPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;

    // The set of a filter kind code, or -1 for a kind without pages.
    static int32_t SetOfKind(uint32_t kind);

private:
    std::array<TabPaneInfo, kSetCount> m_sets;
};
