// The key codes that key trackers carry, and the toolkit key codes they come
// from. Kept apart from the event handlers so that the table is testable
// without a display.
#pragma once

#include <cstdint>

// The tracker code of a toolkit key code (wxKeyCode), or -1 for a key that
// makes no tracker: Backspace 8, Tab 9, Return 13, Escape 27, '+' and keypad
// add 237, '-' and keypad subtract 236, End 5, Home 4, Left 28, Up 30,
// Right 29, Down 31, Page Up 6, Page Down 7, keypad Enter 3, and every other
// code from 32 to 127 as it is.
int32_t ADMTrackerKeyCode(int toolkitKeyCode);

// True when the key typed the sign ('+' or '-') with Shift held. The toolkit
// key code of such a key is the unshifted key ('=' on a US layout); the GDK
// keyval (the event's raw key code) is the symbol that the keyboard layout
// produced with the modifiers held, so it tells which sign was typed.
bool ADMTypedSignWithShift(uint32_t gdkKeyval, bool shiftDown, char sign);

struct ADMTrackerKey
{
    int32_t code = -1;      // -1: no tracker for this key
    uint32_t modifiers = 0; // the modifiers the tracker carries
};

// The code and modifiers of a dialog key tracker: the table code, except that
// a '+' or '-' typed with Shift gives 237 or 236 and drops Shift (0x20) from
// the modifiers.
ADMTrackerKey ADMTranslateTrackerKey(int toolkitKeyCode, uint32_t gdkKeyval, uint32_t modifiers);
