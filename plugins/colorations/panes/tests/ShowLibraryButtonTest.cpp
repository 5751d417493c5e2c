// The library-panel button of the main window: its click message and the enabled state it
// starts with, which follows whether its creation bounds are empty.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/colorations/panes/ColorationsShowLibPane.h"

#include <gtest/gtest.h>

#include <memory>

using namespace panetest;

namespace {

// Make adds a new item to the dialog for each pane, always in the same place. The bounds go to the
// pane's constructor alone and never shape the item, so a test can vary them freely. Panes are
// locals of the test bodies, so they are gone before the recorder and the dialog.
class ShowLibraryButton : public DialogTest
{
protected:
    std::unique_ptr<ColorationsShowLibPane> Make(const VRect& bounds)
    {
        wxControl* item = AddUserItem(dialog->GetDialog(), 10, 10, 24, 24);
        return std::make_unique<ColorationsShowLibPane>(item, 31, 32, 33, bounds);
    }
    Recorder heard;
};

TEST_F(ShowLibraryButton, AClickSendsTheLibraryPanelMessage)
{
    auto pane = Make(VRect{0, 0, 0, 0});
    pane->Init();
    // Joined after Init, so only what the click sends is counted.
    pane->AddListener(&heard);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(heard.Count(kShowLibraryPanelMessage), 1);
    EXPECT_EQ(heard.Count(18150), 0);
}

TEST_F(ShowLibraryButton, EachClickSendsOneMessageWithoutParameter)
{
    auto pane = Make(VRect{0, 0, 0, 0});
    pane->Init();
    pane->AddListener(&heard);
    for (int click = 1; click <= 2; ++click) {
        sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
        // The running total must equal the number of clicks, which catches a click that sends
        // twice as well as one that sends nothing. ASSERT also protects the next line, since
        // back() on an empty list is undefined.
        ASSERT_EQ(heard.Count(kShowLibraryPanelMessage), click);
        EXPECT_EQ(heard.params.back(), nullptr);
    }
}

TEST_F(ShowLibraryButton, SendsNothingForAnyOtherNotifierEvenBeforeInit)
{
    const char* const others[] = {kADMPreSelectionChangeNotifier, kADMIntermediateChangedNotifier,
                                  kADMBoundsChangedNotifier, kADMShowWindowNotifier};
    for (const char* type : others) {
        auto pane = Make(VRect{0, 0, 0, 0});
        pane->AddListener(&heard);
        sADMItem.SendNotify(pane->GetItem(), type);
        EXPECT_TRUE(heard.heard.empty()) << type;
        // EXPECT carries on after a failure, so without this a message from one notifier would be
        // blamed on the next as well.
        heard.Clear();
    }
}

TEST_F(ShowLibraryButton, HearsNothingWhileItBroadcasts)
{
    // The window answers the click by broadcasting to whatever listens to it, the button
    // included: that echo must not reach the button during its own broadcast.
    struct EchoingWindow : CListener, CBroadcaster
    {
        EchoingWindow() : CListener(GetGlobalDataController()), CBroadcaster(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void*) override
        {
            // Only the click's message is echoed, from inside the button's own broadcast.
            if (message == kShowLibraryPanelMessage)
                BroadcastMessage(kShowLibraryPanelMessage, nullptr);
        }
    } window;
    struct Deafness : ColorationsShowLibPane
    {
        using ColorationsShowLibPane::ColorationsShowLibPane;
        void ListenToMessage(int32_t message, void* parameter) override
        {
            // Counted before the message is passed on, so even one that the pane would ignore
            // shows up.
            ++received;
            ColorationsShowLibPane::ListenToMessage(message, parameter);
        }
        int received = 0;
    };
    wxControl* item = AddUserItem(dialog->GetDialog(), 10, 10, 24, 24);
    Deafness pane(item, 31, 32, 33, VRect{0, 0, 0, 0});
    pane.Init();
    pane.AddListener(&window);
    // Listening in both directions closes the loop: button to window, and window back to button.
    window.AddListener(&pane);
    sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(pane.received, 0);
    // The control for the zero above: the connection does work, and the button hears again once
    // its own broadcast is over.
    window.BroadcastMessage(1, nullptr);
    EXPECT_EQ(pane.received, 1);
}

TEST_F(ShowLibraryButton, StartsEnabledExactlyForEmptyBounds)
{
    struct Case
    {
        VRect bounds;
        bool enabled;
    };
    // Empty means that both sides are zero, wherever the rectangle lies: {5, 7, 5, 7} starts
    // enabled. One zero side is not enough, so {0, 0, 0, 24} starts disabled.
    const Case cases[] = {
        {VRect{0, 0, 0, 0}, true},   {VRect{5, 7, 5, 7}, true},   {VRect{0, 0, 24, 24}, false},
        {VRect{0, 0, 0, 24}, false}, {VRect{0, 0, 24, 0}, false},
    };
    for (const Case& c : cases) {
        auto pane = Make(c.bounds);
        // Asked before Init, so the state comes from the constructor's bounds. The check after
        // Init then shows that it was applied to the item.
        EXPECT_EQ(pane->GetInitialEnabled(), c.enabled) << c.bounds.right << "," << c.bounds.bottom;
        pane->Init();
        EXPECT_EQ(sADMItem.IsEnabled(pane->GetItem()) != 0, c.enabled)
            << c.bounds.right << "," << c.bounds.bottom;
    }
}

} // namespace
