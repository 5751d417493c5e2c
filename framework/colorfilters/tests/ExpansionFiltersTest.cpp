#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"
#include "framework/colorfilters/CConvertRGBLABHSBIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "platform/base/tests/ComparedPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

using Planes = std::vector<int>;

TEST(CConvertHSLBColorSpaceIF, GoldenPixelsFromTheSourceArea)
{
    const struct
    {
        uint8_t r, g, b;
        std::array<int, 4> hslb;
    } cases[] = {
        {255, 0, 0, {0, 255, 127, 255}},   {0, 255, 0, {85, 255, 127, 255}},
        {0, 0, 255, {170, 255, 127, 255}}, {255, 0, 255, {212, 255, 127, 255}},
        {128, 128, 128, {0, 0, 128, 128}}, {200, 150, 100, {21, 121, 150, 200}},
    };
    for (const auto& c : cases) {
        FilterImage source(1, 1, 3);
        source.SetRgb(0, 0, c.r, c.g, c.b);
        // A destination area of two rows and columns: only the source area's one pixel is
        // written.
        FilterImage destination(2, 2, 5);
        const VRect sourceArea{0, 0, 1, 1}, destinationArea{0, 0, 2, 2};
        CConvertHSLBColorSpaceIF filter;
        ASSERT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &sourceArea, &destinationArea), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(destination.At(0, 0, k), c.hslb[k])
                << int(c.r) << "," << int(c.g) << "," << int(c.b) << " plane " << k;
        EXPECT_EQ(destination.At(0, 0, 4), 0xEE) << "further planes are not written";
        EXPECT_EQ(destination.At(0, 1, 0), 0xEE);
        EXPECT_EQ(destination.At(1, 0, 0), 0xEE);
    }
}

TEST(CConvertHSLBColorSpaceIF, AsksForTheCompositeAndTransparencyInRGB)
{
    CConvertHSLBColorSpaceIF filter;
    VRect bounds{1, 2, 3, 4}, sourceBounds{};
    ChannelSelection asked{}, source{};
    asked.mask[kChannelListAlpha] = 5;
    int32_t mode = 0;
    ASSERT_EQ(filter.GetSourceRequest(sourceBounds, source, mode, bounds, asked, 9), 0);
    EXPECT_EQ(sourceBounds.right, 4);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(source.mode, -1);
    EXPECT_EQ(source.mask[kChannelListComposite], InheritMask);
    EXPECT_EQ(source.mask[kChannelListTransparency], InheritMask);
    EXPECT_EQ(source.mask[kChannelListAlpha], 0u);
}

TEST(CConvertRGBLABHSBIF, GoldenPixels)
{
    // -1 marks a plane the case does not pin.
    const struct
    {
        uint8_t r, g, b;
        std::array<int, 10> planes;
    } cases[] = {
        {255, 0, 0, {255, 0, 0, -1, -1, -1, 255, 255, 255, 127}},
        // The white's Z index lands a hair past the white point: b truncates to 127.
        {255, 255, 255, {255, 255, 255, 255, 128, 127, 0, 0, 255, 255}},
        {0, 0, 0, {0, 0, 0, 0, 128, 128, 0, 0, 0, 0}},
        {0, 255, 0, {0, 255, 0, -1, -1, -1, 85, 255, 255, 127}},
        {128, 128, 128, {128, 128, 128, -1, 128, 127, 0, 0, 128, 128}},
    };
    CConvertRGBLABHSBIF filter;
    for (const auto& c : cases) {
        FilterImage source(1, 1, 3);
        source.SetRgb(0, 0, c.r, c.g, c.b);
        FilterImage destination(1, 1, 10);
        const VRect area{0, 0, 1, 1};
        ASSERT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), 0);
        for (int k = 0; k < 10; ++k)
            if (c.planes[k] >= 0) {
                EXPECT_EQ(destination.At(0, 0, k), c.planes[k])
                    << int(c.r) << "," << int(c.g) << "," << int(c.b) << " plane " << k;
            }
    }
}

TEST(CConvertRGBLABHSBIF, RepeatedAndAlternatingColoursGiveEachTheirOwnValues)
{
    // A tile that repeats colours (as designs do) and alternates many different ones, so
    // that colours which work out their values once and reuse them elsewhere in the tile
    // would show the wrong colour's values: every pixel must read as that colour alone
    // in a one-pixel tile.
    constexpr int32_t kSide = 96;
    FilterImage tile(kSide, kSide, 3);
    uint32_t state = 99;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column) {
            if (row % 2 == 0) { // a few colours, over and over
                const uint8_t v = static_cast<uint8_t>(37 * ((row / 2 + column) % 5));
                tile.SetRgb(row, column, v, static_cast<uint8_t>(255 - v), 90);
            } else { // a different colour nearly every pixel
                const uint32_t n = next();
                tile.SetRgb(row, column, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                            static_cast<uint8_t>(n >> 8));
            }
        }
    FilterImage out(kSide, kSide, 10);
    const VRect area{0, 0, kSide, kSide};
    CConvertRGBLABHSBIF filter;
    ASSERT_EQ(filter.FilterTile(&tile.m_rect, &out.m_rect, &area, &area), 0);
    int mismatches = 0;
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column) {
            FilterImage one(1, 1, 3), alone(1, 1, 10);
            one.SetRgb(0, 0, static_cast<uint8_t>(tile.At(row, column, 0)),
                       static_cast<uint8_t>(tile.At(row, column, 1)),
                       static_cast<uint8_t>(tile.At(row, column, 2)));
            const VRect pixel{0, 0, 1, 1};
            ASSERT_EQ(filter.FilterTile(&one.m_rect, &alone.m_rect, &pixel, &pixel), 0);
            for (int k = 0; k < 10; ++k)
                if (out.At(row, column, k) != alone.At(0, 0, k) && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << row << "," << column << " plane " << k;
        }
    EXPECT_EQ(mismatches, 0);
}

