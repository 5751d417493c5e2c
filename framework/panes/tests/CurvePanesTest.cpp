// The tone-curve editors on real items of 260 x 105 pixels (a curve area of 255 x
// 100 from (2, 2)): mouse events sent to the control become the dialog manager's
// trackers; the curves are the editor curves themselves, read back record by
// record as the painters read them (pair C the dot, (v, h) = (outH, outV)).
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CPICurveLevelDrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "framework/panes/CurveBrightPane.h"
#include "framework/panes/CurveHue256Pane.h"
#include "framework/panes/CurveLevelPane.h"
#include "framework/panes/CurveLightPane.h"
#include "framework/panes/CurveSaturationPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CListIterator.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <initializer_list>
#include <utility>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/event.h>

using namespace panetest;

namespace {

constexpr int32_t kAreaLeft = 2;
constexpr int32_t kAreaTop = 2;

// A brightness curve that notes, at every write, whether its list was locked by
// the writer and what a walk of the list by another object finds.
class WatchedCurve : public CCurveBright
{
public:
    using CCurveBright::CCurveBright;
    bool SetItem(int32_t index, const void* source) override
    {
        lockedAtWrite.push_back(IsLocked());
        CListIterator walk(*this, -1);
        BezierPoint p{};
        int32_t seen = 0;
        while (walk.Next(&p))
            ++seen;
        walkedCounts.push_back(seen);
        return CCurveBright::SetItem(index, source);
    }
    std::vector<bool> lockedAtWrite;
    std::vector<int32_t> walkedCounts;
};

BezierPoint Record(const CCurveBezier& curve, int32_t i)
{
    BezierPoint p{};
    EXPECT_TRUE(curve.GetItem(i, &p)) << i;
    return p;
}

// The dots (v, h) of every record.
std::vector<std::pair<int32_t, int32_t>> Dots(const CCurveBezier& curve)
{
    std::vector<std::pair<int32_t, int32_t>> dots;
    for (int32_t i = 0; i < curve.GetCount(); ++i) {
        const BezierPoint p = Record(curve, i);
        dots.emplace_back(DotV(p), DotH(p));
    }
    return dots;
}

// A point curve of these dots (v, h), one record each, with no controls yet.
void SetDots(CCurveBezier& curve, std::initializer_list<std::pair<int32_t, int32_t>> dots)
{
    curve.Reset();
    for (const auto& [v, h] : dots) {
        BezierPoint p{};
        SetAllPairs(p, v, h);
        curve.AppendPoint(p);
    }
}

class CurvePanes : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The items capture the mouse at a button down: the dialog is on screen.
        if (dialog && dialog->GetDialog())
            dialog->GetDialog()->Show();
    }
    wxControl* UserItem(int32_t width = 260, int32_t height = 105)
    {
        return AddUserItem(dialog->GetDialog(), 20, 30, 20 + width, 30 + height);
    }

    // A mouse event at (x, y) of the curve area (item pixels less 2).
    static void Mouse(CurvePane& pane, wxEventType type, int32_t x, int32_t y, bool shift = false,
                      bool alt = false, bool button = true)
    {
        wxControl* item = pane.GetItem();
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x + kAreaLeft;
        event.m_y = y + kAreaTop;
        event.m_leftDown = button && type != wxEVT_LEFT_UP;
        event.m_shiftDown = shift;
        event.m_altDown = alt;
        item->GetEventHandler()->ProcessEvent(event);
    }
    static void Down(CurvePane& pane, int32_t x, int32_t y) { Mouse(pane, wxEVT_LEFT_DOWN, x, y); }
    static void Drag(CurvePane& pane, int32_t x, int32_t y) { Mouse(pane, wxEVT_MOTION, x, y); }
    static void Hover(CurvePane& pane, int32_t x, int32_t y)
    {
        Mouse(pane, wxEVT_MOTION, x, y, false, false, false);
    }
    static void Up(CurvePane& pane, int32_t x, int32_t y) { Mouse(pane, wxEVT_LEFT_UP, x, y); }
    static void Click(CurvePane& pane, int32_t x, int32_t y)
    {
        Down(pane, x, y);
        Up(pane, x, y);
    }
    static void DoubleClick(CurvePane& pane, int32_t x, int32_t y)
    {
        Click(pane, x, y);
        Mouse(pane, wxEVT_LEFT_DCLICK, x, y);
    }
    // Hands the curve to the pane as its owner does, and lets the pane take its
    // scales as its first draw does.
    void Attach(CurvePane& pane, CCurveBezier* curve)
    {
        owner.AddListener(&pane);
        pane.AddListener(&heard);
        owner.BroadcastMessage(kPaneCurve, curve);
        OffscreenDrawer target(300, 130);
        pane.Draw(target.drawer);
    }

    void Clear()
    {
        heard.heard.clear();
        heard.params.clear();
    }
    // The messages heard, in order.
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> messages;
        for (const auto& [m, value] : heard.heard)
            messages.push_back(m);
        return messages;
    }

    CNewDataController controller;
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
};

