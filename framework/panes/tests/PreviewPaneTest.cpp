// The document preview over a one-stage gradient chain on real dialog items: its view
// and zoom (Init, requests before Init, fit and print size, limits, keyboard zoom through
// the commander chain, mouse tools), its rendering (requests, deferred and immediate
// steps driven by calling the timer procedures, default view descriptions, a failing
// pull, the marquee) and the group of seven panes that follow it.
#include "framework/panes/PreviewPane.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/tests/swap/GradientChain.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewSPRGroup.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/control.h>

using namespace panetest;

// EXPECT_EQ on two rectangles needs an operator== for VRect, and VRectEquals does the comparing.
static bool operator==(const VRect& a, const VRect& b)
{
    return VRectEquals(a, b);
}
// Lets a failed comparison show the rectangle's edges as numbers. The order top, left, bottom,
// right is that of the braced VRect values in the tests, so a printed value can be held against
// the expected one directly.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& out, const VRect& r)
{
    return out << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << ")";
}

namespace {

// The tests' expected coordinates come from these positions and sizes: item 1 at 30,30 with 300 x
// 200 ends at 330 and 230, which a resize by 40, 30 turns into 370 and 260. MakeGroup takes the
// items by these numbers, so renumbering or moving one changes expected values further down.
const char kPreviewResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="PreviewGroupTest">
    <size>420,320</size>
    <object class="jovCustomCtrl" name="1"><pos>30,30</pos><size>300,200</size></object>
    <object class="wxScrollBar" name="2"><pos>30,230</pos><size>300,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxScrollBar" name="3"><pos>330,30</pos><size>16,200</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="4"><pos>10,250</pos><size>70,22</size></object>
    <object class="jovCustomCtrl" name="5"><pos>30,9</pos><size>300,21</size></object>
    <object class="jovCustomCtrl" name="6"><pos>9,30</pos><size>21,200</size></object>
    <object class="jovCustomCtrl" name="7"><pos>9,9</pos><size>21,21</size></object>
  </object>
</resource>
)";

// Top, left, bottom, right: 800 pixels wide and 600 high.
constexpr VRect kDocument{0, 0, 600, 800};
// The item is 300 x 200; the view area inside the one-pixel margins 298 x 198.
constexpr int32_t kAreaWidth = 298;
constexpr int32_t kAreaHeight = 198;

using swaptest::Gradient;

// A component container that records what the preview hands it.
class RecordingTool : public CPIPreviewComponentCTNR
{
public:
    // Needs only the global data controller. The pane enters itself through the constructor
    // argument it gets, so one tool can be made before the pane and asked for its pane afterwards.
    RecordingTool() : CPIPreviewComponentCTNR(GetGlobalDataController()) {}
    bool HasDrawingComponent() const override { return true; }
    bool HasTrackingComponent() const override { return true; }
    // Keeps the arguments of the last call only, while draws counts the calls, so a test can tell
    // a repeated draw from a single one.
    int16_t Draw(const VRect& visibleRect, double zoomFactor, int32_t viewId, NDrawer*, void*, void*) override
    {
        visible = visibleRect;
        zoom = zoomFactor;
        id = viewId;
        ++draws;
        return 0;
    }
    // The result decides who owns the event: true ends it here, false passes it on to the pane's
    // own hand and zoom tools. Tests flip handles to see both paths.
    bool Track(VPoint scrollOrigin, double, int32_t, uint8_t&, uint8_t&, jovADMTracker*, void*,
               void*) override
    {
        origin = scrollOrigin;
        ++tracks;
        return handles;
    }
    VRect visible{};
    VPoint origin{};
    double zoom = 0;
    int32_t id = -1;
    int draws = 0, tracks = 0;
    bool handles = true;
};

