// The key table of key trackers and the '+'/'-'-typed-with-Shift rule, with
// toolkit key codes and GDK keyvals as plain numbers.
#include "libs/adm/ADMKeyCodes.h"
#include "libs/adm/jovADMTracker.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    int toolkitCode;
    int32_t trackerCode;
};

TEST(TrackerKeyTest, TableMapsToolkitCodes)
{
    const KeyCase cases[] = {
        {8, 8},    {9, 9},     {13, 13},   {27, 27},                          // Backspace Tab Return Escape
        {43, 237}, {335, 237}, {388, 237},                                    // '+', keypad add (both codes)
        {45, 236}, {337, 236}, {390, 236},                                    // '-', keypad subtract
        {312, 5},  {313, 4},   {314, 28},  {315, 30},  {316, 29},  {317, 31}, // End Home arrows
        {366, 6},  {367, 7},   {370, 3},                                      // Page Up/Down, keypad Enter
        {32, 32},  {65, 65},   {48, 48},   {126, 126}, {127, 127},            // printable range and Delete
        {0, -1},   {7, -1},    {10, -1},   {31, -1},   {128, -1},  {233, -1}, // outside the table
        {340, -1},                                                            // F1
        {324, -1},                                                            // keypad 0
        {318, -1}, {-5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ADMTrackerKeyCode(c.toolkitCode), c.trackerCode) << "toolkit code " << c.toolkitCode;
}

struct SignCase
{
    const char* what;
    int toolkitCode;
    uint32_t keyval;
    uint32_t modifiers;
    int32_t code;
    uint32_t modifiersAfter;
};

TEST(TrackerKeyTest, SignTypedWithShiftDropsShift)
{
    const uint32_t shift = kADMShiftKeyModifier;
    const uint32_t control = kADMControlKeyModifier;
    const SignCase cases[] = {
        // US layout: '+' is Shift and the '=' key; the toolkit reports '=' (61).
        {"shift = types +", 61, 0x2b, shift, 237, 0},
        {"shift+control = types +", 61, 0x2b, shift | control, 237, control},
        {"= without shift", 61, 0x3d, 0, 61, 0},
        {"shift - types _", 45, 0x5f, shift, 236, shift},
        // A layout where '-' needs Shift.
        {"shift types -", 54, 0x2d, shift, 236, 0},
        // A layout with '+' on its own key: Shift gives '*', the key stays '+'.
        {"shift + types *", 43, 0x2a, shift, 237, shift},
        {"unshifted + key", 43, 0x2b, 0, 237, 0},
        // The keypad's plus is not the key that types '+' with Shift.
        {"shift keypad add", 388, 0xffab, shift, 237, shift},
        {"shift letter", 65, 0x41, shift, 65, shift},
        {"shift F1", 340, 0xffbe, shift, -1, shift},
    };
    for (const auto& c : cases) {
        const ADMTrackerKey key = ADMTranslateTrackerKey(c.toolkitCode, c.keyval, c.modifiers);
        EXPECT_EQ(key.code, c.code) << c.what;
        EXPECT_EQ(key.modifiers, c.modifiersAfter) << c.what;
    }
}

TEST(TrackerKeyTest, TypedSignNeedsShiftAndTheSymbol)
{
    EXPECT_TRUE(ADMTypedSignWithShift(0x2b, true, '+'));
    EXPECT_FALSE(ADMTypedSignWithShift(0x2b, false, '+'));
    EXPECT_FALSE(ADMTypedSignWithShift(0x2b, true, '-'));
    EXPECT_TRUE(ADMTypedSignWithShift(0x2d, true, '-'));
    EXPECT_FALSE(ADMTypedSignWithShift(0xffab, true, '+'));
    EXPECT_FALSE(ADMTypedSignWithShift(0x2b, true, '*'));
}

TEST(TrackerKeyTest, FreshTrackerHasInitialValues)
{
    jovADMTracker tracker;
    tracker.time = 5;
    tracker.action = kADMKeyDownAction;
    tracker.modifiers = 0x60;
    tracker.virtualKey = tracker.character = 65;
    tracker.mouseState = kADMMouseCaptured;
    auto* handler = reinterpret_cast<wxEvtHandler*>(0x10);
    InitTracker(&tracker, handler, nullptr);
    EXPECT_EQ(tracker.handler, handler);
    EXPECT_EQ(tracker.pointSource, nullptr);
    EXPECT_EQ(tracker.time, 0u);
    EXPECT_EQ(tracker.action, 0x7FFFFFFF);
    EXPECT_EQ(tracker.mouseState, 0);
    EXPECT_EQ(tracker.modifiers, 0u);
    EXPECT_EQ(tracker.virtualKey, 0);
    EXPECT_EQ(tracker.character, 0);
}

} // namespace
