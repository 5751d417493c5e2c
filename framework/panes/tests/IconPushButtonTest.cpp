// The icon push button: which picture its state draws, its frame, the message it sends
// (and a replaced one) and a clone that keeps all of them.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/IconPushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"

#include <memory>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

class IconPushButton : public DialogTest
{
protected:
    IconPushButton() : DialogTest("kPanelBrightnessMediumGray") {}
    void Mouse(wxControl* item, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = 5;
        event.m_y = 5;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        item->GetEventHandler()->ProcessEvent(event);
    }
    // A custom item, as the dialogs' icon buttons are.
    wxControl* NewItem() { return NewDialogItem(dialog->GetDialog(), "ADM User Type", 10, 40, 90, 64); }
    Recorder heard;
};

TEST_F(IconPushButton, ThePictureFollowsTheState)
{
    auto pane = std::make_unique<IconPushButtonPane>(dialog->Item(kButtonID), 16121, 16122, 16123, nullptr,
                                                     true, false);
    pane->Init();
    EXPECT_EQ(pane->CurrentPicture(), 16121);
    Mouse(pane->GetItem(), wxEVT_LEFT_DOWN);
    EXPECT_EQ(pane->CurrentPicture(), 16122);
    Mouse(pane->GetItem(), wxEVT_LEFT_UP);
    EXPECT_EQ(pane->CurrentPicture(), 16121);
    sADMItem.Enable(pane->GetItem(), 0);
    EXPECT_EQ(pane->CurrentPicture(), 16123);

    // Starting disabled: the first draw runs Init, which disables the item.
    auto off =
        std::make_unique<IconPushButtonPane>(dialog->Item(kMenuButtonID), 1, 2, 3, nullptr, false, false);
    OffscreenDrawer target(40, 40);
    off->Draw(target.drawer);
    EXPECT_FALSE(sADMItem.IsEnabled(off->GetItem()));
    EXPECT_EQ(off->CurrentPicture(), 3);
}

TEST_F(IconPushButton, AFramedButtonDrawsTheFrameInThePanelLineColour)
{
    for (bool framed : {true, false}) {
        auto pane =
            std::make_unique<IconPushButtonPane>(NewItem(), 16121, 16122, 16123, nullptr, true, framed);
        // Medium gray: the panel line colour (entry 11) is 0x383838.
        const uint32_t framePixel = 0xFF383838u;
        OffscreenDrawer target(80, 24, 0xFFFF0000u);
        pane->Draw(target.drawer);
        EXPECT_EQ(target.Pixel(10, 0) == framePixel, framed) << "framed " << framed;
        // The item rectangle is cleared first: no red of the background is left inside.
        EXPECT_NE(target.Pixel(10, 10), 0xFFFF0000u);
    }
}

TEST_F(IconPushButton, AClickSendsItsMessageOrTheReplacedOne)
{
    auto pane = std::make_unique<IconPushButtonPane>(dialog->Item(kButtonID), 1, 2, 3, nullptr, true, true);
    pane->AddListener(&heard);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    pane->ChangeMessage(17000, 17001); // not its message: kept
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    pane->ChangeMessage(18150, 18400);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18150, -1}, {18150, -1}, {18400, -1}};
    EXPECT_EQ(heard.heard, expected);
}

TEST_F(IconPushButton, AClonesKeepsPicturesFrameEnabledStateAndMessage)
{
    auto pane = std::make_unique<IconPushButtonPane>(NewItem(), 11, 12, 13, nullptr, true, true);
    pane->Init();
    pane->ChangeMessage(18150, 18400);
    sADMItem.Enable(pane->GetItem(), 0);
    std::unique_ptr<IconPushButtonPane> clone(dynamic_cast<IconPushButtonPane*>(pane->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->GetItem(), pane->GetItem());
    EXPECT_TRUE(clone->IsFramed());
    EXPECT_EQ(clone->GetMessage(), 18400);
    clone->Init();
    EXPECT_EQ(clone->CurrentPicture(), 13) << "cloned disabled";
    sADMItem.Enable(clone->GetItem(), 1);
    EXPECT_EQ(clone->CurrentPicture(), 11);
    clone->AddListener(&heard);
    sADMItem.SendNotify(clone->GetItem(), kADMUserChangedNotifier);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18400, -1}};
    EXPECT_EQ(heard.heard, expected);
}

} // namespace
