// The outline test of a panel: crossings counted along v with a tolerance on
// edges of constant h or v.
#include "libs/geometric/GridOutline.h"
#include "support/drapescope/NFGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// (h, v) pairs into the (v, h) order of the test.
std::vector<double> Polygon(std::initializer_list<std::pair<double, double>> hv)
{
    std::vector<double> points;
    for (const auto& [h, v] : hv) {
        points.push_back(v);
        points.push_back(h);
    }
    return points;
}

} // namespace

TEST(OutlineTest, PointsAgainstPolygons)
{
    const std::vector<double> square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<double> diamond = Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    const std::vector<double> notch = Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}});
    struct Case
    {
        const std::vector<double>* polygon;
        double x;
        double y;
        bool inside;
    };
    const Case cases[] = {
        {&square, 5, 5, true},       {&square, 11, 5, false}, {&square, 5, -1, false},
        {&square, 0, 5, true},       {&square, 10, 5, true},  {&square, 5, 0, true},
        {&square, 5, 10, true},      {&square, 0, 0, true},   {&square, 10.00005, 5, true},
        {&square, 10.001, 5, false}, {&diamond, 5, 5, true},  {&diamond, 7.5, 2.5, true},
        {&diamond, 1, 1, false},     {&diamond, 9, 9, false}, {&diamond, 5, 0, true},
        {&notch, 5, 2, true},        {&notch, 5, 6, false},   {&notch, 2, 6, true},
        {&notch, 2, 8, false},       {&notch, 5, 4, true},    {&notch, 5, 4.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInPolygon(c.polygon->data(), static_cast<int>(c.polygon->size() / 2), c.x, c.y),
                  c.inside)
            << c.x << "," << c.y;
    EXPECT_FALSE(IsPointInPolygon(square.data(), 0, 5, 5));
    EXPECT_FALSE(IsPointInPolygon(nullptr, 4, 5, 5));
}

TEST(OutlineTest, GridOutlineWalksTheBorderNodes)
{
    // A 3 × 3 grid whose middle node is pulled far out: only the border counts.
    NFGrid grid;
    ASSERT_TRUE(grid.SetCorners(PointF{0, 0}, PointF{0, 20}, PointF{20, 0}, PointF{20, 20}, 2, 2));
    ASSERT_TRUE(grid.SetPoint(1, 1, PointF{500, 500}));
    EXPECT_TRUE(GridOutlineContains(grid, 10, 10));
    EXPECT_FALSE(GridOutlineContains(grid, 100, 100));
    // The closing edge, from the last outline point back to the first.
    EXPECT_TRUE(GridOutlineContains(grid, 0, 5));
    EXPECT_TRUE(GridOutlineContains(grid, 20, 20));
    // A border node pulled in makes a notch.
    ASSERT_TRUE(grid.SetPoint(0, 1, PointF{15, 10}));
    EXPECT_FALSE(GridOutlineContains(grid, 10, 5));
    EXPECT_FALSE(GridOutlineContains(NFGrid(), 0, 0));
}