class PreviewTest : public DialogTest
{
protected:
    // The resource text has to be loaded before the dialog can be created from it by name. The
    // ASSERTs end the setup early, so no chain is built on a dialog that does not exist.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("preview", kPreviewResources));
        ASSERT_NE(panes.Create(TestPlugin(), "PreviewGroupTest", 0, 0, 0, nullptr), nullptr);
        // Tiles of 64 x 64 are smaller than the 298 x 198 view area, so a picture at zoom 1 spans
        // several tiles and a test can change the view between deferred steps.
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
        chain = std::make_unique<swaptest::GradientChain>(tvrk::host::suites::GetChannelPortsSuite(),
                                                          &controller);
    }
    // The pane and the group hold pointers to the chain and to items of the dialog, so they go
    // first, then the chain, and the dialog last. The static test state is put back here too,
    // because it would otherwise reach the next test, even after a test that stopped at a failed
    // ASSERT.
    void TearDown() override
    {
        pane.reset();
        group.reset();
        chain.reset();
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
        CPSLayerProcs::FreeStaticTileBuffers();
        HostPickerActive = false;
        DialogTest::TearDown();
    }

    // Builds the pane without calling Init, so that a test can send requests first. The new pane
    // is constructed before the assignment destroys the previous one, so a test that builds
    // several resets pane in between and gives each its own item.
    PreviewPane* MakePane(const VRect& document = kDocument, double resolution = 72,
                          wxControl* item = nullptr)
    {
        pane =
            std::make_unique<PreviewPane>(item ? item : panes.Item(1), document, chain->rgb, 3, "",
                                          document.right - document.left, document.bottom - document.top,
                                          resolution, chain->rgb, &display, &chain->chain, nullptr, nullptr);
        pane->AddListener(&heard);
        return pane.get();
    }
    // Uses all seven items, including item 1, which is also the default of MakePane. A test that
    // needs both a single pane and a group must give MakePane another item.
    PreviewSPRGroup* MakeGroup()
    {
        const PreviewSPRGroup::Items items{panes.Item(1), panes.Item(2), panes.Item(3), panes.Item(4),
                                           panes.Item(5), panes.Item(6), panes.Item(7)};
        group = std::make_unique<PreviewSPRGroup>(items, kDocument, chain->rgb, 3, "", 800, 600, 72.0,
                                                  chain->rgb, &display, 0, &chain->chain, nullptr);
        return group.get();
    }
    // The message carries the address of the value, so its type must be the one the receiver
    // reads. The overload is picked by the argument: a zoom has to be written 1.0, since a plain 1
    // would send an int32_t.
    static void Send(ItemPane& to, int32_t message, int32_t value) { to.ListenToMessage(message, &value); }
    // Init at a zoom with the view's top-left at the document's.
    static int32_t InitAtCorner(PreviewPane& p, double zoom)
    {
        Send(p, kPreviewZoom, zoom);
        Send(p, kPreviewScrollH, 0);
        Send(p, kPreviewScrollV, 0);
        return p.Init();
    }
    static void Send(ItemPane& to, int32_t message, double value) { to.ListenToMessage(message, &value); }
    // One tracker event at an item-local point.
    bool Track(PreviewPane& p, ADMAction action, int32_t h, int32_t v, uint32_t modifiers)
    {
        return TrackAt(p, action, h, v, modifiers);
    }
    // Deferred steps until the timer would stop; the steps taken.
    int RunDeferred(PreviewPane& p)
    {
        int steps = 1;
        while (PreviewPane::DeferredStepProc(p.GetItem(), nullptr) != 0 && steps < 10000)
            ++steps;
        return steps;
    }
    // The picture the swap drawer holds, sample (x, y) of plane k.
    uint8_t FrontSample(PreviewPane& p, int32_t x, int32_t y, int32_t k)
    {
        jovADMImageSuite2 images;
        NOffscreen* front = p.GetSwapDrawer()->GetFrontImage();
        const uint8_t* base = images.BeginBaseAddressAccess(front);
        const uint8_t value = base[ptrdiff_t(y) * images.GetByteWidth(front) + ptrdiff_t(x) * 4 + (2 - k)];
        images.EndBaseAddressAccess(front);
        return value;
    }
    size_t Count(int32_t message) const
    {
        size_t n = 0;
        for (const auto& h : heard.heard)
            n += h.first == message;
        return n;
    }

    TestDialog panes;
    CNewDataController controller;
    std::unique_ptr<swaptest::GradientChain> chain;
    swaptest::WritingDisplay display;
    std::unique_ptr<PreviewPane> pane;
    std::unique_ptr<PreviewSPRGroup> group;
    // Being the last member it is destroyed first, while the pane still knows it as a listener.
    // TearDown therefore resets the pane before any member goes away.
    Recorder heard;
};

TEST(PreviewZoom, FitZoomCutsToFourDecimalsAndNeverDividesByZero)
{
    // The smaller of the two ratios wins: 298 / 800 is 0.3725 and 198 / 600 is 0.33, so 0.33.
    // Decimals are cut and not rounded, so 2 / 3 gives 0.6666. Results are held between 0.002 and
    // 16, and a width or height of zero or less gives 1.
    struct Case
    {
        double areaWidth, areaHeight, width, height, zoom;
    } cases[] = {
        {298, 198, 800, 600, 0.33}, {100, 100, 300, 300, 0.3333},  {2, 2, 3, 3, 0.6666},
        {300, 200, 3, 7, 16},       {1, 1, 100000, 100000, 0.002}, {298, 198, 0, 600, 1},
        {298, 198, 800, 0, 1},      {298, 198, -5, 600, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PreviewPane::FitZoom(c.areaWidth, c.areaHeight, c.width, c.height), c.zoom)
            << c.width << " x " << c.height;
}

TEST(PreviewZoom, DefaultViewDescriptionsByColourSpace)
{
    // The mask has one bit for each channel shown: 7 is three channels, 15 four and 1 a single
    // one. The spaces 6 and -7 have no default, which shows as mode -1 with an empty mask.
    struct Case
    {
        int32_t space, mode;
        uint64_t mask;
    } cases[] = {{0, 3, 7}, {1, 6, 7}, {2, 4, 15}, {3, 9, 7}, {4, 1, 1}, {5, 5, 7}, {6, -1, 0}, {-7, -1, 0}};
    for (const Case& c : cases) {
        const ChannelSelection s = PreviewPane::DefaultViewData(c.space);
        EXPECT_EQ(s.mode, c.mode) << c.space;
        EXPECT_EQ(s.mask[0], c.mask) << c.space;
        // Only the first mask word is ever filled by a default; the other six must be zero.
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(s.mask[i], 0u);
    }
}

// With no request before it, Init picks the fit zoom 0.33, at which the document is 800 * 0.33 =
// 264 wide and 600 * 0.33 = 198 high. The height fills the area exactly and the width leaves room
// on both sides.
TEST_F(PreviewTest, InitFitsAndCentresAndASmallDocumentCannotScroll)
{
    PreviewPane& p = *MakePane();
    ASSERT_EQ(p.Init(), 0);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 0.33);
    EXPECT_EQ(p.GetView(), (VRect{0, 0, 198, 264}));
    _t_ADMPoint o{};
    p.GetImageOrigin(o);
    // The origin is 1 + 149 - 132 = 18: the margin, then half the area less half the picture.
    EXPECT_EQ(o.h, 1 + kAreaWidth / 2 - 264 / 2);
    EXPECT_EQ(o.v, 1);
    ASSERT_FALSE(heard.heard.empty());
    EXPECT_EQ(heard.heard.front().first, kPreviewZoom);
    EXPECT_EQ(Count(kPreviewMaximumH), 1u);

    // Edges absorb every scroll; a zoom equal in single precision is no change.
    heard.heard.clear();
    // The whole picture is in view, so there is nowhere to go: ScrollBy reports false and
    // listeners hear nothing.
    EXPECT_FALSE(p.ScrollBy(10, 0));
    EXPECT_FALSE(p.ScrollBy(0, -10));
    Send(p, kPreviewZoom, 0.33 + 1e-12);
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_DOUBLE_EQ(p.GetZoom(), 0.33);
}

