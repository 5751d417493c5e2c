#pragma once
// The colour read-out of the colorations main window: the component values of a colour,
// in which a right-click opens a menu of the colour spaces to show them in (the value's
// own, grey, RGB, CMYK, HSL, HSB, Lab and XYZ), the current one checked. A left click
// opens nothing.

#include "framework/panes/StaticTextColorValuePane.h"

#include <array>
#include <cstdint>
#include <functional>

class StdContextualPopup;

class ColorationsTextColorValuePane : public StaticTextColorValuePane
{
public:
    // The menu: entry, its text and the space code it stands for (a separator at 1).
    struct SpaceEntry
    {
        int32_t text;
        int16_t space;
    };
    static constexpr int32_t kEntries = 9;
    static constexpr int32_t kSeparator = 1;
    static constexpr std::array<SpaceEntry, kEntries> kSpaceMenu{{{17064, kNative},
                                                                  {0, 0},
                                                                  {17066, 4},
                                                                  {17068, 0},
                                                                  {17069, 2},
                                                                  {17070, 5},
                                                                  {17071, 1},
                                                                  {17074, 3},
                                                                  {17079, 6}}};
    // The entry of a space code, -1 for none.
    static int32_t EntryOfSpace(int16_t space);

    ColorationsTextColorValuePane(wxControl* item, void* userData);
    ~ColorationsTextColorValuePane() override;

    bool Track(jovADMTracker* tracker) override;
    // The menu at the item-local point and the choice taken.
    virtual void ChooseSpace(int32_t h, int32_t v);

    // How the menu is shown: the chosen entry, or -1 for none (the toolkit's menu unless
    // replaced).
    using MenuShow = std::function<int32_t(StdContextualPopup& menu, int32_t h, int32_t v)>;
    void SetMenuShow(MenuShow show) { m_show = std::move(show); }

private:
    MenuShow m_show;
};