// Every colour there is, in rows whose blue changes at every pixel, so the vector paths
// work each one out with their own arithmetic: their bytes must be the scalar rows' bytes.
TEST(CConvertRGBLABHSBIF, EveryWayGivesEveryColourThePlainValues)
{
    CConvertRGBLABHSBIF filter;
    const auto paths = CConvertRGBLABHSBIF::RowPaths();
    tvrk::base::NoteComparedPaths("expansion rows", paths);
    FilterImage source(256, 256, 3, true);
    FilterImage plain(256, 256, 10, true), other(256, 256, 10, true);
    const VRect area = source.Area();
    for (int32_t r = 0; r < 256; ++r) {
        for (int32_t g = 0; g < 256; ++g)
            for (int32_t b = 0; b < 256; ++b)
                source.SetRgb(g, b, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                              static_cast<uint8_t>(b));
        ASSERT_EQ(filter.FilterTileRows(&source.m_rect, &plain.m_rect, &area, &area, paths[0].run), 0);
        for (size_t p = 1; p < paths.size(); ++p) {
            ASSERT_EQ(filter.FilterTileRows(&source.m_rect, &other.m_rect, &area, &area, paths[p].run), 0);
            if (other.m_bytes == plain.m_bytes)
                continue;
            for (int32_t g = 0; g < 256; ++g)
                for (int32_t b = 0; b < 256; ++b)
                    for (int32_t k = 3; k < 10; ++k)
                        ASSERT_EQ(other.At(g, b, k), plain.At(g, b, k))
                            << paths[p].Name() << ": " << r << "," << g << "," << b << " plane " << k;
        }
    }
}

