/*
 * Tests of two filters that count pixels into 256-bin histograms of hue, saturation, lightness and
 * brightness. One takes RGB tiles and derives the four values; the other takes tiles that already
 * hold them and counts the pixels that pass its windows and cuts, weighted by hue. Results are
 * read through GetParameters, whose block lives in the filter and goes on changing with later
 * calls, so a reference taken once sees later counts and resets. Counts add up from tile to tile
 * until Reset, or SetMask on the masked filter, clears them.
 */
#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/filters/CHistogramHSLBMaskIF.h"
#include "framework/filters/StripRunners.h"

#include "framework/filters/tests/TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

double Sum(const double (&bins)[256])
{
    return std::accumulate(bins, bins + 256, 0.0);
}

// Values are scaled to 0..255 and cut, not rounded. For 200, 100, 50 the lightness is (200 + 50) /
// 2 = 125, the brightness is the largest component, 200, the saturation is 150 / 250 * 255 = 153,
// and the hue is 50 / 150 / 6 * 255 = 14.2, so bin 14. Greys have no hue and are left out of that
// histogram, though they are still counted in the others.
TEST(CHistogramHSLBIF, PixelsLandInTheirBins)
{
    const struct
    {
        int r, g, b;
        int hue; // -1: not counted in the hue histogram
        int saturation, lightness, brightness;
    } cases[] = {
        {255, 0, 0, 0, 255, 127, 255},
        {128, 128, 128, -1, 0, 128, 128},
        {0, 255, 0, 85, 255, 127, 255},
        {0, 0, 255, 170, 255, 127, 255},
        {255, 0, 255, 212, 255, 127, 255},
        {255, 255, 0, 42, 255, 127, 255},
        {200, 100, 50, 14, 153, 125, 200},
        {250, 240, 230, 21, 170, 240, 250},
        {0, 0, 0, -1, 0, 0, 0},
        {255, 255, 255, -1, 0, 255, 255},
        {255, 0, 1, 254, 255, 127, 255}, // just below red on the other side
    };
    for (const auto& c : cases) {
        // Six equal pixels, so each expected bin holds exactly 6.
        TestImage tile(3, 2, 3);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < 3; ++x) {
                tile.At(r, x, 0) = static_cast<uint8_t>(c.r);
                tile.At(r, x, 1) = static_cast<uint8_t>(c.g);
                tile.At(r, x, 2) = static_cast<uint8_t>(c.b);
            }
        CHistogramHSLBIF filter;
        const VRect area{0, 0, 2, 3};
        ASSERT_EQ(filter.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
        const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
        const std::string name = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
        EXPECT_EQ(h.count, 6) << name;
        if (c.hue >= 0) {
            EXPECT_EQ(h.hue[c.hue], 6) << name;
        }
        // The sum shows that no pixel went into a second bin, and that greys went into none.
        EXPECT_EQ(Sum(h.hue), c.hue >= 0 ? 6 : 0) << name;
        EXPECT_EQ(h.saturation[c.saturation], 6) << name;
        EXPECT_EQ(h.lightness[c.lightness], 6) << name;
        EXPECT_EQ(h.brightness[c.brightness], 6) << name;
    }
}

