/*
 * Supplies the shared scroll bar with the vertical message numbers, a start value of 100 and the
 * top edge of the view rectangle.
 */
#include "framework/panes/ScrollBarVPane.h"

#include "framework/panes/PreviewMessages.h"

ScrollBarVPane::ScrollBarVPane(wxControl* item, void* userData)
    : ScrollBarPane(item, userData,
                    Messages{kPaneMoveBy, kPaneResizeBy, kPreviewScrollV, kPreviewMinimumV, kPreviewMaximumV,
                             kPreviewPageV, kPreviewStepV, kPreviewViewRect},
                    100, true)
{
}

ScrollBarVPane::~ScrollBarVPane() = default;

ItemPane* ScrollBarVPane::Clone()
{
    auto* pane = new ScrollBarVPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

// A null source leaves this bar's numbers and range as they were.
void ScrollBarVPane::CopyValues(ScrollBarVPane* source)
{
    if (source)
        CopyBarValues(*source);
}
