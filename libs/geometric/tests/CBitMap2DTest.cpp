// Bit maps over two-dimensional arrays: the word layout, bounds at their edges,
// resizing that keeps bits in place and filling.

#include "libs/geometric/CBitMap2D.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstdint>

// Bit b of a row lies in word b / 32 under the mask 0x80000000 >> (b % 32), so bits 0 and 32 of
// row 1 show the same value in words 0 and 1.
TEST(CBitMap2D, BitsLieMostSignificantFirst)
{
    CNewDataController controller;
    CBitMap2D map(&controller, 2, 33);
    // The whole-word comparisons below hold only if every other bit is clear first.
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
    // The limit follows the stored words, not the 33 bits asked for: two words take bits 0 to 63,
    // and 64 is the first one refused. A refused position also reads back as false.
    for (const Case c : {Case{0, 63, true}, Case{0, 64, false}, Case{1, 0, true}, Case{2, 0, false},
                         Case{-1, 0, false}, Case{0, -1, false}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.bit);
        EXPECT_EQ(map.SetBit(c.row, c.bit, true), c.accepted);
        EXPECT_EQ(map.GetBit(c.row, c.bit), c.accepted);
    }
    // The result says whether the position was accepted, not what the bit became, so clearing a
    // bit returns true as well.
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
    // A row grows from two words (40 bits) to three (70 bits), so each row has to be carried over
    // on its own. Copied straight through in row order, word 5, which holds bit 39 of row 2, would
    // end up in row 1.
    ASSERT_EQ(map.SetSize(4, 70), 0);
    EXPECT_TRUE(map.GetBit(2, 39));
    EXPECT_TRUE(map.GetBit(1, 3));
    // This bit lies both in the added row and in the added third word, and is expected to be clear
    // without another Fill.
    EXPECT_FALSE(map.GetBit(3, 69));
    EXPECT_EQ(map.Resize(9, 9, 4, true), 1); // the array's own resize is refused
    int32_t rows = 0, bits = 0;
    map.GetSize(rows, bits);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(bits, 70);

    map.Fill(true);
    // 70 bits take three words, so 95 is the last stored bit. Fill sets the unused tail of a row
    // too.
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_TRUE(map.GetBit(r, 95));
    CBitMap2D copy(map);
    copy.GetSize(rows, bits);
    EXPECT_EQ(bits, 70);
    EXPECT_TRUE(copy.GetBit(3, 0));
}

TEST(CBitMap2D, WordsPerRowAndRefusedSizes)
{
    CNewDataController controller;
    struct Case
    {
        int32_t bits, words;
    };
    // The word count is the width divided by 32 and rounded up: 32 bits fit in one word, 33 need
    // two, 65 need three.
    for (const Case c : {Case{1, 1}, Case{32, 1}, Case{33, 2}, Case{64, 2}, Case{65, 3}}) {
        SCOPED_TRACE(c.bits);
        CBitMap2D map(&controller, 2, c.bits);
        EXPECT_EQ(map.GetCount(), 2 * c.words);
        map.Fill(true);
        EXPECT_TRUE(map.GetBit(1, c.words * 32 - 1)) << "last bit of the last word";
        EXPECT_FALSE(map.GetBit(1, c.words * 32)) << "first bit past the last word";
        map.Fill(false);
        EXPECT_FALSE(map.GetBit(1, c.words * 32 - 1));
        EXPECT_FALSE(map.SetBit(0, c.words * 32, true));
    }

    CBitMap2D map(&controller, 2, 33);
    map.Fill(false);
    // A marker in the second word, to show that the refused sizes below leave the contents alone
    // as well as the dimensions.
    ASSERT_TRUE(map.SetBit(1, 32, true));
    struct Refused
    {
        int32_t rows, bits;
    };
    // The last size asks for 65536 words in each of 65536 rows, 2^32 words in all, which a 32-bit
    // count cannot hold.
    for (const Refused r : {Refused{-1, 33}, Refused{2, -1}, Refused{-1, -1}, Refused{65536, 65536 * 32}}) {
        SCOPED_TRACE(testing::Message() << r.rows << "," << r.bits);
        EXPECT_EQ(map.SetSize(r.rows, r.bits), -50);
        int32_t rows = 0, bits = 0;
        map.GetSize(rows, bits);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(bits, 33);
        EXPECT_TRUE(map.GetBit(1, 32));
    }
    EXPECT_EQ(map.SetSize(0, 40), 0) << "a zero size leaves a filled map alone";
    int32_t rows = 0, bits = 0;
    map.GetSize(rows, bits);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(bits, 33);

    CBitMap2D negative(&controller, 3, -1);
    negative.GetSize(rows, bits);
    EXPECT_EQ(negative.GetCount(), 0) << "a negative width asks for nothing";
    EXPECT_EQ(bits, 0);
}

TEST(CBitMap2D, AllSetReadsWholeWordsAndTheirEdges)
{
    // Three rows of 70 bits, all set but bit 40 of row 1.
    CNewDataController controller;
    CBitMap2D map(&controller, 3, 70);
    map.Fill(true);
    // Bit 40 is the ninth bit of word 1 (32 + 8), so ranges that stop at 39 or start at 41 cover
    // only part of that word and need exact masks at their ends. Both ends of a range are
    // inclusive.
    ASSERT_TRUE(map.SetBit(1, 40, false));
    struct Case
    {
        int32_t firstRow, lastRow, firstBit, lastBit;
        bool all;
    };
    const Case cases[] = {
        {0, 2, 0, 39, true},   // up to the cleared bit, across a word edge
        {0, 2, 41, 69, true},  // from just past it
        {0, 2, 40, 40, false}, // the bit alone
        {1, 1, 31, 63, false}, // a range reaching it from the word before
        {0, 0, 0, 69, true},   // another row
        {0, 2, 0, 69, false},  // everything
        {2, 1, 0, 69, true},   // no rows: nothing to be unset
        {0, 3, 0, 10, false},  // past the last row
        {0, 0, 0, 96, false},  // past the last word
        {-1, 0, 0, 10, false}, // before the first row
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.AllSet(c.firstRow, c.lastRow, c.firstBit, c.lastBit), c.all)
            << c.firstRow << ".." << c.lastRow << " x " << c.firstBit << ".." << c.lastBit;
}
