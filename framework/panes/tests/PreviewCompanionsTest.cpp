// The companions of a document preview: the scroll bars (range, renumbering, reports
// while the thumb moves), the percentage zoom field (shown and typed zooms, the emptied
// field, no echo), the rulers (step choice over a table of zooms and units, when they
// render) and the rulers' origin box.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CBroadcaster.h"
#include "platform/psapi/PSTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <wx/control.h>
#include <wx/scrolbar.h>

using namespace panetest;

namespace {

// The object names are the numbers that panes.Item() takes: 1 and 2 are the scroll bars, 3 the
// zoom field, 4 and 5 the rulers and 6 the origin box. Tests wrap panes around these items, so a
// changed number or class must be changed in the tests as well.
const char kCompanionResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="PreviewCompanions">
    <size>420,320</size>
    <object class="wxScrollBar" name="1"><pos>30,250</pos><size>300,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxScrollBar" name="2"><pos>340,30</pos><size>16,200</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="3"><pos>10,280</pos><size>80,22</size></object>
    <object class="jovCustomCtrl" name="4"><pos>30,10</pos><size>300,20</size></object>
    <object class="jovCustomCtrl" name="5"><pos>10,30</pos><size>20,200</size></object>
    <object class="jovCustomCtrl" name="6"><pos>10,10</pos><size>20,20</size></object>
  </object>
</resource>
)";

// Plays a user's drag. The item must be one of the two wxScrollBar items, since the cast is
// unchecked. ProcessEvent runs the handlers before it returns, so a test can look at the reports
// right after the call.
void SendScroll(wxControl* bar, wxEventType type, int position)
{
    // Moving the thumb from code raises no scroll event in wxWidgets, so the event is built by
    // hand. The thumb goes first, so that a handler reading the bar and one reading the event find
    // the same position.
    static_cast<wxScrollBar*>(bar)->SetThumbPosition(position);
    wxScrollEvent event(type, bar->GetId(), position);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
}

std::string TextOf(wxControl* item)
{
    char text[64] = {};
    sADMItem.GetText(item, text, sizeof text);
    // The search with rfind from position 0 can match at the very start and nowhere else, so it
    // works as a starts-with test. A text without the mark comes back whole.
    const std::string marked = text;
    // Item texts come with the UTF-8 byte-order mark.
    return marked.rfind("\xEF\xBB\xBF", 0) == 0 ? marked.substr(3) : marked;
}

// Hears 18001 and answers with a zoom of its own, as a preview that zooms elsewhere would.
class ZoomRelay : public CBroadcaster, public CListener
{
public:
    // Both bases get the same global controller, because the relay is at once a listener of the
    // field and a broadcaster the field listens to.
    ZoomRelay() : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message != kPreviewZoom)
            return;
        // The parameter points at a double owned by the sender, so the value is copied and the
        // pointer is not kept.
        heard.push_back(*static_cast<double*>(parameter));
        // A zoom of 3.0 would show as "300" in the field, a text that none of the typed zooms
        // gives. The test looks for it to see whether the answer was taken in.
        double other = 3.0;
        BroadcastMessage(kPreviewZoom, &other);
    }
    std::vector<double> heard;
};

class PreviewCompanions : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The resource text has to be loaded before Create can find the dialog by its name. A
        // fatal failure in SetUp keeps the test body from running over null items.
        ASSERT_TRUE(admtest::LoadResourceText("companions", kCompanionResources));
        ASSERT_NE(panes.Create(TestPlugin(), "PreviewCompanions", 0, 0, 0, nullptr), nullptr);
    }
    // The type of the value picks the overload and with it what the pane finds behind the pointer.
    // Zooms and resolutions must be written as 1.0 or 300.0: a plain 1 would pass the address of a
    // four-byte integer where a double is read.
    static void Send(ItemPane& pane, int32_t message, int32_t value)
    {
        pane.ListenToMessage(message, &value);
    }
    static void Send(ItemPane& pane, int32_t message, double value) { pane.ListenToMessage(message, &value); }
    static PaneRect Bounds(ItemPane& pane)
    {
        PaneRect r{};
        pane.GetBounds(r);
        return r;
    }

    // The tests keep their panes as locals, so the panes are gone before this dialog and its items
    // are destroyed.
    TestDialog panes;
    Recorder heard;
};

