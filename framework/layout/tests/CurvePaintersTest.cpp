// The tone-curve painters: markers, backdrops, the stroked curve and its dots, read
// back from the painters' images at probe points, and the stroke's lines.
#include "framework/layout/CPICurveHue256DrawerGW.h"
#include "framework/layout/CPICurveLevelDrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/StrokeCurve.h"
#include "framework/layout/tests/PainterPixels.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr _t_ADMRGBColor kRed{0xFFFF, 0, 0};
constexpr _t_ADMRGBColor kGreen{0, 0xFFFF, 0};
constexpr _t_ADMRGBColor kBlue{0, 0, 0xFFFF};
constexpr _t_ADMRGBColor kCurve{0x4000, 0x4000, 0x4000};

// An area of 255 x 100 pixels at scales 1 x 1, as the editors draw it.
constexpr VRect kArea{0, 0, 101, 256};

// Nothing painted at all.
bool Cleared(NOffscreen* image, int32_t h, int32_t v)
{
    return Pixel(image, h, v)[3] == 0;
}

// Nothing drawn over the background: cleared, or the background colour a curve without
// a backdrop lies on (black unless the record says otherwise).
bool Empty(NOffscreen* image, int32_t h, int32_t v)
{
    const std::array<int, 4> p = Pixel(image, h, v);
    return p[3] == 0 || p == std::array<int, 4>{0, 0, 0, 255};
}

// Whether a pixel of rows v0 .. v1 of column h has the colour.
bool InColumn(NOffscreen* image, int32_t h, int32_t v0, int32_t v1, const _t_ADMRGBColor& c)
{
    for (int32_t v = v0; v <= v1; ++v)
        if (Is(image, h, v, c))
            return true;
    return false;
}

// A point curve through these dots (v, h), its anchors the midpoints between dots
// and its in controls the dots before, as the editors keep them.
void SetDots(CCurveBezier& curve, std::initializer_list<std::pair<int32_t, int32_t>> dots)
{
    curve.Reset();
    BezierPoint previous{};
    bool first = true;
    for (const auto& [v, h] : dots) {
        BezierPoint p{};
        SetAllPairs(p, v, h);
        if (!first)
            curve.SetJoinAnchor(p, previous);
        curve.AppendPoint(p);
        previous = p;
        first = false;
    }
}

// A backdrop whose column c has red c: copies can be told apart.
std::unique_ptr<NOffscreen> Ramp(int32_t width, int32_t height)
{
    auto image = std::make_unique<NOffscreen>(width, height);
    uint8_t* base = image->LockPixels();
    for (int32_t v = 0; v < height; ++v)
        for (int32_t h = 0; h < width; ++h) {
            uint8_t* p = base + v * image->GetRowBytes() + h * 4;
            p[0] = 10;
            p[1] = 20;
            p[2] = static_cast<uint8_t>(h);
            p[3] = 255;
        }
    image->UnlockPixels();
    return image;
}

class CurvePainters : public ::testing::Test
{
protected:
    CNewDataController controller;
    CCurveLevel curve{&controller};
};

} // namespace

