#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"
#include "framework/colorfilters/CConvertRGBLABHSBIF.h"
#include "framework/colorfilters/tests/FilterImages.h"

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