// A brightness point curve: user points at h 0, 100, 200, 255 and the two
// extension records, controls derived.
void BrightPoints(CurveBrightPane& pane, CCurveBezier& curve)
{
    SetDots(curve, {{90, 0}, {50, 100}, {30, 200}, {10, 255}, {0, 0}, {0, 0}});
    curve.SetMode(0);
    pane.RecomputeControls();
}

// A curve pane of its own kind whose painters are counted as they are made.
int32_t sPaintersMade = 0;

std::unique_ptr<CPIDrawerGW> MakeCountedPainter()
{
    ++sPaintersMade;
    return std::make_unique<CPICurveLevelDrawerGW>();
}

class CountedPainterPane : public CurvePane
{
public:
    explicit CountedPainterPane(wxControl* item) : CurvePane(item, nullptr, &MakeCountedPainter, 255.0) {}
    ItemPane* Clone() override { return nullptr; }
    void RecomputeControls() override {}
    void BroadcastPosition(int32_t, int32_t) override {}
    void Draw(NDrawer* drawer) override
    {
        _t_ADMRect inside{};
        BeginCurveDraw(drawer, inside);
    }
};

} // namespace

TEST_F(CurvePanes, AreaScalesFrameAndCurvePicture)
{
    CCurveBright curve(&controller);
    CurveBrightPane bright(UserItem(), nullptr);
    CurveLevelPane level(UserItem(), nullptr);
    VRect area{};
    bright.GetCurveArea(area);
    EXPECT_EQ(area.top, 2);
    EXPECT_EQ(area.left, 2);
    EXPECT_EQ(area.bottom, 102);
    EXPECT_EQ(area.right, 257);
    EXPECT_EQ(bright.GetScaleX(), 1.0) << "1 until the first draw or notification";
    Attach(bright, &curve);
    Attach(level, &curve);
    EXPECT_DOUBLE_EQ(bright.GetScaleX(), 1.0);
    EXPECT_DOUBLE_EQ(bright.GetScaleY(), 1.0);
    EXPECT_DOUBLE_EQ(level.GetScaleY(), 100.0 / 255);
    EXPECT_EQ(bright.GetCurve(), &curve);

    // The frame in panel colour 11, the curve's dot in colour 29 one pixel in.
    BrightPoints(bright, curve);
    OffscreenDrawer target(260, 105);
    bright.Draw(target.drawer);
    const _t_ADMRGBColor frame = *GetPanelColor(11);
    const _t_ADMRGBColor ink = *GetPanelColor(29);
    EXPECT_EQ(Red(target.Pixel(0, 0)), frame.red >> 8);
    EXPECT_EQ(Green(target.Pixel(0, 50)), frame.green >> 8);
    EXPECT_EQ(Red(target.Pixel(1 + 100, 1 + 50)), ink.red >> 8);
    EXPECT_EQ(Blue(target.Pixel(1 + 100, 1 + 50)), ink.blue >> 8);

    // Without a curve the inside is cleared.
    owner.BroadcastMessage(kPaneCurve, nullptr);
    EXPECT_EQ(bright.GetCurve(), nullptr);
    OffscreenDrawer cleared(260, 105, 0xFF00FF00u);
    bright.Draw(cleared.drawer);
    EXPECT_NE(cleared.Pixel(101, 51), 0xFF00FF00u);
    EXPECT_EQ(Red(cleared.Pixel(0, 0)), frame.red >> 8);
    // No curve: the mouse is not followed.
    Clear();
    Click(bright, 100, 50);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CurvePanes, AnAreaWithoutExtentDrawsTheFrameAndTracksNothing)
{
    CCurveHue256 hue(&controller);
    hue.SetPreset(1, {});
    CCurveBright curve(&controller);
    CurveHue256Pane huePane(UserItem(5, 40), nullptr);
    CurveBrightPane brightPane(UserItem(40, 5), nullptr);
    Attach(huePane, &hue);
    Attach(brightPane, &curve);
    EXPECT_EQ(huePane.GetScaleX(), 0.0);
    EXPECT_EQ(brightPane.GetScaleY(), 0.0);
    const auto before = Dots(hue);
    Clear();
    Click(huePane, 1, 1);
    DoubleClick(huePane, 1, 1);
    Click(brightPane, 1, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Dots(hue), before);
    OffscreenDrawer target(10, 45, 0xFF00FF00u);
    huePane.Draw(target.drawer);
    EXPECT_EQ(Red(target.Pixel(0, 0)), GetPanelColor(11)->red >> 8);
}

