/*
 * Checks Bezier curves held as lists of anchors with an in and an out control: rastering to one
 * sample per position, polylines, copies, flattened blocks and the presets of the derived curves.
 * Each test builds its curves on the fixture's controller, and exact point lists are compared
 * through ExpectPoints, which relies on the other helpers. RasterPoints also fills a table inside
 * the curve, and the rebuilding presets make points from that table, so a test that checks rebuilt
 * values has to raster first. A preset replaces the points already there, and the curve's mode can
 * decide whether it leaves any.
 */
#include "libs/geometric/CCurveBezier.h"
#include "libs/geometric/CCurveBezier_v1.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The curve's h runs over 0..100 and its v over 0..255 in this rectangle.
constexpr VRect kPercentByTone{0, 0, 255, 100}; // top, left, bottom, right

std::vector<BezierPoint> Points(const CCurve& curve)
{
    std::vector<BezierPoint> points(static_cast<size_t>(curve.GetCount()));
    for (int32_t i = 0; i < curve.GetCount(); ++i)
        curve.GetItem(i, &points[static_cast<size_t>(i)]);
    return points;
}

// Comparing raw bytes covers the anchor and both controls at once. It works because the six 32-bit
// values fill the 24 bytes of a point; padding in the struct would make equal points compare
// unequal.
bool Same(const BezierPoint& a, const BezierPoint& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Prints the anchor, then the in control, then the out control, the same order as the braces in
// the expected lists.
std::string Show(const BezierPoint& p)
{
    return "(" + std::to_string(p.h) + ", " + std::to_string(p.v) + "; " + std::to_string(p.inH) + ", " +
           std::to_string(p.inV) + "; " + std::to_string(p.outH) + ", " + std::to_string(p.outV) + ")";
}

void ExpectPoints(const CCurve& curve, const std::vector<BezierPoint>& expected)
{
    const std::vector<BezierPoint> points = Points(curve);
    // A different count ends this helper before the loop can index past the shorter list, but the
    // calling test carries on after it.
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(Same(points[i], expected[i]))
            << i << ": " << Show(points[i]) << " != " << Show(expected[i]);
}

class CurveTest : public ::testing::Test
{
protected:
    // Being a fixture member, the controller outlives the curves, which are locals of the test
    // bodies and are destroyed first.
    CNewDataController m_controller;
};

TEST_F(CurveTest, RasterOfAStraightCurveWritesEveryPosition)
{
    CCurveBezier curve(&m_controller);
    curve.AppendCorner(0, 0);
    curve.AppendCorner(100, 255);
    // The -7 marks entries that were never written, so a gap in the raster would show up in the
    // loop below.
    std::vector<CurveSample> out(256, CurveSample{-7, -7});
    EXPECT_EQ(curve.RasterPoints(out.data(), 257, true, kPercentByTone, 1, 1), 256);
    for (int p = 0; p < 256; ++p)
        ASSERT_EQ(out[static_cast<size_t>(p)].v, p) << p;
    EXPECT_EQ(out[0].h, 0);
    EXPECT_EQ(out[255].h, 100);
    // The table holds the value inverted and stretched to 0..255: h = 0 gives 255 and h = 100
    // gives 0. At v = 128 the line is at 128 * 100 / 255 = 50.2, rastered as 50; 50 * 2.55 = 127.5
    // rounds to 128 and leaves 127.
    EXPECT_EQ(curve.GetTable()[0], 255);
    EXPECT_EQ(curve.GetTable()[255], 0);
    EXPECT_EQ(out[128].h, 50);
    EXPECT_EQ(curve.GetTable()[128], 255 - 128) << "255 - round(50 * 2.55)";

    // The other axis: position h over 0..100.
    std::vector<CurveSample> byH(101);
    // With the flag false, h is the position and v the value, so the 101 positions 0..100 index
    // the output.
    EXPECT_EQ(curve.RasterPoints(byH.data(), 101, false, kPercentByTone, 1, 1), 101);
    EXPECT_EQ(byH[100].v, 255);
}

TEST_F(CurveTest, RasterEdgeCases)
{
    CCurveBezier single(&m_controller);
    single.AppendCorner(50, 50);
    CurveSample untouched{-7, -7};
    // One point makes no segment: the call returns 1, yet the sample keeps its marker.
    EXPECT_EQ(single.RasterPoints(&untouched, 1, true, kPercentByTone, 1, 1), 1);
    EXPECT_EQ(untouched.h, -7);
    CCurveBezier empty(&m_controller);
    EXPECT_EQ(empty.RasterPoints(&untouched, 1, true, kPercentByTone, 1, 1), 0);

    // Values outside 0..100 give the table's ends.
    CCurveBezier wide(&m_controller);
    // Unlimited, h = 150 would give 255 - 382.5 and h = -50 would give 255 + 127.5, both outside a
    // byte's range. The rectangle passed below spans h from -100 to 200 so that both points lie
    // inside it.
    wide.AppendCorner(150, 0);
    wide.AppendCorner(-50, 10);
    std::vector<CurveSample> out(11);
    EXPECT_EQ(wide.RasterPoints(out.data(), 11, true, VRect{0, -100, 255, 200}, 1, 1), 11);
    EXPECT_EQ(wide.GetTable()[0], 0);
    EXPECT_EQ(wide.GetTable()[10], 255);

    // A capacity below the curve's extent: positions beyond it are skipped, the
    // rest is still written (a gap that would end past the capacity stays open).
    CCurveBezier straight(&m_controller);
    straight.AppendCorner(0, 0);
    straight.AppendCorner(100, 255);
    // Four entries more than the capacity passed below, kept as guards that must still hold -7 at
    // the end.
    std::vector<CurveSample> few(104, CurveSample{-7, -7});
    const int32_t written = straight.RasterPoints(few.data(), 100, true, kPercentByTone, 1, 1);
    EXPECT_GE(written, 95);
    EXPECT_LE(written, 100);
    // The return value is also a promise: every position below it has been filled, with no gap
    // left inside.
    for (int32_t p = 0; p < written; ++p)
        EXPECT_EQ(few[static_cast<size_t>(p)].v, p);
    for (size_t i = 100; i < few.size(); ++i)
        EXPECT_EQ(few[i].v, -7);

    // Controls that reach below the first position, and a capacity above the
    // table: nothing is written before out[0] or past the table.
    CCurveBezier wild(&m_controller);
    // The controls push v out at both ends. At t = 0.1 the cubic gives about -54, which would
    // index before the output, and at t = 0.9 about 454, beyond the last position 400.
    wild.AppendPoint({0, 0, 0, 0, 100, -300});
    wild.AppendPoint({100, 400, 100, 700, 100, 400});
    // Four marked samples on either side of the 401 real ones catch a write in either direction.
    std::vector<CurveSample> guarded(4 + 401 + 4, CurveSample{-7, -7});
    const int32_t n = wild.RasterPoints(guarded.data() + 4, 401, true, VRect{-1000, 0, 400, 100}, 1, 1);
    EXPECT_EQ(n, 401);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guarded[static_cast<size_t>(i)].h, -7) << "before out[0]";
        EXPECT_EQ(guarded[guarded.size() - 1 - static_cast<size_t>(i)].h, -7) << "past the capacity";
    }
    EXPECT_FALSE(wild.IsActive()) << "the flag behind the table is untouched";
}

