// The tools of the 3D preview's views, driven by scripted tracker events: the measuring
// rule, the panel selectors, the grid creator and the model-grid tool in its four
// modes, the drag arithmetic and tip texts, and the overlays drawn into an offscreen.

#include "framework/host/AutoPluginMain.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/preview/tests/ScriptedTracker.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/tests/DrapescopeTestSupport.h"
#include "plugins/drapescope/tools/CPIGridComponent.h"
#include "plugins/drapescope/tools/CPIGridCreatorComponent.h"
#include "plugins/drapescope/tools/CPIGridSelectorComponent.h"
#include "plugins/drapescope/tools/CPIGridTextureComponent.h"
#include "plugins/drapescope/tools/CPIRuleComponent.h"
#include "plugins/drapescope/tools/GridDrawing.h"
#include "plugins/drapescope/tools/GridEditing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using drapescope::test::FillGrid;
using tvrk::previewtest::TrackerEvent;

constexpr int32_t kDown = kADMButtonDownAction;
constexpr int32_t kDrag = kADMMouseMovedDownAction;
constexpr int32_t kUp = kADMButtonUpAction;
constexpr uint32_t kShift = kADMShiftKeyModifier;
constexpr uint32_t kControl = kADMControlKeyModifier;
constexpr uint32_t kSpace = kADMSpaceKeyModifier;
constexpr uint32_t kDouble = kADMDoubleClickModifier;

// One event at (h, v) of the pane; the component's answer and continue flag.
struct Tracked
{
    bool handled;
    uint8_t continueFlag;
};
Tracked Track(CPIPreviewComponent& tool, int32_t h, int32_t v, int32_t action, uint32_t modifiers = 0,
              double zoom = 1.0, VPoint origin = {0, 0})
{
    TrackerEvent e(h, v, action, modifiers);
    uint8_t continueFlag = 7, cursorFlag = 0;
    const bool handled = tool.Track(origin, zoom, 0, continueFlag, cursorFlag, &e.tracker, nullptr, nullptr);
    return {handled, continueFlag};
}

// Hears one broadcaster: the messages and a copy of what each carried.
class Heard : public CListener
{
public:
    explicit Heard(CBroadcaster& from) : CListener(GetGlobalDataController()) { from.AddListener(this); }
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        last = parameter;
        if (message == 17305 || message == 17306)
            rules.push_back(*static_cast<const DrapescopeRule*>(parameter));
        if (message == 17212)
            indexes.push_back(*static_cast<const int32_t*>(parameter));
        if (message == 17403)
            bounds.push_back(*static_cast<const VRect*>(parameter));
        if (message == 17219) {
            // The lists are emptied after the broadcast: what is kept is copied now.
            const auto* result = static_cast<const DrapescopeCreatorResult*>(parameter);
            statuses.push_back(result->status);
            std::vector<std::vector<PointF>> sides;
            for (const CList* side : result->sides) {
                std::vector<PointF> points(size_t(side->GetCount()));
                for (int32_t i = 0; i < side->GetCount(); ++i)
                    side->GetItem(i, &points[size_t(i)]);
                sides.push_back(points);
            }
            outlines.push_back(sides);
        }
    }
    std::vector<int32_t> messages;
    void* last = nullptr;
    std::vector<DrapescopeRule> rules;
    std::vector<int32_t> indexes;
    std::vector<VRect> bounds;
    std::vector<int16_t> statuses;
    std::vector<std::vector<std::vector<PointF>>> outlines;
};

// The undo steps a panel holds (undone to count them).
int UndoCount(CDrapescopePanel& panel)
{
    int n = 0;
    while (panel.CanUndo() && n < 10) {
        panel.Undo();
        ++n;
    }
    return n;
}

bool operator==(const VPoint& a, const VPoint& b)
{
    return a.v == b.v && a.h == b.h;
}

// ---- the measuring rule ---------------------------------------------------------------

class RuleTool : public ::testing::Test
{
protected:
    RuleTool() : rule(nullptr)
    {
        rule.ReplaceMessage(18034, 17306);
        rule.ReplaceMessage(18057, 17305);
    }
    CPIRuleComponent rule;
    Heard heard{rule};
};