TEST_F(CurvePanes, ReadOutsOnEveryTrackerEventInputThenOutput)
{
    CCurveLevel levels(&controller);
    levels.SetPreset(1, {});
    CCurveBright curve(&controller);
    CCurveHue256 hue(&controller);
    hue.SetPreset(1, {});
    CurveLevelPane level(UserItem(), nullptr);
    CurveBrightPane bright(UserItem(), nullptr);
    CurveHue256Pane huePane(UserItem(), nullptr);
    Attach(level, &levels);
    Attach(bright, &curve);
    Attach(huePane, &hue);
    BrightPoints(bright, curve);

    struct Case
    {
        const char* what;
        CurvePane* pane;
        int32_t x, y;
        int32_t input, output;
    };
    const Case cases[] = {
        {"levels, bottom right", &level, 255, 100, 100, 0},
        {"levels, top left", &level, 0, 0, 0, 100},
        {"levels, past the corner", &level, 300, -20, 100, 100},
        {"levels, rounded up", &level, 2, 0, 1, 100}, // 2 x 100 / 255 = 0.78
        {"brightness, top left", &bright, 0, 0, 0, 100},
        {"brightness, bottom right", &bright, 255, 100, 100, 0},
        {"brightness, outside", &bright, -10, 130, 0, 0},
        {"hue, first step", &huePane, 0, 50, 0, 50},
        {"hue, last step", &huePane, 254, 50, 358, 50},
    };
    for (const Case& c : cases) {
        Clear();
        Hover(*c.pane, c.x, c.y);
        ASSERT_EQ(Messages(), (std::vector<int32_t>{kPaneCurveInput, kPaneCurveOutput})) << c.what;
        EXPECT_EQ(heard.heard[0].second, c.input) << c.what;
        EXPECT_EQ(heard.heard[1].second, c.output) << c.what;
    }
    // The ends of the hue read-out: an input of the first period from -255 to 0.
    const std::pair<int32_t, int32_t> hues[] = {{-255, 0}, {0, 359}, {-300, 0}, {40, 359}, {-128, 179}};
    for (const auto& [h, degrees] : hues) {
        Clear();
        huePane.BroadcastPosition(h, 0);
        EXPECT_EQ(heard.heard[0].second, degrees) << h;
    }
    // A button down, a drag and a button up each report.
    Clear();
    Down(bright, 10, 10);
    Drag(bright, 11, 10);
    Up(bright, 11, 10);
    EXPECT_EQ(heard.Count(kPaneCurveInput), 3);
    EXPECT_EQ(heard.Count(kPaneCurveOutput), 3);
}

TEST_F(CurvePanes, ClickSelectsNearADotOrInsertsBetweenNeighbours)
{
    CCurveBright curve(&controller);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    BrightPoints(pane, curve);

    // 2 pixels right of the dot at (50, 100): picked up; the dot goes to the mouse,
    // a pixel above it.
    Clear();
    Down(pane, 102, 50);
    EXPECT_EQ(pane.GetSelected(), 1);
    EXPECT_EQ(curve.GetCount(), 6);
    EXPECT_EQ(Dots(curve)[1], (std::pair<int32_t, int32_t>{49, 102}));
    Up(pane, 102, 50);
    EXPECT_EQ(heard.Count(kPaneCurve), 1) << "changed: the curve is broadcast";
    EXPECT_EQ(heard.params[heard.params.size() - 1], static_cast<CCurveBezier*>(&curve));
    EXPECT_EQ(pane.GetSelected(), 1) << "kept until the next button down";

    // 4 pixels away: a new point before the first dot to its right.
    BrightPoints(pane, curve);
    Down(pane, 104, 60);
    EXPECT_EQ(curve.GetCount(), 7);
    EXPECT_EQ(pane.GetSelected(), 2);
    EXPECT_EQ(Dots(curve)[2], (std::pair<int32_t, int32_t>{60, 104}));
    EXPECT_EQ(Dots(curve)[3], (std::pair<int32_t, int32_t>{30, 200}));
    Up(pane, 104, 60);

    // Right of the last user point, or left of the first: no room, nothing inserted,
    // nothing broadcast at button up.
    CCurveLevel levels(&controller);
    levels.SetPreset(2, CurvePresetParameters{20, 230}); // points at 0, 20, 230
    CurveLevelPane level(UserItem(), nullptr);
    Attach(level, &levels);
    for (const int32_t x : {245, -2}) {
        const int32_t count = levels.GetCount();
        Clear();
        Click(level, x, 50);
        EXPECT_EQ(levels.GetCount(), count) << x;
        EXPECT_EQ(level.GetSelected(), -1) << x;
        EXPECT_EQ(heard.Count(kPaneCurve), 0) << x;
    }
    // Between two points of it there is room.
    Click(level, 100, 50);
    EXPECT_EQ(levels.GetCount(), 6);
    EXPECT_EQ(DotH(Record(levels, 2)), 100);
}

