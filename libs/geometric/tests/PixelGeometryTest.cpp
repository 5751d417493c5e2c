/*
 * Checks the integer geometry used for scaling, zooming and tiling. Numbers, points and rectangles
 * are scaled with a range check that leaves the value as it was on failure, zoom factors are
 * clamped and moved along fixed steps, rectangles are mapped between two frames, and an area is
 * walked tile by tile. Rectangles are given as top, left, bottom, right and points as v, h. Many
 * checks reuse the result of the call before, so their order matters.
 */
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/TileGrid.h"
#include "libs/geometric/ZoomSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CheckedScaling, RangesAndNearestRounding)
{
    // Results go to the nearest integer with halves toward zero: 5 * 0.5 = 2.5 gives 2, -2.5 gives
    // -2, 6 / 4 = 1.5 gives 1, but 7 / 4 = 1.75 gives 2.
    struct Row
    {
        // The accepted range is narrower than 32 bits: 1247483647 passes, while 1247483647 *
        // 1.000001, about 1247484894, is refused although it would fit an int32_t.
        int32_t value;
        double factor;
        bool divide;
        bool ok;
        // On failure this is the input itself, since a refused call must not change its argument.
        int32_t result;
    };
    const Row rows[] = {
        {1247483647, 1, false, true, 1247483647},
        {1247483647, 1.000001, false, false, 1247483647},
        {-1247483648, 1, false, true, -1247483648},
        {-1247483647, 1.000001, false, false, -1247483647},
        {5, 0.5, false, true, 2},
        {-5, 0.5, false, true, -2},
        {7, 0.5, false, true, 3},
        {5, 2, true, true, 2},
        {-5, 2, true, true, -2},
        {6, 4, true, true, 1},
        {7, 4, true, true, 2},
        {5, 0, true, false, 5},
        {1000000000, 2, false, false, 1000000000},
    };
    for (const Row& row : rows) {
        int32_t v = row.value;
        const bool ok = row.divide ? DivideLongChecked(v, row.factor) : ScaleLongChecked(v, row.factor);
        EXPECT_EQ(ok, row.ok) << row.value << (row.divide ? " / " : " * ") << row.factor;
        EXPECT_EQ(v, row.result) << row.value << (row.divide ? " / " : " * ") << row.factor;
    }
    int32_t through = 1247483648 - 1;
    EXPECT_TRUE(ScaleLongChecked(&through, 1));

    int16_t s = 32767;
    EXPECT_TRUE(ScaleShortChecked(s, 1));
    // 32767 * 1.0001 is about 32770, past the top of 16 bits.
    EXPECT_FALSE(ScaleShortChecked(s, 1.0001));
    EXPECT_EQ(s, 32767);
    Point16 p{100, 30000};
    // h would become 60000. Both coordinates must fit before either is stored, so v does not
    // become 200.
    EXPECT_FALSE(ScalePoint16Checked(p, 2)) << "h leaves the range";
    EXPECT_EQ(p.v, 100) << "and v is not changed either";
    EXPECT_TRUE(DividePoint16Checked(p, 2));
    EXPECT_EQ(p.h, 15000);
    Point32 q{3, -3};
    EXPECT_TRUE(ScalePointChecked(q, 1.5));
    EXPECT_EQ(q.v, 4) << "4.5 toward zero";
    EXPECT_EQ(q.h, -4);
    double d = 3;
    EXPECT_TRUE(ScaleDoubleChecked(d, 1e308));
    EXPECT_FALSE(DivideDoubleChecked(d, 0));
    float f = 2;
    EXPECT_TRUE(DivideFloatChecked(f, 4));
    EXPECT_EQ(f, 0.5f);
}

