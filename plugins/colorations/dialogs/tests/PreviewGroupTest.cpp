// The coloration preview group: where the channel view, its scroll bar and the preview go
// (a table of the plans), the extent rule, the title of the profile names, and the group
// on a test dialog: the padlock by panel brightness, the chip layout, the editor's and the
// triangle's wiring, the messages it hears, the padlock badge of a new channel layout and
// the title's least width after a resize.
#include "plugins/colorations/dialogs/ColorationPreviewGroup.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/StaticTextPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/ColorationRowLayout.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"
#include "plugins/colorations/panes/DisclosureTrianglePane.h"

#include <gtest/gtest.h>
#include <wx/control.h>

#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// Takes the edges in the order left, top, right, bottom, although PaneRect itself is filled as
// top, left, bottom, right. R(683, 0, 700, 97) therefore becomes {0, 683, 97, 700}. Use it for
// expected rectangles, so that a table can be read as x, y, x, y.
PaneRect R(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    return {top, left, bottom, right};
}
bool Same(const PaneRect& a, const PaneRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
// Prints the edges in the argument order of R, so a rectangle in a failure message can be compared
// directly with the R(...) call in the table.
std::string Text(const PaneRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// The least extent is 480 and the maximum is applied before that test. With 500 and a maximum of
// 479 the extent is first cut to 479, which is then too small, and the answer is 0. A maximum of 0
// means no limit, which is why 700 passes through unchanged with it.
TEST(PreviewExtent, BelowTheLeastExtentIsNothingAndAMaximumCuts)
{
    struct Case
    {
        int32_t extent, maximum, expected;
    };
    const Case cases[] = {{479, 0, 0},   {480, 0, 480}, {700, 600, 600}, {700, 0, 700},
                          {500, 479, 0}, {-5, 0, 0},    {600, 600, 600}};
    for (const Case& c : cases)
        EXPECT_EQ(AdjustPreviewExtent(c.extent, c.maximum), c.expected) << c.extent << " max " << c.maximum;
}

TEST(ChannelArea, TheListTheStripAndNoColoration)
{
    struct Case
    {
        const char* name;
        // The values after the area are, in order: list mode, whether there is a coloration to
        // show, the number of channels, the chip row's width and height, the cell's width and
        // height, and the thickness of the scroll bar.
        ChannelAreaInput in;
        PaneRect view, preview;
        bool scroll;
        int32_t maximum, page, step;
    };
    // The area starts at x = 100 and not at 0, so a plan that mixes up widths and right edges
    // fails here: it is 600 wide, but its right edge is 700.
    const PaneRect area = R(100, 0, 700, 500);
    // In the list the view is 15 + 2 = 17 wide and is taken from the right edge, hence 683; the
    // preview keeps the full height beside it. In the strip the view is 110 + 1 = 111 high and is
    // taken from the top. Without a coloration the view collapses to nothing at the right edge and
    // the preview gets the whole area. Forty rows would need 40 x 16 + 1 = 641, so the 500 of the
    // area cut them.
    const Case cases[] = {
        // Six channels of a 15-pixel chip row: 6 x 16 + 1 = 97 high, one cell + 2 wide.
        {"list",
         {area, true, true, 6, 15, 15, 100, 110, 16},
         R(683, 0, 700, 97),
         R(100, 0, 683, 500),
         false,
         0,
         0,
         0},
        // More rows than the area holds: the view stops at its bottom.
        {"long list",
         {area, true, true, 40, 15, 15, 100, 110, 16},
         R(683, 0, 700, 500),
         R(100, 0, 683, 500),
         false,
         0,
         0,
         0},
        // Five cells of 100 need 5 x 101 + 1 = 506 of the 600: no scroll bar.
        {"strip",
         {area, false, true, 5, 15, 15, 100, 110, 16},
         R(100, 0, 700, 111),
         R(100, 111, 700, 500),
         false,
         0,
         0,
         0},
        // Eight need 809: the bar under the strip scrolls the 209 that do not show.
        {"wide strip",
         {area, false, true, 8, 15, 15, 100, 110, 16},
         R(100, 0, 700, 111),
         R(100, 127, 700, 500),
         true,
         209,
         600,
         100},
        {"none", {area, true, false, 6, 15, 15, 100, 110, 16}, R(700, 0, 700, 0), area, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ChannelAreaPlan plan = PlanChannelArea(c.in);
        EXPECT_TRUE(Same(plan.view, c.view)) << c.name << ": view " << Text(plan.view);
        EXPECT_TRUE(Same(plan.preview, c.preview)) << c.name << ": preview " << Text(plan.preview);
        EXPECT_EQ(plan.scrollShown, c.scroll) << c.name;
        // The maximum is the hidden part and not the whole width: 8 x 101 + 1 = 809, less the page
        // of 600, gives 209. One step is the cell's width of 100, without the dividing pixel.
        EXPECT_EQ(plan.scrollMaximum, c.maximum) << c.name;
        EXPECT_EQ(plan.scrollPage, c.page) << c.name;
        EXPECT_EQ(plan.scrollStep, c.step) << c.name;
        // The bar's rectangle is compared only when the bar is shown. It lies directly under the
        // 111-pixel strip and is 16 high, which is why the preview of that case starts at 127.
        if (c.scroll) {
            EXPECT_TRUE(Same(plan.scrollBar, R(100, 111, 700, 127))) << Text(plan.scrollBar);
        }
    }
}

// The text is shortened until the given test accepts it, so the test here can count bytes where a
// window would measure its font. A single name is returned whole even when it does not fit: "Adobe
// RGB (1998)" stays complete with room for 5.
TEST(ProfileTitle, OneNameTwoNamesAndTheLongerShortened)
{
    // Makes a fitting test for a byte count. The count is captured by value, because the returned
    // lambda is used after this call has ended.
    const auto within = [](size_t bytes) {
        return [bytes](const std::string& t) { return t.size() <= bytes; };
    };
    const std::string proof = "ISO Coated";
    struct Case
    {
        std::string first;
        // A null pointer means there is no proofing name, and then the title has no " / " either.
        const std::string* second;
        size_t room;
        std::string expected;
    };
    const std::string longProof = "Coated FOGRA39 (ISO 12647-2:2004)";
    const std::string accented = "Perfil ñandú";
    const std::string ab = "ab";
    // The rooms are exact byte counts of the expected titles. "sRGB / Coated FOGRA39..." is 4 + 3
    // + 17 = 24 bytes, "Perf... / ISO ..." is 7 + 3 + 7 = 17, and "ññ... / ab" is 4 + 3 + 3 + 2 =
    // 12 because each ñ takes two bytes. One byte less in a room would call for a shorter title.
    const Case cases[] = {
        {"Adobe RGB (1998)", nullptr, 5, "Adobe RGB (1998)"},
        {"Adobe RGB (1998)", &proof, 100, "Adobe RGB (1998) / ISO Coated"},
        // The proofing name is the longer one: it alone loses characters.
        {"sRGB", &longProof, 24, "sRGB / Coated FOGRA39..."},
        // Both shorten in turn once they are as long.
        {accented, &proof, 17, "Perf... / ISO ..."},
        // Two-byte characters go whole, never a byte of one.
        {"ñññññ", &ab, 12, "ññ... / ab"},
        // Nothing fits at all: both end as "..." and it stops.
        {"ab", &proof, 0, "... / ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileTitleText(c.first, c.second, within(c.room)), c.expected)
            << c.first << " in " << c.room;
}

// An editor that records what it hears and which numbers it was given.
class RecordingEditor : public EditLayoutColor
{
public:
    // The pair is noted and then passed on to the base class, so the editor really is remapped and
    // the test sees the numbers that it was given.
    void RemapMessage(int32_t oldMessage, int32_t newMessage) override
    {
        remaps.emplace_back(oldMessage, newMessage);
        EditLayoutColor::RemapMessage(oldMessage, newMessage);
    }
    // Only notes the message number and does not call the base class, so a message heard in a test
    // starts no editing. The parameter is dropped, which lets tests broadcast with a null one.
    void ListenToMessage(int32_t message, void*) override { heard.push_back(message); }
    std::vector<std::pair<int32_t, int32_t>> remaps;
    std::vector<int32_t> heard;
};

// The object names are the numbers that Make() looks up with panes->Item(), so both must be
// changed together; 9 is not used. Text 12 has wxST_NO_AUTORESIZE, so setting a new title does not
// change its width, and the width test sees only what the group's own layout does.
const char kGroupDialog[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="ColorationPreviewGroupTest">
    <size>700,600</size>
    <object class="jovCustomCtrl" name="1"><pos>21,21</pos><size>400,400</size></object>
    <object class="wxScrollBar" name="2"><pos>100,421</pos><size>100,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxScrollBar" name="3"><pos>421,21</pos><size>16,400</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="4"><pos>0,421</pos><size>60,16</size></object>
    <object class="jovCustomCtrl" name="5"><pos>21,0</pos><size>400,21</size></object>
    <object class="jovCustomCtrl" name="6"><pos>0,21</pos><size>21,400</size></object>
    <object class="jovCustomCtrl" name="7"><pos>0,0</pos><size>21,21</size></object>
    <object class="jovCustomCtrl" name="8"><pos>62,421</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="10"><pos>440,0</pos><size>60,200</size></object>
    <object class="wxScrollBar" name="11"><pos>440,210</pos><size>60,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxStaticText" name="12"><label></label><pos>60,460</pos><size>100,16</size><style>wxST_NO_AUTORESIZE</style></object>
    <object class="jovCustomCtrl" name="13"><pos>0,460</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="14"><pos>20,460</pos><size>16,16</size></object>
  </object>
</resource>
)";

class PreviewGroupFixture : public DialogTest
{
protected:
    // The brightness is fixed in the constructor because the base fixture takes it there, before
    // SetUp runs. A test for another brightness therefore needs a derived fixture such as
    // DarkPanelPreviewGroup.
    explicit PreviewGroupFixture(const char* brightness = "kPanelBrightnessOriginal") : DialogTest(brightness)
    {
    }
    // The resource has to be loaded before the dialog is created from it by name. A failed ASSERT
    // here skips the test body but not TearDown, which therefore has to work with an empty group
    // or dialog.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("colorationgroup", kGroupDialog));
        panes = std::make_unique<TestDialog>();
        ASSERT_NE(panes->Create(TestPlugin(), "ColorationPreviewGroupTest", 0, 0, 0, nullptr), nullptr);
        channelLayout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(channelLayout->ParseTemplate(ChannelLayoutText(), nullptr), 0);
    }
    // The order matters: the group was built on the dialog's panes and may still refer to a
    // coloration, so it goes first, then the dialog, then the colorations. The base fixture is
    // taken down last.
    void TearDown() override
    {
        group.reset();
        panes.reset();
        colorations.ClearColorations();
        DialogTest::TearDown();
    }
    // Builds the group on the dialog's items and keeps it in the fixture, so the reference is good
    // until TearDown or the next Make(). The triangle state picks the starting mode: 3 starts with
    // the list and 0 with the strip.
    ColorationPreviewGroup& Make(int32_t triangleState = 3)
    {
        ColorationPreviewItems items;
        // These seven are positional: the custom control 1, the scroll bars 2 and 3, the text
        // field 4 and the custom controls 5 to 7. A swapped number would still compile and give
        // the group the wrong control.
        items.preview = {panes->Item(1), panes->Item(2), panes->Item(3), panes->Item(4),
                         panes->Item(5), panes->Item(6), panes->Item(7)};
        items.zoomPopup = {panes->Item(8), 100, 101, 102};
        items.channels = panes->Item(10);
        items.channelScrollBar = panes->Item(11);
        items.caption = panes->Item(12);
        items.options = panes->Item(13);
        items.triangle = panes->Item(14);
        items.triangleState = triangleState;
        PreviewArguments preview;
        // The rectangle is in the order top, left, bottom, right, so it is 800 wide and 600 high
        // and agrees with the two sizes that follow.
        preview.document = {0, 0, 600, 800};
        preview.documentWidth = 800;
        preview.documentHeight = 600;
        auto recording = std::make_unique<RecordingEditor>();
        // The plain pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards. The editor then belongs to the group, so this pointer must not be used once
        // the group is gone.
        editor = recording.get();
        group = std::make_unique<ColorationPreviewGroup>(panes.get(), items, preview, &controller,
                                                         TestPlugin(), nullptr, std::move(recording),
                                                         std::array<int32_t, 5>{800, 600, 0, 0, 0});
        return *group;
    }
    // Makes a coloration with the given number of channels, numbered from 0, and adds it to the
    // fixture's list. The proofing name counts for the title only when active is "Y"; with "N" it
    // is stored but not shown. Tests do not delete the result.
    NColoration* Coloration(int channels, const char* profile, const char* proofing, const char* active)
    {
        auto* coloration = new NColoration(0, &colorations);
        coloration->SetString("Name", NString("Verano"));
        coloration->GetProfile().SetCString("ProfileName", profile);
        coloration->GetProofing().SetCString("ProfileName", proofing);
        coloration->GetProofing().SetCString("Active", active);
        for (int i = 0; i < channels; ++i) {
            auto* item = new NColorationItem(0, coloration);
            item->SetInt("ChannelNo", i);
            coloration->AddItem(item, false);
        }
        colorations.AddColoration(coloration, false);
        return coloration;
    }
    static PaneRect Bounds(ItemPane* pane)
    {
        // Starts as all zeros, so a height or width taken from it is never computed from
        // uninitialised memory.
        PaneRect r{};
        pane->GetBounds(r);
        return r;
    }

    // Declared first and so destroyed last, because both the channel layout and the group are
    // built with its address.
    CNewDataController controller;
    NColorations colorations;
    std::unique_ptr<TestDialog> panes;
    std::unique_ptr<CLayout> channelLayout;
    std::unique_ptr<ColorationPreviewGroup> group;
    // Does not own the editor. It is set by Make() and valid as long as the group lives.
    RecordingEditor* editor = nullptr;
};

class ColorationPreviewGroupTest : public PreviewGroupFixture
{
};
class DarkPanelPreviewGroup : public PreviewGroupFixture
{
protected:
    DarkPanelPreviewGroup() : PreviewGroupFixture("kPanelBrightnessDarkGray") {}
};

TEST_F(DarkPanelPreviewGroup, ADarkPanelGetsTheLightGreyPadlock)
{
    EXPECT_STREQ(Make().PadlockName(), "PadlockClose_lightGray");
}

TEST_F(ColorationPreviewGroupTest, ALightPanelGetsTheDarkGreyPadlockAndTheChipLayoutIsOneCell)
{
    ColorationPreviewGroup& g = Make();
    EXPECT_STREQ(g.PadlockName(), "PadlockClose_darkGray");
    // The row's markup is 126 characters, parsed with its terminator.
    EXPECT_EQ(ColorationViewContainerPane::PreviewRowLayoutText().size() + 1, 127u);
    CLayoutBody* body = g.ChipLayout().GetBody();
    ASSERT_NE(body, nullptr);
    // The chip is 13 pixels with one free pixel on each side: 1 + 13 + 1 = 15. These 15 are the
    // row height from which the list's view is computed, so a change here also moves the 97
    // expected for six channels.
    EXPECT_EQ(body->GetWidth(1.0), 15);
    EXPECT_EQ(body->GetHeight(1.0), 15);
    // Has to be an ASSERT, since the lines below use child 0 without asking again.
    ASSERT_EQ(body->GetChildCount(), 1);
    CLayoutElement* chip = body->GetChild(0);
    EXPECT_EQ(chip->GetKind(), kLayoutKindFilterColor);
    EXPECT_EQ(chip->GetLeft(1.0), 1);
    EXPECT_EQ(chip->GetTop(1.0), 1);
    EXPECT_EQ(chip->GetWidth(1.0), 13);
    EXPECT_EQ(chip->GetHeight(1.0), 13);
    EXPECT_TRUE(g.IsListMode());
    EXPECT_EQ(g.Current(), nullptr);
}

TEST_F(ColorationPreviewGroupTest, TheEditorAndTheTriangleAreWiredWithTheirMessages)
{
    ColorationPreviewGroup& g = Make();
    // The order of the pairs is part of the check. 17318 is also the number by which the group
    // hears that a channel has changed, so the second pair is what lets an edit refresh the title
    // and view.
    EXPECT_EQ(editor->remaps, (std::vector<std::pair<int32_t, int32_t>>{{18204, 17314}, {18075, 17318}}));
    // The view's edit requests reach the editor; the editor's answers reach the view.
    g.ChannelView()->BroadcastMessage(ColorationViewContainerPane::kCellEdit, nullptr);
    // Stops the test if nothing was heard, because back() on an empty vector is undefined.
    ASSERT_FALSE(editor->heard.empty());
    EXPECT_EQ(editor->heard.back(), ColorationViewContainerPane::kCellEdit);
    // Editor and view listen to each other, and the group listens to the view. The broadcast above
    // proved the first direction by its effect; these two lines check the links themselves.
    EXPECT_TRUE(editor->HasListener(g.ChannelView()));
    EXPECT_TRUE(g.ChannelView()->HasListener(&g));

    // A coloration must be current before the clicks, otherwise the plan would have no channels
    // whose rows and columns could be compared.
    NColoration* six = Coloration(6, "Adobe RGB (1998)", "ISO Coated", "N");
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, six);
    ASSERT_EQ(g.Triangle()->GetState(), 3);
    // A click folds the list into the strip (0, sent as 17501), the next one back.
    sADMItem.SendNotify(g.Triangle()->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(g.Triangle()->GetState(), 0);
    EXPECT_FALSE(g.IsListMode());
    EXPECT_EQ(g.Plan().rows, 1);
    EXPECT_EQ(g.Plan().columns, 6);
    sADMItem.SendNotify(g.Triangle()->GetItem(), kADMUserChangedNotifier);
    EXPECT_TRUE(g.IsListMode());
    EXPECT_EQ(g.Plan().rows, 6);
    // The other two states leave the mode as it is.
    for (int32_t state : {1, 2})
        g.ListenToMessage(ColorationPreviewGroup::kTriangle, &state);
    EXPECT_TRUE(g.IsListMode());
}

TEST_F(ColorationPreviewGroupTest, TheColorationShownDecidesTheViewAndTheTitle)
{
    ColorationPreviewGroup& g = Make();
    NColoration* six = Coloration(6, "Adobe RGB (1998)", "ISO Coated", "N");
    NColoration* proofed = Coloration(3, "sRGB IEC61966-2.1", "ISO Coated", "Y");
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, six);
    EXPECT_EQ(g.Current(), six);
    EXPECT_EQ(g.Plan().view.bottom - g.Plan().view.top, 97) << "6 x (15 + 1) + 1";
    // Compares the pane's real bounds as well as the plan, so a plan that is computed but never
    // applied to the control is noticed.
    const PaneRect shown = Bounds(g.ChannelView());
    EXPECT_EQ(shown.bottom - shown.top, 97);
    EXPECT_EQ(g.ProfileTitle(), "Adobe RGB (1998)") << "proofing off: one name";

    // The same coloration again changes nothing, not even a title edited meanwhile.
    g.ListenToMessage(ColorationPreviewGroup::kColorationChanged, proofed);
    EXPECT_EQ(g.ProfileTitle(), "sRGB IEC61966-2.1 / ISO Coated") << "17123 shows the coloration it names";
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, six);
    EXPECT_EQ(g.ProfileTitle(), "sRGB IEC61966-2.1 / ISO Coated");
    // Needs no parameter, because the group goes back to the coloration that it holds as current.
    g.ListenToMessage(ColorationPreviewGroup::kChannelChanged, nullptr);
    EXPECT_EQ(g.ProfileTitle(), "Adobe RGB (1998)") << "17318 shows the current one again";

    // A coloration without a profile name shows the working profile of its space.
    NColoration* plain = Coloration(2, "", "", "N");
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, plain);
    // The expected name is asked for with the coloration's own colour space, so the test does not
    // depend on which working profiles are set.
    NString working;
    GetWorkingProfileName(int16_t(plain->GetProfile().GetSpace()), working);
    EXPECT_EQ(g.ProfileTitle(), working.GetUtf8());

    // With null the group lets go of the coloration: the title becomes empty, the view has no
    // height and nothing is current any more.
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, nullptr);
    EXPECT_EQ(g.ProfileTitle(), "");
    EXPECT_EQ(g.Plan().view.bottom - g.Plan().view.top, 0);
    EXPECT_EQ(g.Current(), nullptr);
}

