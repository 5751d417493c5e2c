// The preview groups over real dialog items and a one-stage gradient chain: where the
// three kinds put their members (a table of the members' rectangles), the rulers' band,
// move and resize messages, clones linked among themselves, and the zoom popup's menu
// and messages.
#include "framework/panes/PreviewGroup.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/tests/swap/GradientChain.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupZoomPane.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>

using namespace panetest;

namespace {

// The members start out of place, so that the first arrangement has to move them; the
// rulers are 21 pixels thick (a band of 20).
const char kGroupResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="PreviewGroupsTest">
    <size>520,400</size>
    <object class="jovCustomCtrl" name="1"><pos>30,30</pos><size>300,200</size></object>
    <object class="wxScrollBar" name="2"><pos>100,330</pos><size>100,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxScrollBar" name="3"><pos>450,0</pos><size>16,50</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="4"><pos>0,330</pos><size>60,22</size></object>
    <object class="jovCustomCtrl" name="5"><pos>30,9</pos><size>250,21</size></object>
    <object class="jovCustomCtrl" name="6"><pos>9,30</pos><size>21,150</size></object>
    <object class="jovCustomCtrl" name="7"><pos>9,9</pos><size>21,21</size></object>
    <object class="jovCustomCtrl" name="8"><pos>0,370</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="9"><pos>200,370</pos><size>100,16</size></object>
  </object>
</resource>
)";

// In the order top, left, bottom, right: 600 high and 800 wide, matching the width and height
// given in Arguments().
constexpr VRect kDocument{0, 0, 600, 800};

struct Rect
{
    int32_t left, top, right, bottom;
    // Comparing two whole layouts with == on the maps needs this operator for the mapped values.
    bool operator==(const Rect&) const = default;
};
// Found through the type by the test library, which prints the four edges instead of raw bytes
// when an expectation fails.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

Rect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return {r.left, r.top, r.right, r.bottom};
}

class PreviewGroupTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("groups", kGroupResources));
        Reopen();
        // The tile grid is set up before the chain is built, with its origin at (0, 0) and tiles
        // of 64 by 64. TearDown puts the controls back, since they are shared by the whole
        // process.
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
        chain = std::make_unique<swaptest::GradientChain>(tvrk::host::suites::GetChannelPortsSuite(),
                                                          &controller);
    }
    void TearDown() override
    {
        // The order matters: the group was given pointers into the chain and the dialog's items,
        // so it goes first, then the dialog, then the chain. The shared ports and tile buffers are
        // released when nothing built here can use them.
        group.reset();
        panes.reset();
        chain.reset();
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
        CPSLayerProcs::FreeStaticTileBuffers();
        // A global flag, cleared so that a test which leaves it set does not change the next one.
        HostPickerActive = false;
        DialogTest::TearDown();
    }

    // A fresh dialog: a group deletes its members' items with it.
    void Reopen()
    {
        // The old group sits on the old dialog's items and has to go before that dialog is
        // replaced. References obtained from Make() are dead after this.
        group.reset();
        panes = std::make_unique<TestDialog>();
        ASSERT_NE(panes->Create(TestPlugin(), "PreviewGroupsTest", 0, 0, 0, nullptr), nullptr);
    }
    PreviewArguments Arguments()
    {
        // Collects what a group needs from the fixture. Several fields are pointers into the chain
        // and the display, so both must outlive the group made from them.
        PreviewArguments a;
        a.document = kDocument;
        a.viewData = chain->rgb;
        a.displayMode = 3;
        a.profileName = "";
        a.documentWidth = 800;
        a.documentHeight = 600;
        a.resolution = 72;
        a.tileState = chain->rgb;
        a.colourDrawer = &display;
        a.rulerUnit = 0;
        a.chain = &chain->chain;
        return a;
    }
    PreviewItems Items()
    {
        // Filled by position: preview, horizontal bar, vertical bar, zoom field, horizontal ruler,
        // vertical ruler, origin box. The resource numbers follow the same order.
        return {panes->Item(1), panes->Item(2), panes->Item(3), panes->Item(4),
                panes->Item(5), panes->Item(6), panes->Item(7)};
    }
    // A group of the kind (1, 2 or 3).
    PreviewGroup& Make(int kind)
    {
        // Item 8 carries the popup. The three numbers are its picture ids, the same ones the popup
        // test reads back with GetPictureIDs.
        const ZoomPopupRecord popup{panes->Item(8), 100, 101, 102};
        if (kind == 1)
            group = std::make_unique<PreviewGroup>(panes.get(), Items(), Arguments());
        else if (kind == 2)
            group = std::make_unique<PreviewGroup2>(panes.get(), Items(), popup, Arguments());
        else
            group = std::make_unique<PreviewGroup3>(panes.get(), Items(), panes->Item(9), popup, Arguments());
        // The fixture keeps ownership. The reference lasts until the next Make() or Reopen().
        return *group;
    }
    // Every member's rectangle by name.
    static std::map<std::string, Rect> Layout(PreviewGroup& g)
    {
        const PreviewPaneSet& m = g.GetMembers();
        std::map<std::string, Rect> layout{{"preview", BoundsOf(m.preview)}, {"scrollH", BoundsOf(m.scrollH)},
                                           {"scrollV", BoundsOf(m.scrollV)}, {"zoom", BoundsOf(m.zoom)},
                                           {"rulerH", BoundsOf(m.rulerH)},   {"rulerV", BoundsOf(m.rulerV)},
                                           {"origin", BoundsOf(m.origin)}};
        // The second and third kinds are separate classes, neither a base of the other, so each
        // needs its own cast to reach its popup. A group of the first kind fails both casts and
        // yields seven entries.
        if (auto* two = dynamic_cast<PreviewGroup2*>(&g))
            layout["popup"] = BoundsOf(two->GetZoomPopup());
        if (auto* three = dynamic_cast<PreviewGroup3*>(&g)) {
            layout["popup"] = BoundsOf(three->GetZoomPopup());
            layout["progress"] = BoundsOf(three->GetProgressBar());
        }
        return layout;
    }

    std::unique_ptr<TestDialog> panes;
    // Declared before the chain, which is given its address, so the controller is destroyed after
    // it.
    CNewDataController controller;
    std::unique_ptr<swaptest::GradientChain> chain;
    swaptest::WritingDisplay display;
    std::unique_ptr<PreviewGroup> group;
};