TEST_F(RuleTool, ReportsOnlyRulesLongerThanFivePixels)
{
    EXPECT_FALSE(IsRuleSet(rule.GetRule()));
    EXPECT_EQ(rule.Messages()[0], 17306);
    EXPECT_EQ(rule.Messages()[2], 17305);

    // A click without drag: a rule of length 0 at the click, nothing reported.
    EXPECT_TRUE(Track(rule, 40, 30, kDown).handled);
    EXPECT_TRUE(Track(rule, 40, 30, kUp).handled);
    EXPECT_TRUE(rule.GetRule().start == (VPoint{30, 40}));
    EXPECT_TRUE(rule.GetRule().end == (VPoint{30, 40}));
    EXPECT_TRUE(heard.messages.empty());

    // 3 pixels: nothing. 6 pixels: from the first event past 5, then the up message.
    const struct
    {
        int32_t length;
        std::vector<int32_t> messages;
    } cases[] = {{3, {}}, {6, {17306, 17305}}};
    int32_t v = 50;
    for (const auto& c : cases) {
        // Away from the rule before: a new one.
        v += 50;
        heard.messages.clear();
        Track(rule, 200, v, kDown);
        for (int32_t h = 201; h <= 200 + c.length; ++h)
            Track(rule, h, v, kDrag);
        Track(rule, 200 + c.length, v, kUp);
        EXPECT_EQ(heard.messages, c.messages) << c.length;
    }
    ASSERT_FALSE(heard.rules.empty());
    EXPECT_TRUE(heard.rules.back().start == (VPoint{150, 200}));
    EXPECT_TRUE(heard.rules.back().end == (VPoint{150, 206}));

    // Grabbing the start of that rule moves only the start; the down message goes out.
    heard.messages.clear();
    Track(rule, 199, 153, kDown);
    EXPECT_TRUE(rule.GetRule().start == (VPoint{153, 199}));
    EXPECT_TRUE(rule.GetRule().end == (VPoint{150, 206}));
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17306}));
    // Shift: nearer horizontal than vertical, the start takes the end's v.
    Track(rule, 180, 160, kDrag, kShift);
    EXPECT_TRUE(rule.GetRule().start == (VPoint{150, 180}));
    Track(rule, 204, 200, kUp, kShift);
    EXPECT_TRUE(rule.GetRule().start == (VPoint{200, 206})) << "nearer vertical: the end's h";
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17306, 17306, 17305}));

    // Space is left to the panning.
    EXPECT_FALSE(Track(rule, 10, 10, kDown, kSpace).handled);
}

TEST_F(RuleTool, EndBoxesUseSixteenBitLimits)
{
    const struct
    {
        VPoint end;
        double zoom;
        VPoint pointer;
        int32_t hit;
    } cases[] = {
        {{100, 100}, 1.0, {103, 96}, 2},          // within 4
        {{100, 100}, 1.0, {105, 100}, 0},         // 5 away
        {{100, 100}, 2.0, {202, 198}, 2},         // zoomed
        {{20000, 20000}, 2.0, {40000, 40000}, 0}, // past 32767 zoomed pixels
    };
    for (const auto& c : cases) {
        DrapescopeRule r;
        r.start = VPoint{0, 0};
        r.end = c.end;
        EXPECT_EQ(HitRulePoint(r, c.pointer, c.zoom), c.hit) << c.pointer.v << ", " << c.pointer.h;
    }
    // There a click starts a new rule.
    rule.SetRulePoints(VPoint{0, 0}, VPoint{20000, 20000});
    Track(rule, 40000, 40000, kDown, 0, 2.0);
    EXPECT_TRUE(rule.GetRule().start == (VPoint{20000, 20000}));
    EXPECT_TRUE(rule.GetRule().end == (VPoint{20000, 20000}));
}

// ---- the panel selectors ----------------------------------------------------------------

class Selectors : public ::testing::Test
{
protected:
    Selectors() : model(&controller, 400, 300, 150.0)
    {
        for (const VRect& r : {VRect{10, 10, 100, 100}, VRect{10, 200, 100, 300}, VRect{150, 10, 250, 100}}) {
            CDrapescopePanel* panel = model.AddPanelWithRect(r);
            FillGrid(panel->GetModelGrid(), 2, 2, float(r.top), float(r.left), float(r.bottom - r.top),
                     float(r.right - r.left));
            FillGrid(panel->GetTextureGrid(), 2, 2, float(r.top), float(r.left), float(r.bottom - r.top),
                     float(r.right - r.left));
            panel->SetTextureResolution(150, false);
        }
        model.GetPanel(2)->SetVisible(false);
    }
    CNewDataController controller;
    CDrapescopeData model;
};

TEST_F(Selectors, ClicksMakeThePanelUnderThemCurrent)
{
    CPIGridSelectorComponent selector;
    selector.SetModel(&model);
    selector.ReplaceMessage(18053, 17212);
    Heard heard(selector);
    const struct
    {
        const char* what;
        int32_t h, v;
        int32_t current; // before the click, -1 none
        bool handled;
        std::vector<int32_t> told;
    } cases[] = {
        {"inside the current panel: kept", 50, 50, 0, false, {}},
        {"inside another visible panel", 250, 50, 0, true, {1}},
        {"empty photograph", 350, 200, 1, true, {-1}},
        {"a hidden panel is not selectable", 50, 200, 1, true, {-1}},
        {"nothing current, nothing hit: no news", 350, 200, -1, true, {}},
    };
    for (const auto& c : cases) {
        heard.indexes.clear();
        selector.ListenToMessage(17213, c.current >= 0 ? model.GetPanel(c.current) : nullptr);
        EXPECT_FALSE(Track(selector, c.h, c.v, kDown).handled) << c.what;
        EXPECT_EQ(Track(selector, c.h, c.v, kUp).handled, c.handled) << c.what;
        EXPECT_EQ(heard.indexes, c.told) << c.what;
    }
}

