/*
 * Tests the repeat arithmetic with numbers small enough to check by hand. Records go into a
 * CRepeater, whose steps, shifts and corrections are checked first; a CRepeaterIterator then walks
 * a destination and yields pairs of rectangles, the part covered and the matching part of the
 * tile. Walk collects these pairs so that tests can compare them as plain tuples. The CImageRapp
 * tests read single pixels of a small image whose bytes follow from their index, and then use
 * GetPixel as the reference for SampleRow.
 */
#include "libs/geometric/CImageRapp.h"
#include "libs/geometric/CRepeater.h"
#include "libs/geometric/CRepeaterIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// The top and left corners stay 0, so the width and height serve directly as the right and bottom
// corners. Callers pass width before height, while rectangles in these tests list top before left.
VRapport Record(bool brick, int32_t n, int32_t d, int32_t w, int32_t h)
{
    VRapport r{};
    r.tileType = brick ? 1 : 0;
    r.offsetNum = n;
    r.offsetDen = d;
    r.tileBottom = h;
    r.tileRight = w;
    return r;
}

using Part = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

std::vector<Part> Walk(CRepeater& repeater, const VRect& destination, double zoom, int order)
{
    // The order is set before the iterator is built from the repeater, and it stays set on the
    // caller's repeater afterwards.
    repeater.SetWalkOrder(order);
    CRepeaterIterator it(repeater);
    std::vector<Part> parts;
    VRect tile{};
    VRect part{};
    // The destination part comes first in each tuple, top before left, so sorted parts run by
    // their place in the destination.
    for (bool more = it.Begin(destination, tile, part, zoom); more; more = it.Next(tile, part))
        parts.emplace_back(part.top, part.left, part.bottom, part.right, tile.top, tile.left, tile.bottom,
                           tile.right);
    return parts;
}

int64_t Area(const std::vector<Part>& parts)
{
    int64_t area = 0;
    // Widening the first factor makes the product 64 bits wide as well, so large parts do not
    // overflow.
    for (const Part& p : parts)
        area += int64_t{std::get<2>(p) - std::get<0>(p)} * (std::get<3>(p) - std::get<1>(p));
    return area;
}

TEST(CRepeater, FromRecords)
{
    CRepeater drop(Record(false, 1, 2, 100, 101), 0, 0);
    // Half of 101 rounds down to 50, and the correction is what the cycle's last column needs to
    // reach a whole step: 101 - 50 = 51.
    EXPECT_EQ(drop.GetDropV(), 50);
    EXPECT_EQ(drop.GetDropCorrection(), 51);
    EXPECT_EQ(drop.GetDropDenominator(), 2);
    EXPECT_EQ(drop.GetDropNumerator(), 1);
    EXPECT_EQ(drop.GetBrickH(), 0);
    EXPECT_EQ(drop.GetColumnsBefore(), -1);
    CRepeaterIterator it(drop);
    // Column 1 is shifted by 50 and column 2 by 50 + 51 = 101, a whole step, so the rounding does
    // not build up from cycle to cycle.
    const int32_t expected[] = {0, 50, 101};
    for (int32_t c = 0; c < 3; ++c) {
        int32_t x = -1;
        int32_t y = -1;
        it.TilePosition(x, y, c, 0, 1);
        EXPECT_EQ(x, 100 * c);
        EXPECT_EQ(y, expected[c]) << c;
    }

    CRepeater whole(Record(false, 1, 1, 100, 101), 0, 0);
    EXPECT_EQ(whole.GetDropCorrection(), 0) << "d = 1: no correction";
    EXPECT_EQ(whole.GetDropDenominator(), 0);
    EXPECT_EQ(whole.GetDropNumerator(), 0);
    CRepeater pixels(Record(false, 0, 0, 100, 101), 0, 0);
    EXPECT_EQ(pixels.GetDropV(), 101) << "d = 0, n = 0: the full step";
    // The spacing is part of the steps: 90 + 10 = 100 across and 40 + 2 = 42 down. A third of 100
    // rounds down to 33, and the last of three rows takes 100 - 2 * 33 = 34.
    CRepeater brick(Record(true, 1, 3, 90, 40), 2, 10);
    EXPECT_EQ(brick.GetStepH(), 100);
    EXPECT_EQ(brick.GetStepV(), 42);
    EXPECT_EQ(brick.GetBrickH(), 33);
    EXPECT_EQ(brick.GetBrickCorrection(), 34);
    CRepeater empty(Record(true, 1, 3, 0, 40), 0, 0);
    EXPECT_EQ(empty.GetBrickH(), 0) << "a step of 0 has no shift";

    brick.SetTileWidth(45, true);
    // The spacing shrinks along with the tile: half of 100 is 50, whereas a fixed spacing would
    // give 45 + 10 = 55.
    EXPECT_EQ(brick.GetStepH(), 50);
    EXPECT_EQ(brick.GetBrickH(), 16);
    EXPECT_EQ(brick.GetBrickCorrection(), 34) << "corrections are not rescaled";
}

