#pragma once
// The message set of the panes that hold one integer value (the slider and the
// integer edit field): move, resize, enable, set value quietly, set and report, set
// minimum and set maximum. Panes renumbered to the same numbers keep each other in
// step, since each reports with its own listening off.

#include "framework/panes/PaneMessages.h"

#include <cstdint>

class ItemADMPane;
class wxControl;

struct IntValueMessages
{
    int32_t move = kPaneMoveBy;
    int32_t resize = kPaneResizeBy;
    int32_t enable = kPaneEnable;
    int32_t setValue = kPaneSetValueQuietly;
    int32_t setAndReport = kPaneValueChanged;
    int32_t setMinimum = kPaneSetMinimum;
    int32_t setMaximum = kPaneSetMaximum;

    // Every field equal to the old number becomes the new one.
    void Change(int32_t oldMessage, int32_t newMessage);
    // Obeys the message on the pane's item, each field compared separately; true with
    // the value when it is the set-and-report message (the caller reports it).
    bool Obey(ItemADMPane& pane, wxControl* item, int32_t message, void* parameter, int32_t& reported) const;
};