// Two segments of 4 steps give 2 * 4 + 1 = 9 points, because the end of one segment is the start
// of the next and is written once, here at index 4. In the automatic case the v extents 100 and
// 155, scaled by 0.1, ask for about 10 and 15 steps, so the 20 returned is the capacity and not
// the curve's own count.
TEST_F(CurveTest, PolylineSharesTheJointPoints)
{
    CCurveBezier curve(&m_controller);
    curve.AppendCorner(0, 0);
    curve.AppendCorner(50, 100);
    curve.AppendCorner(100, 255);
    std::vector<CurveSample> out(20);
    EXPECT_EQ(curve.GetPolyline(out.data(), 20, 4, kPercentByTone, 1, 1), 9);
    EXPECT_EQ(out[4].h, 50);
    EXPECT_EQ(out[4].v, 100);
    EXPECT_EQ(out[8].v, 255);
    EXPECT_EQ(curve.GetPolyline(out.data(), 6, 4, kPercentByTone, 1, 1), 6) << "stops at the capacity";
    // Automatic steps: one per unit of the larger extent.
    EXPECT_EQ(curve.GetPolyline(out.data(), 20, 0, kPercentByTone, 0.05f, 0.1f), 20);
}

TEST_F(CurveTest, EqualityModeAndCopies)
{
    CCurveBezier a(&m_controller);
    a.AppendCorner(0, 0);
    a.AppendCorner(100, 255);
    CCurveBezier b(a);
    EXPECT_TRUE(a.IsEqual(b));
    b.Activate();
    EXPECT_TRUE(a.IsEqual(b)) << "the active flag is not compared";
    EXPECT_TRUE(b.SetMode(1));
    EXPECT_FALSE(a.IsEqual(b));
    // A locked curve refuses a new mode: SetMode returns false and the mode stays at 1.
    b.Lock();
    EXPECT_FALSE(b.SetMode(2));
    EXPECT_EQ(b.GetMode(), 1);
    b.Unlock();
    CCurveBezier c(&m_controller);
    // CopyFrom takes over the active flag and the mode too, not just the points.
    c.CopyFrom(b);
    EXPECT_TRUE(c.IsActive());
    EXPECT_EQ(c.GetMode(), 1);
    std::vector<CurveSample> out(256);
    // Rastering a first puts values in its table, so the comparison with d below has a filled
    // table to match.
    a.RasterPoints(out.data(), 256, true, kPercentByTone, 1, 1);
    CCurveBezier d(&m_controller);
    d.CopyFrom(a);
    EXPECT_TRUE(d.IsEqual(a)) << "the table is copied";
    a.SetPreset(1, {});
    EXPECT_EQ(a.GetCount(), 0) << "the base curve's preset only empties it";
}

