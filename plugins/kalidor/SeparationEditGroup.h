#pragma once
// The left column of the separation editor as one group: the frame item, the logo,
// version, OK, Cancel and Make items, the two static lines, and the panes of the column
// (sample chip, value and ink read-outs, intensity group, filter list group, separation
// list group and option tabs). When the dialog grows to the workspace's height, the two
// lists take the extra height and everything under them moves down by it; the width
// does not change. The group owns none of its panes.

#include "framework/panes/GroupPane.h"

#include <cstdint>

class SeparationEditGroup : public GroupPane
{
public:
    struct Members
    {
        ItemPane* profileChip = nullptr;
        ItemPane* valueText = nullptr;
        ItemPane* inkText = nullptr;
        ItemPane* intensityGroup = nullptr;
        ItemPane* filterListGroup = nullptr;
        ItemPane* separationGroup = nullptr;
        ItemPane* optionTabs = nullptr;
    };
    struct Items
    {
        int32_t frame = 141;
        int32_t logo = 3, version = 4, ok = 1, cancel = 2, make = 36;
        int32_t topLine = 72, bottomLine = 73;
    };

    // Missing panes (null) are left out. Without items, the main dialog's.
    SeparationEditGroup(BaseADMDialog* dialog, const Members& members);
    SeparationEditGroup(BaseADMDialog* dialog, const Members& members, const Items& items);
    ~SeparationEditGroup() override;

    // Only the height counts.
    void ResizeBy(int32_t dw, int32_t dh) override;

private:
    BaseADMDialog* m_dialog;
    Members m_members;
    Items m_items;
};