TEST(CRepeater, FarApartCornersSaturate)
{
    // A stored record's corners may lie further apart than int32 reaches: the
    // size and the step saturate instead of overflowing.
    VRapport wide = Record(true, 1, 2, INT32_MAX, INT32_MIN + 1);
    // The width becomes INT32_MAX + 10 and the height INT32_MIN + 1 - 10, one too large and one
    // too small for int32.
    wide.tileLeft = -10;
    wide.tileTop = 10;
    const CRepeater r(wide, 5, 5);
    EXPECT_EQ(r.GetTileWidth(), INT32_MAX);
    EXPECT_EQ(r.GetStepH(), INT32_MAX);
    EXPECT_EQ(r.GetTileHeight(), INT32_MIN);
    VRapport spaced = Record(false, 1, 2, INT32_MAX, 100);
    // Here the width itself just fits; it is the 10 of spacing that takes the step past the limit.
    const CRepeater s(spaced, 0, 10);
    EXPECT_EQ(s.GetTileWidth(), INT32_MAX);
    EXPECT_EQ(s.GetStepH(), INT32_MAX) << "the spacing on a tile of the whole range";
}

TEST(CRepeater, FlatForm)
{
    CRepeater r(Record(false, 1, 2, 100, 101), 0, 0);
    r.SetWalkOrder(3);
    // Four version bytes and 17 values of four bytes make 72. Value k, counted from 0, starts at 4
    // + 4 * k, and its low byte is the last of the four.
    unsigned char block[72];
    EXPECT_EQ(r.Flatten(block), 0);
    EXPECT_EQ(r.GetFlatSize(), 72);
    const unsigned char version[] = {0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(block, version, 4), 0);
    EXPECT_EQ(block[4 + 10 * 4 + 3], 3) << "WalkOrder is the 11th value";
    EXPECT_EQ(block[4 + 5 * 4 + 3], 50) << "DropV, big-endian";
    CRepeater back(7, 7);
    back.Set(1, 1, 0, 0, 1, 0, 0, 0, 1, 0, -1, -1, -1, -1, 0, 9, 0, 8, 0);
    // The short read has to come before the full one, while the width still holds the 1 from Set
    // that shows nothing was written.
    EXPECT_EQ(back.Unflatten(block, 71), -108);
    EXPECT_EQ(back.GetTileWidth(), 1) << "a short block changes nothing";
    EXPECT_EQ(back.Unflatten(block, 72), 0);
    EXPECT_EQ(back.GetDropCorrection(), 51);
    EXPECT_EQ(back.GetWalkOrder(), 3);
    EXPECT_EQ(back.GetDropNumerator(), 9) << "numerators are kept";
    EXPECT_EQ(back.GetBrickNumerator(), 8);
}

TEST(CRepeaterIterator, NumeratorsFarBeyondTheDenominatorWrap)
{
    // A stored brick of INT32_MAX / 3 tiles on a tile of the whole int32 width,
    // walked at zoom 16: the cycle's correction passes 64 bits and wraps; the walk
    // still gives only parts of the destination taken from inside the tile.
    CRepeater huge(Record(true, INT32_MAX, 3, INT32_MAX, 100), 0, 0);
    CRepeaterIterator it(huge);
    VRect tile{};
    VRect part{};
    const VRect destination{0, 0, 10, 10};
    for (bool more = it.Begin(destination, tile, part, 16); more; more = it.Next(tile, part)) {
        EXPECT_TRUE(part.left >= 0 && part.top >= 0 && part.right <= 10 && part.bottom <= 10);
        // Both rectangles are measured in zoomed pixels, so their widths agree even at zoom 16.
        EXPECT_EQ(part.right - part.left, tile.right - tile.left);
    }
}

