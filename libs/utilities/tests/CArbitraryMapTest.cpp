#include "utilities/CArbitraryMap.h"

#include "TestController.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A controller that resizes handles (the heap controller refuses), to see the
// table grow where the controller allows it.
class ResizingController : public TestController
{
public:
    bool SetHandleSize(MemoryHandle handle, int32_t size) override
    {
        return size <= GetHandleSize(handle);
    }
};

std::vector<unsigned char> Map(CArbitraryMap& table, int16_t index)
{
    table.Lock();
    const unsigned char* map = table.GetMapPtr(index);
    std::vector<unsigned char> bytes;
    if (map != nullptr)
        bytes.assign(map, map + 256);
    table.Unlock();
    return bytes;
}

std::vector<unsigned char> Identity()
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    return bytes;
}
} // namespace

TEST(CArbitraryMap, FlattenOneIdentityMap)
{
    TestController controller;
    CArbitraryMap table(&controller, 1);
    ASSERT_EQ(table.GetFlattenedSize(), 260);
    std::vector<unsigned char> flat(260);
    EXPECT_EQ(table.Flatten(flat.data()), 0);
    std::vector<unsigned char> expected = {0, 0, 0, 1};
    const std::vector<unsigned char> identity = Identity();
    expected.insert(expected.end(), identity.begin(), identity.end());
    EXPECT_EQ(flat, expected);

    CArbitraryMap back(&controller);
    EXPECT_EQ(back.Unflatten(flat.data()), 0);
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back == table);
}

TEST(CArbitraryMap, UnflattenRefusesHostileCounts)
{
    TestController controller;
    for (std::vector<unsigned char> header : {std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF},
                                              std::vector<unsigned char>{0x00, 0x80, 0x00, 0x00},
                                              std::vector<unsigned char>{0x7F, 0xFF, 0xFF, 0xFF}})
    {
        CArbitraryMap table(&controller);
        EXPECT_EQ(table.Unflatten(header.data()), -108);
        EXPECT_EQ(table.GetCount(), 0);
    }
}

TEST(CArbitraryMap, MapPointersAndSpecialIndexes)
{
    TestController controller;
    CArbitraryMap table(&controller, 3);
    EXPECT_EQ(table.GetMapPtr(0), nullptr); // not locked
    unsigned char* base = static_cast<unsigned char*>(table.Lock());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(table.GetMapPtr(0), base);
    EXPECT_EQ(table.GetMapPtr(2), base + 512);
    EXPECT_EQ(table.GetMapPtr(CArbitraryMap::kLastMap), base + 512);
    EXPECT_EQ(table.GetMapPtr(CArbitraryMap::kAllMaps), base);
    EXPECT_EQ(table.GetMapPtr(3), nullptr);
    EXPECT_EQ(table.GetMapPtr(-1), nullptr);
    base[256 + 10] = 0;
    table.Unlock();
    table.FillRamp(1, 0, 255);
    EXPECT_EQ(Map(table, 1), Identity());
    table.FillRamp(7, 0, 0); // outside the table: nothing
    table.FillRamp(CArbitraryMap::kAllMaps, 0, 127);
    const std::vector<unsigned char> half = Map(table, 2);
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[3], 2);   // floor(3 * 128 / 256 + 0.5)
    EXPECT_EQ(half[255], 128);
    EXPECT_EQ(Map(table, 0), half);
}

TEST(CArbitraryMap, HeapControllerKeepsTheFirstCapacity)
{
    TestController controller;
    CArbitraryMap table(&controller, 1);
    EXPECT_EQ(table.InsertMap(0), -111);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.SetCount(0), 0);
    EXPECT_EQ(table.InsertMap(CArbitraryMap::kLastMap), 0); // room for one is there
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.SetCount(-1), -108);
}

TEST(CArbitraryMap, InsertAndRemoveWhereResizeWorks)
{
    ResizingController controller;
    CArbitraryMap table(&controller, 3);
    table.Lock();
    for (int16_t m = 0; m < 3; ++m)
        table.GetMapPtr(m)[0] = static_cast<unsigned char>(100 + m);
    table.Unlock();
    // The controller only allows shrinking; count 2 keeps 768 bytes, so one insert fits.
    EXPECT_EQ(table.RemoveMap(1), 0);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(Map(table, 1)[0], 102);
    EXPECT_EQ(table.InsertMap(-4), 0); // negative: at the front
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(Map(table, 0), Identity());
    EXPECT_EQ(Map(table, 1)[0], 100);
    EXPECT_EQ(Map(table, 2)[0], 102);
    EXPECT_EQ(table.RemoveMap(CArbitraryMap::kLastMap), 0);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.RemoveMap(5), 0);
    EXPECT_EQ(table.GetCount(), 2);
}

TEST(CArbitraryMap, CopyAssignAndCompare)
{
    TestController controller;
    CArbitraryMap a(&controller, 2);
    CArbitraryMap b(a);
    EXPECT_TRUE(a == b);
    b.Lock();
    b.GetMapPtr(1)[5] = 0;
    b.Unlock();
    EXPECT_FALSE(a == b);
    CArbitraryMap c(&controller, 1);
    EXPECT_FALSE(a == c); // storage sizes differ
    c.Lock();
    c = a; // locked: unchanged
    c.Unlock();
    EXPECT_EQ(c.GetCount(), 1);
    c = a;
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_TRUE(c == a);
    CArbitraryMap e1(&controller);
    CArbitraryMap e2(&controller);
    EXPECT_TRUE(e1 == e2);
}