TEST_F(PreviewTest, RequestsBeforeInitBecomeTheStartingView)
{
    // Before Init a centre pair places the view just as a scroll pair does: 100 and 50 become left
    // and top, and adding the area gives right 398 and bottom 248. The clamped case stops at 800 -
    // 298 = 502 and 600 - 198 = 402. A lone position is dropped, and the view starts at (800 -
    // 298) / 2 = 251 and (600 - 198) / 2 = 201.
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> positions;
        VRect view;
    } cases[] = {
        {{{kPreviewScrollH, 100}, {kPreviewScrollV, 50}}, {50, 100, 248, 398}},
        {{{kPreviewCentreH, 100}, {kPreviewCentreV, 50}}, {50, 100, 248, 398}},
        {{{kPreviewScrollH, 700}, {kPreviewScrollV, 500}}, {402, 502, 600, 800}}, // clamped
        // Only one: the whole document, cut to the area about its centre.
        {{{kPreviewCentreH, 100}}, {201, 251, 399, 549}},
        {{{kPreviewScrollV, 50}}, {201, 251, 399, 549}},
    };
    for (const Case& c : cases) {
        // A pane destroys its item: each case on a dialog of its own.
        TestDialog fresh;
        ASSERT_NE(fresh.Create(TestPlugin(), "PreviewGroupTest", 0, 0, 0, nullptr), nullptr);
        PreviewPane& p = *MakePane(kDocument, 72, fresh.Item(1));
        Send(p, kPreviewZoom, 1.0);
        for (const auto& [message, value] : c.positions)
            Send(p, message, value);
        ASSERT_EQ(p.Init(), 0);
        EXPECT_DOUBLE_EQ(p.GetZoom(), 1.0);
        EXPECT_EQ(p.GetView(), c.view);
        // The pane must go before the dialog of this round, which is destroyed at the end of the
        // loop body.
        pane.reset();
    }
}

TEST_F(PreviewTest, ZoomCommandsStopAtTheLimitsAndPrintSizeIsNotLimited)
{
    PreviewPane& p = *MakePane(kDocument, 72);
    Send(p, kPreviewZoom, 16.0);
    ASSERT_EQ(p.Init(), 0);
    heard.heard.clear();
    // 16 is the largest step, so the command changes nothing and must not announce anything
    // either.
    p.ListenToMessage(kPreviewZoomIn, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 16);
    EXPECT_TRUE(heard.heard.empty());
    p.ListenToMessage(kPreviewZoomOut, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 12);
    // Print size is 96 divided by the document's resolution, taken as it comes: 96 / 72 is
    // 1.333..., and a resolution of 4 gives 24, past the limit of 16 that the zoom commands keep.
    // A resolution of 0 cannot be divided by and leaves the zoom alone.
    p.ListenToMessage(kPreviewPrintSize, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 96.0 / 72.0) << "not cut to a step or four decimals";
    p.SetResolution(4);
    p.ListenToMessage(kPreviewPrintSize, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 24) << "beyond the largest zoom";
    p.SetResolution(0);
    p.ListenToMessage(kPreviewPrintSize, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 24) << "no resolution: the zoom stays";
    p.ListenToMessage(kPreviewFit, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 0.33);
    p.ListenToMessage(kPreviewActualPixels, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 1);
    // Zoomed about the area's centre: the document point there (131, 98 at zoom 0.33) stays put.
    EXPECT_EQ(p.GetView(), (VRect{198, 248, 396, 546}));
    // 0.002 is the other end of the range, where zooming out has no step left.
    Send(p, kPreviewZoom, 0.002);
    p.ListenToMessage(kPreviewZoomOut, nullptr);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 0.002);
}

TEST_F(PreviewTest, DocumentRectRecentresAndResizeKeepsTheViewAsLargeAsTheArea)
{
    PreviewPane& p = *MakePane();
    Send(p, kPreviewZoom, 1.0);
    Send(p, kPreviewScrollH, 200);
    Send(p, kPreviewScrollV, 100);
    ASSERT_EQ(p.Init(), 0);
    EXPECT_EQ(p.GetView(), (VRect{100, 200, 298, 498}));
    // The rectangle is passed by its own address, not through Send, and is twice the old document
    // in both directions. At zoom 1 the view fits in either, so it need not move.
    VRect larger{0, 0, 1200, 1600};
    p.ListenToMessage(kPreviewDocumentRect, &larger);
    EXPECT_EQ(p.GetView(), (VRect{100, 200, 298, 498})) << "same centre, same size";
    EXPECT_TRUE(p.IsDirty());
    // A resize keeps the top-left corner and changes the size: 298 - 100 = 198 columns end at 398,
    // and 198 + 40 = 238 rows end at 338.
    p.ResizeBy(-100, 40);
    EXPECT_EQ(p.GetView(), (VRect{100, 200, 338, 398}));
    // The area is now 198 + 2000 = 2198 wide, more than the 1600 columns of the document, so the
    // left edge moves to 0 and the width ends at 1600.
    p.ResizeBy(2000, 0);
    EXPECT_EQ(p.GetView(), (VRect{100, 0, 338, 1600})) << "cut to the document";
}