TEST_F(ColorationPreviewGroupTest, ANewChannelLayoutGetsThePadlockBadgeAndTheTitleStaysWide)
{
    ColorationPreviewGroup& g = Make(0);
    EXPECT_FALSE(g.IsListMode()) << "the triangle's first state 0 starts with the strip";
    // Counted before the message, so that the checks below can tell the copy with the badge from
    // the untouched original, and used as the index of the badge, which is added last.
    const int32_t children = channelLayout->GetBody()->GetChildCount();
    g.ListenToMessage(ColorationPreviewGroup::kChannelLayout, channelLayout.get());
    // The badge goes on the group's own copy: the window's layout stays as it was.
    ASSERT_NE(g.ChannelLayout(), nullptr);
    EXPECT_NE(g.ChannelLayout(), channelLayout.get());
    EXPECT_EQ(channelLayout->GetBody()->GetChildCount(), children);
    EXPECT_EQ(channelLayout->GetBody()->GetHeight(1.0), 110);
    CLayoutBody* body = g.ChannelLayout()->GetBody();
    ASSERT_NE(body, nullptr);
    // 100 x 110 grows to 121; the 16 x 16 badge sits a pixel in from the right and bottom.
    EXPECT_EQ(body->GetHeight(1.0), 121);
    ASSERT_EQ(body->GetChildCount(), children + 1);
    auto* badge = dynamic_cast<CLayoutIconItem*>(body->GetChild(children));
    ASSERT_NE(badge, nullptr);
    // The place follows from the grown cell: 100 - 16 - 1 = 83 from the left and 121 - 16 - 1 =
    // 104 from the top.
    EXPECT_EQ(badge->GetLeft(1.0), 83);
    EXPECT_EQ(badge->GetTop(1.0), 104);
    EXPECT_EQ(badge->GetWidth(1.0), 16);
    EXPECT_EQ(badge->GetHeight(1.0), 16);
    // Compares addresses: the badge has to use the group's own padlock, the one chosen by panel
    // brightness, and not another icon that looks the same.
    EXPECT_EQ(badge->GetIcon(), g.Padlock());

    NColoration* five = Coloration(5, "Adobe RGB (1998)", "", "N");
    g.ListenToMessage(ColorationPreviewGroup::kCurrentColoration, five);
    EXPECT_EQ(g.Plan().view.bottom - g.Plan().view.top, 122) << "the cell's 121 and a pixel";
    // The three changes apply to the same group one after the other, so the width is first 150
    // below the start, then 50 above it and at last 250 below it. The least width therefore has to
    // hold after shrinking, growing and shrinking again.
    for (const auto& [dw, dh] : std::vector<std::pair<int32_t, int32_t>>{{-150, 0}, {200, 40}, {-300, -20}}) {
        g.ResizeBy(dw, dh);
        const PaneRect title = Bounds(g.ProfileText());
        EXPECT_GE(title.right - title.left, ColorationPreviewGroup::kProfileTextMinWidth) << dw << ", " << dh;
    }
}

} // namespace