TEST(CRepeaterIterator, OneTileAndNone)
{
    CRepeater plain(100, 100);
    const std::vector<Part> inside = Walk(plain, {10, 20, 30, 40}, 1, 0);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0], Part(10, 20, 30, 40, 10, 20, 30, 40));
    // With the tile moved to (5, 5), the top edge 10 lies at 10 - 5 = 5 inside the tile and the
    // left edge 20 at 20 - 5 = 15.
    plain.SetOriginH(5);
    plain.SetOriginV(5);
    EXPECT_EQ(Walk(plain, {10, 20, 30, 40}, 1, 0)[0], Part(10, 20, 30, 40, 5, 15, 25, 35))
        << "the tile part is the destination less the tile's position";

    CRepeater limited(100, 100);
    // A limit of 0 on each side leaves only tile (0, 0), which covers 0 to 99 both ways. The
    // destination from 50 to 250 would otherwise meet nine tiles, and the one at 1000 meets none
    // that is allowed.
    limited.SetColumnsBefore(0);
    limited.SetRowsBefore(0);
    limited.SetColumnsAfter(0);
    limited.SetRowsAfter(0);
    EXPECT_TRUE(Walk(limited, {1000, 1000, 1010, 1010}, 1, 0).empty());
    EXPECT_EQ(Walk(limited, {50, 50, 250, 250}, 1, 0).size(), 1u);

    CRepeater odd(100, 100);
    EXPECT_TRUE(Walk(odd, {0, 0, 10, 10}, 1, 4).empty()) << "walk order 4";
    CRepeater flat(0, 100);
    EXPECT_TRUE(Walk(flat, {0, 0, 10, 10}, 1, 0).empty()) << "zero steps";
    EXPECT_TRUE(Walk(odd, {10, 10, 10, 20}, 1, 0).empty()) << "an empty destination";
}

TEST(CRepeaterIterator, EveryOrderCoversTheDestinationOnce)
{
    struct Row
    {
        const char* what;
        VRapport record;
        VRect destination;
        double zoom;
    };
    const Row rows[] = {
        {"half drop on an odd height", Record(false, 1, 2, 37, 101), {-50, -70, 333, 444}, 1},
        {"brick of a third", Record(true, 1, 3, 41, 37), {13, -29, 300, 257}, 1},
        {"drop in pixels", Record(false, 17, 0, 30, 20), {0, 0, 95, 120}, 1},
        {"half drop at zoom 0.5", Record(false, 1, 2, 40, 50), {0, 0, 200, 300}, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CRepeater repeater(row.record, 0, 0);
        std::vector<Part> first = Walk(repeater, row.destination, row.zoom, 0);
        ASSERT_FALSE(first.empty());
        // For the first row this is (333 + 50) * (444 + 70) = 383 * 514 = 196862.
        const int64_t area = int64_t{row.destination.bottom - row.destination.top} *
                             (row.destination.right - row.destination.left);
        EXPECT_EQ(Area(first), area) << "the parts tile the destination";
        // An equal area could still hide one part given twice in place of another. Sorting puts
        // equal parts side by side, where adjacent_find sees them, and also lets the other orders
        // be compared as sets.
        std::sort(first.begin(), first.end());
        EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end());
        for (int order = 1; order < 4; ++order) {
            std::vector<Part> other = Walk(repeater, row.destination, row.zoom, order);
            std::sort(other.begin(), other.end());
            EXPECT_EQ(other, first) << "order " << order;
        }
    }
}