TEST_F(PreviewCompanions, ScrollBarRangeEnablesOnlyWhenMinimumIsBelowMaximum)
{
    ScrollBarHPane bar(panes.Item(1), nullptr);
    wxControl* item = bar.GetItem();
    EXPECT_FALSE(sADMItem.IsEnabled(item)) << "disabled until a range arrives";
    Send(bar, kPreviewMinimumH, 0);
    // Equal ends, 0 and 0, make an empty range and leave the bar disabled. Raising the maximum to
    // 500 is what enables it.
    Send(bar, kPreviewMaximumH, 0);
    EXPECT_FALSE(sADMItem.IsEnabled(item));
    Send(bar, kPreviewMaximumH, 500);
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    using Range = std::pair<float, float>;
    EXPECT_EQ(sADMItem.GetItemLimits(item), Range(0, 500));
    // A minimum of 600 over a maximum of 500 is remembered by the pane but not passed to the item,
    // so the pane and its item disagree until a valid range arrives.
    Send(bar, kPreviewMinimumH, 600);
    EXPECT_FALSE(sADMItem.IsEnabled(item));
    EXPECT_EQ(sADMItem.GetItemLimits(item), Range(0, 500)) << "the item keeps its range";
    EXPECT_EQ(bar.GetMinimum(), 600);

    // The view rectangle sets the bar from its left (horizontal) or top (vertical).
    Send(bar, kPreviewMinimumH, 0);
    // VRect lists top, left, bottom, right. The horizontal bar therefore takes 120 and the
    // vertical one 40. The minimum was put back to 0 just before, so 120 lies within 0 to 500
    // again.
    const VRect view{40, 120, 240, 420};
    bar.ListenToMessage(kPreviewViewRect, const_cast<VRect*>(&view));
    EXPECT_EQ(sADMItem.GetIntValue(item), 120);
    ScrollBarVPane vertical(panes.Item(2), nullptr);
    Send(vertical, kPreviewMinimumV, 0);
    Send(vertical, kPreviewMaximumV, 300);
    vertical.ListenToMessage(kPreviewViewRect, const_cast<VRect*>(&view));
    EXPECT_EQ(sADMItem.GetIntValue(vertical.GetItem()), 40);
    // Messages of the other direction are not the vertical bar's.
    Send(vertical, kPreviewMaximumH, 0);
    // Had the vertical bar taken the horizontal maximum of 0, its range would be 0 to 0 and it
    // would be disabled.
    EXPECT_TRUE(sADMItem.IsEnabled(vertical.GetItem()));
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(PreviewCompanions, ScrollBarReportsEveryThumbPositionAndObeysRenumberedMessages)
{
    ScrollBarHPane bar(panes.Item(1), nullptr);
    bar.AddListener(&heard);
    Send(bar, kPreviewMinimumH, 0);
    // The range is this wide because the packed point sent further down, 3 * 65536 + 2 = 196610,
    // is also set as the bar's value and has to fit.
    Send(bar, kPreviewMaximumH, 1000000);
    for (int position : {10, 20, 30})
        SendScroll(bar.GetItem(), wxEVT_SCROLL_THUMBTRACK, position);
    // A move with the button held, as the dialog manager tracks it, reports too; a plain move does not.
    wxMouseState mouse;
    jovADMTracker tracker;
    tracker.handler = bar.GetItem();
    tracker.pointSource = &mouse;
    tracker.action = kADMMouseMoveAction;
    bar.Track(&tracker);
    tracker.action = kADMMouseMovedDownAction;
    bar.Track(&tracker);
    // Three entries come from the thumb events. The fourth repeats 30 because the tracked move
    // with the button down reports the value the bar still has, while the plain move before it
    // adds nothing.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {kPreviewScrollH, 10}, {kPreviewScrollH, 20}, {kPreviewScrollH, 30}, {kPreviewScrollH, 30}};
    EXPECT_EQ(heard.heard, expected);

    // 18020 renumbered from the move message: it moves the bar and sets its value.
    bar.ChangeMessage(kPaneMoveBy, kPreviewScrollH);
    const PaneRect before = Bounds(bar);
    const int32_t packed = (3 << 16) | 2; // h 3, v 2
    Send(bar, kPreviewScrollH, packed);
    const PaneRect after = Bounds(bar);
    EXPECT_EQ(after.left - before.left, 3);
    EXPECT_EQ(after.top - before.top, 2);
    EXPECT_EQ(sADMItem.GetIntValue(bar.GetItem()), packed);
    // The recorder is still attached here, so a bar that broadcast the value it was just given
    // would make the list longer than four.
    EXPECT_EQ(heard.heard.size(), expected.size()) << "obeyed values are not reported back";

    // The caller owns the clone. It carries over the renumbered move message and the range, so it
    // answers to the same messages as its source.
    std::unique_ptr<ItemPane> clone(bar.Clone());
    auto* copy = static_cast<ScrollBarHPane*>(clone.get());
    EXPECT_EQ(copy->GetMessages().move, kPreviewScrollH);
    EXPECT_EQ(copy->GetMaximum(), 1000000);
}

TEST_F(PreviewCompanions, HiddenCompanionsDrawNothing)
{
    ScrollBarHPane bar(panes.Item(1), nullptr);
    EditTextZoomPane zoom(panes.Item(3), nullptr);
    RuleHPane ruler(panes.Item(4), 800, 300, 0, nullptr);
    RulesOriginPane origin(panes.Item(6), nullptr);
    for (ItemADMPane* pane : std::initializer_list<ItemADMPane*>{&bar, &zoom, &ruler, &origin}) {
        pane->Hide();
        // A new target for each pane, filled with a colour to compare against. A single changed
        // pixel among the samples, which include both far corners of the 300 by 30 area, shows
        // that a hidden pane drew.
        OffscreenDrawer target(300, 30, 0xFF123456u);
        pane->Draw(target.drawer);
        for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {15, 11}, {299, 29}})
            EXPECT_EQ(target.Pixel(x, y), 0xFF123456u) << pane->GetItemType();
    }
    // Being hidden stops the ruler before it renders, not just before it copies a finished picture
    // to the target.
    EXPECT_EQ(ruler.GetRenderCount(), 0);
}