TEST_F(Selectors, TextureSelectorTellsEveryClickOutside)
{
    CPIGridTextureSelectorComponent selector;
    selector.SetModel(&model);
    selector.ReplaceMessage(18053, 17212);
    Heard heard(selector);
    selector.ListenToMessage(17213, model.GetPanel(0));
    Track(selector, 50, 50, kDown);
    EXPECT_FALSE(Track(selector, 50, 50, kUp).handled) << "inside the current texture";
    Track(selector, 250, 50, kDown);
    EXPECT_TRUE(Track(selector, 250, 50, kUp).handled);
    // Selected, and told again on the next click outside even with nothing found.
    Track(selector, 390, 290, kDown);
    Track(selector, 390, 290, kUp);
    EXPECT_EQ(heard.indexes, (std::vector<int32_t>{1, -1}));

    // A panel at another texture resolution is hit where its texture lies in its own
    // pixels; one without a resolution is skipped.
    model.GetPanel(1)->SetTextureResolution(300, false); // the click at 125 is 250 there
    selector.ListenToMessage(17213, model.GetPanel(0));
    heard.indexes.clear();
    Track(selector, 125, 25, kDown);
    Track(selector, 125, 25, kUp);
    model.GetPanel(1)->SetTextureResolution(0, false);
    selector.ListenToMessage(17213, model.GetPanel(0));
    Track(selector, 125, 25, kDown);
    Track(selector, 125, 25, kUp);
    EXPECT_EQ(heard.indexes, (std::vector<int32_t>{1, -1}));
}

// ---- the grid creator ------------------------------------------------------------------

class Creator : public ::testing::Test
{
protected:
    Creator() : creator(nullptr, &controller)
    {
        creator.ReplaceMessage(18053, 17219);
        container.AddComponent(&creator, true, true);
    }
    void Click(int32_t h, int32_t v, uint32_t modifiers = 0)
    {
        Track(creator, h, v, kDown, modifiers);
        Track(creator, h, v, kUp, modifiers);
    }
    // A double click as the events arrive: down, up, down, up with the double-click
    // modifier, and the trailing up.
    void DoubleClick(int32_t h, int32_t v)
    {
        Click(h, v);
        Track(creator, h, v, kDown);
        Track(creator, h, v, kUp, kDouble);
        Track(creator, h, v, kUp);
    }
    CNewDataController controller;
    CPIPreviewComponentCTNR container{&controller};
    CPIGridCreatorComponent creator;
    Heard heard{creator};
};

TEST_F(Creator, FourByFourOutlineCloses)
{
    for (int32_t h : {10, 20, 30})
        Click(h, 10);
    DoubleClick(40, 10);
    EXPECT_EQ(creator.GetSide(), CPIGridCreatorComponent::kRight);
    Click(40, 20);
    Click(40, 30);
    DoubleClick(40, 40);
    EXPECT_EQ(creator.GetSide(), CPIGridCreatorComponent::kBottom);
    for (int32_t h : {30, 20, 10})
        Click(h, 40);
    EXPECT_EQ(creator.GetSide(), CPIGridCreatorComponent::kLeft);
    Click(10, 30);
    Click(10, 20);
    ASSERT_EQ(heard.statuses, (std::vector<int16_t>{0}));
    const auto& sides = heard.outlines[0];
    ASSERT_EQ(sides.size(), 4u);
    for (const auto& side : sides)
        EXPECT_EQ(side.size(), 4u);
    // The corners are shared: the top's last is the right's first, and so on round.
    EXPECT_EQ(sides[0][3].h, sides[1][0].h);
    EXPECT_EQ(sides[1][3].v, sides[2][0].v);
    EXPECT_EQ(sides[2][3].h, sides[3][0].h);
    EXPECT_EQ(sides[3][3].v, sides[0][0].v);
    EXPECT_EQ(sides[3][3].h, sides[0][0].h);
    // Emptied after the broadcast and back on the top side.
    EXPECT_EQ(creator.GetSide(), CPIGridCreatorComponent::kTop);
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_EQ(creator.SideList(s).GetCount(), 0);
}

