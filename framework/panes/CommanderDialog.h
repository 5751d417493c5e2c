#pragma once
// A dialog whose key strokes the dialog manager leaves unhandled go to the
// process-wide command chain, so dialogs can have menu-like keyboard commands.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>

// The command a key stroke becomes: the virtual key in the high 16 bits, the low
// 16 bits of the modifiers in the low ones.
uint32_t KeyStrokeCommand(uint16_t virtualKey, uint32_t modifiers);

class CommanderDialog : public BaseADMDialog
{
public:
    CommanderDialog() = default;
    ~CommanderDialog() override;
    // 1 when a commander took the key stroke, else the default tracking's result.
    int32_t Track(jovADMTracker* tracker) override;
};