// Runs of one colour as designs hold them, noise, and the edges of the vector ways' sixteen
// pixels: a run ending one pixel early, a colour coming back after another, rows repeating
// the row above but for a pixel here and there (and the row above an area repeating its
// first row, whose values the area's first row must not take), row ends that are no
// multiple of sixteen, areas inside larger tiles, extra planes, interleaved pixels (which
// the vector ways hand to the plain rows). Every way writes the plain rows' bytes and
// nothing outside the area.
TEST(CConvertRGBLABHSBIF, EveryWayGivesThePlainBytesOverRunsRowEndsAndLayouts)
{
    enum Pattern { kRuns, kNoise, kRunEndingEarly, kColourComingBack, kGreysAndEnds, kRowsRepeating };
    const struct
    {
        const char* name;
        Pattern pattern;
        int32_t width, height, planes;
        bool planar;
        VRect area;
    } cases[] = {
        {"runs", kRuns, 256, 8, 3, true, {0, 0, 8, 256}},
        {"noise", kNoise, 64, 4, 3, true, {0, 0, 4, 64}},
        {"run ending early", kRunEndingEarly, 48, 2, 3, true, {0, 0, 2, 48}},
        {"colour coming back", kColourComingBack, 80, 2, 3, true, {0, 0, 2, 80}},
        {"greys and ends", kGreysAndEnds, 64, 3, 3, true, {0, 0, 3, 64}},
        {"row end of 1", kRuns, 17, 3, 3, true, {0, 0, 3, 17}},
        {"row end of 15", kNoise, 31, 3, 3, true, {0, 0, 3, 31}},
        {"shorter than sixteen", kNoise, 15, 2, 3, true, {0, 0, 2, 15}},
        {"area inside", kRuns, 100, 9, 3, true, {2, 3, 7, 90}},
        {"extra planes", kNoise, 40, 3, 5, true, {0, 0, 3, 40}},
        {"interleaved", kRuns, 70, 3, 4, false, {0, 1, 3, 70}},
        {"rows repeating", kRowsRepeating, 67, 12, 3, true, {0, 0, 12, 67}},
        {"rows repeating into an area", kRowsRepeating, 64, 12, 3, true, {1, 0, 12, 64}},
        {"rows repeating, interleaved", kRowsRepeating, 48, 6, 3, false, {0, 0, 6, 48}},
    };
    CConvertRGBLABHSBIF filter;
    const auto paths = CConvertRGBLABHSBIF::RowPaths();
    tvrk::base::NoteComparedPaths("expansion rows", paths);
    for (const auto& c : cases) {
        FilterImage source(c.width, c.height, c.planes, c.planar);
        source.Noise(5);
        uint32_t state = 17;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (int32_t row = 0; row < c.height; ++row) {
            uint32_t colour = next(), left = 0;
            if (c.pattern == kRowsRepeating) {
                // Rows two by two alike from the first row of the area on, noise, and in
                // every third row one pixel of another colour.
                const uint32_t seed = static_cast<uint32_t>((row + 1 - c.area.top) / 2);
                for (int32_t column = 0; column < c.width; ++column) {
                    uint32_t n = (seed * 977u + static_cast<uint32_t>(column)) * 2654435761u;
                    if (row % 3 == 2 && column == (row * 7) % c.width)
                        n = ~n;
                    source.SetRgb(row, column, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                  static_cast<uint8_t>(n >> 8));
                }
                continue;
            }
            for (int32_t column = 0; column < c.width; ++column) {
                switch (c.pattern) {
                case kRuns:
                    if (left == 0) {
                        colour = next();
                        left = 1 + (next() >> 8) % 40;
                    }
                    --left;
                    break;
                case kNoise:
                    colour = next();
                    break;
                case kRunEndingEarly: // sixteen, the last another colour
                    colour = column % 16 == 15 ? 0x102030u << 8 : 0xC86432u << 8;
                    break;
                case kColourComingBack: // A, B, A, B, ... in sixteens, a mixed sixteen between
                    colour = (column / 16) % 2 == 0 ? 0x28429Eu << 8 : 0xEBCD3Cu << 8;
                    if (column / 16 == 2)
                        colour = next();
                    break;
                case kGreysAndEnds: {
                    static const uint32_t kColours[] = {0x000000, 0xFFFFFF, 0x808080, 0x818080,
                                                        0x828080, 0xFF0000, 0x00FF00, 0x0000FF,
                                                        0xFF00FF, 0x00FFFF, 0xFFFF00, 0x010000};
                    colour = kColours[(column + row) % 12] << 8;
                    break;
                }
                case kRowsRepeating:
                    break;
                }
                source.SetRgb(row, column, static_cast<uint8_t>(colour >> 24),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8));
            }
        }
        FilterImage plain(c.width, c.height, c.planes + 7, c.planar);
        ASSERT_EQ(filter.FilterTileRows(&source.m_rect, &plain.m_rect, &c.area, &c.area, paths[0].run), 0)
            << c.name;
        for (int32_t row = 0; row < c.height; ++row)
            for (int32_t column = 0; column < c.width; ++column) {
                const bool inside = row >= c.area.top && row < c.area.bottom && column >= c.area.left &&
                                    column < c.area.right;
                for (int32_t k = 0; k < c.planes + 7; ++k) {
                    const int expected = !inside   ? 0xEE
                                         : k < 3   ? source.At(row, column, k)
                                         : k >= 10 ? source.At(row, column, k - 7)
                                                   : plain.At(row, column, k);
                    ASSERT_EQ(plain.At(row, column, k), expected)
                        << c.name << " plain " << row << "," << column;
                }
            }
        for (size_t p = 1; p < paths.size(); ++p) {
            FilterImage other(c.width, c.height, c.planes + 7, c.planar);
            ASSERT_EQ(filter.FilterTileRows(&source.m_rect, &other.m_rect, &c.area, &c.area, paths[p].run),
                      0);
            EXPECT_EQ(other.m_bytes, plain.m_bytes) << c.name << " " << paths[p].Name();
        }
    }
}

TEST(CConvertRGBLABHSBIF, TheDestinationHoldsSourcePlanesPlusSeven)
{
    const struct
    {
        int sourcePlanes, destinationPlanes;
        int16_t result;
    } cases[] = {{3, 9, -1}, {3, 10, 0}, {5, 11, -1}, {5, 12, 0}};
    CConvertRGBLABHSBIF filter;
    for (const auto& c : cases) {
        FilterImage source(2, 2, c.sourcePlanes);
        source.Noise(3);
        FilterImage destination(2, 2, c.destinationPlanes);
        const std::vector<uint8_t> before = destination.m_bytes;
        const VRect area{0, 0, 2, 2};
        EXPECT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), c.result)
            << c.sourcePlanes << " into " << c.destinationPlanes;
        if (c.result != 0) {
            EXPECT_EQ(destination.m_bytes, before) << "nothing written";
            continue;
        }
        for (int k = 3; k < c.sourcePlanes; ++k)
            EXPECT_EQ(destination.At(1, 1, k + 7), source.At(1, 1, k)) << "extra plane " << k;
    }
}

TEST(CConvertRGBLABHSBIF, FiltersBuiltOnManyThreadsShareOneTableSet)
{
    std::vector<std::thread> threads;
    std::vector<uint8_t> results(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &results] {
            CConvertRGBLABHSBIF filter;
            FilterImage source(1, 1, 3), destination(1, 1, 10);
            source.SetRgb(0, 0, 255, 255, 255);
            const VRect area{0, 0, 1, 1};
            filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area);
            results[static_cast<size_t>(t)] = destination.At(0, 0, 3);
        });
    for (auto& t : threads)
        t.join();
    for (uint8_t r : results)
        EXPECT_EQ(r, 255);
}

} // namespace