TEST_F(CurveTest, FlattenedPointsAreBigEndianAndRoundTrip)
{
    CCurveBezier curve(&m_controller);
    curve.AppendPoint({1, 2, 3, 4, 5, -1});
    curve.AppendCorner(100, 255);
    const int32_t size = curve.GetFlattenedSize();
    // The block is a 12-byte header of three integers (count, item size, growth block) followed by
    // 2 points of 24 bytes.
    ASSERT_EQ(size, 12 + 48);
    std::vector<unsigned char> block(static_cast<size_t>(size));
    int32_t written = 0;
    EXPECT_EQ(curve.Flatten(block.data(), &written), 0);
    EXPECT_EQ(written, size);
    const std::vector<unsigned char> head(block.begin(), block.begin() + 24);
    // The header reads 2, 24 and 100, and the next three integers are h, v and inH of the first
    // point.
    const std::vector<unsigned char> expected = {0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0, 100,
                                                 0, 0, 0, 1, 0, 0, 0, 2,  0, 0, 0, 3};
    EXPECT_EQ(head, expected);
    // outV is the sixth integer of the first point, so it starts at 12 + 5 * 4 = 32.
    EXPECT_EQ(block[32], 0xFF) << "-1 big-endian";

    CCurveBezier back(&m_controller);
    int32_t read = 0;
    EXPECT_EQ(back.Unflatten(block.data(), size, &read), 0);
    EXPECT_EQ(read, size);
    // The qualified call compares the list part alone and bypasses the curve's own IsEqual.
    EXPECT_TRUE(back.CList::IsEqual(curve));
    CCurveBezier viaList(&m_controller);
    EXPECT_EQ(viaList.Unflatten(block.data()), 0);
    EXPECT_TRUE(viaList.CList::IsEqual(curve));

    // The earlier form keeps the list's own (machine-order) items.
    CCurveBezier_v1 old(&m_controller);
    old.AppendPoint({1, 2, 3, 4, 5, -1});
    std::vector<unsigned char> oldBlock(static_cast<size_t>(old.GetFlattenedSize()));
    old.Flatten(oldBlock.data());
    int32_t first = 0;
    // Copying the bytes straight into an integer gives 1 on a machine of either byte order only if
    // the item was stored in that machine's order. The 12 skips the header.
    std::memcpy(&first, oldBlock.data() + 12, 4);
    EXPECT_EQ(first, 1);
}

