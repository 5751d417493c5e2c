// Texture points of photograph points, and the two rescalings.
#include "support/drapescope/NDrapescopeData.h"
#include "support/drapescope/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace drapescope_test;

namespace {

// Increasing whole-number edges: count of them from start, steps 1 .. maxStep.
std::vector<int> Edges(std::mt19937& random, int count, int start, int maxStep)
{
    std::vector<int> edges{start};
    std::uniform_int_distribution<int> step(1, maxStep);
    while (static_cast<int>(edges.size()) < count)
        edges.push_back(edges.back() + step(random));
    return edges;
}

Points Grid(const std::vector<int>& columns, const std::vector<int>& rows)
{
    Points points;
    for (int v : rows)
        for (int h : columns)
            points.emplace_back(h, v);
    return points;
}

std::string Join(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += std::to_string(v) + " ";
    return text;
}

} // namespace

// An axis-parallel cell maps linearly: texture h = Tc.left + (x - left - 0.5) ×
// (Tc width / cell width), v likewise, with the texture angle equal to the angle.
TEST(TextureMappingTest, AxisParallelCellsMapLinearly)
{
    std::mt19937 random(20261218);
    for (int setup = 0; setup < 200; ++setup) {
        std::uniform_int_distribution<int> count(2, 6);
        const int cols = count(random);
        const int rows = count(random);
        const std::vector<int> mh =
            Edges(random, cols, std::uniform_int_distribution<int>(-50, 300)(random), 60);
        const std::vector<int> mv =
            Edges(random, rows, std::uniform_int_distribution<int>(-50, 300)(random), 60);
        const std::vector<int> th =
            Edges(random, cols, std::uniform_int_distribution<int>(0, 500)(random), 200);
        const std::vector<int> tv =
            Edges(random, rows, std::uniform_int_distribution<int>(0, 500)(random), 200);
        const double angle = std::uniform_int_distribution<int>(-360, 360)(random) * 0.5;
        char angleText[32];
        snprintf(angleText, sizeof angleText, "%g", angle);
        NDrapescopePanel panel(Parse(PanelText("p", rows, cols, Grid(mh, mv), Grid(th, tv),
                                               std::string(" Angle=\"") + angleText + "\"")),
                               72.0);
        const std::string setUp = "set-up " + std::to_string(setup) + ": model columns " + Join(mh) +
                                  "rows " + Join(mv) + "texture columns " + Join(th) + "rows " + Join(tv) +
                                  "angle " + angleText;
        for (int k = 0; k < 50; ++k) {
            const int x = std::uniform_int_distribution<int>(mh.front(), mh.back())(random);
            const int y = std::uniform_int_distribution<int>(mv.front(), mv.back())(random);
            // The first cell holding the point, column by column (edges belong to both cells).
            size_t c = 0;
            while (x > mh[c + 1])
                ++c;
            size_t r = 0;
            while (y > mv[r + 1])
                ++r;
            const double hT =
                (x - mh[c] - 0.5) * (static_cast<double>(th[c + 1] - th[c]) / (mh[c + 1] - mh[c])) + th[c];
            const double vT =
                (y - mv[r] - 0.5) * (static_cast<double>(tv[r + 1] - tv[r]) / (mv[r + 1] - mv[r])) + tv[r];
            int32_t h = 0;
            int32_t v = 0;
            ASSERT_EQ(panel.CalculateTexturePoint(x, y, angle, h, v), 0)
                << setUp << " point " << x << "," << y;
            ASSERT_EQ(h, static_cast<int32_t>((hT - mh.front()) + mh.front()))
                << setUp << " point " << x << "," << y;
            ASSERT_EQ(v, static_cast<int32_t>((vT - mv.front()) + mv.front()))
                << setUp << " point " << x << "," << y;
        }
    }
}

TEST(TextureMappingTest, SkewedCellsStayInsideTheirTextureCell)
{
    // One skewed quadrilateral onto the texture cell 100..300 × 50..250.
    NDrapescopePanel panel(Parse(PanelText("skew", 2, 2, {{10, 10}, {90, 30}, {20, 120}, {110, 100}},
                                           {{100, 50}, {300, 50}, {100, 250}, {300, 250}})),
                           72.0);
    int mapped = 0;
    for (int y = 0; y <= 130; y += 3)
        for (int x = 0; x <= 120; x += 3) {
            int32_t h = 0;
            int32_t v = 0;
            if (panel.CalculateTexturePoint(x, y, 0, h, v) != 0)
                continue;
            ++mapped;
            EXPECT_GE(h, 97) << x << "," << y;
            EXPECT_LE(h, 300) << x << "," << y;
            EXPECT_GE(v, 47) << x << "," << y;
            EXPECT_LE(v, 250) << x << "," << y;
        }
    EXPECT_GT(mapped, 500);
}