TEST(CRepeaterIterator, PositionQueriesCloseACycleWithANumeratorOfOne)
{
    // A drop of 3/2: the walk closes each cycle of two columns to three whole steps,
    // the position queries to one, as defined for them.
    CRepeater drop(Record(false, 3, 2, 100, 101), 0, 0);
    // 3/2 of 101 is 151 rounded down; less a whole step of 101 this leaves a shift of 50, while
    // the numerator keeps its 3.
    ASSERT_EQ(drop.GetDropV(), 50);
    ASSERT_EQ(drop.GetDropNumerator(), 3);
    CRepeaterIterator it(drop);
    int32_t x = 0;
    int32_t y = 0;
    it.TilePosition(x, y, 2, 0, 1);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50 + 51);
    int32_t column = 0;
    int32_t row = 0;
    // The reverse of the query above: (200, 101) is the top-left pixel of tile (2, 0).
    it.TileAt(200, 101, column, row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
    VRect tile{};
    VRect part{};
    // One pixel at y = 303 tells the two rules apart: the walk has row 0 of column 2 start there,
    // while by the position queries row 0 starts at 101 and 303 would be row 2.
    ASSERT_TRUE(it.Begin({303, 200, 304, 201}, tile, part, 1));
    EXPECT_EQ(it.GetColumn(), 2);
    EXPECT_EQ(it.GetRow(), 0);
    EXPECT_EQ(tile.top, 0) << "the walk puts tile (2, 0) at y = 50 + 3 * 101 - 50";
    EXPECT_FALSE(it.Next(tile, part));
}

TEST(CImageRapp, PixelsInEachMode)
{
    std::vector<uint8_t> pixels(4 * 3 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i);
    TImageRect image{};
    image.Kind = 1;
    image.Bounds = {0, 0, 3, 4};
    // Two interleaved channels: a pixel takes 2 bytes and a row of 4 pixels takes 8, so channel c
    // of (x, y) is byte 8 * y + 2 * x + c, which is also its value.
    image.LastChannel = 1;
    image.ColumnStep = 2;
    image.RowStep = 8;
    image.PlaneStep = 1;
    image.Data = pixels.data();
    const CImageRapp plain(&image, nullptr);
    uint8_t out[2] = {};
    // One step left of and above the origin wraps round to (3, 2) in mode 0.
    EXPECT_EQ(plain.GetPixel(-1, -1, out, 0, 0, 0), 1);
    EXPECT_EQ(out[0], 2 * 8 + 3 * 2) << "the tile's bottom-right pixel";
    EXPECT_EQ(out[1], 2 * 8 + 3 * 2 + 1);
    // The marker shows that a position outside the region leaves the output untouched.
    out[0] = 99;
    EXPECT_EQ(plain.GetPixel(4, 0, out, 0, 0, 2), 0) << "p = w in mode 2";
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(plain.GetPixel(3, 2, out, 0, 0, 2), 1);
    // Three tiles of 4 × 3 each way span 12 × 9 pixels, so (11, 8) is the last position inside and
    // x = 12 the first outside.
    EXPECT_EQ(plain.GetPixel(11, 8, out, 0, 0, 1), 1) << "inside the repeat area of 3 × 3 tiles";
    EXPECT_EQ(plain.GetPixel(12, 0, out, 0, 0, 1), 0);
    EXPECT_EQ(plain.GetPixel(0, 0, out, 0, 0, 3), 0);

    // A half brick: the second row of tiles is shifted by 2 pixels.
    VRapport brick = Record(true, 1, 2, 4, 3);
    const CImageRapp shifted(&image, &brick);
    EXPECT_EQ(shifted.GetShift(), 2);
    EXPECT_EQ(shifted.GetPixel(2, 3, out, 0, 0, 0), 1);
    EXPECT_EQ(out[0], 0) << "(2, 3) is pixel (0, 0) of the shifted row";
    VRapport drop = Record(false, 1, 3, 4, 3);
    const CImageRapp dropped(&image, &drop);
    // A third of the height 3 is 1, so the column of tiles starting at x = 4 begins one pixel
    // lower and (4, 1) is its pixel (0, 0).
    EXPECT_EQ(dropped.GetShift(), 1);
    EXPECT_EQ(dropped.GetPixel(4, 1, out, 0, 0, 0), 1);
    EXPECT_EQ(out[0], 0);
    const CImageRapp nothing;
    EXPECT_EQ(nothing.GetPixel(0, 0, out, 0, 0, 0), 0);

    // A stored record whose corners lie further apart than int32 reaches: a
    // reversed tile has no area, a huge repeat area takes every position.
    VRapport reversed = Record(true, 1, 2, INT32_MIN + 5, 3);
    reversed.tileLeft = 10;
    const CImageRapp none(&image, &reversed);
    EXPECT_EQ(none.GetPixel(0, 0, out, 0, 0, 0), 0);
    VRapport vast = Record(false, 0, 1, 4, 3);
    vast.secondRight = -10;
    vast.extentH = INT32_MAX;
    vast.extentV = 3;
    const CImageRapp everywhere(&image, &vast);
    EXPECT_EQ(everywhere.GetPixel(INT32_MAX - 1, 0, out, 0, 0, 1), 1);
}

