/*
 * Supplies the shared scroll bar with the horizontal message numbers, a start value of 0 and the
 * left edge of the view rectangle.
 */
#include "framework/panes/ScrollBarHPane.h"

#include "framework/panes/PreviewMessages.h"

ScrollBarHPane::ScrollBarHPane(wxControl* item, void* userData)
    : ScrollBarPane(item, userData,
                    Messages{kPaneMoveBy, kPaneResizeBy, kPreviewScrollH, kPreviewMinimumH, kPreviewMaximumH,
                             kPreviewPageH, kPreviewStepH, kPreviewViewRect},
                    0, false)
{
}

ScrollBarHPane::~ScrollBarHPane() = default;

ItemPane* ScrollBarHPane::Clone()
{
    auto* pane = new ScrollBarHPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

// A null source leaves this bar's numbers and range as they were.
void ScrollBarHPane::CopyValues(ScrollBarHPane* source)
{
    if (source)
        CopyBarValues(*source);
}