TEST_F(CurvePainters, LevelMarkersStackWhereTheyCoincide)
{
    // Rows 0 .. 99 of a 101-row picture: the half starts at row 49, the quarter at 74.
    enum Colour { R, G, B };
    struct Case
    {
        const char* what;
        int32_t red, green, blue;
        // At the probed column: the colour of rows 10, 60 and 90.
        int32_t column;
        std::array<Colour, 3> rows;
    };
    const Case cases[] = {
        {"all three at one level", 40, 40, 40, 40, {R, G, B}},
        {"green on red only", 40, 40, 90, 40, {R, G, G}},
        {"blue on red only", 40, 90, 40, 40, {R, B, B}},
        {"blue on green only", 40, 90, 90, 90, {G, B, B}},
        {"apart", 40, 90, 140, 140, {B, B, B}},
    };
    LevelCurvePainterParams p;
    p.curve = &curve; // empty: nothing stroked, no dots
    p.strokeRect = kArea;
    for (const Case& c : cases) {
        p.redLevel = c.red;
        p.greenLevel = c.green;
        p.blueLevel = c.blue;
        CPICurveLevelDrawerGW painter;
        ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
        NOffscreen* image = painter.GetOffscreen();
        const _t_ADMRGBColor colours[] = {kRed, kGreen, kBlue};
        const int32_t rows[] = {10, 60, 90};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Is(image, c.column, rows[i], colours[c.rows[static_cast<size_t>(i)]]))
                << c.what << ", row " << rows[i];
        EXPECT_TRUE(Is(image, c.red, 0, kRed)) << c.what << ": red from the top";
        EXPECT_TRUE(Is(image, c.red, 48, kRed)) << c.what;
        EXPECT_TRUE(Empty(image, c.red, 100)) << c.what << ": the last row stays free";
    }
    // Rows at the boundaries of the stacked segments.
    p.redLevel = p.greenLevel = p.blueLevel = 40;
    CPICurveLevelDrawerGW painter;
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 40, 48, kRed));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 40, 49, kGreen));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 40, 73, kGreen));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 40, 74, kBlue));
    // Markers at -1 are not drawn; the red one is scaled with the curve.
    p.greenLevel = p.blueLevel = -1;
    p.xScale = 2;
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 80, 90, kRed));
    EXPECT_TRUE(Empty(painter.GetOffscreen(), 40, 90));
}

TEST_F(CurvePainters, LevelBackdropWithAndWithoutCurve)
{
    auto backdrop = Ramp(256, 101);
    LevelCurvePainterParams p;
    p.strokeRect = kArea;
    p.backdrop = backdrop.get();
    p.redLevel = 30;
    CPICurveLevelDrawerGW painter;
    // Without a curve the backdrop alone: no marker either.
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    EXPECT_EQ(Pixel(painter.GetOffscreen(), 30, 50), (std::array<int, 4>{30, 20, 10, 255}));
    EXPECT_EQ(Pixel(painter.GetOffscreen(), 200, 5), (std::array<int, 4>{200, 20, 10, 255}));
    p.curve = &curve;
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 30, 50, kRed));
    EXPECT_EQ(Pixel(painter.GetOffscreen(), 200, 5), (std::array<int, 4>{200, 20, 10, 255}));
}

// The background colour stands in for a missing backdrop under a curve; a backdrop
// covers it, and without a curve the level painter shows nothing of it.
TEST_F(CurvePainters, ACurveWithoutABackdropLiesOnTheBackgroundColour)
{
    constexpr _t_ADMRGBColor kPanel{0xE300, 0xE300, 0xE300};
    const std::array<int, 4> panel{0xE3, 0xE3, 0xE3, 255}, ramp{200, 20, 10, 255};
    auto backdrop = Ramp(256, 101);
    CCurveHue256 hue(&controller);
    hue.Reset(); // no records: nothing stroked over the probe
    struct Case
    {
        const char* what;
        bool level, withCurve, withBackdrop;
        std::array<int, 4> at200; // the pixel at (200, 5): no marker or curve there
    };
    const Case cases[] = {
        {"level curve", true, true, false, panel},
        {"level curve over a backdrop", true, true, true, ramp},
        {"level painter without a curve", true, false, false, {0, 0, 0, 0}},
        {"hue curve", false, true, false, panel},
        {"hue curve over a backdrop", false, true, true, ramp},
    };
    for (const Case& c : cases) {
        NOffscreen* image = nullptr;
        CPICurveLevelDrawerGW level;
        CPICurveHue256DrawerGW hues;
        if (c.level) {
            LevelCurvePainterParams p;
            p.curve = c.withCurve ? &curve : nullptr;
            p.strokeRect = kArea;
            p.backdrop = c.withBackdrop ? backdrop.get() : nullptr;
            p.backgroundColour = kPanel;
            ASSERT_EQ(level.Render(kArea, &p, nullptr), 0);
            image = level.GetOffscreen();
        } else {
            HueCurvePainterParams p;
            p.curve = c.withCurve ? &hue : nullptr;
            p.strokeRect = VRect{0, -255, 101, 765};
            p.backdrop = c.withBackdrop ? backdrop.get() : nullptr;
            p.backgroundColour = kPanel;
            ASSERT_EQ(hues.Render(kArea, &p, nullptr), 0);
            image = hues.GetOffscreen();
        }
        EXPECT_EQ(Pixel(image, 200, 5), c.at200) << c.what;
        EXPECT_TRUE(c.withCurve ? Is(image, 0, 50, kRed) : Cleared(image, 0, 50))
            << c.what << ": the red marker";
    }
}