TEST(TextureMappingTest, PointsOutsideCellsAndMissingCells)
{
    // Two model cells (h 0..10 and 10..20), one texture cell (0..50 both ways).
    NDrapescopePanel panel(Parse("<Panel><Texture Angle=\"90\"/>" +
                                 GridText("ModelGrid", 2, 3, Lattice(2, 3, 0, 0, 10, 10)) +
                                 GridText("TextureGrid", 2, 2, Lattice(2, 2, 0, 0, 50, 50)) + "</Panel>"),
                           72.0);
    int32_t h = 77;
    int32_t v = 77;
    // A cell the texture grid lacks maps onto the rectangle 0, 0, 0, 0.
    EXPECT_EQ(panel.CalculateTexturePoint(15, 5, 90, h, v), 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    h = v = 77;
    EXPECT_EQ(panel.CalculateTexturePoint(35, 5, 90, h, v), -1);
    EXPECT_EQ(h, 77);
    EXPECT_EQ(v, 77);
    // A model grid of one row has no cell.
    NDrapescopePanel line(
        Parse(PanelText("l", 1, 3, Lattice(1, 3, 0, 0, 10, 10), Lattice(1, 3, 0, 0, 10, 10))), 72.0);
    EXPECT_EQ(line.CalculateTexturePoint(5, 0, 0, h, v), -1);

    // (8, 4) lies at (37.5, 17.5) of the texture; with the angle equal to the
    // texture's nothing turns, with angle 0 the point turns by 90 degrees about
    // the model's top-left (0, 0).
    ASSERT_EQ(panel.CalculateTexturePoint(8, 4, 90, h, v), 0);
    EXPECT_EQ(h, 37);
    EXPECT_EQ(v, 17);
    ASSERT_EQ(panel.CalculateTexturePoint(8, 4, 0, h, v), 0);
    EXPECT_EQ(h, -17);
    EXPECT_EQ(v, 37);
}

TEST(TextureMappingTest, TextureRescaling)
{
    // Bounds h 10..110, v 20..70 at 72; at 144 twice the size about the top-left,
    // then moved so that point (0, 0) lands at twice its place.
    NDrapescopePanel panel(
        Parse(PanelText("p", 2, 2, Lattice(2, 2, 0, 0, 10, 10), Lattice(2, 2, 10, 20, 100, 50))), 72.0);
    panel.SetTextureResolution(72);
    std::string resolution;
    ASSERT_TRUE(panel.GetTexture().GetString("Resolution", resolution));
    EXPECT_EQ(resolution, "72");
    EXPECT_TRUE(panel.GetTexture().GetRecordStore().GetRootAttributes()->empty());
    panel.SetTextureResolution(144);
    Rect32 b{};
    panel.GetTextureGrid().GetGrid().GetBounds(b);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.top, 40);
    EXPECT_EQ(b.right, 220);
    EXPECT_EQ(b.bottom, 140);
    ASSERT_TRUE(panel.GetTexture().GetString("Resolution", resolution));
    EXPECT_EQ(resolution, "144");

    // Bounds without width: the grid and the resolution stay as they were.
    NDrapescopePanel flat(Parse(PanelText("f", 2, 1, {{5, 5}, {5, 50}}, {{5, 5}, {5, 50}})), 72.0);
    flat.SetTextureResolution(300);
    flat.GetTextureGrid().GetGrid().GetBounds(b);
    EXPECT_EQ(b.bottom, 50);
    ASSERT_TRUE(flat.GetTexture().GetString("Resolution", resolution));
    EXPECT_EQ(resolution, "72");
}

TEST(TextureMappingTest, ModelRescaling)
{
    Model model(ModelText(PanelText("p", 2, 2, Lattice(2, 2, 10, 20, 30, 40), Lattice(2, 2, 0, 0, 7, 7))));
    const std::string before = Saved(model.m);
    jovDS_SetModelResolution(model.m, 72.0);
    EXPECT_EQ(Saved(model.m), before);
    jovDS_SetModelResolution(model.m, 144.0);
    const std::string doubled = Saved(model.m);
    EXPECT_NE(doubled.find("Resolution=\"144\""), std::string::npos);
    EXPECT_NE(doubled.find("20,40;80,40;20,120;80,120"), std::string::npos) << doubled;
    // Texture grids stay.
    EXPECT_NE(doubled.find("0,0;7,0;0,7;7,7"), std::string::npos);
    // A NaN always differs: it is stored, whatever it makes of the grids.
    jovDS_SetModelResolution(model.m, std::nan(""));
    EXPECT_EQ(Saved(model.m).find("Resolution=\"144\""), std::string::npos);
    jovDS_SetModelResolution(nullptr, 10.0);
}