TEST_F(PreviewTest, KeyboardZoomAcceptsCtrlPlusOrMinusOnlyForTheCurrentPreview)
{
    PreviewPane& p = *MakePane();
    Send(p, kPreviewZoom, 1.0);
    ASSERT_EQ(p.Init(), 0);
    // The return value tells whether a commander took the key. With Ctrl alone, 237 zooms in one
    // step and 236 zooms out one; a further Shift or a missing Ctrl leaves the key to others and
    // the zoom as it is.
    EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand(237, kADMControlKeyModifier), nullptr));
    EXPECT_DOUBLE_EQ(p.GetZoom(), 2);
    EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand(236, kADMControlKeyModifier), nullptr));
    EXPECT_DOUBLE_EQ(p.GetZoom(), 1);
    EXPECT_FALSE(CCommander::DispatchCommand(
        KeyStrokeCommand(237, kADMControlKeyModifier | kADMShiftKeyModifier), nullptr));
    EXPECT_FALSE(CCommander::DispatchCommand(KeyStrokeCommand(237, 0), nullptr));
    EXPECT_DOUBLE_EQ(p.GetZoom(), 1);
    Send(p, kPreviewZoom, 16.0);
    EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand(237, kADMControlKeyModifier), nullptr))
        << "accepted with no step left";
    EXPECT_DOUBLE_EQ(p.GetZoom(), 16);

    // Once another preview was clicked, this one lets the key go.
    auto other = std::make_unique<PreviewPane>(panes.Item(6), kDocument, chain->rgb, 3, "", 800, 600, 72.0,
                                               chain->rgb, &display, &chain->chain, nullptr, nullptr);
    // The button press alone makes the other pane the current preview, without an Init. From then
    // on p refuses the key that it took before.
    Track(*other, kADMButtonDownAction, 5, 5, kADMButtonDownModifier);
    EXPECT_EQ(PreviewPane::GetCurrentPreview(), other.get());
    EXPECT_FALSE(p.ObeyCommand(KeyStrokeCommand(236, kADMControlKeyModifier), nullptr));
    other.reset();
    EXPECT_EQ(PreviewPane::GetCurrentPreview(), nullptr) << "a destroyed preview is forgotten";
    // With no current preview left, p takes the key again and steps from 16 down to 12.
    EXPECT_TRUE(p.ObeyCommand(KeyStrokeCommand(236, kADMControlKeyModifier), nullptr));
    EXPECT_DOUBLE_EQ(p.GetZoom(), 12);
}

TEST_F(PreviewTest, MouseToolsScrollAndZoomWithClicksAndMarquees)
{
    PreviewPane& p = *MakePane();
    ASSERT_EQ(InitAtCorner(p, 1.0), 0);
    const uint32_t space = kADMSpaceKeyModifier, down = kADMButtonDownModifier;
    // Hand: the view follows the drag the other way.
    Track(p, kADMButtonDownAction, 100, 100, space | down);
    EXPECT_EQ(sADMBasic.GetItemCursor(p.GetItem()), "Cursor_Hand");
    // The pointer moves by -10, -20 from the press, so the view moves by +10, +20: left 10 and top
    // 20, with the size unchanged.
    Track(p, kADMMouseMovedDownAction, 90, 80, space | down);
    EXPECT_EQ(p.GetView(), (VRect{20, 10, 218, 308}));
    Track(p, kADMButtonUpAction, 90, 80, space);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 1);

    // Zoom in: a marquee of 5 pixels zooms one step like a click.
    const uint32_t zoomIn = space | kADMControlKeyModifier;
    Track(p, kADMButtonDownAction, 100, 100, zoomIn | down);
    // One short side is enough to count as a click: this marquee is 5 wide but 40 high, and still
    // gives the single step from 1 to 2.
    Track(p, kADMMouseMovedDownAction, 105, 140, zoomIn | down);
    Track(p, kADMButtonUpAction, 105, 140, zoomIn);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 2);
    // A larger marquee fits its rectangle: 298 / 74.5 pixels → 4 times the zoom.
    Track(p, kADMButtonDownAction, 50, 50, zoomIn | down);
    // The marquee is 74 wide and 49 high. 298 / 74 is about 4.03 and 198 / 49 about 4.04; the
    // smaller ratio keeps the whole rectangle in view, and times the present zoom of 2 it gives
    // about 8.05.
    Track(p, kADMMouseMovedDownAction, 124, 99, zoomIn | down);
    EXPECT_EQ(p.GetMarquee().right, 124);
    Track(p, kADMButtonUpAction, 124, 99, zoomIn);
    double fitted = std::min(298.0 / 74, 198.0 / 49) * 2;
    ClampZoomFactor(fitted);
    EXPECT_DOUBLE_EQ(p.GetZoom(), fitted);
    // The release empties the marquee, so that a later paint draws no outline.
    EXPECT_EQ(p.GetMarquee().right, 0);

    // At the largest zoom: the limit cursor and no marquee.
    Send(p, kPreviewZoom, 16.0);
    Track(p, kADMButtonDownAction, 50, 50, zoomIn | down);
    EXPECT_EQ(sADMBasic.GetItemCursor(p.GetItem()), "Cursor_ZoomLimit");
    Track(p, kADMMouseMovedDownAction, 150, 150, zoomIn | down);
    // The right edge stays at the press point although the pointer moved on to 150.
    EXPECT_EQ(p.GetMarquee().right, 50);
    Track(p, kADMButtonUpAction, 150, 150, zoomIn);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 16);
    // Zoom out at a point; without the space bar the arrow.
    Track(p, kADMButtonUpAction, 150, 100, space | kADMAltKeyModifier);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 12);
    EXPECT_EQ(sADMBasic.GetItemCursor(p.GetItem()), "Cursor_ZoomOut");
    // The tools depend on the modifiers of each event, so a move without the space bar is enough
    // to bring the arrow back.
    Track(p, kADMMouseMoveAction, 150, 100, 0);
    EXPECT_EQ(sADMBasic.GetItemCursor(p.GetItem()), "Photoshop Cursor Arrow");
}

