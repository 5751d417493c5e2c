// Bit maps over two-dimensional arrays: the word layout, bounds at their edges,
// resizing that keeps bits in place and filling.

#include "libs/geometric/CBitMap2D.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CBitMap2D, BitsLieMostSignificantFirst)
{
    CNewDataController controller;
    CBitMap2D map(&controller, 2, 33);
    map.Fill(false);
    int32_t rows = 0, bits = 0;
    map.GetSize(rows, bits);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(bits, 33);
    EXPECT_EQ(map.GetCount(), 4); // two words per row

    EXPECT_TRUE(map.SetBit(1, 0, true));
    EXPECT_TRUE(map.SetBit(1, 32, true));
    uint32_t word = 0;
    ASSERT_TRUE(map.GetAt(1, 0, &word));
    EXPECT_EQ(word, 0x80000000u);
    ASSERT_TRUE(map.GetAt(1, 1, &word));
    EXPECT_EQ(word, 0x80000000u);

    struct Case
    {
        int32_t row, bit;
        bool accepted;
    };
    for (const Case c : {Case{0, 63, true}, Case{0, 64, false}, Case{1, 0, true}, Case{2, 0, false},
                         Case{-1, 0, false}, Case{0, -1, false}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.bit);
        EXPECT_EQ(map.SetBit(c.row, c.bit, true), c.accepted);
        EXPECT_EQ(map.GetBit(c.row, c.bit), c.accepted);
    }
    EXPECT_TRUE(map.SetBit(0, 63, false));
    EXPECT_FALSE(map.GetBit(0, 63));
}

TEST(CBitMap2D, SetSizeKeepsBitsAndFillCoversEveryWord)
{
    CNewDataController controller;
    CBitMap2D map(&controller, 1, 1);
    ASSERT_EQ(map.SetSize(3, 40), 0);
    map.Fill(false);
    ASSERT_TRUE(map.SetBit(2, 39, true));
    ASSERT_TRUE(map.SetBit(1, 3, true));
    ASSERT_EQ(map.SetSize(4, 70), 0);
    EXPECT_TRUE(map.GetBit(2, 39));
    EXPECT_TRUE(map.GetBit(1, 3));
    EXPECT_FALSE(map.GetBit(3, 69));
    EXPECT_EQ(map.Resize(9, 9, 4, true), 1); // the array's own resize is refused
    int32_t rows = 0, bits = 0;
    map.GetSize(rows, bits);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(bits, 70);

    map.Fill(true);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_TRUE(map.GetBit(r, 95));
    CBitMap2D copy(map);
    copy.GetSize(rows, bits);
    EXPECT_EQ(bits, 70);
    EXPECT_TRUE(copy.GetBit(3, 0));
}