TEST(CHistogramHSLBIF, ReadsPlanarRecordsAndOnlyTheSourceArea)
{
    // Three planes of 4 x 3 one after another; the area leaves out row 0 and column 0.
    std::vector<uint8_t> planes(36, 0);
    for (int i = 0; i < 12; ++i)
        planes[size_t(i)] = 255; // red everywhere
    TestImage tile(4, 3, 3);
    // Sample (row, column, plane) is now at row * 4 + column + plane * 12, so the green of pixel
    // (1, 1) is byte 17. The record points at the vector, which must stay alive and keep its size
    // while the filter reads.
    tile.rect.ColumnStep = 1;
    tile.rect.RowStep = 4;
    tile.rect.PlaneStep = 12;
    tile.rect.Data = planes.data();
    planes[0] = 0; // a black pixel outside the area
    CHistogramHSLBIF filter;
    // Two rows by three columns, hence the count of 6. The black pixel at (0, 0) would show up in
    // brightness bin 0 if the area were ignored.
    const VRect area{1, 1, 3, 4};
    ASSERT_EQ(filter.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
    const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
    EXPECT_EQ(h.count, 6);
    EXPECT_EQ(h.hue[0], 6);
    EXPECT_EQ(h.brightness[0], 0);
}

// Bands counted at once on the workers give the block one call over the whole area
// gives, bin for bin; the counts add up over calls until Reset.
TEST(CHistogramHSLBIF, BandsCountAsOnePassAndAccumulateUntilReset)
{
    TestImage tile(37, 203, 3);
    // A fixed seed gives the same tile on each run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (int32_t r = 0; r < 203; ++r)
        for (int32_t x = 0; x < 37; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                tile.At(r, x, c) = static_cast<uint8_t>(seed >> 24);
            }
    const VRect area{0, 0, 203, 37};
    CHistogramHSLBIF whole;
    ASSERT_EQ(whole.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
    const auto& one = *static_cast<const THistogramHSLB*>(whole.GetParameters());

    // The override is global and is set back to 0 below, after the last run in strips.
    SetStripWorkerCountForTesting(4);
    CHistogramHSLBIF filter;
    EXPECT_TRUE(filter.CanFilterInBands());
    EXPECT_EQ(RunFilterInStrips(filter, &tile.rect, &tile.rect, &area, &area), 0);
    const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
    // Comparing doubles byte for byte works here because the bins hold whole counts, which add up
    // exactly in any order of the bands.
    EXPECT_EQ(std::memcmp(&h, &one, sizeof h), 0);
    EXPECT_EQ(RunFilterInStrips(filter, &tile.rect, &tile.rect, &area, &area), 0);
    SetStripWorkerCountForTesting(0);
    // h was taken before the second run and still shows the filter's own block, now with twice the
    // 7511 pixels.
    EXPECT_EQ(h.count, 2 * 203 * 37);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(h.hue[i], 2 * one.hue[i]) << i;
        EXPECT_EQ(h.lightness[i], 2 * one.lightness[i]) << i;
    }
    EXPECT_EQ(Sum(h.brightness), 2 * 203 * 37);
    filter.Reset();
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(Sum(h.saturation), 0);
}

TEST(CHistogramHSLBIF, SetParametersContinuesFromTheBlock)
{
    CHistogramHSLBIF filter;
    THistogramHSLB start{};
    start.count = 10;
    start.hue[0] = 4;
    start.brightness[255] = 10;
    // Counting goes on from the block's values instead of starting at zero: one red pixel takes
    // the count from 10 to 11 and hue bin 0 from 4 to 5.
    filter.SetParameters(&start);
    filter.AddPixel(255, 0, 0);
    const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
    EXPECT_EQ(h.count, 11);
    EXPECT_EQ(h.hue[0], 5);
    EXPECT_EQ(h.brightness[255], 11);
}

TEST(CHistogramHSLB, SourceRequestAsksForRGBComposite)
{
    CHistogramHSLBIF rgb;
    CHistogramHSLBMaskIF mask;
    for (CImageFilter* filter : {static_cast<CImageFilter*>(&rgb), static_cast<CImageFilter*>(&mask)}) {
        VRect bounds{};
        ChannelSelection channels{};
        // A leftover entry, to show that the request overwrites the map and does not just fill in
        // the masks.
        channels.map[2] = 9;
        int32_t mode = 0;
        ChannelSelection asked = EmptyChannelSelection();
        // The alpha bit asked for must not reach the answer: both filters need the colour planes
        // whichever channels the caller wants. Only the bounds are taken from the arguments.
        asked.mask[kChannelListAlpha] = 1;
        EXPECT_EQ(filter->GetSourceRequest(bounds, channels, mode, VRect{0, 0, 64, 32}, asked, 4), 0);
        EXPECT_EQ(bounds.bottom, 64);
        EXPECT_EQ(bounds.right, 32);
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(channels.mode, -1);
        for (int i = 0; i < kChannelListCount; ++i)
            EXPECT_EQ(channels.mask[i], i <= kChannelListTransparency ? InheritMask : 0u) << i;
        EXPECT_EQ(channels.map[2], 0);
    }
}

// The RGB filter refuses two planes, and the masked one refuses three because it reads four values
// per pixel. Both refuse 16-bit depth, and the counts stay at 0 afterwards.
TEST(CHistogramHSLB, RecordsTheyCannotReadAreRefused)
{
    TestImage two(2, 2, 2), three(2, 2, 3), wide(2, 2, 4);
    wide.rect.Depth = 16;
    const VRect area{0, 0, 2, 2};
    CHistogramHSLBIF rgb;
    CHistogramHSLBMaskIF mask;
    mask.SetMask(nullptr, 0, 255, 0, 255, 0, 255, 0);
    EXPECT_EQ(rgb.FilterTile(&two.rect, nullptr, &area, nullptr), -1);
    EXPECT_EQ(rgb.FilterTile(&wide.rect, nullptr, &area, nullptr), -1);
    EXPECT_EQ(rgb.FilterTile(nullptr, nullptr, &area, nullptr), -1);
    EXPECT_EQ(mask.FilterTile(&three.rect, nullptr, &area, nullptr), -1);
    EXPECT_EQ(mask.FilterTile(&wide.rect, nullptr, &area, nullptr), -1);
    EXPECT_EQ(static_cast<THistogramHSLB*>(rgb.GetParameters())->count, 0);
    EXPECT_EQ(static_cast<THistogramHSLB*>(mask.GetParameters())->count, 0);
}

TEST(CHistogramHSLBMaskIF, InRangeWrapsPast255WithBothEndsExcluded)
{
    CHistogramHSLBMaskIF filter;
    const struct
    {
        int v, low, high;
        bool in;
    } cases[] = {
        {240, 240, 20, false}, {241, 240, 20, true}, {20, 240, 20, false}, {19, 240, 20, true},
        {100, 240, 20, false}, {20, 20, 240, true},  {240, 20, 240, true}, {19, 20, 240, false},
        {241, 20, 240, false}, {0, 0, 0, true},      {1, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.InRange(c.v, c.low, c.high), c.in) << c.v << " in " << c.low << ".." << c.high;
}

// Until SetMask is called a tile is accepted with result 0, but none of its pixels count. The
// filter also declines to run in bands.
TEST(CHistogramHSLBMaskIF, NewOneCountsNothing)
{
    TestImage tile(8, 8, 4);
    tile.Fill(3);
    CHistogramHSLBMaskIF filter;
    EXPECT_FALSE(filter.CanFilterInBands());
    const VRect area{0, 0, 8, 8};
    EXPECT_EQ(filter.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
    EXPECT_EQ(static_cast<THistogramHSLB*>(filter.GetParameters())->count, 0);
}

TEST(CHistogramHSLBMaskIF, WindowCutsAndWeights)
{
    // Saturation window 10..200, lightness window 20..220, dark cut 30, light cut
    // 230, grey cut 15; hue h weighs h % 4.
    uint8_t weights[256];
    for (int i = 0; i < 256; ++i)
        weights[i] = static_cast<uint8_t>(i % 4);
    // Windows include their ends, so saturation 200 and lightness 220 count. The dark and grey
    // cuts exclude theirs: lightness 30 and saturation 15 are dropped, 31 and 16 are counted.
    // Brightness is 90 throughout and decides nothing here.
    const struct
    {
        int h, s, l, b;
        bool counted;
    } cases[] = {
        {5, 100, 100, 90, true}, {5, 100, 230, 90, false}, {5, 100, 229, 90, false}, // 229: above the window
        {5, 100, 220, 90, true}, {5, 100, 30, 90, false},  {5, 100, 31, 90, true},
        {5, 15, 100, 90, false}, {5, 16, 100, 90, true},   {5, 201, 100, 90, false},
        {5, 200, 100, 90, true}, {4, 100, 100, 90, true}, // weight 0: counted, histograms unchanged
    };
    for (const auto& c : cases) {
        CHistogramHSLBMaskIF filter;
        filter.SetMask(weights, 10, 200, 20, 220, 30, 230, 15);
        TestImage tile(1, 1, 4);
        // The four planes are hue, saturation, lightness and brightness, in that order.
        tile.pixels = {uint8_t(c.h), uint8_t(c.s), uint8_t(c.l), uint8_t(c.b)};
        const VRect area{0, 0, 1, 1};
        ASSERT_EQ(filter.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
        const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
        // Hue 5 weighs 5 % 4 = 1 and hue 4 weighs 0. The weight goes into all four histograms,
        // whereas count rises by one for each pixel that passes, whatever its weight.
        const double w = c.counted ? weights[c.h] : 0;
        EXPECT_EQ(h.count, c.counted ? 1 : 0) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(h.hue[c.h], w);
        EXPECT_EQ(h.saturation[c.s], w);
        EXPECT_EQ(h.lightness[c.l], w);
        EXPECT_EQ(h.brightness[c.b], w);
        EXPECT_EQ(Sum(h.hue), w);
    }
}

TEST(CHistogramHSLBMaskIF, SetMaskClearsTheCounts)
{
    uint8_t weights[256];
    std::fill(weights, weights + 256, 1);
    CHistogramHSLBMaskIF filter;
    filter.SetMask(weights, 0, 255, 0, 255, 0, 255, 0);
    TestImage tile(4, 4, 4);
    tile.Fill(8);
    // Plane 2 is lightness. The result lies in 1..249, strictly inside the cuts at 0 and 255, so
    // noise cannot drop a pixel and the count is certain to be 16.
    for (size_t i = 2; i < tile.pixels.size(); i += 4)
        tile.pixels[i] = static_cast<uint8_t>(tile.pixels[i] % 249 + 1); // between the cuts
    // Plane 1 is saturation; setting the lowest bit makes it at least 1, above a grey cut of 0.
    for (size_t i = 1; i < tile.pixels.size(); i += 4)
        tile.pixels[i] = static_cast<uint8_t>(tile.pixels[i] | 1); // above the grey cut
    const VRect area{0, 0, 4, 4};
    ASSERT_EQ(filter.FilterTile(&tile.rect, nullptr, &area, nullptr), 0);
    const auto& h = *static_cast<const THistogramHSLB*>(filter.GetParameters());
    EXPECT_EQ(h.count, 16);
    EXPECT_EQ(Sum(h.brightness), 16);
    // Setting a mask starts a new count even when the weights are null, and h sees the cleared
    // block without being fetched again.
    filter.SetMask(nullptr, 0, 255, 0, 255, 0, 255, 0);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(Sum(h.brightness), 0);
}

} // namespace
