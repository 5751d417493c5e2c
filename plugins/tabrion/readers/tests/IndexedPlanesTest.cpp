/*
 * Checks the histogram, channel map, masks and colour lists on rows small enough to work out by
 * hand, and the unpacking of packed samples on its own. The calls follow the order callers need:
 * count the rows, map the channels, then ask for masks.
 */
#include "plugins/tabrion/readers/IndexedPlanes.h"
#include "plugins/tabrion/readers/fixtures/TabrionFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::tabrion {
namespace {

TEST(IndexedPlanes, UsedEntriesBecomeMasksAndListsInIndexOrder)
{
    // Entries 200, 7 and 31 of 256, first met in that order.
    const uint8_t row0[] = {200, 7, 7, 31};
    // Together the rows hold 200 three times, 7 three times and 31 twice; channels follow the
    // index, not the count or the first appearance.
    const uint8_t row1[] = {31, 200, 200, 7};
    IndexedPlanes planes;
    planes.Count(row0, 4);
    planes.Count(row1, 4);
    ASSERT_EQ(planes.MapChannels(), 3);
    EXPECT_EQ(planes.ChannelOf(7), 0);
    EXPECT_EQ(planes.ChannelOf(31), 1);
    EXPECT_EQ(planes.ChannelOf(200), 2);
    EXPECT_EQ(planes.ChannelOf(8), -1);
    EXPECT_EQ(planes.CountOf(200), 3);

    std::vector<uint8_t> a(4), b(4), c(4);
    uint8_t* out[] = {a.data(), b.data(), c.data()};
    planes.Masks(row0, 4, out, 3);
    EXPECT_EQ(a, (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(b, (std::vector<uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(c, (std::vector<uint8_t>{0, 255, 255, 255}));
    // One plane only: the mask of the lowest used entry.
    planes.Masks(row1, 4, out, 1);
    EXPECT_EQ(a, (std::vector<uint8_t>{255, 255, 255, 0}));

    uint8_t red[256] = {};
    red[7] = 1;
    red[31] = 22;
    red[200] = 255;
    EXPECT_EQ(planes.List(red), "1,22,255");
}

TEST(IndexedPlanes, ListsAreCutAt255Characters)
{
    IndexedPlanes planes;
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    planes.Count(all.data(), 256);
    EXPECT_EQ(planes.MapChannels(), 256);
    uint8_t table[256];
    for (auto& v : table)
        v = 200;
    // Uncut, 256 times "200" and 255 commas would make 768 + 255 = 1023 characters.
    const std::string list = planes.List(table);
    EXPECT_EQ(list.size(), IndexedPlanes::kMaxText);
    EXPECT_EQ(list.substr(0, 8), "200,200,");
}

TEST(IndexedPlanes, UnpacksShortSamplesAndRefusesDeepOnes)
{
    struct Case
    {
        int depth;
        std::vector<uint8_t> row;
        int32_t columns;
        std::vector<uint8_t> indices;
    };
    // Rows that end inside a byte are covered: the fifth 2-bit pixel is the top pair of the second
    // byte, 01, and the low nibble of 0xF0 is ignored.
    const Case cases[] = {
        {1, {0b10110000}, 4, {1, 0, 1, 1}},
        {2, {0b11100100, 0b01000000}, 5, {3, 2, 1, 0, 1}},
        {4, {0xA5, 0xF0}, 3, {10, 5, 15}},
        {8, {9, 8, 7}, 3, {9, 8, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        std::vector<uint8_t> out(size_t(c.columns));
        ASSERT_TRUE(UnpackIndices(c.row.data(), int64_t(c.row.size()), c.depth, c.columns, out.data()));
        EXPECT_EQ(out, c.indices);
    }
    uint8_t row[4] = {}, out[8] = {};
    // A 16-bit sample would not fit an index byte, and 3 bits do not divide a byte evenly.
    EXPECT_FALSE(UnpackIndices(row, 4, 16, 2, out));
    EXPECT_FALSE(UnpackIndices(row, 4, 3, 2, out));
    // A row shorter than its columns need is never read past.
    EXPECT_FALSE(UnpackIndices(row, 3, 8, 4, out));
    // Three 4-bit columns take 12 bits, so two bytes, and only one is offered.
    EXPECT_FALSE(UnpackIndices(row, 1, 4, 3, out));
}

} // namespace
} // namespace tvrk::tabrion