TEST_F(CurvePanes, DragStopsAtTheNeighboursAndTheAreaAndKeepsExtensionsLevel)
{
    CCurveBright curve(&controller);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);

    struct Case
    {
        const char* what;
        int32_t dx, dy;
        std::pair<int32_t, int32_t> dot; // (v, h) of the dragged point
    };
    const Case cases[] = {
        {"a little", 10, -5, {44, 110}},
        {"past the next point", 150, 0, {49, 200}},
        {"past the previous point", -150, 0, {49, 0}},
        {"above the area", 0, -80, {0, 100}},
        {"below the area", 0, 90, {100, 100}},
    };
    for (const Case& c : cases) {
        BrightPoints(pane, curve);
        Down(pane, 100, 50);
        Drag(pane, 100 + c.dx / 2, 50 + c.dy / 2);
        Drag(pane, 100 + c.dx, 50 + c.dy);
        EXPECT_EQ(Dots(curve)[1], c.dot) << c.what;
        Up(pane, 100 + c.dx, 50 + c.dy);
    }

    // The last user point dragged: the extension records follow its level at 382.
    BrightPoints(pane, curve);
    Down(pane, 255, 10);
    Drag(pane, 255, 40);
    Up(pane, 255, 40);
    const BezierPoint last = Record(curve, 3);
    EXPECT_EQ(DotV(last), 39);
    for (int32_t i : {4, 5}) {
        EXPECT_EQ(DotV(Record(curve, i)), 39) << i;
        EXPECT_EQ(DotH(Record(curve, i)), 382) << i;
    }
    // Levels extend at 510.
    CCurveLevel levels(&controller);
    levels.SetPreset(1, {});
    CurveLevelPane level(UserItem(), nullptr);
    Attach(level, &levels);
    level.RecomputeControls();
    EXPECT_EQ(DotH(Record(levels, 3)), 510);
    EXPECT_EQ(Record(levels, 3).v, 255) << "the last record's anchor at 255";
}

TEST_F(CurvePanes, TheWritesOfADragHappenUnderOneLock)
{
    WatchedCurve curve(&controller);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    BrightPoints(pane, curve);
    Down(pane, 100, 50);
    curve.lockedAtWrite.clear();
    curve.walkedCounts.clear();
    Drag(pane, 120, 40);
    Drag(pane, 130, 45);
    ASSERT_FALSE(curve.lockedAtWrite.empty());
    for (size_t i = 0; i < curve.lockedAtWrite.size(); ++i) {
        EXPECT_TRUE(curve.lockedAtWrite[i]) << "write " << i;
        EXPECT_EQ(curve.walkedCounts[i], 6) << "write " << i;
    }
    EXPECT_FALSE(curve.IsLocked()) << "unlocked after the drag";
    // Whole records: every in control is the dot before it, every anchor the midpoint.
    for (int32_t i = 2; i < 4; ++i) {
        const BezierPoint p = Record(curve, i);
        const BezierPoint q = Record(curve, i - 1);
        EXPECT_EQ(p.inH, q.outH) << i;
        EXPECT_EQ(p.inV, q.outV) << i;
        EXPECT_EQ(p.v, q.outV + (p.outV - q.outV) / 2) << i;
    }
    Up(pane, 130, 45);
}

TEST_F(CurvePanes, DoubleClickRemovesOnlyAMiddlePoint)
{
    CCurveBright curve(&controller);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    // The first and the last user point stay.
    for (const auto& [x, y] : {std::pair<int32_t, int32_t>{0, 90}, {255, 10}}) {
        BrightPoints(pane, curve);
        DoubleClick(pane, x, y);
        EXPECT_EQ(curve.GetCount(), 6) << x;
        EXPECT_EQ(pane.GetSelected(), -1) << x;
    }
    // A middle one goes, and the curve is broadcast.
    BrightPoints(pane, curve);
    Click(pane, 200, 30);
    Clear();
    Mouse(pane, wxEVT_LEFT_DCLICK, 200, 30);
    EXPECT_EQ(curve.GetCount(), 5);
    EXPECT_EQ(Dots(curve)[2], (std::pair<int32_t, int32_t>{10, 255}));
    EXPECT_EQ(heard.Count(kPaneCurve), 1);
    EXPECT_EQ(pane.GetSelected(), -1);
}

