/*
 * Runs seven image filters through FilterTile on small in-memory images and compares the resulting
 * bytes with values worked out here. Filters that need settings get them through the block
 * returned by GetParameters, which must be filled before the run. Where a call is refused with -1,
 * most tests also compare the destination with a copy taken beforehand. The two colour space
 * conversions appear only in the last test, which checks that a banded run gives the same bytes as
 * a single one. Areas are written top, left, bottom, right, while samples are addressed by row,
 * column and plane.
 */
#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"
#include "framework/colorfilters/CConvertRGBLABHSBIF.h"
#include "framework/colorfilters/CCurveIF.h"
#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/CInterlaceIF.h"
#include "framework/colorfilters/CInvertIF.h"
#include "framework/colorfilters/CTransparentColorIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "framework/filters/tests/TestImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A curve that is neither identity nor inversion.
void SetCurve(CCurveIF& curve)
{
    auto* table = static_cast<uint8_t*>(curve.GetParameters());
    // The values wrap at 256: entry 40 is 283, stored as 27. Since 7 is odd, no two inputs share
    // an output, so a wrong lookup cannot pass by coincidence.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i * 7 + 3);
}

// Both filters process matching layouts, interleaved or planar. When source and destination
// layouts differ they still return 0 but leave the destination alone, so the result code alone
// does not tell whether anything was written.
TEST(CurveAndInversion, LayoutsAndTheirMixes)
{
    CCurveIF curve;
    SetCurve(curve);
    CInvertIF invert;
    const struct
    {
        bool sourcePlanar, destinationPlanar, written;
    } layouts[] = {{false, false, true}, {true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& l : layouts) {
        FilterImage source(6, 5, 3, l.sourcePlanar);
        source.Noise(2);
        FilterImage curved(6, 5, 3, l.destinationPlanar), inverted(6, 5, 3, l.destinationPlanar);
        // One copy serves both destinations, which have the same shape and start with the same
        // bytes.
        const std::vector<uint8_t> untouched = curved.m_bytes;
        const VRect area = source.Area();
        EXPECT_EQ(curve.FilterTile(&source.m_rect, &curved.m_rect, &area, &area), 0);
        EXPECT_EQ(invert.FilterTile(&source.m_rect, &inverted.m_rect, &area, &area), 0);
        if (!l.written) {
            EXPECT_EQ(curved.m_bytes, untouched) << "mixed layouts write nothing";
            EXPECT_EQ(inverted.m_bytes, untouched);
            continue;
        }
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x)
                for (int32_t k = 0; k < 3; ++k) {
                    // The cast repeats the wrap of the table: a sample of 40 must become 27. The
                    // same table applies to all three planes.
                    EXPECT_EQ(curved.At(y, x, k), static_cast<uint8_t>(source.At(y, x, k) * 7 + 3));
                    EXPECT_EQ(inverted.At(y, x, k), 255 - source.At(y, x, k));
                }
    }
    FilterImage narrow(2, 2, 2), wide(2, 2, 3);
    const VRect area = narrow.Area();
    EXPECT_EQ(curve.FilterTile(&narrow.m_rect, &wide.m_rect, &area, &area), -1)
        << "a source with fewer planes";
}