TEST_F(PreviewTest, ComponentsDrawOverThePictureAndSeeTheMouseFirst)
{
    // The tool is a local while the pane belongs to the fixture, so the pane has to be reset
    // before this test ends.
    RecordingTool tool;
    pane = std::make_unique<PreviewPane>(panes.Item(1), kDocument, chain->rgb, 3, "", 800, 600, 72.0,
                                         chain->rgb, &display, &chain->chain, &tool, nullptr);
    PreviewPane& p = *pane;
    // The constructor links the tool to its pane, before Init and before any drawing.
    EXPECT_EQ(tool.GetPreviewPane(), &p);
    EXPECT_EQ(p.GetPreviewItem(), panes.Item(1));
    Send(p, kPreviewZoom, 2.0);
    Send(p, kPreviewScrollH, 10);
    Send(p, kPreviewScrollV, 20);
    ASSERT_EQ(p.Init(), 0);
    OffscreenDrawer target(300, 200);
    p.DrawPreview(target.drawer);
    EXPECT_EQ(tool.draws, 1);
    EXPECT_EQ(tool.visible, p.GetView()) << "the view area in zoomed coordinates";
    EXPECT_DOUBLE_EQ(tool.zoom, 2);
    EXPECT_EQ(tool.id, p.GetClientID());

    // A handled event ends the pane's own tools: no scrolling, no cursor of its own.
    Track(p, kADMButtonDownAction, 100, 100, kADMSpaceKeyModifier | kADMButtonDownModifier);
    Track(p, kADMMouseMovedDownAction, 80, 80, kADMSpaceKeyModifier | kADMButtonDownModifier);
    EXPECT_EQ(tool.tracks, 2);
    // The tool gets the view's corner less the one-pixel margin, so that adding an item-local
    // point gives zoomed document coordinates: column 1, the first inside the frame, gives 9 + 1 =
    // 10, the view's left.
    EXPECT_EQ(tool.origin.h, 10 - 1);
    EXPECT_EQ(tool.origin.v, 20 - 1);
    EXPECT_EQ(p.GetViewLeft(), 10);
    // Not handled: the hand scrolls.
    tool.handles = false;
    // The same drag of -20 now reaches the hand tool and moves the left edge from 10 to 30.
    Track(p, kADMButtonDownAction, 100, 100, kADMSpaceKeyModifier | kADMButtonDownModifier);
    Track(p, kADMMouseMovedDownAction, 80, 80, kADMSpaceKeyModifier | kADMButtonDownModifier);
    EXPECT_EQ(p.GetViewLeft(), 30);
    pane.reset();
    // The pane's destructor takes its pointer out of the tool, so the tool is not left with a
    // dangling one.
    EXPECT_EQ(tool.GetPreviewPane(), nullptr);
}

TEST_F(PreviewTest, DeferredRenderShowsTheDocumentAndServesChangesMadeMeanwhile)
{
    PreviewPane& p = *MakePane();
    ASSERT_EQ(InitAtCorner(p, 1.0), 0);
    OffscreenDrawer target(300, 200);
    // The paint itself makes the request: it clears the dirty mark and starts the timer that would
    // run the steps. The test calls the timer procedure directly, so the moments of the two
    // scrolls below are fixed.
    p.Draw(target.drawer);
    EXPECT_TRUE(p.HasTimer());
    EXPECT_FALSE(p.IsDirty());
    // Two changes while the tiles come in: both are served.
    PreviewPane::DeferredStepProc(p.GetItem(), nullptr);
    PreviewPane::DeferredStepProc(p.GetItem(), nullptr);
    p.ScrollBy(30, 0);
    PreviewPane::DeferredStepProc(p.GetItem(), nullptr);
    p.ScrollBy(0, 25);
    // A change during a running render is kept as a pending request, and the running one is not
    // lost. Both scrolls together leave the view at 30, 25.
    EXPECT_TRUE(p.IsRequestPending());
    RunDeferred(p);
    EXPECT_FALSE(p.IsRequestPending());
    // The two opposite corners of the 298 x 198 area and a point between them: tiles left over
    // from an earlier view would show a gradient that is off by 30 or 25.
    for (auto [x, y] : {std::pair{0, 0}, {297, 197}, {150, 60}})
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(FrontSample(p, x, y, k), Gradient(30 + x, 25 + y, k)) << x << "," << y;

    // The paint copies the picture inside the frame at the image origin.
    p.Draw(target.drawer);
    // Picture sample (10, 20) lies one pixel further in because of the frame, and shows document
    // pixel (30 + 10, 25 + 20) = (40, 45).
    const uint32_t shown = target.Pixel(1 + 10, 1 + 20);
    EXPECT_EQ(Red(shown), Gradient(40, 45, 0));
    EXPECT_EQ(Blue(shown), Gradient(40, 45, 2));
    // Unchanged: a paint makes no request.
    EXPECT_FALSE(p.UpdateLayerPreview());
}

TEST_F(PreviewTest, ScrollingByScreensAboveZoomOneAsksOnlyForNewDocumentPixels)
{
    PreviewPane& p = *MakePane();
    // Without deferral the request is rendered inside the call, so the results can be checked
    // right after UpdateLayerPreview or ScrollBy, with no steps to run.
    p.SetDeferred(false);
    ASSERT_EQ(InitAtCorner(p, 4.0), 0);
    ASSERT_TRUE(p.UpdateLayerPreview());
    // The source is in document pixels and is rounded outwards: 198 / 4 = 49.5 becomes 50 rows and
    // 298 / 4 = 74.5 becomes 75 columns. The view rectangle is that source at zoom 4, hence 200 x
    // 300 and a little larger than the area.
    EXPECT_EQ(p.GetRequest().source, (VRect{0, 0, 50, 75}));
    EXPECT_EQ(p.GetRequest().view, (VRect{0, 0, 200, 300}));
    display.drawn.clear();
    p.ScrollBy(kAreaWidth, 0);
    EXPECT_EQ(p.GetRequest().source, (VRect{0, 74, 50, 149})) << "298 / 4 rounded down, 596 / 4 up";
    ASSERT_EQ(display.drawn.size(), 1u) << "one strip";
    // Column 74 starts the new request and was already held from the first one, so its four zoomed
    // columns 0 to 3 are reused and drawing starts at 4.
    EXPECT_EQ(display.drawn[0], (VRect{0, 4, 200, 300})) << "the columns 75 .. 149 only";
    EXPECT_FALSE(p.HasTimer()) << "immediate: nothing left for a timer";
    // At zoom 4, sample 299 falls in source column 299 / 4 = 74, counted from 74, so document
    // column 148; row 10 / 4 is 2.
    EXPECT_EQ(FrontSample(p, 299, 10, 0), Gradient(148, 2, 0));
}