TEST(CheckedScaling, RectanglesNearestAndOutward)
{
    VRect r{-3, -3, 3, 3};
    // -1.5 and 1.5 both go toward zero, so the scaled rectangle can be smaller than the exact one.
    EXPECT_TRUE(ScaleRectChecked(r, 0.5));
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.bottom, 1);
    r = {-3, -3, 3, 3};
    // Outward rounding takes the floor of top and left and the ceiling of bottom and right, so
    // -1.5 and 1.5 become -2 and 2 and the exact area stays covered.
    EXPECT_TRUE(ScaleRectOutward(r, 0.5));
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(r.right, 2);
    r = {1, 1, 5, 5};
    // 1 / 2 = 0.5 goes down to 0 and 5 / 2 = 2.5 goes up to 3.
    EXPECT_TRUE(DivideRectOutward(r, 2));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 3);
    r = {0, 0, 10, 20};
    // The horizontal scale comes first: right is 20 * 2 = 40 and bottom is 10 * 3 = 30.
    EXPECT_TRUE(ScaleRectByScalesChecked(r, 2, 3));
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    r = {0, 0, 10, 1000000000};
    EXPECT_FALSE(ScaleRectByScalesOutward(r, 2, 1));
    EXPECT_EQ(r.right, 1000000000);
    EXPECT_EQ(r.bottom, 10) << "nothing stored when one coordinate fails";
    Rect16 s{0, 0, 100, 20000};
    EXPECT_FALSE(ScaleRect16Checked(s, 2));
    EXPECT_EQ(s.bottom, 100);
    // The failed call above left the rectangle whole, so this divides the original values: 20000 /
    // 4 and 100 / 2.
    EXPECT_TRUE(DivideRect16ByScalesChecked(s, 4, 2));
    EXPECT_EQ(s.right, 5000);
    EXPECT_EQ(s.bottom, 50);
    s = {-1, -1, 1, 1};
    EXPECT_TRUE(ScaleRect16Outward(s, 0.3));
    EXPECT_EQ(s.top, -1);
    EXPECT_EQ(s.right, 1);
    EXPECT_TRUE(DivideRect16Outward(s, 0.5));
    EXPECT_TRUE(ScaleRect16ByScalesOutward(s, 1, 1));
    EXPECT_FALSE(DivideRectByScalesChecked(r, 0, 1)) << "a zero divisor";
}

TEST(ZoomSteps, LimitsAndSteps)
{
    // Clamping also rounds away a tiny excess, so a factor that drifted off a step lands on it
    // again.
    double z = 0.5000049;
    ClampZoomFactor(z);
    EXPECT_DOUBLE_EQ(z, 0.5);
    z = 20;
    ClampZoomFactor(z);
    EXPECT_EQ(z, 16);
    z = 0.001;
    ClampZoomFactor(z);
    EXPECT_EQ(z, 0.002);

    struct Row
    {
        double from;
        bool in;
        // False means the factor is already at the last step in that direction and stays
        // unchanged. Values outside the limits are brought to the nearer limit and answer true, as
        // 20 does with 16.
        bool ok;
        double to;
    };
    const Row rows[] = {
        {8, true, true, 12},       {16, true, false, 16},        {0.0005, true, true, 0.002},
        {0.5, true, true, 0.6667}, {0.9, true, true, 1},         {1, true, true, 2},
        {1, false, true, 0.6667},  {0.002, false, false, 0.002}, {3.5, false, true, 3},
        {2, false, true, 1},       {20, false, true, 16},        {0.003, false, true, 0.002},
    };
    for (const Row& row : rows) {
        double v = row.from;
        EXPECT_EQ(row.in ? NextZoomIn(v) : NextZoomOut(v), row.ok) << row.from << (row.in ? " in" : " out");
        EXPECT_DOUBLE_EQ(v, row.to) << row.from << (row.in ? " in" : " out");
    }
    z = 0.3;
    SnapZoomToStep(z);
    EXPECT_DOUBLE_EQ(z, 0.3333);
    // 9 lies between the steps 8 and 12 and is closer to 8.
    z = 9;
    SnapZoomToStep(z);
    EXPECT_EQ(z, 8);
    z = 0.0001;
    SnapZoomToStep(z);
    EXPECT_EQ(z, 0.002);
    EXPECT_TRUE(IsAtMaxZoom(16));
    EXPECT_TRUE(IsAtMinZoom(0.002));
    EXPECT_TRUE(IsZoomMagnifying(1.5));
    EXPECT_FALSE(IsZoomReducing(1));
    EXPECT_EQ(GetMaxZoomFactor(), 16);
    EXPECT_EQ(GetMinZoomFactor(), 0.002);
}

