#pragma once
// A dialog whose key strokes the dialog manager leaves unhandled go to the
// process-wide command chain, so dialogs can have menu-like keyboard commands.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <functional>

// The command a key stroke becomes: the virtual key in the high 16 bits, the low
// 16 bits of the modifiers in the low ones.
uint32_t KeyStrokeCommand(uint16_t virtualKey, uint32_t modifiers);

// The Cancel of a window that may hold changes: without them it ends with cancelItem;
// with them ask decides (1 yes: okItem, 0 no: cancelItem, anything else: the window stays
// open).
void EndAskingAboutChanges(wxDialog* dialog, bool changed, const std::function<int32_t()>& ask,
                           int32_t okItem, int32_t cancelItem);

class CommanderDialog : public BaseADMDialog
{
public:
    CommanderDialog() = default;
    ~CommanderDialog() override;
    // 1 when a commander took the key stroke, else the default tracking's result.
    int32_t Track(jovADMTracker* tracker) override;
};