TEST_F(PreviewTest, ViewDescriptionFollowsTheChainsColourSpace)
{
    struct Case
    {
        int16_t chainSpace;
        int32_t viewMode;
        uint64_t viewMask;
        bool override;
        int32_t mode;     // the request's
        int32_t dataMode; // its view description's
        uint64_t dataMask;
        // Compared with mask[1]. It is 1 only in the row where a default replaces the pane's own
        // description while the override flag is set.
        uint64_t dataThird;
    } cases[] = {
        {-1, 3, 7, false, 3, 3, 7, 0}, // no colour space: the pane's own
        {0, 3, 5, false, 3, 3, 5, 0},  // matches and has channels: kept
        {2, 3, 7, false, 4, 4, 15, 0}, // another mode: the default
        {2, 3, 7, true, 4, 4, 15, 1},  // with the override flag
        {0, 3, 0, false, 3, 3, 7, 0},  // no channels: the default
        {4, 1, 1, false, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // The stage's colour type is set before the pane is built and asked for its request. The
        // pane's own description is kept only if its mode matches that of the chain's space and
        // its mask has a channel.
        chain->stage.colorType = c.chainSpace;
        ChannelSelection data = EmptyChannelSelection();
        data.mode = c.viewMode;
        data.mask[0] = c.viewMask;
        TestDialog fresh;
        ASSERT_NE(fresh.Create(TestPlugin(), "PreviewGroupTest", 0, 0, 0, nullptr), nullptr);
        pane = std::make_unique<PreviewPane>(fresh.Item(1), kDocument, data, 3, "", 800, 600, 72.0,
                                             chain->rgb, &display, &chain->chain, nullptr, nullptr);
        pane->SetOverrideFlag(c.override);
        pane->Init();
        pane->UpdateLayerPreview();
        const PreviewPane::Request& r = pane->GetRequest();
        SCOPED_TRACE(testing::Message() << "space " << c.chainSpace << " mode " << c.viewMode);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.viewData.mode, c.dataMode);
        EXPECT_EQ(r.viewData.mask[0], c.dataMask);
        EXPECT_EQ(r.viewData.mask[1], c.dataThird);
        pane.reset();
    }
}

TEST_F(PreviewTest, NoRequestWhenHiddenBusyOrAfterAFailedPull)
{
    PreviewPane& p = *MakePane();
    ASSERT_EQ(p.Init(), 0);
    OffscreenDrawer target(300, 200);
    // The paint of a hidden pane neither starts a timer nor clears the dirty mark, so the work is
    // still due once the pane is shown.
    p.Hide();
    p.Draw(target.drawer);
    EXPECT_FALSE(p.HasTimer());
    EXPECT_TRUE(p.IsDirty()) << "a hidden pane makes no request";
    p.Show(true);

    // An open host colour picker makes the pane busy by itself, without any render under way.
    HostPickerActive = true;
    EXPECT_TRUE(p.IsBusy());
    HostPickerActive = false;
    EXPECT_FALSE(p.IsBusy());

    // The chain's pull fails: the step stops its timer, clears busy and keeps the request.
    p.Draw(target.drawer);
    ASSERT_TRUE(p.HasTimer());
    // Makes the step below fail. Its result of 0 is what ends the timer, and the dirty mark is set
    // again so that the failed picture is not taken for a finished one.
    tvrk::host::ChannelPorts::FailCall("New", 1, -1234);
    EXPECT_EQ(PreviewPane::DeferredStepProc(p.GetItem(), nullptr), 0);
    EXPECT_FALSE(p.HasTimer());
    EXPECT_FALSE(p.IsBusy());
    EXPECT_TRUE(p.IsDirty());
    p.Draw(target.drawer);
    EXPECT_TRUE(p.HasTimer()) << "the next paint asks again";
    RunDeferred(p);
    // The chain works at the reduced scale: its pixels are the picture's.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(FrontSample(p, 5, 7, k), Gradient(5, 7, k));
}

TEST_F(PreviewTest, MarqueeDrawnTwiceLeavesThePictureAsItWas)
{
    PreviewPane& p = *MakePane();
    Send(p, kPreviewZoom, 1.0);
    ASSERT_EQ(p.Init(), 0);
    const uint32_t zoomIn = kADMSpaceKeyModifier | kADMControlKeyModifier | kADMButtonDownModifier;
    // No button release follows, so the marquee from 20, 20 to 60, 50 stays in place for both
    // drawings.
    Track(p, kADMButtonDownAction, 20, 20, zoomIn);
    Track(p, kADMMouseMovedDownAction, 60, 50, zoomIn);
    OffscreenDrawer target(100, 80);
    uint32_t before[100][80];
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 80; ++y)
            before[x][y] = target.Pixel(x, y);
    // The outline inverts the colour of every other pixel and leaves alpha alone. Inverting the
    // same pixels again restores them, which is how the marquee is removed without a new render.
    p.DrawMarquee(target.drawer);
    EXPECT_NE(target.Pixel(21, 20), before[21][20]) << "an odd pixel of the outline";
    EXPECT_EQ(target.Pixel(20, 20), before[20][20]) << "an even one";
    EXPECT_EQ(target.Pixel(30, 30), before[30][30]) << "the interior";
    EXPECT_EQ(target.Pixel(21, 20) >> 24, before[21][20] >> 24) << "alpha";
    p.DrawMarquee(target.drawer);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 80; ++y)
            ASSERT_EQ(target.Pixel(x, y), before[x][y]) << x << "," << y;
}

