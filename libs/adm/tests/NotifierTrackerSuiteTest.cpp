// The notifier and tracker suites reading records as the event routing builds
// them.
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <wx/window.h>

namespace {

TEST(NotifierSuiteTest, TypeTextsAndFields)
{
    jovADMNotifierSuite2 suite;
    jovADMNotifier notifier;
    // Made-up addresses are enough here, since the suite only hands the two pointers back and the
    // test compares them without dereferencing.
    notifier.item = reinterpret_cast<wxControl*>(0x20);
    notifier.dialog = reinterpret_cast<wxDialog*>(0x40);
    notifier.type = kADMUserChangedNotifier;
    EXPECT_EQ(suite.GetItem(&notifier), notifier.item);
    EXPECT_EQ(suite.GetDialog(&notifier), notifier.dialog);
    // The type matches only as a whole and with the same case. A different case, a mere prefix and
    // a null name each answer 0.
    EXPECT_EQ(suite.IsNotifierType(&notifier, "ADM User Changed Notifier"), 1);
    EXPECT_EQ(suite.IsNotifierType(&notifier, "adm user changed notifier"), 0);
    EXPECT_EQ(suite.IsNotifierType(&notifier, "ADM User Changed"), 0);
    EXPECT_EQ(suite.IsNotifierType(&notifier, nullptr), 0);

    // The two texts that do not end in "Notifier" are kept as they are.
    EXPECT_STREQ(kADMWindowMovedByDragNotifier, "ADM Window Moved By Drag");
    EXPECT_STREQ(kADMPreSelectionChangeNotifier, "ADM Pre Selection Change Notification");
}

TEST(NotifierSuiteTest, GetNotifierTypeIsABoundedCopy)
{
    jovADMNotifierSuite2 suite;
    jovADMNotifier notifier;
    notifier.type = kADMBoundsChangedNotifier;

    char large[100];
    // Filling with 'x' first makes the zero check below meaningful: the copy has to pad the whole
    // rest of the buffer, as strncpy does, not just write one terminator.
    std::memset(large, 'x', sizeof large);
    suite.GetNotifierType(&notifier, large, sizeof large);
    EXPECT_STREQ(large, "ADM Bounds Changed Notifier");
    for (size_t i = std::strlen(large); i < sizeof large; ++i)
        ASSERT_EQ(large[i], '\0') << "byte " << i;

    // Four bytes hold "ADM " and no terminator; nothing past them is written.
    char small[6] = {'x', 'x', 'x', 'x', 'y', 'y'};
    suite.GetNotifierType(&notifier, small, 4);
    EXPECT_EQ(std::memcmp(small, "ADM yy", 6), 0);
}

TEST(TrackerSuiteTest, FieldsAndTests)
{
    jovADMTrackerSuite suite;
    wxMouseState state;
    state.SetPosition(wxPoint(12, 34));
    jovADMTracker tracker;
    // The mouse state is handed over as the tracker's source of position, from which GetPoint
    // later takes x as h and y as v.
    InitTracker(&tracker, nullptr, &state);
    EXPECT_EQ(suite.GetAction(&tracker), kADMDummyAction);
    EXPECT_EQ(suite.GetModifiers(&tracker), 0u);

    tracker.action = kADMKeyDownAction;
    tracker.modifiers = kADMControlKeyModifier;
    tracker.time = 99;
    tracker.mouseState = kADMMouseCaptured;
    tracker.virtualKey = tracker.character = 237;
    EXPECT_EQ(suite.GetAction(&tracker), -15);
    EXPECT_EQ(suite.TestAction(&tracker, kADMKeyDownAction), 1);
    EXPECT_EQ(suite.TestAction(&tracker, kADMButtonUpAction), 0);
    // One shared bit is enough: 0x60 covers two modifiers and only Control is set. An empty mask
    // shares no bit with anything and answers 0.
    EXPECT_EQ(suite.TestModifier(&tracker, 0x60), 1); // Shift or Control: Control is down
    EXPECT_EQ(suite.TestModifier(&tracker, 0x20), 0);
    EXPECT_EQ(suite.TestModifier(&tracker, 0), 0);
    EXPECT_EQ(suite.GetTime(&tracker), 99u);
    EXPECT_EQ(suite.GetMouseState(&tracker), kADMMouseCaptured);
    EXPECT_EQ(suite.GetVirtualKey(&tracker), 237);
    EXPECT_EQ(suite.GetCharacter(&tracker), 237);

    _t_ADMPoint point{-1, -1};
    suite.GetPoint(&tracker, &point);
    EXPECT_EQ(point.h, 12);
    EXPECT_EQ(point.v, 34);

    // A scrollbar tracker reads an empty mouse state.
    wxMouseState empty;
    // Initialising the same tracker again replaces its position source, so the point drops from
    // 12, 34 to 0, 0.
    InitTracker(&tracker, nullptr, &empty);
    suite.GetPoint(&tracker, &point);
    EXPECT_EQ(point.h, 0);
    EXPECT_EQ(point.v, 0);
}

TEST(TrackerSuiteTest, NullTrackerPointIsTheMousePosition)
{
    jovADMTrackerSuite suite;
    // The odd starting values make it noticeable if GetPoint leaves the point alone. The mouse has
    // to rest between the two readings for them to agree.
    _t_ADMPoint point{-12345, -12345};
    suite.GetPoint(nullptr, &point);
    const wxPoint mouse = wxGetMousePosition();
    EXPECT_EQ(point.h, mouse.x);
    EXPECT_EQ(point.v, mouse.y);
}

} // namespace