TEST_F(CurveTest, BrokenBlocksAreRefused)
{
    CCurveBezier curve(&m_controller);
    curve.AppendCorner(1, 2);
    curve.AppendCorner(3, 4);
    std::vector<unsigned char> good(static_cast<size_t>(curve.GetFlattenedSize()));
    curve.Flatten(good.data());
    // Every length short of the full block is tried, from nothing at all through a cut header to a
    // last point that lacks one byte.
    for (int32_t length = 0; length < static_cast<int32_t>(good.size()); ++length) {
        CCurveBezier back(&m_controller);
        // The point added here shows that a refused block empties the curve and does not leave its
        // old contents.
        back.AppendCorner(9, 9);
        // The copy holds exactly length bytes, so a read past the stated length also leaves the
        // vector's contents, where a memory checker can notice it.
        std::vector<unsigned char> cut(good.begin(), good.begin() + length);
        EXPECT_EQ(back.Unflatten(cut.data(), length, nullptr), -108) << length;
        EXPECT_EQ(back.GetCount(), 0);
    }
    struct Row
    {
        const char* what;
        std::vector<unsigned char> header;
    };
    // Each header has one wrong field. The third count times 24 wraps to -24 in 32 bits, so a size
    // check done in that width would let it through.
    const Row rows[] = {
        {"items of 20 bytes", {0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 100}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 24, 0, 0, 0, 100}},
        {"count past the block", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 24, 0, 0, 0, 100}},
        {"growth block 0", {0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        std::vector<unsigned char> block = row.header;
        // One zeroed point follows each header, so the 20-byte item would fit and is refused for
        // its size, not for a short block.
        block.resize(block.size() + 24, 0);
        CCurveBezier back(&m_controller);
        EXPECT_EQ(back.Unflatten(block.data(), static_cast<int32_t>(block.size()), nullptr), -108)
            << row.what;
        EXPECT_EQ(back.GetCount(), 0);
    }
}

TEST_F(CurveTest, EarlierFormRastersWithoutATable)
{
    CCurveBezier_v1 old(&m_controller);
    old.AppendCorner(0, 0);
    old.AppendCorner(100, 255);
    std::vector<CurveSample> out(256);
    EXPECT_EQ(old.RasterPoints(out.data(), 256, true, kPercentByTone, 1, 1), 256);
    EXPECT_EQ(out[255].h, 100);
    EXPECT_EQ(out[128].h, 50);
    std::vector<CurveSample> line(20);
    // One segment of 4 steps gives 5 points, as with the newer form.
    EXPECT_EQ(old.GetPolyline(line.data(), 20, 4, kPercentByTone, 1, 1), 5);
    old.SetPreset(1, {});
    EXPECT_EQ(old.GetCount(), 0);
}

TEST_F(CurveTest, LevelPresets)
{
    CCurveLevel curve(&m_controller);
    curve.SetPreset(1, {});
    // The value falls in a straight line from 255 at v = 0 to 0 at v = 255. The first and last
    // pairs share an anchor, and the closing controls at 510 lie one full range past the end.
    ExpectPoints(curve, {{255, 0, 255, 0, 255, 0},
                         {255, 0, 255, 0, 0, 255},
                         {0, 255, 0, 255, 0, 510},
                         {0, 255, 0, 510, 0, 510}});
    // The first two parameters bound the slope: the value stays at 255 up to v = 40, falls to 0 at
    // v = 200 and stays there. Nothing is cleared between presets, so the exact list also shows
    // that the old points are gone.
    curve.SetPreset(2, {40, 200, 0, 0, 0});
    ExpectPoints(curve, {{255, 0, 255, 0, 255, 0},
                         {255, 40, 255, 40, 255, 40},
                         {255, 40, 255, 40, 0, 200},
                         {0, 200, 0, 200, 0, 510},
                         {0, 255, 0, 510, 0, 510}});
    curve.SetPreset(3, {});
    EXPECT_EQ(curve.GetCount(), 0);
}

