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

struct SPPlugin;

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

    // The page groups of the filter editor (borrowed; a missing page is null).
    struct Pages
    {
        ItemPane* hsl = nullptr;
        ItemPane* hsb = nullptr;
        ItemPane* saturation = nullptr;
        ItemPane* level = nullptr;
        ItemPane* cmy = nullptr;
        ItemPane* black = nullptr;
        ItemPane* white = nullptr;
        ItemPane* channel = nullptr;
        ItemPane* separation = nullptr;
        ItemPane* palette = nullptr;
        ItemPane* paletteIntensity = nullptr;
        ItemPane* lab = nullptr;
        ItemPane* median = nullptr;
    };
    // The ten sets of the filter editor: each tab's title from the plug-in's texts and the
    // range of texts its page menu is made of.
    static std::array<TabPaneInfo, kSetCount> MakeSets(const Pages& pages, SPPlugin* plugin);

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