// The tile switch draws the tile's outline at every repeat: the pixels on the edges of
// the tile and of its repeats change with it, the rest of the picture does not, at zoom 1,
// scrolled and at a zoom that scales the edges.
TEST_F(PreviewTest, TheTileSwitchOutlinesTheTileAtEveryRepeat)
{
    PreviewPane& p = *MakePane();
    EXPECT_FALSE(p.GetDrawTile()) << "off until it is switched on";
    // A 40 x 50 tile at (10, 20): edges at document x 10, 50, 90 ... and y 20, 70, 120 ...
    p.SetRepeatTile(VRect{20, 10, 70, 50});
    ASSERT_EQ(InitAtCorner(p, 1.0), 0);
    struct Case
    {
        double zoom;
        int32_t scrollH;
        std::vector<int32_t> columns, rows; // document edges looked at
    } const cases[] = {
        {1.0, 0, {10, 50, 90, 210}, {20, 70, 120}},
        {1.0, 30, {50, 90}, {20, 70}},
        {2.0, 0, {10, 50, 90}, {20, 70}},
    };
    OffscreenDrawer target(300, 200);
    for (const Case& c : cases) {
        // The view carries over from one case to the next, so each starts with the switch off and
        // then changes only zoom and scroll. Positions are therefore worked out from the pane's
        // present view and not from the table.
        p.SetDrawTile(false);
        if (c.zoom != p.GetZoom())
            p.ZoomTo(0, 0, c.zoom, true);
        if (c.scrollH)
            p.ScrollBy(c.scrollH, 0);
        p.Draw(target.drawer);
        // The steps must finish and a second paint must follow before pixels are read, or the
        // reference would hold an unfinished picture and later differences would not come from the
        // outline.
        RunDeferred(p);
        p.Draw(target.drawer);
        _t_ADMPoint o{};
        p.GetImageOrigin(o);
        std::vector<std::pair<int32_t, int32_t>> edges;
        // An edge's document position is scaled first and then moved by the view: column 50 at
        // zoom 1 with the view's left at 30 lies 20 pixels right of the image origin.
        for (int32_t x : c.columns)
            edges.push_back({o.h + int32_t(std::lround(x * c.zoom)) - p.GetViewLeft(), o.v + 5});
        for (int32_t y : c.rows)
            edges.push_back({o.h + 5, o.v + int32_t(std::lround(y * c.zoom)) - p.GetViewTop()});
        // Document point (30, 45) is the middle of the tile, as far from its edges as possible.
        const std::pair<int32_t, int32_t> inside{o.h + int32_t(std::lround(30 * c.zoom)) - p.GetViewLeft(),
                                                 o.v + int32_t(std::lround(45 * c.zoom)) - p.GetViewTop()};
        std::vector<uint32_t> off;
        for (const auto& [x, y] : edges)
            off.push_back(target.Pixel(x, y));
        const uint32_t insideOff = target.Pixel(inside.first, inside.second);

        p.SetDrawTile(true);
        EXPECT_TRUE(p.GetDrawTile());
        p.Draw(target.drawer);
        for (size_t i = 0; i < edges.size(); ++i) {
            const auto [x, y] = edges[i];
            // The complement is computed as an int, so it has to be cut back to eight bits before
            // it is compared.
            EXPECT_EQ(Red(target.Pixel(x, y)), uint8_t(~Red(off[i])))
                << "zoom " << c.zoom << ", an edge pixel at " << x << "," << y << " is inverted";
        }
        EXPECT_EQ(target.Pixel(inside.first, inside.second), insideOff) << "zoom " << c.zoom;

        p.SetDrawTile(false);
        p.Draw(target.drawer);
        for (size_t i = 0; i < edges.size(); ++i)
            EXPECT_EQ(target.Pixel(edges[i].first, edges[i].second), off[i]) << "switched off again";
    }
}