TEST_F(CurvePainters, HueMarkersFollowTheFirstVisibleHueAndTheBackdropRepeats)
{
    auto backdrop = Ramp(256, 101);
    CCurveHue256 hue(&controller);
    HueCurvePainterParams p;
    p.curve = &hue;
    p.strokeRect = VRect{0, -255, 101, 765};
    p.backdrop = backdrop.get();
    p.redHue = 100;
    p.greenHue = 250;
    CPICurveHue256DrawerGW painter;

    // Scrolled so that hue 200 is the first shown: red (100 < 200) one period on,
    // at 355 - 200 in the picture; green (250 > 200) where it is.
    ASSERT_EQ(painter.Render(VRect{0, 200, 101, 456}, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_TRUE(Is(image, 155, 50, kRed));
    EXPECT_TRUE(Is(image, 50, 20, kGreen));
    // The backdrop from hue 200 on, then again from hue 0 at picture column 56.
    EXPECT_EQ(Pixel(image, 10, 50), (std::array<int, 4>{210, 20, 10, 255}));
    EXPECT_EQ(Pixel(image, 55, 50), (std::array<int, 4>{255, 20, 10, 255}));
    EXPECT_EQ(Pixel(image, 56, 50), (std::array<int, 4>{0, 20, 10, 255}));
    EXPECT_EQ(Pixel(image, 100, 50), (std::array<int, 4>{44, 20, 10, 255}));

    // Unscrolled: both where they are; a green marker on red takes the lower half
    // and red, drawn after it, the upper one.
    p.greenHue = 100;
    ASSERT_EQ(painter.Render(VRect{0, 0, 101, 256}, &p, nullptr), 0);
    image = painter.GetOffscreen();
    EXPECT_TRUE(Is(image, 100, 10, kRed));
    EXPECT_TRUE(Is(image, 100, 49, kRed));
    EXPECT_TRUE(Is(image, 100, 50, kGreen));
    EXPECT_TRUE(Is(image, 100, 99, kGreen));

    // Without a curve the hue painter leaves its picture empty, backdrop included.
    p.curve = nullptr;
    ASSERT_EQ(painter.Render(VRect{0, 0, 101, 256}, &p, nullptr), 0);
    EXPECT_TRUE(Cleared(painter.GetOffscreen(), 100, 10));
    EXPECT_TRUE(Cleared(painter.GetOffscreen(), 10, 50));
}

TEST_F(CurvePainters, StrokeLinesPieceByPiece)
{
    using Line = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    const auto lines = [&](const VRect& clip, double xs, double ys) {
        std::vector<Line> out;
        CurveStrokeLines(&curve, 0, clip, xs, ys, [&](int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
            out.emplace_back(h0, v0, h1, v1);
        });
        return out;
    };
    // A piece whose ends coincide adds one line of no length.
    SetDots(curve, {{50, 20}, {50, 20}});
    EXPECT_EQ(lines(kArea, 1, 1), (std::vector<Line>{{20, 50, 20, 50}}));

    // A straight piece from (v 100, h 0) to (v 0, h 100), its controls at its ends:
    // one step per unit of its larger extent, each line joined to the one before,
    // every point on the line.
    curve.Reset();
    curve.AppendPoint({100, 0, 100, 0, 100, 0});
    curve.AppendPoint({0, 100, 0, 100, 0, 100});
    const std::vector<Line> diagonal = lines(kArea, 1, 1);
    ASSERT_EQ(diagonal.size(), 101u);
    EXPECT_EQ(diagonal.front(), (Line{0, 100, 0, 100}));
    EXPECT_EQ(std::get<2>(diagonal.back()), 100);
    EXPECT_EQ(std::get<3>(diagonal.back()), 0);
    for (size_t i = 1; i < diagonal.size(); ++i) {
        const auto [h0, v0, h1, v1] = diagonal[i];
        EXPECT_EQ(h0, std::get<2>(diagonal[i - 1])) << i;
        EXPECT_EQ(v0, std::get<3>(diagonal[i - 1])) << i;
        EXPECT_EQ(h1 + v1, 100) << i;
    }
    // Scaled and clamped to the stroke rectangle: along its edges.
    const std::vector<Line> clamped = lines(VRect{10, 5, 60, 80}, 2, 1);
    EXPECT_EQ(clamped.front(), (Line{5, 60, 5, 60}));
    EXPECT_EQ(clamped.back(), (Line{80, 10, 80, 10}));

    // Other modes stroke nothing; free-hand curves are stroked.
    curve.SetMode(2);
    EXPECT_TRUE(lines(kArea, 1, 1).empty());
    curve.SetMode(1);
    EXPECT_EQ(lines(kArea, 1, 1).size(), 101u);
    CurveStrokeLines(nullptr, 0, kArea, 1, 1, [](int32_t, int32_t, int32_t, int32_t) { FAIL(); });
}

TEST_F(CurvePainters, CurvePixelsAndDotsByMode)
{
    // A peak: the dot at the top (v 0, h 100) lies off the stroked curve, which
    // turns at v 12.5 beneath it.
    SetDots(curve, {{100, 0}, {0, 100}, {100, 200}});
    LevelCurvePainterParams p;
    p.curve = &curve;
    p.strokeRect = kArea;
    p.redLevel = 250;
    p.curveColour = kCurve;
    CPICurveLevelDrawerGW painter;
    struct Case
    {
        int32_t mode;
        bool stroked;
        bool dots;
    };
    for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}}) {
        curve.SetMode(c.mode);
        ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
        NOffscreen* image = painter.GetOffscreen();
        // The curve's turn and the dot's centre, corners and edges (7 x 7 from 97, -3).
        EXPECT_EQ(InColumn(image, 100, 10, 16, kCurve), c.stroked) << "mode " << c.mode;
        EXPECT_EQ(Is(image, 100, 0, kCurve), c.dots) << "mode " << c.mode;
        EXPECT_EQ(Is(image, 100, 3, kCurve), c.dots) << "mode " << c.mode;
        EXPECT_TRUE(Empty(image, 100, 4)) << "mode " << c.mode;
        EXPECT_TRUE(Empty(image, 104, 0)) << "mode " << c.mode;
        EXPECT_TRUE(Empty(image, 100, 20)) << "mode " << c.mode;
        EXPECT_TRUE(Empty(image, 100, 7)) << "mode " << c.mode;
        // The first dot, at the left edge, is cut by the picture; the stroke starts there.
        EXPECT_EQ(Is(image, 0, 100, kCurve), c.dots || c.stroked) << "mode " << c.mode;
        EXPECT_EQ(Is(image, 2, 100, kCurve), c.dots) << "mode " << c.mode;
    }
    // Dots follow the scales (rounded), the stroke too.
    curve.SetMode(0);
    p.xScale = 0.5;
    p.yScale = 0.5;
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 50, 1, kCurve));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 12, 38, kCurve));
    EXPECT_TRUE(Empty(painter.GetOffscreen(), 100, 0)) << "no dot where the unscaled one would be";
    EXPECT_TRUE(Empty(painter.GetOffscreen(), 100, 13));
}

TEST_F(CurvePainters, IdentityLevelCurveRunsAlongTheTopEdgeBeyondTheArea)
{
    // The identity preset: its extension records lie at input 510, past the area;
    // the stroke is held at the rectangle's right edge.
    curve.SetPreset(1, {});
    LevelCurvePainterParams p;
    p.curve = &curve;
    p.strokeRect = VRect{0, 0, 101, 200};
    p.xScale = 1;
    p.yScale = 100.0 / 255;
    p.redLevel = 255;
    p.curveColour = kCurve;
    CPICurveLevelDrawerGW painter;
    ASSERT_EQ(painter.Render(kArea, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_TRUE(Is(image, 51, 80, kCurve)); // on the diagonal (51 x 100 / 255 = 20 from the bottom)
    EXPECT_TRUE(Is(image, 200, 10, kCurve)) << "along the stroke rectangle's right edge";
    EXPECT_TRUE(Empty(image, 200, 40));
    EXPECT_TRUE(Empty(image, 220, 10));
}