TEST_F(CurvePanes, RecomputeControlsRules)
{
    CCurveLevel curve(&controller);
    CurveLevelPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    using Pairs = std::vector<int32_t>; // A (v, h), B (v, h), C (v, h)
    const auto pairs = [&](int32_t i) {
        const BezierPoint p = Record(curve, i);
        return Pairs{p.h, p.v, p.inH, p.inV, p.outH, p.outV};
    };
    // Five records: the first, the second, an inner one (midpoint truncated toward
    // zero), the two extensions.
    SetDots(curve, {{200, 7}, {100, 100}, {51, 201}, {9, 9}, {9, 9}});
    pane.RecomputeControls();
    EXPECT_EQ(pairs(0), (Pairs{200, 0, 200, 0, 200, 7}));
    EXPECT_EQ(pairs(1), (Pairs{200, 7, 200, 7, 100, 100}));
    EXPECT_EQ(pairs(2), (Pairs{76, 150, 100, 100, 51, 201}));
    EXPECT_EQ(pairs(3), (Pairs{51, 201, 51, 201, 51, 510}));
    EXPECT_EQ(pairs(4), (Pairs{51, 255, 51, 510, 51, 510}));

    // Three records: record 1 is also n - 2, and that later rule wins.
    SetDots(curve, {{200, 0}, {100, 100}, {9, 9}});
    pane.RecomputeControls();
    EXPECT_EQ(pairs(1), (Pairs{200, 0, 200, 0, 200, 510}));
    EXPECT_EQ(pairs(2), (Pairs{200, 255, 200, 510, 200, 510}));
    // Two: the first has nothing before it and keeps its own rule.
    SetDots(curve, {{200, 30}, {100, 100}});
    pane.RecomputeControls();
    EXPECT_EQ(pairs(0), (Pairs{200, 0, 200, 0, 200, 30}));
    EXPECT_EQ(pairs(1), (Pairs{200, 255, 200, 30, 200, 510}));

    // The hue curve: the first record's pairs all at its dot, the others joined.
    CCurveHue256 hue(&controller);
    CurveHue256Pane huePane(UserItem(), nullptr);
    Attach(huePane, &hue);
    SetDots(hue, {{50, -200}, {-5, -101}, {30, 55}});
    huePane.RecomputeControls();
    BezierPoint p = Record(hue, 0);
    EXPECT_EQ((Pairs{p.h, p.v, p.inH, p.inV}), (Pairs{50, -200, 50, -200}));
    p = Record(hue, 1);
    EXPECT_EQ((Pairs{p.h, p.v, p.inH, p.inV}), (Pairs{23, -151, 50, -200})); // (-55 / 2, 99 / 2) toward zero
    p = Record(hue, 2);
    EXPECT_EQ((Pairs{p.h, p.v, p.inH, p.inV}), (Pairs{12, -23, -5, -101}));
}

