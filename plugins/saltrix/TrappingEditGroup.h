#pragma once
// The left column of the trapping main dialog, on its hidden frame item: the logo, the
// version, the closing buttons and the document name as plain items, the channel list
// with the scroll bar the group makes for it (each hears the other), and the tolerance
// group. The column only grows in height: the list and its scroll bar take the added
// height and the tolerance group moves down by it; the plain items stay at the top.

#include "framework/panes/GroupPane.h"

#include <cstdint>
#include <memory>

class BaseADMDialog;
class ScrollBarVPane;
class TrappingParamsViewGroup;
class TrappingViewContainerPane;

class TrappingEditGroup : public GroupPane
{
public:
    struct Items
    {
        int32_t frame = 22, logo = 3, version = 4, ok = 1, cancel = 2, make = 14, documentName = 21,
                scrollBar = 13;
    };

    // The list and the tolerance group are the dialog's and outlive the group.
    TrappingEditGroup(BaseADMDialog* dialog, const Items& items, TrappingViewContainerPane* list,
                      TrappingParamsViewGroup* tolerance);
    ~TrappingEditGroup() override;

    // The width is ignored, and so are the plain items.
    void ResizeBy(int32_t dw, int32_t dh) override;

    ScrollBarVPane* GetScrollBar() const { return m_scrollBar.get(); }

private:
    TrappingViewContainerPane* m_list;
    TrappingParamsViewGroup* m_tolerance;
    std::unique_ptr<ScrollBarVPane> m_scrollBar;
};
