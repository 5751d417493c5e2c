/*
 * Redirects a picture button by storing another message number for its click, which Notify then
 * sends through the inherited Broadcast.
 */
#include "plugins/colorations/panes/ColorationsShowLibPane.h"

ColorationsShowLibPane::ColorationsShowLibPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                               int32_t disabledPicture, const VRect& bounds)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false)
{
    m_clickedMessage = kShowLibraryPanelMessage;
    // Both extents must be zero: a rectangle 0 wide and 20 high gives 0.
    m_initialEnabled = bounds.right == bounds.left && bounds.bottom == bounds.top ? 1 : 0;
}

ColorationsShowLibPane::~ColorationsShowLibPane() = default;

void ColorationsShowLibPane::Notify(jovADMNotifier* notifier)
{
    if (IsUserChanged(notifier))
        Broadcast();
}