TEST_F(Creator, KeysShiftAndZoom)
{
    // Shift keeps the segment from the last point horizontal (or vertical).
    Click(10, 10);
    Click(50, 13, kShift);
    Click(52, 60, kShift);
    PointF second{}, third{};
    creator.SideList(0).GetItem(1, &second);
    creator.SideList(0).GetItem(2, &third);
    EXPECT_EQ(second.v, 10.0f);
    EXPECT_EQ(third.h, 50.0f);

    // Backspace right after the double click that ended the top: the corner leaves
    // both sides.
    DoubleClick(90, 10);
    ASSERT_EQ(creator.GetSide(), CPIGridCreatorComponent::kRight);
    EXPECT_EQ(creator.SideList(0).GetCount(), 4);
    EXPECT_TRUE(creator.ObeyCommand(uint32_t(8) << 16, nullptr));
    EXPECT_EQ(creator.GetSide(), CPIGridCreatorComponent::kTop);
    EXPECT_EQ(creator.SideList(0).GetCount(), 3);
    EXPECT_EQ(creator.SideList(1).GetCount(), 0);
    EXPECT_FALSE(creator.ObeyCommand(uint32_t('a') << 16, nullptr));

    // Escape: -128, all sides cleared.
    EXPECT_TRUE(creator.ObeyCommand(uint32_t(27) << 16, nullptr));
    EXPECT_EQ(heard.statuses, (std::vector<int16_t>{-128}));
    EXPECT_EQ(creator.SideList(0).GetCount(), 0);
    // Disabled in its container it takes no keys.
    Click(10, 10);
    container.SetComponentEnabled(&creator, false);
    EXPECT_FALSE(creator.ObeyCommand(uint32_t(8) << 16, nullptr));
    EXPECT_EQ(creator.SideList(0).GetCount(), 1);

    // Points are image coordinates, not rounded.
    creator.Reset();
    Track(creator, 25, 15, kUp, 0, 2.0, VPoint{10, 20});
    PointF zoomed{};
    creator.SideList(0).GetItem(0, &zoomed);
    EXPECT_EQ(zoomed.h, 22.5f);
    EXPECT_EQ(zoomed.v, 12.5f);
}

// ---- the model-grid tool -----------------------------------------------------------------

class GridTool : public ::testing::Test
{
protected:
    GridTool() : model(&controller, 600, 400, 150.0), tool(nullptr, 150.0)
    {
        panel = model.AddPanelWithRect(VRect{100, 100, 200, 300});
        // 3 x 3 points: v 100, 150, 200; h 100, 200, 300.
        FillGrid(panel->GetModelGrid(), 3, 3, 100, 100, 50, 100);
        tool.ReplaceMessage(18053, 17403);
        tool.ListenToMessage(17213, panel);
        DrapescopeGridDialogs dialogs;
        dialogs.offset = [this](SPPlugin*, CFGridSelection& grid, double resolution) {
            ++opened;
            if (confirm)
                OffsetGrid(grid, 1.0, 2, 0, 0, resolution); // one inch across
            return confirm;
        };
        dialogs.rotate = [this](SPPlugin*, CFGridSelection&) { return ++opened, false; };
        dialogs.scale = [this](SPPlugin*, CFGridSelection&, bool) { return ++opened, false; };
        tool.SetDialogs(dialogs);
    }
    CFGridSelection& Grid() { return panel->GetModelGrid(); }
    PointF At(int32_t r, int32_t c)
    {
        PointF p{};
        Grid().GetNode(r, c, p);
        return p;
    }
    std::vector<bool> Selection()
    {
        std::vector<bool> out;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                out.push_back(Grid().IsSelected(r, c) != 0);
        return out;
    }
    int UndoSteps() { return UndoCount(*panel); }
    CNewDataController controller;
    CDrapescopeData model;
    CDrapescopePanel* panel = nullptr;
    CPIGridComponent tool;
    Heard heard{tool};
    int opened = 0;
    bool confirm = true;
};

TEST_F(GridTool, SelectModeHitsAndModifiers)
{
    const bool X = true, o = false;
    const struct
    {
        const char* what;
        int32_t h, v;
        uint32_t modifiers;
        std::vector<bool> selection; // after the click, row after row
        const char* cursor;
    } steps[] = {
        {"a point, 4 pixels off", 104, 96, 0, {X, o, o, o, o, o, o, o, o}, "Cursor_GridPointSelector"},
        {"5 pixels off: the segment", 105, 101, 0, {X, X, X, o, o, o, o, o, o}, "Cursor_GridLineSelector"},
        {"Control on a column segment removes it",
         100,
         125,
         kControl,
         {o, X, X, o, o, o, o, o, o},
         "Cursor_GridLineSelector"},
        {"Shift adds a point", 300, 200, kShift, {o, X, X, o, o, o, o, o, X}, "Cursor_GridPointSelector"},
        {"a plain click on a selected point keeps all",
         200,
         100,
         0,
         {o, X, X, o, o, o, o, o, X},
         "Cursor_GridPointSelector"},
        {"a plain click on an unselected point: only it",
         200,
         150,
         0,
         {o, o, o, o, X, o, o, o, o},
         "Cursor_GridPointSelector"},
        {"nothing: the selection is cleared",
         150,
         125,
         0,
         {o, o, o, o, o, o, o, o, o},
         "Cursor_GridWhiteSelector"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Track(tool, s.h, s.v, kDown, s.modifiers).handled,
                  std::string(s.cursor) != "Cursor_GridWhiteSelector")
            << s.what;
        EXPECT_EQ(tool.LastCursor(), s.cursor) << s.what;
        Track(tool, s.h, s.v, kUp);
        EXPECT_EQ(Selection(), s.selection) << s.what;
    }
    EXPECT_TRUE(heard.bounds.empty()) << "clicks change nothing";
    EXPECT_FALSE(Track(tool, 100, 100, kDown, kSpace).handled);
}