TEST_F(PreviewCompanions, ZoomFieldShowsPercentAndReportsTypedZoomsWithinTheLimits)
{
    EditTextZoomPane field(panes.Item(3), nullptr);
    wxControl* item = field.GetItem();
    EXPECT_EQ(TextOf(item), "100");
    struct Shown
    {
        // The text is the zoom times 100 with at most two decimals and no trailing zeros: 0.6667
        // gives "66.67", 0.002 gives "0.2" and 16 gives "1600".
        double zoom;
        const char* text;
    } shown[] = {{16, "1600"}, {0.6667, "66.67"}, {0.002, "0.2"}, {1, "100"}};
    for (const Shown& s : shown) {
        Send(field, kPreviewZoom, s.zoom);
        EXPECT_EQ(TextOf(item), s.text) << s.zoom;
    }

    ZoomRelay preview;
    // The two listen to each other, so a typed zoom goes from the field to the relay and the
    // relay's 3.0 comes straight back, inside the field's own broadcast.
    field.AddListener(&preview);
    preview.AddListener(&field);
    struct Typed
    {
        // Typed percentages are divided by 100 and held within 0.002 and 16: "2000" would be 20
        // and becomes 16, "0.1" would be 0.001 and becomes 0.002. The limits themselves, "1600"
        // and "0.2", pass unchanged.
        const char* text;
        double zoom;
    } typed[] = {{"2000", 16}, {"0.1", 0.002}, {"50", 0.5}, {"1600", 16}, {"0.2", 0.002}};
    for (const Typed& t : typed) {
        preview.heard.clear();
        sADMItem.SetText(item, t.text);
        sADMItem.SendNotify(item, kADMUserChangedNotifier);
        // Exactly one report per typed text. If the field took in the relay's answer and announced
        // it, the two would keep calling each other.
        ASSERT_EQ(preview.heard.size(), 1u) << t.text;
        EXPECT_NEAR(preview.heard[0], t.zoom, 1e-7) << t.text;
        // The relay's answer came back while the field was broadcasting: not taken in.
        EXPECT_NE(TextOf(item), "300") << t.text;
    }

    // Emptied: nothing is reported and the last zoom shows again.
    preview.heard.clear();
    sADMItem.SetText(item, "");
    sADMItem.SendNotify(item, kADMUserChangedNotifier);
    EXPECT_TRUE(preview.heard.empty());
    // The last row of the typed table left the field at 0.002, hence "0.2". Reordering that table
    // changes this expectation.
    EXPECT_EQ(TextOf(item), "0.2");
}