TEST_F(PreviewTest, GroupKeepsItsPartsInPlaceAndFollowsTheZoomField)
{
    PreviewSPRGroup& g = *MakeGroup();
    const auto bounds = [](ItemPane* pane) {
        PaneRect r{};
        pane->GetBounds(r);
        return r;
    };
    EXPECT_EQ(g.GetBandHeight(), 20);
    EXPECT_EQ(g.GetBandWidth(), 20);
    const PaneRect origin = bounds(g.GetOrigin());
    // Each part either grows or moves by 40, 30: the preview grows to 330 + 40 = 370 and 230 + 30
    // = 260, the bars and the zoom field move along its far edges, and the corner piece at the
    // origin stays.
    g.ResizeBy(40, 30);
    EXPECT_EQ(bounds(g.GetPreviewPane()).right, 370);
    EXPECT_EQ(bounds(g.GetPreviewPane()).bottom, 260);
    EXPECT_EQ(bounds(g.GetScrollBarH()).top, 260);
    EXPECT_EQ(bounds(g.GetScrollBarH()).right, 370);
    EXPECT_EQ(bounds(g.GetScrollBarV()).left, 370);
    EXPECT_EQ(bounds(g.GetScrollBarV()).bottom, 260);
    EXPECT_EQ(bounds(g.GetZoomField()).top, 280);
    EXPECT_EQ(bounds(g.GetRulerH()).right, 370);
    EXPECT_EQ(bounds(g.GetRulerV()).bottom, 260);
    EXPECT_EQ(bounds(g.GetOrigin()).top, origin.top);
    EXPECT_EQ(bounds(g.GetOrigin()).left, origin.left);

    const PaneRect before = bounds(g.GetPreviewPane());
    // The preview takes over the band of 20 pixels at its left and top while its right and bottom
    // edges stay. The group remembers whether the rulers are shown, so repeating a call must not
    // shift the preview a second time.
    g.HideRulers();
    PaneRect after = bounds(g.GetPreviewPane());
    EXPECT_EQ(after.left, before.left - 20);
    EXPECT_EQ(after.top, before.top - 20);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_FALSE(g.GetRulerH()->IsVisible());
    g.HideRulers();
    g.ShowRulers(false);
    EXPECT_EQ(bounds(g.GetPreviewPane()).left, after.left) << "hidden twice: no change";
    g.ShowRulers(true);
    g.ShowRulers(true);
    after = bounds(g.GetPreviewPane());
    EXPECT_EQ(after.left, before.left) << "shown twice: shifted once";
    EXPECT_EQ(after.top, before.top);
    EXPECT_TRUE(g.GetOrigin()->IsVisible());

    // A typed zoom reaches the preview and both rulers; the field keeps what was typed.
    PreviewPane& p = *g.GetPreviewPane();
    ASSERT_EQ(p.Init(), 0);
    wxControl* field = g.GetZoomField()->GetItem();
    // Setting the text is not enough: the notification stands for the user's change and makes the
    // field read 200 percent as zoom 2.
    sADMItem.SetText(field, "200");
    sADMItem.SendNotify(field, kADMUserChangedNotifier);
    EXPECT_DOUBLE_EQ(p.GetZoom(), 2);
    EXPECT_DOUBLE_EQ(g.GetRulerH()->GetZoom(), 2);
    EXPECT_DOUBLE_EQ(g.GetRulerV()->GetZoom(), 2);
    // The bars follow the preview and scroll it.
    EXPECT_TRUE(sADMItem.IsEnabled(g.GetScrollBarH()->GetItem()));
    // The preview item is 300 + 40 = 340 wide after the resize, its area 338, and the document at
    // zoom 2 is 1600 wide, so the bar can reach 1262.
    EXPECT_EQ(g.GetScrollBarH()->GetMaximum(), 1600 - 338) << "the zoomed width less the area's";
    const int32_t left = p.GetViewLeft();
    // As with the zoom field, the new value takes effect with the notification. The preview
    // scrolls to it, and the ruler follows the preview.
    sADMItem.SetIntValue(g.GetScrollBarH()->GetItem(), left + 40);
    sADMItem.SendNotify(g.GetScrollBarH()->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(p.GetViewLeft(), left + 40);
    EXPECT_EQ(g.GetRulerH()->GetOffset(), left + 40 - 0);
}

} // namespace

// Two linked previews where the second is told not to announce its first view: it starts
// at the first one's zoom, and its own zoom field and rulers show that zoom (not the
// construction's 100 %), while the first preview does not hear the second's view.
TEST_F(PreviewTest, AQuietPreviewsFirstViewStillReachesItsOwnFieldAndRulers)
{
    // The group takes items 1 to 7, so the other preview gets an item of its own.
    PreviewPane& loud = *MakePane(kDocument, 72, AddUserItem(panes.GetDialog(), 0, 0, 400, 300));
    PreviewSPRGroup& g = *MakeGroup();
    PreviewPane& quiet = *g.GetPreviewPane();
    // Has to be set before Init, whose first view is what it silences.
    quiet.SetAnnounceOnInit(false);
    loud.AddListener(&quiet);
    quiet.AddListener(&loud);
    // The zoom travels in one direction: the first preview's Init announces it, and the second,
    // not yet initialised, keeps it as its starting zoom.
    Send(loud, kPreviewZoom, 1.2207);
    ASSERT_EQ(loud.Init(), 0);
    // Taken before the second Init, so that a view announced by the quiet preview would show up as
    // a difference.
    const VRect view = loud.GetView();
    ASSERT_EQ(quiet.Init(), 0);

    EXPECT_DOUBLE_EQ(quiet.GetZoom(), 1.2207) << "the quiet preview starts at the other's zoom";
    EXPECT_EQ(ItemText(panes.GetDialog(), 4), "122.07");
    EXPECT_DOUBLE_EQ(g.GetRulerH()->GetZoom(), 1.2207);
    EXPECT_DOUBLE_EQ(g.GetRulerV()->GetZoom(), 1.2207);
    EXPECT_GT(g.GetScrollBarH()->GetMaximum(), 0) << "the bars know the zoomed document";
    EXPECT_EQ(loud.GetView(), view) << "the other preview did not hear the quiet one";
    EXPECT_DOUBLE_EQ(loud.GetZoom(), 1.2207);

    // The ruler as drawn is the ruler of that zoom: telling it the zoom again (after
    // another one, so that it renders anew) changes no pixel.
    RuleHPane& ruler = *g.GetRulerH();
    OffscreenDrawer drawn(300, 21), told(300, 21);
    ruler.Draw(drawn.drawer);
    // The detour through zoom 1 makes the second message a real change of zoom.
    Send(ruler, kPreviewZoom, 1.0);
    Send(ruler, kPreviewZoom, 1.2207);
    ruler.Draw(told.drawer);
    int32_t differ = 0, dark = 0;
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            differ += drawn.Pixel(x, y) != told.Pixel(x, y);
            dark += Red(drawn.Pixel(x, y)) < 0x80;
        }
    // Guards the comparison below: two empty pictures would be equal too.
    EXPECT_GT(dark, 20) << "ticks and labels drawn";
    EXPECT_EQ(differ, 0) << "ticks at the zoom's scale";
}