TEST_F(GridTool, OneDragIsOneUndoStepAndTwoBroadcasts)
{
    // Nothing selected: a drag changes nothing and saves nothing.
    Track(tool, 150, 125, kDown);
    EXPECT_FALSE(Track(tool, 160, 135, kDrag).handled);
    EXPECT_FALSE(Track(tool, 160, 135, kUp).handled);
    EXPECT_FALSE(panel->CanUndo());

    // The middle point dragged by (10, 20) over three events, at zoom 0.5.
    const double zoom = 0.5;
    Track(tool, 100, 75, kDown, 0, zoom);
    EXPECT_EQ(tool.LastCursor(), "Cursor_GridPointSelector");
    for (int32_t step = 1; step <= 3; ++step)
        EXPECT_TRUE(Track(tool, 100 + step * 5 / 3, 75 + step * 10 / 3, kDrag, 0, zoom).handled);
    EXPECT_EQ(tool.LastCursor(), "Cursor_GridBlackSelector");
    EXPECT_TRUE(Track(tool, 105, 85, kUp, 0, zoom).handled);
    EXPECT_EQ(At(1, 1).v, 170.0f);
    EXPECT_EQ(At(1, 1).h, 210.0f);
    EXPECT_EQ(At(0, 0).v, 100.0f);
    ASSERT_EQ(heard.bounds.size(), 2u);
    // The selected point and its neighbours, before and after, zoomed by 0.5.
    EXPECT_EQ(heard.bounds[0].top, 50);
    EXPECT_EQ(heard.bounds[0].right, 150);
    EXPECT_EQ(heard.bounds[1].top, 50);
    EXPECT_EQ(heard.bounds[1].bottom, 100);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(At(1, 1).v, 150.0f) << "undone";
}

TEST_F(GridTool, MoveModeDragsAndClicks)
{
    tool.ListenToMessage(17501, nullptr);
    EXPECT_TRUE(Track(tool, 150, 120, kDown).handled);
    Track(tool, 160, 130, kDrag);
    Track(tool, 165, 130, kDrag);
    EXPECT_TRUE(Track(tool, 165, 130, kUp).handled);
    EXPECT_EQ(At(0, 0).h, 115.0f);
    EXPECT_EQ(At(2, 2).v, 210.0f);
    ASSERT_EQ(heard.bounds.size(), 2u);
    EXPECT_EQ(heard.bounds[0].left, 100);
    EXPECT_EQ(heard.bounds[1].left, 115);

    // A click inside opens the offset dialog: one inch at 150 ppi is 150 pixels along h.
    heard.bounds.clear();
    Track(tool, 200, 150, kDown);
    EXPECT_TRUE(Track(tool, 200, 150, kUp).handled);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(At(0, 0).h, 265.0f);
    EXPECT_EQ(heard.bounds.size(), 2u);
    // Cancelled: the undo state saved before opening is dropped again.
    confirm = false;
    Track(tool, 350, 150, kDown);
    EXPECT_FALSE(Track(tool, 350, 150, kUp).handled);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(UndoSteps(), 2) << "the drag and the confirmed dialog";
    // Outside the grid a click opens nothing.
    Track(tool, 10, 10, kDown);
    Track(tool, 10, 10, kUp);
    EXPECT_EQ(opened, 2);
}

TEST_F(GridTool, RotateTurnsClockwiseAndSnaps)
{
    tool.ListenToMessage(17502, nullptr);
    // Centre (150, 200); a quarter turn from the right of it to below it.
    Track(tool, 300, 150, kDown);
    EXPECT_EQ(tool.TipText(), "0.0\xC2\xB0");
    Track(tool, 200, 250, kDrag);
    EXPECT_EQ(tool.TipText(), "90.0\xC2\xB0");
    // The top-left point (100, 100) turns to the top right on screen: clockwise.
    EXPECT_NEAR(At(0, 0).v, 50.0f, 1e-3);
    EXPECT_NEAR(At(0, 0).h, 250.0f, 1e-3);
    // The pointer on the pivot: the last rotation stays and every point is finite.
    Track(tool, 200, 150, kDrag);
    EXPECT_EQ(tool.TipText(), "90.0\xC2\xB0");
    EXPECT_TRUE(GridIsFinite(Grid()));
    Track(tool, 200, 150, kUp);
    EXPECT_EQ(UndoSteps(), 1);

    // Shift snaps: 67 degrees shows 45, 68 shows 90.
    const struct
    {
        double drag;
        const char* shown;
    } cases[] = {{67, "45.0\xC2\xB0"}, {68, "90.0\xC2\xB0"}, {-23, "-45.0\xC2\xB0"}, {22, "0.0\xC2\xB0"}};
    for (const auto& c : cases) {
        // A little past the whole degrees, far out so that whole pixels hold the angle.
        const double a = (c.drag + (c.drag > 0 ? 0.4 : -0.4)) * 3.141592654 / 180;
        Track(tool, 2200, 150, kDown);
        Track(tool, 200 + int32_t(std::lround(2000 * std::cos(a))),
              150 + int32_t(std::lround(2000 * std::sin(a))), kDrag, kShift);
        EXPECT_EQ(tool.TipText(), c.shown) << c.drag;
        Track(tool, 2200, 150, kUp);
        EXPECT_EQ(RotateTipText(SnapTo45(c.drag)), c.shown);
    }
}