TEST(RulerSteps, ComputeStepsForChoosesReadableStepsAtEveryZoomAndUnit)
{
    struct Case
    {
        double zoom;
        double resolution;
        double length;
        int32_t unit;
        // Steps are in ruler units, spacings in screen pixels, so a spacing is its step times the
        // pixels per unit. At zoom 16 in unit 0 a label step of 2 gives 2 * 16 = 32 pixels and a
        // minor step of 0.5 gives 8. In unit 3 a unit is resolution / 25.4 pixels, so 5 units at
        // 300 take about 59.06.
        double label, labelSpacing, minor, minorSpacing, longTick;
    } cases[] = {
        {1, 72, 800, 0, 50, 50, 5, 5, 10},
        {16, 72, 800, 0, 2, 32, 0.5, 8, 1},
        {0.002, 72, 800, 0, 20000, 40, 5000, 10, 10000},
        // 32 pixels exactly is enough, a hair less is not.
        {0.64, 72, 800, 0, 50, 32, 10, 6.4, 50},
        {0.6399, 72, 800, 0, 100, 63.99, 10, 6.399, 50},
        // Nothing reaches the spacings: the last steps stay.
        {0.00001, 72, 800, 0, 50000, 0.5, 50000, 0.5, 100000},
        {1, 300, 800, 3, 5, 5 * 300 / 25.4, 0.5, 0.5 * 300 / 25.4, 1},
        {1, 300, 800, 2, 1, 300, 0.1, 30, 0.5},
        {1, 72, 800, 1, 50, 50, 5, 5, 10},
        {4, 254, 800, 4, 1, 400, 0.1, 40, 0.5},
        // Repeats: one label per repeat once a repeat is 32 pixels wide.
        {1, 72, 32, 6, 1, 32, 0.2, 6.4, 1},
        {1, 72, 31, 6, 2, 62, 0.2, 6.2, 1},
        {0.25, 300, 1000, 7, 1, 0.25 * 300 / 0.0254, 0.1, 0.025 * 300 / 0.0254, 0.5},
    };
    // The label step grows until its spacing reaches 32 pixels: at zoom 0.64 a step of 50 gives
    // exactly 32 and is kept, at 0.6399 it gives 31.995, so 100 is taken and the spacing becomes
    // 63.99.
    for (const Case& c : cases) {
        const RulerSteps s = RulePane::ComputeStepsFor(c.zoom, c.resolution, c.length, c.unit);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " unit " << c.unit);
        // Steps are compared exactly, spacings with a small tolerance, because the spacings are
        // products and quotients of doubles.
        EXPECT_EQ(s.labelStep, c.label);
        EXPECT_NEAR(s.labelSpacing, c.labelSpacing, 1e-9);
        EXPECT_EQ(s.minorStep, c.minor);
        EXPECT_NEAR(s.minorSpacing, c.minorSpacing, 1e-9);
        EXPECT_EQ(s.longTickValue, c.longTick);
    }
    // Picas (a pica is 0.1656 inch, so six of them at 72 ppi span about 72 pixels) and an
    // unknown unit.
    EXPECT_NEAR(RulePane::UnitsToPixels(6, 72, 0, 5), 6 * 0.1656 * 72, 1e-9);
    // A value in an unknown unit is returned as it is, as if it were already in pixels.
    EXPECT_EQ(RulePane::UnitsToPixels(7, 72, 0, 42), 7);
}