TEST_F(CurvePanes, HuePointsMoveInAllFourPeriods)
{
    CCurveHue256 hue(&controller);
    CurveHue256Pane pane(UserItem(), nullptr);
    Attach(pane, &hue);
    const auto threePoints = [&] {
        SetDots(hue, {{50, -200},
                      {30, -100},
                      {70, -20},
                      {50, 55},
                      {30, 155},
                      {70, 235},
                      {50, 310},
                      {30, 410},
                      {70, 490},
                      {50, 565},
                      {30, 665},
                      {70, 745}});
        hue.SetMode(0);
        pane.RecomputeControls();
    };
    const auto copiesOf = [&](int32_t i, int32_t k) {
        std::vector<std::pair<int32_t, int32_t>> dots;
        for (int32_t j = 0; j < 4; ++j)
            dots.push_back(Dots(hue)[static_cast<size_t>(i + j * k)]);
        return dots;
    };
    using Dots4 = std::vector<std::pair<int32_t, int32_t>>;

    // The point at -100 shows at x 155; dragged 10 right it moves in every period.
    threePoints();
    Down(pane, 155, 30);
    EXPECT_EQ(pane.GetSelected(), 1);
    Drag(pane, 165, 30);
    EXPECT_EQ(copiesOf(1, 3), (Dots4{{29, -90}, {29, 165}, {29, 420}, {29, 675}}));
    // Held at the limit: the next point's copy in the second period less 254.
    Drag(pane, 250, 30);
    EXPECT_EQ(copiesOf(1, 3), (Dots4{{29, -19}, {29, 236}, {29, 491}, {29, 746}}));
    Up(pane, 250, 30);

    // Scrolled by 100 hue steps, the same point shows at 55 and is picked up there.
    threePoints();
    int32_t shift = 100;
    owner.BroadcastMessage(kPaneCurveHueShift, &shift);
    Down(pane, 55, 30);
    EXPECT_EQ(pane.GetSelected(), 1);
    Up(pane, 55, 30);
    shift = 0;
    owner.BroadcastMessage(kPaneCurveHueShift, &shift);

    // A click on no point inserts one in every period, 255 apart.
    threePoints();
    Click(pane, 105, 60); // input -150
    ASSERT_EQ(hue.GetCount(), 16);
    EXPECT_EQ(pane.GetSelected(), 1);
    EXPECT_EQ(copiesOf(1, 4), (Dots4{{60, -150}, {60, 105}, {60, 360}, {60, 615}}));
    EXPECT_EQ(Dots(hue)[2], (std::pair<int32_t, int32_t>{30, -100}));

    // Removal needs three points per period: 12 records lose four, 8 keep theirs.
    threePoints();
    DoubleClick(pane, 155, 30);
    ASSERT_EQ(hue.GetCount(), 8);
    EXPECT_EQ(copiesOf(1, 2), (Dots4{{70, -20}, {70, 235}, {70, 490}, {70, 745}}));
    Clear();
    DoubleClick(pane, 235, 70);
    EXPECT_EQ(hue.GetCount(), 8);
    EXPECT_GE(heard.Count(kPaneCurve), 1) << "the click changed the point: broadcast";
    EXPECT_EQ(pane.GetSelected(), -1);
}

TEST_F(CurvePanes, FreeHandPencil)
{
    CCurveBright curve(&controller);
    curve.SetMode(1);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    const auto freeHand = [&] {
        curve.SetPreset(5, {}); // one record per step, all at value 100 (the bottom)
        ASSERT_EQ(curve.GetCount(), 256);
    };
    const auto valueAt = [&](int32_t i) {
        const BezierPoint p = Record(curve, i);
        EXPECT_TRUE(p.h == p.inH && p.h == p.outH && p.v == p.inV && p.v == p.outV) << "one place: " << i;
        return DotV(p);
    };

    // Moved 5 pixels right: 5 records from the one under the button.
    freeHand();
    Down(pane, 10, 40);
    Drag(pane, 15, 40);
    for (int32_t i = 10; i < 15; ++i)
        EXPECT_EQ(valueAt(i), 40) << i;
    EXPECT_EQ(valueAt(9), 100);
    EXPECT_EQ(valueAt(15), 100);
    Clear();
    Up(pane, 15, 40);
    EXPECT_EQ(heard.Count(kPaneCurve), 1);
    EXPECT_EQ(pane.GetSelected(), -1);

    // Moved only up and down: nothing more is written.
    freeHand();
    Down(pane, 50, 40);
    Drag(pane, 50, 70);
    EXPECT_EQ(valueAt(50), 40);
    EXPECT_EQ(valueAt(51), 100);
    Up(pane, 50, 70);

    // Shift writes the top, Shift with Alt the bottom; above the area the top.
    struct Case
    {
        bool shift, alt;
        int32_t y;
        int32_t value;
    };
    for (const Case c : {Case{true, false, 60, 0}, Case{true, true, 20, 100}, Case{false, false, -30, 0},
                         Case{false, false, 140, 100}}) {
        freeHand();
        Mouse(pane, wxEVT_LEFT_DOWN, 70, c.y, c.shift, c.alt);
        EXPECT_EQ(valueAt(70), c.value) << c.shift << c.alt << c.y;
        Mouse(pane, wxEVT_LEFT_UP, 70, c.y, c.shift, c.alt);
    }
    EXPECT_EQ(sADMBasic.GetItemCursor(pane.GetItem()), "Cursor_Pencil");

    // Other modes are not tracked; mode 0 is point editing.
    freeHand();
    curve.SetMode(2);
    Clear();
    Click(pane, 30, 30);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(valueAt(30), 100);
    curve.SetMode(1);
}