TEST_F(CurveTest, ToneShapePresetsAndModes)
{
    const std::vector<BezierPoint> shape4 = {{100, 0, 100, 0, 100, 0},
                                             {100, 0, 100, 0, 100, 127},
                                             {50, 191, 100, 127, 0, 255},
                                             {0, 255, 0, 255, 0, 382},
                                             {0, 255, 0, 382, 0, 382}};
    CCurveBright bright(&m_controller);
    CCurveSaturation saturation(&m_controller);
    CCurveLight light(&m_controller);
    // The calls go through base pointers, and the base curve's own preset only empties the list,
    // so these shapes appear only if the derived versions are reached.
    for (CCurveBezier* curve : std::vector<CCurveBezier*>{&bright, &saturation, &light}) {
        curve->SetPreset(4, {});
        ExpectPoints(*curve, shape4);
        curve->SetPreset(2, {});
        // The same middle anchor at v = 191 that preset 4 puts at h = 50 sits at 100 here.
        EXPECT_EQ(Points(*curve)[2].h, 100);
        EXPECT_EQ(Points(*curve)[2].v, 191);
        curve->SetPreset(3, {});
        EXPECT_EQ(Points(*curve)[1].outH, 100);
        curve->SetPreset(1, {});
        EXPECT_EQ(Points(*curve)[4].inV, 382);
        curve->SetPreset(9, {});
        EXPECT_EQ(curve->GetCount(), 0);
    }

    // Rebuild from the table: brightness only in mode 1; saturation and lightness in any mode.
    std::vector<CurveSample> out(257);
    bright.AppendCorner(0, 0);
    bright.AppendCorner(100, 255);
    bright.RasterPoints(out.data(), 257, true, kPercentByTone, 1, 1);
    bright.SetPreset(5, {});
    EXPECT_EQ(bright.GetCount(), 0) << "mode 0";
    // The preset in mode 0 removed the points, so they are added and rastered again before the
    // same preset is tried in mode 1.
    bright.AppendCorner(0, 0);
    bright.AppendCorner(100, 255);
    bright.RasterPoints(out.data(), 257, true, kPercentByTone, 1, 1);
    bright.SetMode(1);
    bright.SetPreset(5, {});
    // One point for each of the 256 table entries, with the entry's index as v.
    ASSERT_EQ(bright.GetCount(), 256);
    const std::vector<BezierPoint> rebuilt = Points(bright);
    EXPECT_TRUE(Same(rebuilt[0], {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Same(rebuilt[255], {100, 255, 100, 255, 100, 255}));
    // The rebuild undoes the table's inversion: 127 * 100 / 255 = 49.8 rounds to 50, and 100 - 50
    // is the h = 50 that was rastered at this position.
    EXPECT_EQ(rebuilt[128].h, 100 - static_cast<int>(std::round(127 * 100.0 / 255))) << "table[128] was 127";

    // The loop above ended on an unknown preset, so the saturation curve starts empty here. It is
    // still in the mode it was built with.
    saturation.AppendCorner(0, 0);
    saturation.AppendCorner(100, 255);
    saturation.RasterPoints(out.data(), 257, true, kPercentByTone, 1, 1);
    saturation.SetPreset(6, {});
    EXPECT_EQ(saturation.GetCount(), 256);
}

TEST_F(CurveTest, RangePresets)
{
    // With parameters {0, 100, 150, 80, 170} the value is 100 up to 79, falls to 0 between 80 and
    // 100, stays 0 up to 149 and rises back between 150 and 170. Each stretch has a middle anchor
    // halfway along: (80 + 100) / 2 = 90 and (150 + 170) / 2 = 160.
    const std::vector<BezierPoint> expected = {
        {100, 0, 100, 0, 100, 0},       {100, 39, 100, 0, 100, 79},  {100, 79, 100, 79, 100, 80},
        {50, 90, 100, 80, 0, 100},      {0, 100, 0, 100, 0, 101},    {0, 125, 0, 101, 0, 149},
        {0, 149, 0, 149, 0, 150},       {50, 160, 0, 150, 100, 170}, {100, 170, 100, 170, 100, 382},
        {100, 255, 100, 170, 100, 382},
    };
    CCurveSaturation saturation(&m_controller);
    CCurveLight light(&m_controller);
    saturation.SetPreset(5, {0, 100, 150, 80, 170});
    ExpectPoints(saturation, expected);
    light.SetPreset(5, {0, 100, 150, 80, 170});
    ExpectPoints(light, expected);

    // An end before the start (q = 355): saturation stops after the start points;
    // lightness goes on at 354 and 355, then (100, p4).
    saturation.SetPreset(5, {0, 200, 100, 80, 170});
    // The end 100 lies before the start 200, so it is moved on by one range: q = 100 + 255 = 355.
    // The 201 checked below is the start plus 1, just as 101 follows 100 in the full list.
    std::vector<BezierPoint> points = Points(saturation);
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[4].outV, 201);
    EXPECT_EQ(points[5].inV, 201) << "closing points from the last out control";
    light.SetPreset(5, {0, 200, 100, 80, 170});
    points = Points(light);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[5].outV, 354);
    EXPECT_EQ(points[6].outV, 355);
    EXPECT_EQ(points[7].outH, 100);
    EXPECT_EQ(points[7].outV, 170);

    // Saturation without outer start and start (p3 = p1 = 0): value 0 and only the end.
    saturation.SetPreset(5, {0, 0, 100, 0, 170});
    // The ten points of the full shape shrink to six, and the curve opens at 0 instead of 100.
    points = Points(saturation);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0].h, 0);
    // Lightness with p4 at 255 ends at value 0.
    light.SetPreset(5, {0, 100, 150, 80, 255});
    EXPECT_EQ(Points(light)[7].outH, 0);
}