TEST_F(PreviewCompanions, RulersRenderOnlyWhenWhatTheyShowChanged)
{
    RuleHPane ruler(panes.Item(4), 800, 72, 0, nullptr);
    OffscreenDrawer target(300, 20);
    const auto draw = [&] { ruler.Draw(target.drawer); };
    draw();
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 1) << "drawn twice without a change";
    // The table above gives 50 for zoom 1 at 72 in unit 0. The ruler still has 100 because drawing
    // alone does not compute the steps.
    EXPECT_EQ(ruler.GetSteps().labelStep, 100) << "construction steps until the first change";

    Send(ruler, kPreviewZoom, 1.0);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 1) << "the same zoom changes nothing";
    EXPECT_EQ(ruler.GetSteps().labelStep, 100);
    Send(ruler, kPreviewZoom, 16.0);
    // The steps are recomputed when the message arrives, the picture only at the next draw. That
    // is why the count is checked after draw().
    EXPECT_EQ(ruler.GetSteps().labelStep, 2);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 2);

    Send(ruler, kPreviewRulerOffsetH, 0);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 2) << "the same offset";
    Send(ruler, kPreviewRulerOffsetV, 40);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 2) << "the other direction's offset";
    Send(ruler, kPreviewRulerOffsetH, 40);
    EXPECT_EQ(ruler.GetOffset(), 40);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 3);

    // A new resolution relabels; so does a resize and a new unit.
    Send(ruler, kPreviewResolution, 300.0);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 4);
    // The horizontal amount sits in the high half, so this widens the ruler by 20 and leaves its
    // height alone.
    Send(ruler, kPaneResizeBy, int32_t(20 << 16));
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 5);
    ruler.SetUnit(3);
    draw();
    EXPECT_EQ(ruler.GetRenderCount(), 6);

    // The vertical ruler takes its own offset message.
    RuleVPane vertical(panes.Item(5), 600, 72, 0, nullptr);
    Send(vertical, kPreviewRulerOffsetV, 25);
    EXPECT_EQ(vertical.GetOffset(), 25);
    Send(vertical, kPreviewRulerOffsetH, 99);
    EXPECT_EQ(vertical.GetOffset(), 25);

    // A clone keeps its class, painter and unit.
    std::unique_ptr<ItemPane> clone(ruler.Clone());
    auto* copy = dynamic_cast<RuleHPane*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUnit(), 3);
    // The source stands at zoom 16 by now. The clone keeps the unit but starts again at a zoom of
    // 1.
    EXPECT_EQ(copy->GetZoom(), 1.0);
}

TEST_F(PreviewCompanions, OriginBoxDrawsADottedCrossOnThePanelColour)
{
    RulesOriginPane origin(panes.Item(6), nullptr);
    OffscreenDrawer target(20, 20);
    origin.Draw(target.drawer);
    // Turns a panel colour into the target's pixel format: the high byte of each 16-bit channel,
    // packed as red, green, blue under a full alpha byte.
    const auto rgb = [](uint32_t entry) {
        const _t_ADMRGBColor* c = GetPanelColor(entry);
        return 0xFF000000u | uint32_t(c->red >> 8) << 16 | uint32_t(c->green >> 8) << 8 |
               uint32_t(c->blue >> 8);
    };
    EXPECT_EQ(target.Pixel(0, 0), rgb(16)) << "frame";
    EXPECT_EQ(target.Pixel(19, 5), rgb(16));
    // The cross runs along row 11 and column 11. Odd positions carry a dot and even ones show the
    // panel colour, so the two arms agree on a dot where they meet at (11, 11).
    for (int32_t x : {1, 3, 11, 17})
        EXPECT_EQ(target.Pixel(x, 11), rgb(14)) << "dot at " << x;
    for (int32_t x : {2, 4, 12})
        EXPECT_EQ(target.Pixel(x, 11), rgb(1)) << "gap at " << x;
    for (int32_t y : {1, 5, 13})
        EXPECT_EQ(target.Pixel(11, y), rgb(14)) << "dot at " << y;
    EXPECT_EQ(target.Pixel(11, 2), rgb(1));
    EXPECT_EQ(target.Pixel(5, 5), rgb(1)) << "inside";
}

} // namespace