TEST_F(CurvePanes, HuePencilWrapsRoundTheCircle)
{
    CCurveHue256 hue(&controller);
    hue.SetMode(1);
    hue.SetPreset(5, {}); // four periods of 256 steps from -255
    ASSERT_EQ(hue.GetCount(), 1024);
    CurveHue256Pane pane(UserItem(), nullptr);
    Attach(pane, &hue);
    // x 250 is step 250 (input -5); ten pixels on the pencil has passed 255 and goes on at 0.
    Down(pane, 250, 20);
    Drag(pane, 260, 20);
    for (int32_t step : {250, 255, 0, 3})
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(DotV(Record(hue, step + j * 256)), 20) << step << " period " << j;
    for (int32_t step : {4, 249})
        EXPECT_EQ(DotV(Record(hue, step)), 100) << step;
    Clear();
    Up(pane, 260, 20);
    EXPECT_EQ(heard.Count(kPaneCurve), 1);
    EXPECT_EQ(pane.GetSelected(), -1);
}

TEST_F(CurvePanes, HueMarkersBackdropAndCurveAccessors)
{
    CurveHue256Pane hue(UserItem(), nullptr);
    CurveLevelPane level(UserItem(), nullptr);
    owner.AddListener(&hue);
    EXPECT_EQ(hue.GetMarkerHue(), -129) << "no marker yet";
    EXPECT_EQ(hue.GetHueShift(), -128);
    EXPECT_EQ(hue.GetCurve(), nullptr);
    EXPECT_EQ(level.GetCurve(), nullptr);
    // Markers hold (hue + 128) mod 255: hue 0 sits at 128, hue 200 at 73, and the
    // answers come back as the hue modulo 255 in -128 .. 126.
    for (const auto& [stored, answer] : {std::pair{128, 0}, {73, -55}, {254, 126}, {0, -128}}) {
        int32_t value = stored;
        owner.BroadcastMessage(kPaneCurveMarkerHue, &value);
        EXPECT_EQ(hue.GetMarkerHue(), answer) << stored;
        owner.BroadcastMessage(kPaneCurveHueShift, &value);
        EXPECT_EQ(hue.GetHueShift(), answer) << stored;
    }
    auto* image = reinterpret_cast<NOffscreen*>(&owner);
    level.SetBackdrop(image);
    hue.SetBackdrop(image);
    EXPECT_EQ(level.GetBackdrop(), image);
    EXPECT_EQ(hue.GetBackdrop(), image);
    level.SetBackdrop(nullptr);
    hue.SetBackdrop(nullptr);
}

TEST_F(CurvePanes, MessagesRenumberingCursorsAndClones)
{
    CurveLevelPane level(UserItem(), nullptr);
    CurveHue256Pane hue(UserItem(), nullptr);
    owner.AddListener(&level);
    owner.AddListener(&hue);
    int32_t value = 40;
    owner.BroadcastMessage(kPaneCurveRedLevel, &value);
    value = 41;
    owner.BroadcastMessage(kPaneCurveGreenLevel, &value); // also the hue pane's marker hue
    value = 42;
    owner.BroadcastMessage(kPaneCurveBlueLevel, &value);
    value = 100;
    owner.BroadcastMessage(kPaneCurveHueShift, &value);
    EXPECT_EQ(level.GetRedLevel(), 40);
    EXPECT_EQ(level.GetGreenLevel(), 41);
    EXPECT_EQ(level.GetBlueLevel(), 42);
    EXPECT_EQ(hue.GetHueShift(), 100 - 128);
    EXPECT_EQ(hue.GetMarkerHue(), 41 - 128);

    // Renumbered: the new number is obeyed, the old one no longer; every field that
    // held it changes.
    level.ChangeMessage(kPaneCurveGreenLevel, 5000);
    level.ChangeMessage(kPaneCurveInput, 5001);
    level.ChangeMessage(kPaneCurveOutput, 5001);
    value = 7;
    owner.BroadcastMessage(kPaneCurveGreenLevel, &value);
    EXPECT_EQ(level.GetGreenLevel(), 41);
    owner.BroadcastMessage(5000, &value);
    EXPECT_EQ(level.GetGreenLevel(), 7);
    CCurveLevel curve(&controller);
    curve.SetPreset(1, {});
    Attach(level, &curve);
    Clear();
    Hover(level, 100, 50);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{5001, 5001}));
    EXPECT_EQ(sADMBasic.GetItemCursor(level.GetItem()), "Cursor_Crosshair");
    Down(level, 255, 0); // on the last point
    EXPECT_EQ(sADMBasic.GetItemCursor(level.GetItem()), "Cursor_Move");
    Up(level, 255, 0);

    // A clone keeps the numbers.
    std::unique_ptr<ItemPane> clone(level.Clone());
    auto* cloned = dynamic_cast<CurveLevelPane*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    owner.AddListener(cloned);
    value = 9;
    owner.BroadcastMessage(5000, &value);
    EXPECT_EQ(cloned->GetGreenLevel(), 9);
    {
        CurveLightPane light(UserItem(), nullptr);
        CurveSaturationPane saturation(UserItem(), nullptr);
        std::unique_ptr<ItemPane> a(light.Clone()), b(saturation.Clone()), c(hue.Clone());
        EXPECT_NE(dynamic_cast<CurveLightPane*>(a.get()), nullptr);
        EXPECT_NE(dynamic_cast<CurveSaturationPane*>(b.get()), nullptr);
        EXPECT_NE(dynamic_cast<CurveHue256Pane*>(c.get()), nullptr);
    }

    // The cursors are pictures of the framework's package folder.
    for (const char* name : {"Cursor_Crosshair", "Cursor_Move", "Cursor_Pencil"}) {
        cairo_surface_t* picture = sADMBasic.GetImageResource(TestPlugin(), name, "png", 1, 1);
        EXPECT_NE(picture, nullptr) << name;
        sADMBasic.ReleaseImageResource(picture);
    }
}

