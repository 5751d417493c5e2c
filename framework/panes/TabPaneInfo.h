#pragma once
// The description of a tab bar's tabs, passed by value: titles, the pane shown
// while each tab is current, where that pane sits under the tab strip, and the
// value broadcast when the tab becomes current.

#include <cstdint>

class ItemPane;

constexpr int32_t kMaxTabs = 32;

struct TabPaneInfo
{
    struct Offset
    {
        int16_t v;
        int16_t h;
    };
    int32_t count;
    char titles[kMaxTabs][256];
    ItemPane* panes[kMaxTabs];
    Offset offsets[kMaxTabs];
    int32_t values[kMaxTabs];
};

void ClearTabPaneInfo(TabPaneInfo& info);
