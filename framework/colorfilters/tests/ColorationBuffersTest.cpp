/*
 * Exercises two buffer owners: an image whose description is worked out anew by Allocate over
 * storage that is reused until it is too small, and a map that copies its bytes. The steps of each
 * test depend on their order, because later expectations rest on the size or content left by
 * earlier calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/colorfilters/NImageRect.h"
#include "framework/colorfilters/NMap.h"

TEST(NImageRect, DescribesInterleavedImagesOverABufferThatOnlyGrows)
{
    NImageRect image;
    ASSERT_EQ(image.Allocate(10, 4, 16, 3, -1, nullptr), 0);
    const NImageDesc& desc = image.GetDesc();
    EXPECT_EQ(desc.kind, 1);
    // A 16-bit sample takes 2 bytes, three of them make a 6-byte column, ten columns a 60-byte row
    // and four rows 240 bytes.
    EXPECT_EQ(desc.sampleStep, 2);
    EXPECT_EQ(desc.columnStep, 6);
    EXPECT_EQ(desc.rowStep, 60);
    EXPECT_EQ(image.GetBufferSize(), 240);
    void* first = desc.data;

    // Smaller images reuse the buffer; a space makes the description kind 2.
    ASSERT_EQ(image.Allocate(5, 2, 8, 4, 3, nullptr), 0);
    EXPECT_EQ(image.GetDesc().data, first);
    EXPECT_EQ(image.GetDesc().kind, 2);
    EXPECT_EQ(image.GetDesc().space, 3);
    EXPECT_EQ(image.GetBufferSize(), 240);
    // One byte more than the 240 held is the smallest request that forces growth.
    ASSERT_EQ(image.Allocate(241, 1, 8, 1, -1, nullptr), 0);
    EXPECT_EQ(image.GetBufferSize(), 241);
    std::memset(image.GetDesc().data, 7, 241);

    // Sizes the 32-bit steps cannot address are refused with no data.
    EXPECT_EQ(image.Allocate(65536, 65536, 8, 1, -1, nullptr), -1);
    EXPECT_EQ(image.GetDesc().data, nullptr);
    EXPECT_EQ(image.Allocate(-1, 4, 8, 1, -1, nullptr), -1);
    EXPECT_EQ(image.Allocate(4, 4, 4, 1, -1, nullptr), -1);
    image.Free();
    EXPECT_EQ(image.GetBufferSize(), 0);
}

TEST(NMap, OwnsItsBytesAndCopiesThem)
{
    NMap map;
    EXPECT_TRUE(map.IsEmpty());
    ASSERT_TRUE(map.Allocate(NMap::kCurveEntries * 4));
    EXPECT_EQ(map.GetSize(), 262144);
    // 262144 bytes are 65536 four-byte entries, so this reads the last one.
    EXPECT_EQ(map.GetInt32()[65535], 0);
    map.GetInt32()[3] = 42;
    const NMap copy(map);
    EXPECT_EQ(copy.GetInt32()[3], 42);
    EXPECT_NE(copy.GetData(), map.GetData());
    map.Free();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetData(), nullptr);
    NMap assigned;
    assigned = map;
    EXPECT_TRUE(assigned.IsEmpty());
}