// The preview is (30, 30) to (330, 230); the zoom field 60 wide, the popup 16 and the
// progress bar 100; the gap after the zoom field is one pixel at 96 pixels per inch.
TEST_F(PreviewGroupTest, EachKindArrangesItsMembersAroundThePreview)
{
    struct Case
    {
        int kind;
        // The row under the preview is laid from left to right. In kind 3 the zoom field ends at
        // 90, a one-pixel gap puts the popup at 91 to 107, the progress bar overlaps it by a pixel
        // at 106 to 206, and the scroll bar takes the rest up to the preview's right edge at 330.
        // Kinds 2 and 3 also pull the row's other members up to 229 and the vertical bar in to
        // 329, a pixel over the preview's edge.
        std::map<std::string, Rect> layout;
    } cases[] = {
        {1,
         {{"preview", {30, 30, 330, 230}},
          {"zoom", {30, 230, 90, 252}},
          {"scrollH", {90, 230, 330, 246}},
          {"scrollV", {330, 30, 346, 230}},
          {"rulerH", {30, 9, 330, 30}},
          {"rulerV", {9, 30, 30, 230}},
          {"origin", {9, 9, 30, 30}}}},
        {2,
         {{"preview", {30, 30, 330, 230}},
          {"zoom", {30, 230, 90, 252}},
          {"popup", {91, 229, 107, 245}},
          {"scrollH", {107, 229, 330, 245}},
          {"scrollV", {329, 30, 345, 230}},
          {"rulerH", {30, 9, 330, 30}},
          {"rulerV", {9, 30, 30, 230}},
          {"origin", {9, 9, 30, 30}}}},
        {3,
         {{"preview", {30, 30, 330, 230}},
          {"zoom", {30, 230, 90, 252}},
          {"popup", {91, 229, 107, 245}},
          {"progress", {106, 229, 206, 245}},
          {"scrollH", {206, 229, 330, 245}},
          {"scrollV", {329, 30, 345, 230}},
          {"rulerH", {30, 9, 330, 30}},
          {"rulerV", {9, 30, 30, 230}},
          {"origin", {9, 9, 30, 30}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.kind));
        PreviewGroup& g = Make(c.kind);
        // The counts are 7, 8 and 9. A member left out of the group's list would miss the moves
        // that the group passes on.
        EXPECT_EQ(g.CountPanes(), static_cast<int32_t>(c.layout.size())) << "every member is in the list";
        // A resize by nothing still arranges the members, which is how they leave the resource's
        // places without a change of the preview's size.
        g.ResizeBy(0, 0);
        EXPECT_EQ(Layout(g), c.layout);
        g.ResizeBy(0, 0);
        EXPECT_EQ(Layout(g), c.layout) << "a second arrangement moves nothing";

        // Wider by 40: the preview, the horizontal ruler and bar grow, the vertical bar
        // moves; the zoom field, the vertical ruler and the bar row's buttons stay.
        g.ResizeBy(40, 0);
        // Starts from the expected layout, not the measured one, and changes just the edges that
        // should move. Members not named here are thereby checked to stay where they were.
        std::map<std::string, Rect> wider = c.layout;
        for (const char* grown : {"preview", "rulerH", "scrollH"})
            wider[grown].right += 40;
        // Both edges shift, so the vertical bar keeps its width of 16 while following the
        // preview's right edge.
        wider["scrollV"].left += 40;
        wider["scrollV"].right += 40;
        EXPECT_EQ(Layout(g), wider);

        // 18102 with +20 in the high and -10 in the low half: the preview grows by 20 and
        // shrinks by 10, the row under it follows.
        int32_t packed = PackPanePoint(20, -10);
        g.ListenToMessage(kPaneResizeBy, &packed);
        const Rect p = BoundsOf(g.GetPreviewPane());
        // The right edge is 330 + 40 from the earlier resize + 20 = 390, and the bottom is 230 -
        // 10 = 220.
        EXPECT_EQ(p, (Rect{30, 30, 390, 220}));
        EXPECT_EQ(BoundsOf(g.GetMembers().zoom).top, 220);
        EXPECT_EQ(BoundsOf(g.GetMembers().scrollV).bottom, 220);
        EXPECT_EQ(BoundsOf(g.GetMembers().rulerV).bottom, 220);

        // 18101 moves every member by the packed point.
        const std::map<std::string, Rect> before = Layout(g);
        packed = PackPanePoint(-5, 7);
        g.ListenToMessage(kPaneMoveBy, &packed);
        // Left and right change by the same -5 and top and bottom by the same 7, so this also
        // shows that a move keeps the sizes.
        for (const auto& [name, r] : Layout(g))
            EXPECT_EQ(r, (Rect{before.at(name).left - 5, before.at(name).top + 7, before.at(name).right - 5,
                               before.at(name).bottom + 7}))
                << name;
        Reopen(); // the next kind starts from the resource's places again
    }
}

TEST_F(PreviewGroupTest, TheRulersBandGoesToThePreviewAndBack)
{
    PreviewGroup& g = Make(3);
    // Arranged first, so that the layout to return to is the group's own and not the resource's
    // scattered places.
    g.ResizeBy(0, 0);
    const std::map<std::string, Rect> arranged = Layout(g);
    g.HideRulers();
    // Left and top go from 30 to 10 while right and bottom stay. The rulers are 21 thick but give
    // back 20, the stored band.
    EXPECT_EQ(BoundsOf(g.GetPreviewPane()), (Rect{10, 10, 330, 230})) << "the band is 20 each way";
    EXPECT_FALSE(g.GetMembers().rulerH->IsVisible());
    EXPECT_FALSE(g.GetMembers().rulerV->IsVisible());
    EXPECT_FALSE(g.GetMembers().origin->IsVisible());
    g.ShowRulers(true);
    // Comparing the full layout shows that hiding and showing cancel out exactly. A band added and
    // removed by different amounts would make the preview creep with every toggle.
    EXPECT_EQ(Layout(g), arranged);
    EXPECT_TRUE(g.GetMembers().origin->IsVisible());
    g.ShowRulers(false);
    EXPECT_EQ(BoundsOf(g.GetPreviewPane()), (Rect{10, 10, 330, 230})) << "false hides as HideRulers";
}

// A clone's members are new panes over new items, linked to each other and not to the
// source's: a zoom the cloned field announces reaches the cloned preview only.
TEST_F(PreviewGroupTest, AClonesMembersAreNewAndLinkedAmongThemselves)
{
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE("group " + std::to_string(kind));
        PreviewGroup& source = Make(kind);
        std::unique_ptr<ItemPane> cloned(source.Clone());
        auto* copy = dynamic_cast<PreviewGroup*>(cloned.get());
        ASSERT_NE(copy, nullptr);
        // The cast to the base class succeeds for every kind, so the exact class is settled by the
        // derived casts: both fail for kind 1, and one succeeds for each of the others.
        EXPECT_EQ(kind == 1, dynamic_cast<PreviewGroup2*>(copy) == nullptr &&
                                 dynamic_cast<PreviewGroup3*>(copy) == nullptr);
        EXPECT_EQ(kind == 2, dynamic_cast<PreviewGroup2*>(copy) != nullptr);
        EXPECT_EQ(kind == 3, dynamic_cast<PreviewGroup3*>(copy) != nullptr);
        EXPECT_EQ(copy->CountPanes(), source.CountPanes());
        const PreviewPaneSet& a = source.GetMembers();
        const PreviewPaneSet& b = copy->GetMembers();
        for (auto [x, y] : {std::pair<ItemADMPane*, ItemADMPane*>{a.preview, b.preview},
                            {a.scrollH, b.scrollH},
                            {a.scrollV, b.scrollV},
                            {a.zoom, b.zoom},
                            {a.rulerH, b.rulerH},
                            {a.rulerV, b.rulerV},
                            {a.origin, b.origin}}) {
            ASSERT_NE(y, nullptr);
            EXPECT_NE(x, y);
            // The dialog items must differ too, not just the panes. Two panes over one item would
            // both move it and both delete it.
            EXPECT_NE(x->GetItem(), y->GetItem());
        }
        EXPECT_EQ(b.bandHeight, 20);
        EXPECT_EQ(b.bandWidth, 20);
        // The preview is the centre of the links: the zoom field, the bars and the rulers listen
        // to it. The checks against the source's preview make sure the clone's members were not
        // added there.
        for (CListener* follower :
             std::initializer_list<CListener*>{b.zoom, b.scrollH, b.scrollV, b.rulerH, b.rulerV}) {
            EXPECT_TRUE(b.preview->HasListener(follower));
            EXPECT_FALSE(a.preview->HasListener(follower));
        }
        // This link runs the other way, so a zoom typed in the cloned field reaches the cloned
        // preview and leaves the source alone.
        EXPECT_TRUE(b.zoom->HasListener(b.preview));
        EXPECT_FALSE(b.zoom->HasListener(a.preview));
        EXPECT_FALSE(a.zoom->HasListener(b.preview));
        // Stays null for kind 1, which has no popup, and the checks on it are then skipped.
        ItemADMPane* popup = nullptr;
        if (auto* two = dynamic_cast<PreviewGroup2*>(copy))
            popup = two->GetZoomPopup();
        if (auto* three = dynamic_cast<PreviewGroup3*>(copy)) {
            popup = three->GetZoomPopup();
            EXPECT_TRUE(three->GetProgressBar()->HasListener(b.preview));
            EXPECT_NE(three->GetProgressBar(), dynamic_cast<PreviewGroup3&>(source).GetProgressBar());
        }
        if (popup) {
            EXPECT_TRUE(popup->HasListener(b.preview));
            EXPECT_FALSE(popup->HasListener(a.preview));
        }
        // The clone is released while the source and the dialog still exist. Reopen() then removes
        // both before the next kind is made.
        cloned.reset();
        Reopen();
    }
}