TEST(CProportionalVRects, MappingNeverCollapses)
{
    const CProportionalVRects half({0, 0, 100, 100}, {0, 0, 50, 50});
    VRect out{};
    // At half size the edges 10 and 11 map to 5 and 5.5, which could round to the same number and
    // leave nothing to draw.
    half.MapRect(out, {10, 10, 11, 11});
    EXPECT_EQ(out.right - out.left, 1) << "a one-pixel rectangle keeps one pixel";
    EXPECT_EQ(out.bottom - out.top, 1);
    half.MapRect(out, {10, 20, 30, 40});
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.bottom, 15);
    // The way back doubles the numbers: left 10 becomes 20 and bottom 15 becomes 30.
    half.UnmapRect(out, {5, 10, 15, 20});
    EXPECT_EQ(out.left, 20);
    EXPECT_EQ(out.bottom, 30);
    const CProportionalVRects offset({10, 10, 20, 20}, {100, 200, 200, 300});
    // The offset of both frames counts: the source origin 10,10 lands on top 100, left 200, and
    // ten units grow to a hundred.
    offset.MapRect(out, {10, 10, 20, 20});
    EXPECT_EQ(out.top, 100);
    EXPECT_EQ(out.right, 300);
    EXPECT_DOUBLE_EQ(offset.GetRatioH(), 10);
    EXPECT_TRUE(CProportionalVRects().IsDegenerate());
    const CProportionalVRects empty({0, 0, 0, 0}, {0, 0, 10, 10});
    EXPECT_TRUE(empty.IsDegenerate());
    // The rectangle still holds top 100 from the mapping above, so the 0 shows that it was
    // written.
    empty.UnmapRect(out, {0, 0, 5, 5});
    EXPECT_EQ(out.top, 0) << "no division by a zero ratio";
}

TEST(TileGrid, WalksAlignsAndCounts)
{
    const VRect area{0, 0, 25, 25};
    VRect tile{};
    RectFirstTile(area, 10, 10, 0, 0, tile);
    // The first tile comes from its own call and must be stored before the walk, because the loop
    // yields only the tiles after it.
    std::vector<VRect> tiles{tile};
    // The tile is both the position and the result, so it must be passed on unchanged. Columns
    // 0..10, 10..20 and 20..25 by three such rows make nine, the last ones cut at the area's edge.
    while (RectNextTile(area, 10, 10, 0, 0, tile, true))
        tiles.push_back(tile);
    ASSERT_EQ(tiles.size(), 9u);
    EXPECT_EQ(tiles[0].right, 10);
    EXPECT_EQ(tiles[1].left, 10) << "row by row: rightwards first";
    EXPECT_EQ(tiles[8].top, 20);
    EXPECT_EQ(tiles[8].right, 25);
    EXPECT_EQ(tile.right, 0) << "zero after the last";

    int32_t column = 0;
    int32_t row = 0;
    RectFirstTileWithIndex(area, 10, 10, 0, 0, tile, column, row);
    RectNextTileWithIndex(area, 10, 10, 0, 0, tile, column, row, false);
    EXPECT_EQ(tile.top, 10) << "column by column: downwards first";
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    // The first tile and the one after it have already been visited.
    int count = 2;
    while (RectNextTileWithIndex(area, 10, 10, 0, 0, tile, column, row, false))
        ++count;
    EXPECT_EQ(count, 9);

    VRect aligned{5, 5, 6, 6};
    RectAlignToTileGrid(aligned, 10, 10, 0, 0);
    EXPECT_EQ(aligned.top, 0);
    EXPECT_EQ(aligned.bottom, 10);
    EXPECT_EQ(aligned.right, 10);
    int32_t columns = 0;
    int32_t rowCount = 0;
    // Rows 5..26 touch the tiles starting at 0, 10 and 20, and columns 5..16 touch those at 0 and
    // 10.
    RectGetTileCounts({5, 5, 26, 16}, 10, 10, 0, 0, columns, rowCount);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rowCount, 3);
    // This is an upper bound, good for reserving space; the exact count is 2 * 3 = 6.
    EXPECT_EQ(RectTileCountBound({5, 5, 26, 16}, 10, 10, 0, 0), 12);
    int32_t fc = 0;
    int32_t fr = 0;
    int32_t lc = 0;
    int32_t lr = 0;
    // The last indices are inclusive, so each is one less than the count when the first is 0.
    RectGetTileRange({5, 5, 26, 16}, 10, 10, 0, 0, fc, fr, lc, lr);
    EXPECT_EQ(lc, 1);
    EXPECT_EQ(lr, 2);

    // Tiles without size: nothing, and no division by zero.
    EXPECT_FALSE(RectNextTile(area, 0, 10, 0, 0, tile, true));
    RectGetTileCounts(area, 10, 0, 0, 0, columns, rowCount);
    EXPECT_EQ(columns, 0);
}

} // namespace