// A run sampled along a row reads, pixel for pixel, what GetPixel reads: across tile
// edges, shifted rows and columns, origins off the image, and the edges of each mode's
// region.
TEST(CImageRapp, RowRunsReadWhatEachPixelReads)
{
    // Two separate planes of 7 × 5 this time. The largest value is 69 * 3 + 1 = 208, so no byte
    // wraps, all differ and none is 0, the value the output buffer starts with.
    std::vector<uint8_t> pixels(7 * 5 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 3 + 1);
    TImageRect image{};
    image.Kind = 1;
    image.Bounds = {0, 0, 5, 7};
    image.LastChannel = 1;
    image.ColumnStep = 1;
    image.RowStep = 7;
    image.PlaneStep = 35;
    image.Data = pixels.data();
    VRapport area = Record(false, 1, 3, 7, 5);
    area.secondRight = 7;
    area.secondBottom = 5;
    area.extentH = 17;
    area.extentV = 12;
    VRapport areaBrick = area;
    areaBrick.tileType = 1;
    struct Case
    {
        const char* what;
        VRapport record;
        int32_t originX, originY;
    } cases[] = {
        {"brick shifted by a third", Record(true, 1, 3, 7, 5), 0, 0},
        {"columns dropped by a half", Record(false, 1, 2, 7, 5), 3, -4},
        {"a shift as a count of pixels", Record(true, 9, 0, 7, 5), -11, 6},
        {"columns dropped by more than a tile", Record(false, 8, 0, 7, 5), 2, 1},
        {"a repeat area, columns dropped", area, -3, -2},
        {"a repeat area, rows shifted", areaBrick, 4, 0},
    };
    for (const Case& c : cases) {
        const CImageRapp sampler(&image, &c.record);
        // The rows include both sides of the tile edge between 4 and 5 and positions above the
        // image; the longest run, from -30 to 30, crosses several tiles of width 7.
        for (int mode : {0, 1, 2, 5})
            for (int32_t y : {-13, -1, 0, 4, 5, 11, 12, 40})
                for (const auto& [x, count] : {std::pair{-30, 61}, {0, 1}, {6, 2}, {13, 9}}) {
                    // The run starts out with non-null pointers, so an entry outside the region
                    // passes only if SampleRow sets it to null itself.
                    std::vector<const uint8_t*> run(size_t(count), pixels.data());
                    sampler.SampleRow(x, y, count, c.originX, c.originY, mode, run.data());
                    for (int32_t i = 0; i < count; ++i) {
                        uint8_t out[2] = {};
                        const int read = sampler.GetPixel(x + i, y, out, c.originX, c.originY, mode);
                        ASSERT_EQ(run[size_t(i)] != nullptr, read == 1)
                            << c.what << ", mode " << mode << " at " << x + i << ", " << y;
                        if (read == 1) {
                            EXPECT_EQ(run[size_t(i)][0], out[0]) << c.what << ", mode " << mode;
                            // A run's pointer addresses the first channel; the second lies one
                            // PlaneStep of 35 bytes further on.
                            EXPECT_EQ(run[size_t(i)][35], out[1]) << c.what << ", mode " << mode;
                        }
                    }
                }
    }
    // No image: nothing anywhere.
    const CImageRapp nothing;
    // Starts non-null so that the null expected below must come from SampleRow.
    const uint8_t* one = pixels.data();
    nothing.SampleRow(0, 0, 1, 0, 0, 0, &one);
    EXPECT_EQ(one, nullptr);
}

} // namespace