// The block supplies one value per plane, and the accepted limits both come to 112 bytes: 112
// planes of one byte or 56 of two. One plane more is refused with -1, as is a depth of 32 even for
// a single plane.
TEST(CFillColorIF, DepthsAndPlaneCounts)
{
    const struct
    {
        int16_t depth;
        int planes;
        int16_t result;
    } cases[] = {{8, 1, 0},  {8, 4, 0},   {8, 112, 0},  {8, 113, -1},
                 {16, 3, 0}, {16, 56, 0}, {16, 57, -1}, {32, 1, -1}};
    for (const auto& c : cases) {
        CFillColorIF fill;
        auto* block = static_cast<uint8_t*>(fill.GetParameters());
        // Numbering from 1 makes plane k expect k + 1 at 8 bits and keeps the values distinct over
        // the 112 planes used.
        for (size_t i = 0; i < CFillColorIF::kBlockBytes; ++i)
            block[i] = static_cast<uint8_t>(i + 1);
        FilterImage destination(3, 2, c.planes, false, c.depth);
        const std::vector<uint8_t> before = destination.m_bytes;
        const VRect area = destination.Area();
        ASSERT_EQ(fill.FilterTile(nullptr, &destination.m_rect, nullptr, &area), c.result)
            << c.depth << " bits, " << c.planes << " planes";
        if (c.result != 0) {
            EXPECT_EQ(destination.m_bytes, before);
            continue;
        }
        for (int k = 0; k < c.planes; ++k) {
            if (c.depth == 8) {
                // Row 1, column 2 is the last pixel of the 3 by 2 image, so a fill that stops
                // early is noticed.
                EXPECT_EQ(destination.At(1, 2, k), k + 1);
            } else {
                int16_t expected;
                // A 16-bit plane takes two consecutive bytes in the machine's own order; plane 1
                // reads bytes 2 and 3 of the block.
                std::memcpy(&expected, block + 2 * k, 2);
                EXPECT_EQ(static_cast<int16_t>(destination.Word(1, 2, k)), expected);
            }
        }
    }
    CFillColorIF fill;
    // The bounds and mode start at values other than the expected ones, so the checks pass only if
    // the call really writes them. A fill reads no source: it asks for empty bounds and no
    // channels, even though the caller asked for a channel in asked.
    VRect sourceBounds{1, 1, 1, 1};
    ChannelSelection channels{}, asked{};
    asked.mask[0] = 1;
    int32_t mode = 0;
    ASSERT_EQ(fill.GetSourceRequest(sourceBounds, channels, mode, VRect{0, 0, 4, 4}, asked, 3), 0);
    EXPECT_EQ(sourceBounds.bottom, 0);
    EXPECT_EQ(sourceBounds.right, 0);
    EXPECT_EQ(channels.mode, -1);
    EXPECT_EQ(channels.mask[0], 0u);
    EXPECT_EQ(mode, -1);
}

// Every sample of every plane inside the area takes its plane's value, in both layouts
// and both depths, and no byte beside the area changes.
TEST(CFillColorIF, FillsTheAreaAndNothingBesideIt)
{
    const struct
    {
        bool planar;
        int16_t depth;
        int planes;
    } cases[] = {{true, 8, 3}, {false, 8, 3}, {true, 16, 2}, {false, 16, 4}, {true, 8, 1}, {false, 16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.planar ? "planar" : "interleaved") << ", " << c.depth
                                          << " bits, " << c.planes << " planes");
        CFillColorIF fill;
        auto* block = static_cast<uint8_t*>(fill.GetParameters());
        for (size_t i = 0; i < CFillColorIF::kBlockBytes; ++i)
            block[i] = static_cast<uint8_t>(0x30 + i);
        FilterImage destination(9, 6, c.planes, c.planar, c.depth);
        // Noise gives the surroundings varied contents, so that a stray write is likely to show.
        destination.Noise(3);
        const std::vector<uint8_t> before = destination.m_bytes;
        // Rows 1 to 4 and columns 2 to 6, which is 20 of the 54 pixels, with untouched pixels left
        // on all four sides.
        const VRect area{1, 2, 5, 7};
        ASSERT_EQ(fill.FilterTile(nullptr, &destination.m_rect, nullptr, &area), 0);
        // Starts from the bytes before the fill and patches only the area, so one comparison of
        // whole buffers checks both the filled samples and everything beside them. At 16 bits
        // plane 2 takes block bytes 4 and 5, which are 0x34 and 0x35.
        FilterImage expected(9, 6, c.planes, c.planar, c.depth);
        expected.m_bytes = before;
        const int32_t bytes = c.depth / 8;
        for (int32_t r = area.top; r < area.bottom; ++r)
            for (int32_t x = area.left; x < area.right; ++x)
                for (int32_t k = 0; k < c.planes; ++k)
                    std::memcpy(&expected.At(r, x, k), block + k * bytes, size_t(bytes));
        EXPECT_EQ(destination.m_bytes, expected.m_bytes);
    }
}

// The same filter object runs both ways without any setting, so the direction follows from the
// layouts of the two images.
TEST(CInterlaceIF, PlanarToInterleavedAndBack)
{
    FilterImage planar(7, 3, 4, true);
    planar.Noise(4);
    FilterImage interleaved(7, 3, 4), back(7, 3, 4, true);
    CInterlaceIF interlace;
    const VRect area = planar.Area();
    ASSERT_EQ(interlace.FilterTile(&planar.m_rect, &interleaved.m_rect, &area, &area), 0);
    ASSERT_EQ(interlace.FilterTile(&interleaved.m_rect, &back.m_rect, &area, &area), 0);
    EXPECT_EQ(back.m_bytes, planar.m_bytes);
    // The round trip would also succeed with a consistently wrong plane order, so this pins the
    // last sample of the interleaved image itself.
    EXPECT_EQ(interleaved.At(2, 6, 3), planar.At(2, 6, 3));
}