// The popup's menu holds the preview menu's texts; a choice is broadcast once with a
// null param, the separator and entries past the end send nothing.
TEST_F(PreviewGroupTest, TheZoomPopupSendsTheChosenZoomCommand)
{
    auto pane = std::make_unique<PopupZoomPane>(panes->Item(8), 100, 101, 102, nullptr);
    Recorder heard;
    pane->AddListener(&heard);
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(pane->GetItem());
    // Fatal on a mismatch because the loop below indexes six entries. The separator counts as one
    // of them.
    ASSERT_EQ(lists.NumberOfEntries(list), 6);
    // A null marks the separator's place. The other texts are compared as UTF-8 because some have
    // accented letters.
    const char* const texts[] = {
        "Encajar en pantalla", "Píxeles reales", "Tamaño de impresión", nullptr, "Aumentar", "Reducir"};
    for (int32_t i = 0; i < 6; ++i) {
        jovADMEntry* entry = lists.IndexEntry(list, i);
        if (!texts[i])
            EXPECT_TRUE(entries.IsSeparator(entry));
        else
            EXPECT_EQ(GetEntryTextUTF8(entry), texts[i]) << i;
    }
    EXPECT_TRUE(sADMItem.IsEnabled(pane->GetItem())) << "the last insertion enables the item";

    auto* menu = dynamic_cast<jovADMListMenu*>(list);
    ASSERT_NE(menu, nullptr);
    // Acts as a user's choice: the entry becomes the active one, then the notifier tells the pane
    // to look at it. Both logs are cleared first, so what they hold afterwards comes from this
    // choice alone.
    const auto choose = [&](int32_t index) {
        heard.heard.clear();
        heard.params.clear();
        menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(lists.IndexEntry(list, index)));
        sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    };
    const struct
    {
        // The separator takes index 3, so the zoom-in and zoom-out commands sit at 4 and 5. A
        // command table without a slot for it would send the wrong message for both.
        int32_t index;
        int32_t message; // 0: nothing sent
    } cases[] = {{0, kPreviewFit}, {1, kPreviewActualPixels}, {2, kPreviewPrintSize},
                 {3, 0},           {4, kPreviewZoomIn},       {5, kPreviewZoomOut}};
    for (const auto& c : cases) {
        choose(c.index);
        if (c.message == 0) {
            EXPECT_TRUE(heard.heard.empty()) << c.index;
            continue;
        }
        // Fatal unless there is exactly one message, since the next lines read the first element
        // of both logs.
        ASSERT_EQ(heard.heard.size(), 1u) << c.index;
        EXPECT_EQ(heard.heard[0].first, c.message);
        EXPECT_EQ(heard.params[0], nullptr);
    }
    heard.heard.clear();
    // With six entries the valid indexes are 0 to 5, so 6 is the first one past the end and -1
    // lies before the start.
    pane->Broadcast(6);
    pane->Broadcast(-1);
    EXPECT_TRUE(heard.heard.empty()) << "past the menu nothing is sent";
    EXPECT_TRUE(pane->listening);

    // A clone: the same pictures and menu, linked to nothing.
    std::unique_ptr<ItemPane> clone(pane->Clone());
    auto* copy = dynamic_cast<PopupZoomPane*>(clone.get());
    ASSERT_NE(copy, nullptr);
    int32_t ids[3] = {};
    copy->GetPictureIDs(&ids[0], &ids[1], &ids[2]);
    EXPECT_EQ((std::vector<int32_t>{ids[0], ids[1], ids[2]}), (std::vector<int32_t>{100, 101, 102}));
    // The clone's item has a filled menu of its own, so the entries do not depend on the source
    // staying alive.
    EXPECT_EQ(lists.NumberOfEntries(sADMItem.GetList(copy->GetItem())), 6);
    EXPECT_FALSE(copy->HasListener(&heard));
}

} // namespace