TEST_F(GridTool, ScaleFollowsTheSideTheDragStartsOn)
{
    tool.ListenToMessage(17503, nullptr);
    // Bounds (100, 100, 200, 300): half 50 x 100, centre (150, 200). A drag starting left
    // of the centre that moves further left grows the grid.
    Track(tool, 110, 150, kDown);
    EXPECT_EQ(tool.TipText(), "100.0%");
    Track(tool, 60, 150, kDrag);
    EXPECT_EQ(tool.TipText(), "150.0%\n100.0%");
    EXPECT_EQ(At(0, 0).h, 50.0f);
    EXPECT_EQ(At(0, 2).h, 350.0f);
    // Shift: both axes by the same pixels (50, the larger movement), not the same ratio.
    Track(tool, 60, 149, kDrag, kShift);
    EXPECT_EQ(At(0, 0).v, 50.0f);
    EXPECT_EQ(At(2, 0).v, 250.0f);
    EXPECT_EQ(tool.TipText(), "150.0%");
    Track(tool, 60, 150, kUp);
    EXPECT_EQ(UndoSteps(), 1);

    const struct
    {
        VRect bounds;
        VPoint start, now;
        bool shift;
        double h, v;
    } cases[] = {
        {{0, 0, 100, 200}, {50, 150}, {50, 250}, false, 2.0, 1.0}, // right of the centre, further right
        {{0, 0, 100, 200}, {80, 150}, {40, 150}, false, 1.0, 0.2}, // below, moving up: smaller
        {{0, 0, 100, 200}, {80, 150}, {90, 160}, true, 1.1, 1.2},  // shift: 10 pixels each
        {{0, 0, 0, 200}, {0, 150}, {50, 160}, false, 1.1, 1.0},    // no height: that axis stays
    };
    for (const auto& c : cases) {
        double h = 0, v = 0;
        ScaleDragFactors(c.bounds, c.start, c.now, c.shift, h, v);
        EXPECT_DOUBLE_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
}

TEST_F(GridTool, DegenerateGridsStayFinite)
{
    // A grid of one row: zero height. Scaling and rotating about it keep every point finite.
    FillGrid(Grid(), 1, 3, 100, 100, 0, 100);
    tool.ListenToMessage(17503, nullptr);
    Track(tool, 110, 90, kDown);
    Track(tool, 50, 20, kDrag);
    Track(tool, 50, 20, kUp);
    EXPECT_TRUE(GridIsFinite(Grid()));
    EXPECT_EQ(At(0, 0).v, 100.0f);
    tool.ListenToMessage(17502, nullptr);
    Track(tool, 200, 100, kDown); // on the pivot
    Track(tool, 250, 150, kDrag);
    Track(tool, 200, 100, kDrag);
    Track(tool, 200, 100, kUp);
    EXPECT_TRUE(GridIsFinite(Grid()));
}

TEST(GridDialogArithmetic, ConfirmedDialogsChangeTheGrid)
{
    CNewDataController controller;
    CFGridSelection grid(&controller);
    FillGrid(grid, 2, 2, 100, 100, 100, 200); // bounds (100, 100, 200, 300)
    ScaleGrid(grid, 2.0, 0.5, true);
    PointF p{};
    grid.GetNode(0, 0, p);
    EXPECT_EQ(p.h, 0.0f);
    EXPECT_EQ(p.v, 125.0f);
    grid.GetNode(1, 1, p);
    EXPECT_EQ(p.h, 400.0f);
    EXPECT_EQ(p.v, 175.0f);
    ScaleGrid(grid, 0.5, 2.0, false); // about the top-left corner (125, 0)
    grid.GetNode(1, 1, p);
    EXPECT_EQ(p.h, 200.0f);
    EXPECT_EQ(p.v, 225.0f);
    OffsetGrid(grid, 72, 1, 1, 3, 254); // 72 points, 1 mm at 254 ppi
    grid.GetNode(0, 0, p);
    EXPECT_EQ(p.h, 254.0f);
    EXPECT_EQ(p.v, 135.0f);
    RotateGrid(grid, 180);
    EXPECT_TRUE(GridIsFinite(grid));
}

// ---- the texture-grid tool ---------------------------------------------------------------

class TextureGridTool : public ::testing::Test
{
protected:
    TextureGridTool() : model(&controller, 600, 400, 150.0), tool(nullptr)
    {
        panel = model.AddPanelWithRect(VRect{0, 0, 100, 200});
        // 3 x 3 points: v 0, 50, 100; h 0, 100, 200; shown turned by 90 degrees about (0, 0),
        // so that (v, h) is shown at (h, -v).
        FillGrid(panel->GetTextureGrid(), 3, 3, 0, 0, 50, 100);
        panel->SetAngle(90);
        tool.ReplaceMessage(18053, 17400);
        tool.ListenToMessage(17213, panel);
    }
    // An event at the shown position (v, h) of the view scrolled 300 pixels left.
    Tracked At(float v, float h, int32_t action, uint32_t modifiers = 0)
    {
        return Track(tool, int32_t(h) + 300, int32_t(v), action, modifiers, 1.0, VPoint{0, -300});
    }
    bool Selected(int32_t r, int32_t c) { return panel->GetTextureGrid().IsSelected(r, c) != 0; }
    PointF Point(int32_t r, int32_t c)
    {
        PointF p{};
        panel->GetTextureGrid().GetNode(r, c, p);
        return p;
    }
    CNewDataController controller;
    CDrapescopeData model;
    CDrapescopePanel* panel = nullptr;
    CPIGridTextureComponent tool;
    Heard heard{tool};
};

TEST_F(TextureGridTool, BorderPointsSelectLinesInTheGridsOwnAxes)
{
    const struct
    {
        const char* what;
        int32_t row, col;
        std::vector<std::pair<int32_t, int32_t>> selected;
    } cases[] = {
        {"last column: its row", 1, 2, {{1, 0}, {1, 1}, {1, 2}}},
        {"first row: its column", 0, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"a corner: both", 0, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
        {"an inner point: nothing", 1, 1, {}},
    };
    for (const auto& c : cases) {
        const PointF p = Point(c.row, c.col);
        const Tracked down = At(p.h, -p.v, kDown);
        EXPECT_FALSE(down.handled) << c.what << ": the selector hears the click too";
        EXPECT_EQ(down.continueFlag, 1) << c.what;
        int32_t count = 0;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t col = 0; col < 3; ++col)
                count += Selected(r, col) ? 1 : 0;
        EXPECT_EQ(count, int32_t(c.selected.size())) << c.what;
        for (const auto& [r, col] : c.selected)
            EXPECT_TRUE(Selected(r, col)) << c.what << " " << r << ", " << col;
        At(p.h, -p.v, kUp);
    }
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(TextureGridTool, ARowStopsOnePixelBeforeItsNeighbour)
{
    // Row 1 (v 50) by its last point; the mouse moves down in image pixels.
    At(200, -50, kDown);
    At(249, -50, kDrag);
    EXPECT_EQ(Point(1, 0).v, 99.0f) << "one pixel before row 2";
    At(251, -50, kDrag);
    EXPECT_EQ(Point(1, 2).v, 99.0f) << "stopped";
    EXPECT_EQ(Point(2, 0).v, 100.0f);
    EXPECT_EQ(Point(1, 2).h, 200.0f) << "a row moves only vertically";
    EXPECT_TRUE(At(251, -50, kUp).handled);
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{17400}));
    EXPECT_EQ(heard.last, panel);
    EXPECT_EQ(UndoCount(*panel), 1);
}

