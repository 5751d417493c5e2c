#pragma once
// The small picture button with the zoom menu beside a preview's zoom field: fit on
// screen, actual pixels, print size, a separator, zoom in and zoom out. A choice is
// broadcast to the preview (18002 to 18006, null param), which the preview group makes
// a listener of the button; the preview does the zooming. The button takes part in the
// process-wide commander chain but obeys no command.

#include "framework/panes/PictureMenuButtonPane.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class PopupZoomPane : public PictureMenuButtonPane, public CCommander
{
public:
    // Enabled, framed; the menu is built at once.
    PopupZoomPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture, int32_t disabledPicture,
                  void* userData);
    ~PopupZoomPane() override;

    // The same pictures and menu over a copy of the item; linked to nothing.
    ItemPane* Clone() override;
    // The message of the entry at index; nothing for the separator or an index out of
    // the menu.
    void Broadcast(int32_t index) override;
    virtual void BuildMenu();

    // The message an entry sends, or 0.
    static int32_t MessageOfEntry(int32_t index);
};
