// The icon toggle button: each click flips the state and sends it, the pictures follow
// the state, SetState sends nothing, and a clone keeps the pictures but not the state.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/colorations/panes/IconPushToggleButtonPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace panetest;

namespace {

// Fixture that makes toggle buttons on fresh 40 by 40 items. The tests tell the pictures apart by
// number: 11 is off, 13 off and disabled, 21 on, 23 on and disabled.
class ToggleButton : public DialogTest
{
protected:
    std::unique_ptr<IconPushToggleButtonPane> Make(bool enabled)
    {
        wxControl* item = AddUserItem(dialog->GetDialog(), 10, 10, 40, 40);
        return std::make_unique<IconPushToggleButtonPane>(item, 11, 12, 13, 21, 22, 23, nullptr, enabled);
    }
    int32_t Drawn(IconPushToggleButtonPane& pane)
    {
        // The picture is asked for only after a real drawing into an offscreen target, so the
        // drawing code runs too.
        OffscreenDrawer target(40, 40);
        pane.Draw(target.drawer);
        return pane.CurrentPicture();
    }
    Recorder heard;
};

TEST_F(ToggleButton, EachClickFlipsTheStateAndSendsIt)
{
    auto pane = Make(true);
    pane->AddListener(&heard);
    EXPECT_EQ(Drawn(*pane), 11);
    // Stands in for a click by the user: the item itself sends the notifier.
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(pane->GetState(), 1);
    EXPECT_EQ(Drawn(*pane), 21);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Drawn(*pane), 11);
    // Any state but 0 flips to 0.
    pane->SetState(7);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    // The third pair comes from the click that took state 7 to 0. SetState(7) adds no pair of its
    // own.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18150, 1}, {18150, 0}, {18150, 0}};
    EXPECT_EQ(heard.heard, expected);
}

TEST_F(ToggleButton, SetStateOnADisabledButtonDrawsTheOnDisabledPictureSilently)
{
    auto pane = Make(false);
    pane->AddListener(&heard);
    EXPECT_EQ(Drawn(*pane), 13);
    pane->SetState(1);
    EXPECT_EQ(Drawn(*pane), 23);
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(ToggleButton, ACloneKeepsPicturesAndMessageButStartsOff)
{
    auto pane = Make(true);
    // Changed before cloning, so the clone must carry 18400 and not the 18150 it would otherwise
    // send.
    pane->ChangeMessage(18150, 18400);
    pane->SetState(1);
    // The test owns the clone. A clone of another type would make the cast null, which the next
    // line catches.
    std::unique_ptr<IconPushToggleButtonPane> clone(dynamic_cast<IconPushToggleButtonPane*>(pane->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetState(), 0);
    clone->SetState(1);
    EXPECT_EQ(Drawn(*clone), 21);
    // The recorder listens to the clone alone. Its state was set to 1 above, so one click sends 0.
    clone->AddListener(&heard);
    sADMItem.SendNotify(clone->GetItem(), kADMUserChangedNotifier);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18400, 0}};
    EXPECT_EQ(heard.heard, expected);
}

} // namespace