TEST_F(CurveTest, HuePresets)
{
    CCurveHue256 hue(&m_controller);
    hue.SetPreset(2, {});
    std::vector<BezierPoint> points = Points(hue);
    ASSERT_EQ(points.size(), 32u);
    // Four ranges of 255, from -255 to 765, share 32 points, so they stand 255 / 8 = 31.875 apart:
    // -255 + 31.875 becomes -223, and 31 steps reach 733. The controls lie 15 before and 16 after
    // their anchor.
    EXPECT_TRUE(Same(points[0], {100, -255, 100, -270, 100, -239}));
    EXPECT_TRUE(Same(points[1], {100, -223, 100, -238, 100, -207})) << Show(points[1]);
    EXPECT_EQ(points[31].v, 733);

    hue.SetPreset(3, {128, 0, 0, 0, 0});
    points = Points(hue);
    ASSERT_EQ(points.size(), 44u);
    EXPECT_EQ(points[0].v, -224);
    EXPECT_EQ(points[0].inV, -224);
    hue.SetPreset(3, {0, 0, 0, 0, 0});
    EXPECT_GT(hue.GetCount(), 32) << "p0 = 0 notches at 255";

    hue.SetPreset(4, {0, 100, 150, 99, 160});
    points = Points(hue);
    ASSERT_EQ(points.size(), 32u);
    // The outer start 99 is too close to the start 100 and becomes 98; the first copy sits one
    // range lower, at -157. Each copy has 8 points, so index 8 is the same point in the second
    // copy and index 15 closes that copy at the outer end.
    EXPECT_EQ(points[0].v, 98 - 255) << "the outer start widened to p1 - 2";
    EXPECT_EQ(points[8].v, 98);
    EXPECT_EQ(points[15].v, 160);
    EXPECT_TRUE(Same(points[10], {0, 99, 0, 99, 0, 99}));
    hue.SetPreset(4, {0, 100, 150, 80, 151});
    EXPECT_EQ(Points(hue)[15].v, 152) << "the outer end widened to p2 + 2";

    // Mode 1: presets 1 to 4 leave the curve empty; preset 5 rebuilds four copies.
    hue.SetMode(1);
    for (int32_t preset = 1; preset <= 4; ++preset) {
        hue.SetPreset(preset, {128, 100, 150, 80, 170});
        EXPECT_EQ(hue.GetCount(), 0) << preset;
    }
    hue.SetPreset(5, {});
    points = Points(hue);
    // Four copies of the 256 table entries, the last ending at 510 + 255 = 765. The table was
    // never rastered in this test, so only positions are checked, not values.
    ASSERT_EQ(points.size(), 1024u);
    EXPECT_EQ(points[0].v, -255);
    EXPECT_EQ(points[1023].v, 765);
    hue.SetMode(0);
    hue.SetPreset(5, {});
    EXPECT_EQ(hue.GetCount(), 0);
}

TEST_F(CurveTest, JoinAnchorTruncatesTowardZero)
{
    CCurveBezier curve(&m_controller);
    BezierPoint p{0, 0, 0, 0, -5, 7};
    const BezierPoint q{9, 9, 9, 9, 0, 0};
    // The anchor lands halfway between p's out control and (0, 0): -5 / 2 gives -2 and 7 / 2 gives
    // 3. A shift or a floor would give -3 for the first. The 9s in q must not reach the result.
    curve.SetJoinAnchor(p, q);
    EXPECT_EQ(p.inH, 0);
    EXPECT_EQ(p.h, -2) << "-5 / 2 truncates toward zero";
    EXPECT_EQ(p.v, 3);
}

} // namespace