TEST_F(CurvePanes, ARaisedMiddlePointRaisesTheSeparationTable)
{
    // The brightness curve edited here and rasterised as the separation filters do:
    // position on the record's v axis, 257 entries, value 0 .. 100.
    CCurveBright curve(&controller);
    CurveBrightPane pane(UserItem(), nullptr);
    Attach(pane, &curve);
    SetDots(curve, {{100, 0}, {50, 128}, {0, 255}, {0, 0}, {0, 0}});
    pane.RecomputeControls();
    const auto table = [&] {
        std::vector<CurveSample> out(257);
        curve.RasterPoints(out.data(), 257, true, VRect{0, 0, 256, 100}, 1, 1);
        return std::vector<uint8_t>(curve.GetTable(), curve.GetTable() + 257);
    };
    const std::vector<uint8_t> before = table();
    Down(pane, 128, 50);
    Drag(pane, 128, 20);
    Up(pane, 128, 20);
    const std::vector<uint8_t> after = table();
    for (int32_t i : {100, 128, 150})
        EXPECT_GT(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[0], 0) << "input 0 at the bottom: output 0";
    EXPECT_EQ(after[255], 255);
}

// A pane makes its painter when it is first drawn (or notified), once; the curve of an
// editor without a backdrop lies on the panel's background colour (15), one with a
// backdrop on that picture.
TEST_F(CurvePanes, PaintersAreMadeAtTheFirstDrawAndPaintThePanelWithoutABackdrop)
{
    sPaintersMade = 0;
    CountedPainterPane counted(UserItem());
    EXPECT_EQ(sPaintersMade, 0) << "none while the pane is made";
    OffscreenDrawer first(260, 105);
    counted.Draw(first.drawer);
    counted.Draw(first.drawer);
    EXPECT_EQ(sPaintersMade, 1) << "one at the first draw";

    CCurveLevel curve(&controller);
    CurveLevelPane level(UserItem(), nullptr);
    Attach(level, &curve);
    // Area pixel (50, 10) is far from the identity diagonal and the red marker at level 0;
    // the area starts one pixel inside the frame.
    const _t_ADMRGBColor panel = *GetPanelColor(15);
    OffscreenDrawer bare(260, 105, 0xFF00FF00u);
    level.Draw(bare.drawer);
    EXPECT_EQ(Red(bare.Pixel(1 + 50, 1 + 10)), panel.red >> 8);
    EXPECT_EQ(Green(bare.Pixel(1 + 50, 1 + 10)), panel.green >> 8);
    EXPECT_EQ(Blue(bare.Pixel(1 + 50, 1 + 10)), panel.blue >> 8);

    NOffscreen backdrop(256, 101);
    uint8_t* pixels = backdrop.LockPixels();
    for (int32_t v = 0; v < 101; ++v)
        for (int32_t h = 0; h < 256; ++h) {
            uint8_t* p = pixels + v * backdrop.GetRowBytes() + h * 4;
            p[0] = 200; // blue
            p[1] = 10;
            p[2] = 20;
            p[3] = 255;
        }
    backdrop.UnlockPixels();
    level.SetBackdrop(&backdrop);
    OffscreenDrawer over(260, 105, 0xFF00FF00u);
    level.Draw(over.drawer);
    EXPECT_EQ(Red(over.Pixel(1 + 50, 1 + 10)), 20);
    EXPECT_EQ(Blue(over.Pixel(1 + 50, 1 + 10)), 200);
}
