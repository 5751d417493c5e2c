// The repeat preview group: the information text and the channel menu follow the
// framework's group, and a choice in the menu reaches the text and the preview.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/repeatfamily/OndavelPreviewGroup.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"

#include <memory>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Has to equal the dialog's name in the resource below, because SetUp creates the dialog by this
// number.
constexpr int32_t kGroupDialogID = 16990;

// The object names are the item numbers that SetUp looks up, so renumbering an object means
// changing the Item() calls as well. Item 64 is 400 by 300, the same size SetUp passes to the
// group's constructor.
const char kGroupResource[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="16990">
    <title>Preview</title>
    <size>640,480</size>
    <object class="jovCustomCtrl" name="64"><pos>30,30</pos><size>400,300</size></object>
    <object class="wxScrollBar" name="65"><pos>30,330</pos><size>400,16</size></object>
    <object class="wxScrollBar" name="66"><pos>430,30</pos><size>16,300</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="67"><pos>30,350</pos><size>60,20</size></object>
    <object class="jovCustomCtrl" name="68"><pos>30,14</pos><size>400,16</size></object>
    <object class="jovCustomCtrl" name="69"><pos>14,30</pos><size>16,300</size></object>
    <object class="jovCustomCtrl" name="70"><pos>14,14</pos><size>16,16</size></object>
    <object class="wxStaticText" name="71"><pos>100,352</pos><size>200,16</size><label></label></object>
    <object class="jovCustomCtrl" name="81"><pos>310,350</pos><size>20,20</size></object>
  </object>
</resource>
)";

// Builds a real group over the controls of a dialog made from the resource above. The group gets
// raw pointers to the controls and to the chain, so the fixture owns all of them and decides the
// order in which they go.
class RepeatPreviewGroup : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Static, so the resource is loaded once per process. The stored result is still asserted
        // for each test, so a failed load fails them all and not just the first.
        static const bool loaded = admtest::LoadResourceText("repeatfamily-group", kGroupResource);
        ASSERT_TRUE(loaded);
        main = std::make_unique<TestDialog>();
        // A failed assertion returns from SetUp here and leaves chain and group null, which the
        // resets in TearDown accept.
        ASSERT_NE(main->Create(TestPlugin(), nullptr, kGroupDialogID, 0, 0, nullptr), nullptr);
        const PSChannelPortsSuite3* ports = tvrk::host::suites::GetChannelPortsSuite();
        chain = std::make_unique<CPILayerFilterCTNR>(ports, &controller, &viewData);
        const PreviewSPRGroup::Items items{Item(64), Item(65), Item(66), Item(67),
                                           Item(68), Item(69), Item(70)};
        group = std::make_unique<OndavelPreviewGroup>(
            items, Item(71), Item(81),
            std::vector<std::string>{"Cian", "Magenta", "Amarillo", "Negro", "Plancha 1"}, -1,
            VRect{0, 0, 300, 400}, viewData, 4, "", 400, 300, 72.0, viewData, nullptr, 0, chain.get(),
            nullptr);
    }
    void TearDown() override
    {
        // The order matters: the group goes first because it was given the chain and the dialog's
        // controls, then the chain, then the dialog that owns the controls. The base class
        // finishes last, as it was set up first.
        group.reset();
        chain.reset();
        main.reset();
        DialogTest::TearDown();
    }
    wxControl* Item(int32_t id) const { return main->Item(id); }
    static PaneRect Bounds(ItemPane& pane)
    {
        PaneRect r{};
        pane.GetBounds(r);
        return r;
    }

    // The chain takes the addresses of these two. They are declared before it and so are destroyed
    // after it, even if TearDown did not run.
    CNewDataController controller;
    ChannelSelection viewData = EmptyChannelSelection();
    std::unique_ptr<TestDialog> main;
    std::unique_ptr<CPILayerFilterCTNR> chain;
    std::unique_ptr<OndavelPreviewGroup> group;
};

TEST_F(RepeatPreviewGroup, TheBarUnderThePreviewFollowsTheGroup)
{
    ItemPane& info = *group->GetInfoText();
    ItemPane& options = *group->GetOptionsPane();
    // Taken before the first move. The expectations below are all measured from these two
    // rectangles, so the shifts add up from step to step.
    const PaneRect info0 = Bounds(info);
    const PaneRect options0 = Bounds(options);

    group->MoveBy(10, 5);
    EXPECT_EQ(Bounds(info).left, info0.left + 10);
    EXPECT_EQ(Bounds(info).top, info0.top + 5);
    EXPECT_EQ(Bounds(options).left, options0.left + 10);

    // Growing moves them down by the growth only, at the same width.
    group->ResizeBy(40, 20);
    // The left edge keeps the 10 of the move, since growing by 40 in width does not push the bar
    // sideways. The top is the 5 of the move plus the 20 of the growth, which makes 25.
    EXPECT_EQ(Bounds(info).left, info0.left + 10);
    EXPECT_EQ(Bounds(info).top, info0.top + 25);
    EXPECT_EQ(Bounds(info).right - Bounds(info).left, info0.right - info0.left);
    EXPECT_EQ(Bounds(options).top, options0.top + 25);

    // A move to a point moves them as far as the preview moved.
    PaneRect preview{};
    group->GetPreviewPane()->GetBounds(preview);
    group->MoveTo(preview.left + 7, preview.top - 3);
    // The offsets are still counted from the start: 10 + 7 = 17 across, and 25 - 3 = 22 down.
    EXPECT_EQ(Bounds(options).left, options0.left + 17);
    EXPECT_EQ(Bounds(options).top, options0.top + 22);

    group->Hide();
    EXPECT_FALSE(info.IsVisible());
    EXPECT_FALSE(options.IsVisible());
    group->Show(true);
    EXPECT_TRUE(info.IsVisible());
    EXPECT_TRUE(options.IsVisible());
}

TEST_F(RepeatPreviewGroup, AChoiceReachesTheTextAndThePreview)
{
    group->GetOptionsPane()->ChooseEntry(6); // the first extra channel of a CMYK document
    EXPECT_EQ(GetItemTextUTF8(Item(71)), "Plancha 1");
    group->GetOptionsPane()->ChooseEntry(0);
    // This text is not among the names given in SetUp, so it comes from the group itself, whereas
    // "Plancha 1" is the fifth name of that list.
    EXPECT_EQ(GetItemTextUTF8(Item(71)), "Color CMYK");
}

} // namespace
