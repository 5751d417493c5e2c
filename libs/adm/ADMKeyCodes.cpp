/*
 * Turns a key event into the code and modifier bits that a tracker carries. ADMTranslateTrackerKey
 * first asks ADMTypedSignWithShift about '+' and then '-'; only when neither matches does the
 * table in ADMTrackerKeyCode decide. No state is kept between calls.
 */
#include "libs/adm/ADMKeyCodes.h"

#include "libs/adm/jovADMTracker.h"

#include <wx/defs.h>

namespace {
// GDK keyvals of the two signs (gdk/gdkkeysyms.h); they equal their ASCII codes.
constexpr uint32_t kGdkKeyPlus = 0x02b;
constexpr uint32_t kGdkKeyMinus = 0x02d;

constexpr int32_t kPlusCode = 237;
constexpr int32_t kMinusCode = 236;
} // namespace

int32_t ADMTrackerKeyCode(int key)
{
    switch (key) {
    case WXK_BACK:
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_ESCAPE:
        return key;
    case '+':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
        return kPlusCode;
    case '-':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        return kMinusCode;
    case WXK_END:
        return 5;
    case WXK_HOME:
        return 4;
    case WXK_LEFT:
        return 28;
    case WXK_UP:
        return 30;
    case WXK_RIGHT:
        return 29;
    case WXK_DOWN:
        return 31;
    case WXK_PAGEUP:
        return 6;
    case WXK_PAGEDOWN:
        return 7;
    case WXK_NUMPAD_ENTER:
        return 3;
    default:
        // Codes in this range pass unchanged, so 'A' stays 65; toolkit codes above 127 without a
        // case of their own give -1.
        return key >= 32 && key <= 127 ? key : -1;
    }
}

bool ADMTypedSignWithShift(uint32_t gdkKeyval, bool shiftDown, char sign)
{
    if (!shiftDown)
        return false;
    if (sign == '+')
        return gdkKeyval == kGdkKeyPlus;
    if (sign == '-')
        return gdkKeyval == kGdkKeyMinus;
    return false;
}

ADMTrackerKey ADMTranslateTrackerKey(int toolkitKeyCode, uint32_t gdkKeyval, uint32_t modifiers)
{
    ADMTrackerKey result;
    result.modifiers = modifiers;
    const bool shift = (modifiers & kADMShiftKeyModifier) != 0;
    // Tested before the table: a US Shift and '=' arrives as '=', which the table would pass on as
    // 61 instead of 237.
    if (ADMTypedSignWithShift(gdkKeyval, shift, '+'))
        result.code = kPlusCode;
    else if (ADMTypedSignWithShift(gdkKeyval, shift, '-'))
        result.code = kMinusCode;
    else {
        result.code = ADMTrackerKeyCode(toolkitKeyCode);
        return result;
    }
    // Shift was spent on typing the sign, so only its bit goes: 0x60 becomes 0x40.
    result.modifiers &= ~static_cast<uint32_t>(kADMShiftKeyModifier);
    return result;
}