TEST_F(TextureGridTool, RotateTurnsTheTextureAngle)
{
    tool.ListenToMessage(17502, nullptr);
    panel->SetAngle(10);
    // About the corner (0, 0): from the right of it to below it is 90 degrees more.
    At(0, 100, kDown);
    At(100, 0, kDrag);
    EXPECT_DOUBLE_EQ(panel->GetAngle(), 100.0);
    EXPECT_EQ(tool.TipText(), "100.0\xC2\xB0");
    // Shift snaps the resulting angle: 10 + 30 shows 45.
    At(100, 173, kDrag, kShift);
    EXPECT_DOUBLE_EQ(panel->GetAngle(), 45.0);
    EXPECT_TRUE(At(100, 173, kUp).handled);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17400}));
    int32_t rows = 0, cols = 0;
    panel->GetTextureGrid().GetSize(rows, cols);
    EXPECT_EQ(Point(2, 2).h, 200.0f) << "the points do not change";
}

// ---- the overlays ------------------------------------------------------------------------

class Overlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = images.Create(80, 60, 0);
        ASSERT_NE(image, nullptr);
        drawer = images.BeginADMDrawer(image);
        jovADMDrawerSuite5().Clear(drawer);
    }
    void TearDown() override
    {
        images.EndADMDrawer(image);
        images.Destroy(image);
    }
    // The pixel's red, green, blue high bytes, or -1 for an untouched (clear) pixel.
    int32_t Pixel(int32_t h, int32_t v)
    {
        const uint8_t* base = images.BeginBaseAddressAccess(image);
        const uint8_t* p = base + ptrdiff_t(v) * images.GetByteWidth(image) + ptrdiff_t(h) * 4;
        const int32_t value = p[3] == 0 ? -1 : (p[2] << 16) | (p[1] << 8) | p[0];
        images.EndBaseAddressAccess(image);
        return value;
    }
    jovADMImageSuite2 images;
    NOffscreen* image = nullptr;
    NDrawer* drawer = nullptr;
};

