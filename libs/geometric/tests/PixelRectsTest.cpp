/*
 * Checks pixel copying between image buffers that differ in layout, depth, size and channel order.
 * An image helper owns the bytes and describes them through steps from pixel to pixel, row to row
 * and channel to channel, and the tests read samples back through the same steps. Equal sizes are
 * copied, differing sizes are averaged or repeated, and the inverting and multiplying variants
 * follow. Combinations that cannot be handled must answer a mismatch or unsupported code. The last
 * checks cover rectangle intersection, with and without zoom.
 */
#include "libs/geometric/PixelRects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// An image of w × h pixels of n channels, interleaved or planar, 8 or 16 bits.
struct Image
{
    // The descriptor points into this vector. Resizing it can leave that pointer dangling, and a
    // copied Image would still describe the bytes of the original.
    std::vector<uint8_t> bytes;
    TImageRect rect{};

    Image(int32_t w, int32_t h, int n, bool planar, int bits = 8, int32_t padding = 0)
    {
        const int32_t sb = bits / 8;
        // Padding is counted per pixel, not per row: 12 × 10 pixels of 3 channels with padding 1
        // need 360 + 120 = 480 bytes, which equals ten rows of 12 * 4.
        bytes.assign(static_cast<size_t>(w) * h * n * sb + static_cast<size_t>(padding) * w * h, 0);
        rect.Kind = 3;
        rect.Bounds = {0, 0, h, w};
        rect.FirstChannel = 0;
        // The last channel is inclusive.
        rect.LastChannel = static_cast<int16_t>(n - 1);
        if (planar) {
            // In planar images a channel follows another after a whole plane: 2 × 2 pixels at 8
            // bits give steps of 1, 2 and 4 bytes. The padding does not enter these steps.
            rect.ColumnStep = sb;
            rect.RowStep = w * sb;
            rect.PlaneStep = w * h * sb;
        } else {
            // Interleaved samples of one pixel lie side by side: 4 pixels of 3 channels at 16 bits
            // give a column step of 6, a row step of 24 and a plane step of 2.
            rect.ColumnStep = n * sb + padding;
            rect.RowStep = w * rect.ColumnStep;
            rect.PlaneStep = sb;
        }
        for (int i = 0; i < kImageRectChannels; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        rect.Data = bytes.data();
        rect.Depth = static_cast<int16_t>(bits);
    }
    // The channel goes through the table, so a reordered image is still addressed by logical
    // channel. At 16 bits this is only the first byte of the sample.
    uint8_t& At(int32_t x, int32_t y, int c)
    {
        return rect.Data[y * rect.RowStep + x * rect.ColumnStep +
                         (rect.ChannelTable[c] - rect.FirstChannel) * rect.PlaneStep];
    }
};

// Neighbouring samples differ, so a shifted row, column or channel shows. For 9 × 7 pixels of 3
// channels the largest value is 56 + 78 + 62 = 196, below the wrap at 256.
void FillPattern(Image& image, int32_t w, int32_t h, int n)
{
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                image.At(x, y, c) = static_cast<uint8_t>(x * 7 + y * 13 + c * 31);
}

TEST(PixelRects, SameSizeCopiesEveryLayoutAlike)
{
    // Contiguous layouts take the byte runs, padded or reordered ones the
    // per-sample path; every destination sample must read the same.
    struct Row
    {
        const char* what;
        bool sourcePlanar;
        bool destinationPlanar;
        int32_t padding;
        bool reorder;
    };
    const Row rows[] = {
        {"interleaved to interleaved (runs)", false, false, 0, false},
        {"planar to planar (runs)", true, true, 0, false},
        {"interleaved to planar", false, true, 0, false},
        {"padded interleaved", false, false, 1, false},
        {"reordered channels", false, false, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Image s(9, 7, 3, row.sourcePlanar);
        FillPattern(s, 9, 7, 3);
        Image d(12, 10, 3, row.destinationPlanar, 8, row.padding);
        // 0xEE is 238, above the largest pattern value, so an untouched byte cannot pass for a
        // copied one.
        std::memset(d.bytes.data(), 0xEE, d.bytes.size());
        if (row.reorder) {
            // Swapping the entries stores channel 2 first and channel 0 last, while At still finds
            // each one by its number.
            d.rect.ChannelTable[0] = 2;
            d.rect.ChannelTable[2] = 0;
        }
        EXPECT_EQ(CopyPixelRect(s.rect, d.rect, {1, 2, 6, 8}, {3, 4, 8, 10}), 0);
        // Both rectangles are 5 rows by 6 columns; the destination lies two pixels further right
        // and down.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(d.At(4 + x, 3 + y, c), s.At(2 + x, 1 + y, c)) << x << "," << y << "," << c;
        // Column 3 is just left of the rectangle, and column 10 is its right edge, which is
        // exclusive.
        EXPECT_EQ(d.At(3, 3, 0), 0xEE) << "outside the rectangle";
        EXPECT_EQ(d.At(10, 3, 1), 0xEE);
    }
}

TEST(PixelRects, MismatchesAndUnsupportedCombinations)
{
    Image eight(4, 4, 3, false);
    Image sixteen(4, 4, 3, false, 16);
    Image four(4, 4, 4, false);
    const VRect all{0, 0, 4, 4};
    EXPECT_EQ(CopyPixelRect(eight.rect, sixteen.rect, all, all), kPixelMismatch);
    EXPECT_EQ(CopyPixelRect(eight.rect, four.rect, all, all), kPixelMismatch);
    // Nothing has to be copied, so the depths that fail two lines above do not matter here.
    EXPECT_EQ(CopyPixelRect(eight.rect, sixteen.rect, {0, 0, 0, 4}, all), 0) << "an empty rectangle";
    // Reordering is supported at equal size, but 4 × 4 to 2 × 2 needs averaging.
    Image other(2, 2, 3, false);
    other.rect.ChannelTable[0] = 1;
    other.rect.ChannelTable[1] = 0;
    EXPECT_EQ(CopyPixelRect(eight.rect, other.rect, all, {0, 0, 2, 2}), kPixelUnsupported)
        << "resampling with different tables";
    // The last four numbers are inclusive channel ranges, source first: two channels against
    // three.
    EXPECT_EQ(CopyPixelRectChannels(eight.rect, four.rect, all, all, 0, 1, 0, 2), kPixelMismatch);
    Image many(4, 4, 57, false);
    Image manyOut(2, 2, 57, false);
    EXPECT_EQ(CopyPixelRect(many.rect, manyOut.rect, all, {0, 0, 2, 2}), kPixelUnsupported) << "57 channels";
}

TEST(PixelRects, ResamplingAveragesAreas)
{
    Image s(4, 4, 1, false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            s.At(x, y, 0) = static_cast<uint8_t>(10 * (y * 4 + x));
    Image d(2, 2, 1, false);
    // Each destination pixel averages a block of 2 × 2. The top right one is (20 + 30 + 60 + 70) /
    // 4 = 45.
    EXPECT_EQ(CopyPixelRect(s.rect, d.rect, {0, 0, 4, 4}, {0, 0, 2, 2}), 0);
    EXPECT_EQ(d.At(0, 0, 0), 25) << "(0 + 10 + 40 + 50) / 4";
    EXPECT_EQ(d.At(1, 0, 0), 45);
    EXPECT_EQ(d.At(0, 1, 0), 105);
    EXPECT_EQ(d.At(1, 1, 0), 125);

    // Planar, three channels, enlarging 2 × 2 to 4 × 4: each source pixel covers four.
    Image small(2, 2, 3, true);
    FillPattern(small, 2, 2, 3);
    Image big(4, 4, 3, true);
    EXPECT_EQ(CopyPixelRect(small.rect, big.rect, {0, 0, 2, 2}, {0, 0, 4, 4}), 0);
    // Halving the coordinates gives the source pixel: 3,3 comes from 1,1 and 1,0 from 0,0.
    EXPECT_EQ(big.At(3, 3, 2), small.At(1, 1, 2));
    EXPECT_EQ(big.At(1, 0, 1), small.At(0, 0, 1));

    // A large reduction goes through the box sampler: a flat image stays flat.
    Image wide(200, 30, 2, false);
    std::memset(wide.bytes.data(), 77, wide.bytes.size());
    Image tiny(8, 1, 2, false);
    // Each output pixel covers 25 × 30 = 750 source pixels. Their sum is far beyond 8 bits, and
    // the mean must still come back as exactly 77.
    EXPECT_EQ(CopyPixelRect(wide.rect, tiny.rect, {0, 0, 30, 200}, {0, 0, 1, 8}), 0);
    EXPECT_EQ(tiny.At(7, 0, 1), 77);

    uint8_t out[2] = {};
    const uint8_t pixels[] = {0, 100, 200, 100};
    // The left edge may cut through a pixel, which then counts by its covered part; 66.67 is
    // rounded to 67.
    AverageArea(0.5, 0, 2, 1, pixels, 4, 1, out, 1);
    EXPECT_EQ(out[0], 67) << "half of pixel 0 and all of pixel 1: (0.5 * 0 + 100) / 1.5";
    // Whole pixels only: (0 + 100 + 200 + 100) / 4 = 100.
    AverageBox(0, 0, 4, 1, pixels, 4, 1, out, 1);
    EXPECT_EQ(out[0], 100);
}

TEST(PixelRects, TiledFillsAndRepeats)
{
    Image one(1, 1, 3, false);
    one.At(0, 0, 0) = 1;
    one.At(0, 0, 1) = 2;
    one.At(0, 0, 2) = 3;
    Image d(7, 7, 3, true);
    // One pixel fills the whole rectangle, here also from interleaved to planar.
    EXPECT_EQ(CopyPixelRectTiled(one.rect, d.rect, {0, 0, 1, 1}, {0, 0, 7, 7}), 0);
    EXPECT_EQ(d.At(6, 6, 2), 3);
    EXPECT_EQ(d.At(3, 0, 1), 2);

    Image s(3, 3, 1, false);
    FillPattern(s, 3, 3, 1);
    Image r(7, 7, 1, false);
    // 7 is not a multiple of 3, so the third repeat is cut after one row and one column.
    EXPECT_EQ(CopyPixelRectTiled(s.rect, r.rect, {0, 0, 3, 3}, {0, 0, 7, 7}), 0);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(r.At(x, y, 0), s.At(x % 3, y % 3, 0)) << x << "," << y;
    Image two(3, 3, 2, false);
    Image three(7, 7, 3, false);
    EXPECT_EQ(CopyPixelRectTiled(two.rect, three.rect, {0, 0, 3, 3}, {0, 0, 7, 7}), kPixelUnsupported)
        << "a larger source with another channel count";
    Image sixteen(7, 7, 3, false, 16);
    EXPECT_EQ(CopyPixelRectTiled(one.rect, sixteen.rect, {0, 0, 1, 1}, {0, 0, 7, 7}), kPixelMismatch);
}

TEST(PixelRects, InvertMultiplyAndIntersect)
{
    Image s(2, 2, 2, false);
    FillPattern(s, 2, 2, 2);
    Image d(2, 2, 2, false);
    EXPECT_EQ(CopyPixelRectInverted(s.rect, d.rect, {0, 0, 2, 2}, {0, 0, 2, 2}, 0, 1, 0, 1), 0);
    // At 8 bits the inverse is 255 - v; this sample is 7 + 13 + 31 = 51 and becomes 204.
    EXPECT_EQ(d.At(1, 1, 1), 255 - s.At(1, 1, 1));
    Image s16(1, 1, 1, false, 16);
    Image d16(1, 1, 1, false, 16);
    const uint16_t v = 1000;
    // The buffer holds bytes, so the 16-bit value is copied in and out instead of being read
    // through a cast pointer.
    std::memcpy(s16.rect.Data, &v, 2);
    EXPECT_EQ(CopyPixelRectInverted(s16.rect, d16.rect, {0, 0, 1, 1}, {0, 0, 1, 1}, 0, 0, 0, 0), 0);
    uint16_t w = 0;
    std::memcpy(&w, d16.rect.Data, 2);
    // 16-bit samples are inverted against 32768, not 65535, so 1000 becomes 31768.
    EXPECT_EQ(w, 32768 - 1000);
    // The inverting copy does not resample; both rectangles must have the same size.
    EXPECT_EQ(CopyPixelRectInverted(s.rect, d.rect, {0, 0, 2, 2}, {0, 0, 1, 1}, 0, 1, 0, 1),
              kPixelUnsupported);

    Image mask(2, 2, 2, false);
    std::memset(mask.bytes.data(), 128, mask.bytes.size());
    Image target(2, 2, 2, false);
    std::memset(target.bytes.data(), 200, target.bytes.size());
    EXPECT_EQ(MultiplyPixelRect(mask.rect, target.rect, {0, 0, 2, 2}, {0, 0, 2, 2}), 0);
    // The product is divided by 255 and cut to an integer: 25600 / 255 is 100.39, stored as 100.
    EXPECT_EQ(target.At(0, 1, 1), 128 * 200 / 255);
    Image planar(2, 2, 2, true);
    EXPECT_EQ(MultiplyPixelRect(planar.rect, target.rect, {0, 0, 2, 2}, {0, 0, 2, 2}), kPixelUnsupported);

    VRect pa{};
    VRect pb{};
    EXPECT_FALSE(IntersectRectParts({0, 0, 10, 10}, {0, 10, 10, 20}, pa, pb)) << "touching at an edge";
    // The overlap is 5..10 in both directions. Each part is relative to its own rectangle, so it
    // is 5..10 in A but 0..5 in B.
    EXPECT_TRUE(IntersectRectParts({0, 0, 10, 10}, {5, 5, 20, 20}, pa, pb));
    EXPECT_EQ(pa.top, 5);
    EXPECT_EQ(pb.bottom, 5);
    EXPECT_TRUE(IntersectRectPartsZoomed({0, 0, 10, 10}, {10, 10, 30, 30}, pa, pb, 2));
    EXPECT_EQ(pa.top, 5) << "A at zoom 2 is 0..20; the overlap 10..20 is 5..10 of A";
    EXPECT_EQ(pa.bottom, 10);
    // The overlap 10..20 starts at B's own edge, so B's part is 0..10 and is not divided by the
    // zoom.
    EXPECT_EQ(pb.bottom, 10);
    EXPECT_FALSE(IntersectRectPartsZoomed({0, 0, 10, 1000000000}, {0, 0, 30, 30}, pa, pb, 2))
        << "the checked scaling fails: no answer from the unscaled rectangle";
    // Below zoom 1 a unit of A covers more than one of B: 10 / 0.5 = 20.
    EXPECT_TRUE(IntersectRectPartsZoomed({0, 0, 10, 10}, {0, 0, 40, 40}, pa, pb, 0.5));
    EXPECT_EQ(pb.bottom, 20);
}

} // namespace