TEST(CTransparentColorIF, MaskBytesByKeyColour)
{
    FilterImage source(4, 1, 3);
    const uint8_t key[3] = {10, 20, 30};
    const uint8_t pixels[4][3] = {{10, 20, 30}, {10, 20, 31}, {10, 20, 30}, {9, 20, 30}};
    for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k)
            source.At(0, x, k) = pixels[x][k];
    FilterImage mask(4, 1, 1);
    // Only a zero mask byte under a differing pixel changes. Pixel 1 differs in its last channel
    // and goes from 0 to 255; pixels 0 and 2 match the key and keep 0 and 255; pixel 3 differs but
    // keeps its 7.
    const uint8_t before[4] = {0, 0, 255, 7};
    std::memcpy(mask.m_bytes.data(), before, 4);
    CTransparentColorIF filter;
    std::memcpy(filter.GetParameters(), key, 3);
    const VRect area = source.Area();
    ASSERT_EQ(filter.FilterTile(&source.m_rect, &mask.m_rect, &area, &area), 0);
    EXPECT_EQ(mask.m_bytes, (std::vector<uint8_t>{0, 255, 255, 7})) << "set bytes stay as they are";

    // The key has one byte per source plane, so 57 planes exceed it and the mask must stay as it
    // was.
    FilterImage many(2, 1, 57), target(2, 1, 1);
    const std::vector<uint8_t> kept = target.m_bytes;
    const VRect small = many.Area();
    EXPECT_EQ(filter.FilterTile(&many.m_rect, &target.m_rect, &small, &small), -1) << "past the 56-byte key";
    EXPECT_EQ(target.m_bytes, kept);
}

// At 16 bits the key is compared on the host's 0..32768 scale and a differing pixel
// gets full coverage, 32768; a mask of another depth is refused.
TEST(CTransparentColorIF, SixteenBitKeysOnTheHostsScale)
{
    // The 8-bit key 10 scales to 327807 / 255, rounded down to 1285. The raw value 10 and the
    // neighbour 1286 both count as different, so the match is exact on the scaled value. The last
    // pixel matches and its mask keeps 77.
    const uint16_t key10 = (10 * 32768 + 127) / 255;
    uint16_t source[4] = {key10, 10, uint16_t(key10 + 1), key10};
    uint16_t mask[4] = {0, 0, 0, 77};
    const TImageRect from = SixteenBitRow(source, 4), to = SixteenBitRow(mask, 4);
    CTransparentColorIF filter;
    static_cast<uint8_t*>(filter.GetParameters())[0] = 10;
    const VRect area{0, 0, 1, 4};
    ASSERT_EQ(filter.FilterTile(&from, &to, &area, &area), 0);
    EXPECT_EQ(std::vector<uint16_t>(mask, mask + 4), (std::vector<uint16_t>{0, 32768, 32768, 77}));

    FilterImage eightBit(4, 1, 1);
    const std::vector<uint8_t> kept = eightBit.m_bytes;
    EXPECT_EQ(filter.FilterTile(&from, &eightBit.m_rect, &area, &area), -1);
    EXPECT_EQ(eightBit.m_bytes, kept);
}

// Each filter runs once over the whole image and once in bands, and both the result codes and the
// bytes must agree.
TEST(ColourFilters, BandedRunsEqualOneRun)
{
    CCurveIF curve;
    SetCurve(curve);
    CInvertIF invert;
    CInterlaceIF interlace;
    CFillColorIF fill;
    std::memset(fill.GetParameters(), 0x5A, CFillColorIF::kBlockBytes);
    CTransparentColorIF transparent;
    CConvertRGBLABHSBIF lab;
    CConvertHSLBColorSpaceIF hslb;
    const struct
    {
        CImageFilter* filter;
        int sourcePlanes, destinationPlanes;
    } cases[] = {{&curve, 3, 3},       {&invert, 3, 3}, {&interlace, 3, 3}, {&fill, 3, 3},
                 {&transparent, 3, 1}, {&lab, 4, 11},   {&hslb, 3, 4}};
    for (const auto& c : cases) {
        FilterImage source(33, 41, c.sourcePlanes);
        source.Noise(21);
        FilterImage one(33, 41, c.destinationPlanes), banded(33, 41, c.destinationPlanes);
        // Both destinations need identical starting bytes, because a filter may leave some of them
        // alone: the transparent colour filter keeps mask bytes that are already set, and these
        // would otherwise differ between the runs.
        one.Noise(1);
        banded.Noise(1);
        EXPECT_EQ(RunOnceAndBanded(*c.filter, source, one, banded), std::make_pair(int16_t{0}, int16_t{0}));
        EXPECT_EQ(one.m_bytes, banded.m_bytes);
    }
}

} // namespace