TEST_F(Overlay, HandlesAndLightenedColours)
{
    const _t_ADMRGBColor red{0xFFFF, 0, 0};
    DrawGridHandle(drawer, _t_ADMPoint{10, 10}, red, true);
    DrawGridHandle(drawer, _t_ADMPoint{30, 10}, red, false);
    for (int32_t d = -2; d <= 3; ++d) {
        EXPECT_EQ(Pixel(10 + d, 10 + d), 0xFF0000) << d;
    }
    EXPECT_EQ(Pixel(10 - 3, 10), -1);
    EXPECT_EQ(Pixel(10 + 4, 10), -1);
    // The unselected handle: framed in the colour, white inside.
    EXPECT_EQ(Pixel(28, 10), 0xFF0000);
    EXPECT_EQ(Pixel(33, 10), 0xFF0000);
    EXPECT_EQ(Pixel(30, 8), 0xFF0000);
    EXPECT_EQ(Pixel(30, 13), 0xFF0000);
    EXPECT_EQ(Pixel(29, 9), 0xFFFFFF);
    EXPECT_EQ(Pixel(32, 12), 0xFFFFFF);
    EXPECT_EQ(Pixel(34, 10), -1);

    uint16_t rgb[3] = {0, 30000, 65535};
    LightenTwoThirds(rgb);
    EXPECT_EQ(rgb[0], 43690);
    EXPECT_EQ(rgb[1], 53690);
    EXPECT_EQ(rgb[2], 65535);
}

TEST_F(Overlay, SelectorDrawsTheOtherVisiblePanelsPale)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 80, 60, 150.0);
    for (const VRect& r : {VRect{5, 5, 20, 20}, VRect{5, 30, 20, 45}, VRect{30, 5, 45, 20}}) {
        CDrapescopePanel* panel = model.AddPanelWithRect(r);
        FillGrid(panel->GetModelGrid(), 2, 2, float(r.top), float(r.left), float(r.bottom - r.top),
                 float(r.right - r.left));
    }
    model.GetPanel(2)->SetVisible(false);
    CPIGridSelectorComponent selector;
    selector.SetModel(&model);
    selector.SetColor(_t_ADMRGBColor{0, 0, 0xFFFF});
    selector.ListenToMessage(17213, model.GetPanel(0));
    ASSERT_EQ(selector.Draw(VRect{0, 0, 60, 80}, 1.0, 0, drawer, nullptr, nullptr), 0);
    // Blue two thirds of the way to white: 0xAA, 0xAA, 0xFF.
    EXPECT_EQ(Pixel(37, 5), 0xAAAAFF) << "the other visible panel";
    EXPECT_EQ(Pixel(12, 5), -1) << "the current panel";
    EXPECT_EQ(Pixel(12, 30), -1) << "a hidden panel";
}

TEST_F(Overlay, TextureCrossIsTenScreenPixelsAtEveryZoom)
{
    CNewDataController controller;
    CFGridSelection grid(&controller);
    FillGrid(grid, 2, 2, 10, 10, 40, 40);
    const _t_ADMRGBColor blue{0, 0, 0xFFFF};
    for (double zoom : {1.0, 0.5}) {
        jovADMDrawerSuite5().Clear(drawer);
        // The first point at (10, 10) of the image lands at (10, 10) zoomed less the origin.
        const VPoint origin{int32_t(10 * zoom) - 20, int32_t(10 * zoom) - 20};
        DrawTextureGrid(grid, 0, blue, false, origin, zoom, drawer);
        EXPECT_EQ(Pixel(20 - 10, 20), 0x0000FF) << zoom;
        EXPECT_EQ(Pixel(20 - 11, 20), -1) << zoom;
        EXPECT_EQ(Pixel(20, 20 - 10), 0x0000FF) << zoom;
        EXPECT_EQ(Pixel(20, 20 - 11), -1) << zoom;
    }
    // Turned by 90 degrees about the corner the grid's right column lies to the left.
    EXPECT_EQ(TurnGridPoint(PointF{10, 50}, PointF{10, 10}, 90).v, 50.0f);
    EXPECT_EQ(TurnGridPoint(PointF{10, 50}, PointF{10, 10}, 90).h, 10.0f);
    EXPECT_EQ(TurnGridPoint(PointF{50, 10}, PointF{10, 10}, 90).h, -30.0f);
}

} // namespace
