/*
 * Checks an array of fixed-size elements whose storage comes from a controller: its flattened
 * form, growth, locking and copying. CountingController stands in for the allocator, listing the
 * storage still live and refusing allocations or locks on demand, so the tests can watch for leaks
 * and failures. Most comparisons go through Flat, which turns an array into its bytes: count,
 * element size, then the elements.
 */
#include "framework/extensions/records/CArray.h"
#include "framework/extensions/records/tests/CountingController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The buffer has exactly the announced size, and the cursor must end at its end, so each use also
// checks GetFlattenedSize against Flatten. EXPECT is used because ASSERT cannot return from a
// function with a result.
Bytes Flat(CArray& array)
{
    Bytes out(static_cast<size_t>(array.GetFlattenedSize()));
    unsigned char* cursor = out.data();
    EXPECT_EQ(array.Flatten(&cursor), 0);
    EXPECT_EQ(cursor, out.data() + out.size());
    return out;
}

// Writes first, first + 1 and so on. The elements must be two bytes wide, since SetItem is given
// the address of a uint16_t.
void Fill(CArray& array, uint16_t first)
{
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const uint16_t v = static_cast<uint16_t>(first + i);
        ASSERT_TRUE(array.SetItem(i, &v));
    }
}

TEST(CArray, FlattensToCountSizeAndTheElementsAsTheyLie)
{
    CountingController controller;
    CArray array(&controller, 3, 2);
    const uint16_t items[3] = {0x0102, 0x0304, 0x0506};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(array.SetItem(i, &items[i]));
    }
    Bytes expected = {0, 0, 0, 3, 0, 0, 0, 2};
    // Count and size are big-endian, but the elements keep the host's byte order, so the expected
    // bytes are taken from memory and not written out.
    const auto* raw = reinterpret_cast<const unsigned char*>(items);
    expected.insert(expected.end(), raw, raw + 6);
    EXPECT_EQ(Flat(array), expected);
    EXPECT_EQ(array.GetFlattenedHeaderSize(), 8);

    // With two arguments the number is the element size, not the count: the form below has count 0
    // and size 4.
    CArray empty(&controller, 4);
    EXPECT_EQ(Flat(empty), (Bytes{0, 0, 0, 0, 0, 0, 0, 4}));

    CArray back(&controller);
    unsigned char* cursor = expected.data();
    ASSERT_EQ(back.Unflatten(&cursor, static_cast<int64_t>(expected.size())), 0);
    EXPECT_EQ(cursor, expected.data() + expected.size());
    EXPECT_EQ(Flat(back), expected);
}

TEST(CArray, UnflattenRefusesFormsThatDoNotFitAndKeepsTheArray)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // The second form needs 2 x 2 = 4 data bytes and has 3. In the third, 65536 x 65536 is 2^32,
    // which would wrap to 0 in 32 bits and seem to fit. The last size is -2.
    const Case cases[] = {
        {"short header", {0, 0, 0}},
        {"data cut short", {0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3}},
        {"count x size above 32 bits", {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0}},
        {"negative size", {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0}},
    };
    CountingController controller;
    CArray array(&controller, 2, 2);
    Fill(array, 7);
    const Bytes before = Flat(array);
    for (const Case& c : cases) {
        Bytes input = c.bytes;
        unsigned char* cursor = input.data();
        EXPECT_EQ(array.Unflatten(&cursor, static_cast<int64_t>(input.size())), -1) << c.what;
        EXPECT_EQ(cursor, input.data()) << c.what;
        EXPECT_EQ(Flat(array), before) << c.what;
    }
    // Just the array's own storage is live, so the refused reads left none behind.
    EXPECT_EQ(controller.live.size(), 1u);
}

TEST(CArray, GrowsKeepingItsElementsAndShrinksInPlace)
{
    CountingController controller;
    CArray array(&controller, 2, 2);
    Fill(array, 40);
    ASSERT_EQ(array.SetCount(5), 0);
    uint16_t v = 0;
    ASSERT_TRUE(array.GetItem(1, &v));
    EXPECT_EQ(v, 41);
    EXPECT_EQ(controller.live.size(), 1u) << "the old storage was disposed";

    // Shrinking keeps the storage; growing back within it needs no allocation.
    controller.refuse = 1;
    ASSERT_EQ(array.SetCount(1), 0);
    EXPECT_EQ(array.GetCount(), 1);
    ASSERT_TRUE(array.GetItem(0, &v));
    EXPECT_EQ(v, 40);

    // A refused allocation leaves the array as it was.
    controller.refuse = 1;
    EXPECT_EQ(array.SetCount(100), -108);
    EXPECT_EQ(array.GetCount(), 1);

    // Growing while the caller holds a lock hands out the new storage's address.
    controller.refuse = 0;
    ASSERT_NE(array.Lock(), nullptr);
    ASSERT_EQ(array.SetCount(3), 0);
    // The pointer is asked for after SetCount, since an address taken before a growth may no
    // longer be the storage.
    EXPECT_EQ(*static_cast<uint16_t*>(array.GetItemPtr(0)), 40);
    array.Unlock();
    EXPECT_FALSE(array.IsLocked());
}

// An array made without a size takes 4 from the first call; the second changes the count to 5 but
// ignores the 8.
TEST(CArray, ResizeTakesANewElementSizeOnlyWhenEmpty)
{
    CountingController controller;
    CArray array(&controller);
    ASSERT_EQ(array.Resize(3, 4), 0);
    EXPECT_EQ(array.GetItemSize(), 4);
    ASSERT_EQ(array.Resize(5, 8), 0);
    EXPECT_EQ(array.GetItemSize(), 4) << "an array with elements keeps its size";
    EXPECT_EQ(array.GetCount(), 5);
}

TEST(CArray, OffsetsAndItemPointersAtTheEdges)
{
    CountingController controller;
    CArray array(&controller, 3, 4);
    struct Case
    {
        int32_t index;
        int32_t offset;
    };
    // The offset is index x 4, so index 2 gives 8. The index equal to the count is already
    // outside.
    for (const Case c : {Case{-1, -1}, Case{0, 0}, Case{2, 8}, Case{3, -1}}) {
        EXPECT_EQ(array.OffsetOf(c.index), c.offset) << c.index;
    }
    EXPECT_EQ(array.GetItemPtr(0), nullptr) << "not locked";
    auto* base = static_cast<unsigned char*>(array.Lock());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(array.GetItemPtr(2), base + 8);
    EXPECT_EQ(array.GetItemPtr(3), nullptr);
    EXPECT_EQ(array.GetItemPtr(-1), nullptr);
    uint32_t v = 9;
    EXPECT_FALSE(array.SetItem(3, &v));
    // SetItem must work under the caller's lock and leave it held, which the next check confirms.
    EXPECT_TRUE(array.SetItem(2, &v)) << "a locked array is used as it is";
    EXPECT_TRUE(array.IsLocked());
    array.Unlock();
    EXPECT_EQ(array.GetItemPtr(2), nullptr);

    controller.refuseLocks = true;
    EXPECT_FALSE(array.GetItem(0, &v));
    unsigned char header[8 + 12];
    unsigned char* cursor = header;
    // Flatten writes the 8-byte header before it needs the lock, so on failure the cursor has
    // moved past the header but no elements follow.
    EXPECT_EQ(array.Flatten(&cursor), -108);
    EXPECT_EQ(cursor, header + 8) << "the header was written";
}

TEST(CArray, CopiesAndAssignmentsOwnTheirStorage)
{
    CountingController controller;
    CArray source(&controller, 2, 2);
    Fill(source, 3);
    CArray copy(source);
    CArray assigned(&controller, 1, 2);
    assigned = source;
    uint16_t v = 0;
    ASSERT_TRUE(copy.SetItem(0, &v));
    for (CArray* a : {&copy, &assigned}) {
        const unsigned char first = a == &copy ? 0 : 3;
        // The source holds 3 and 4, and the copy's first element was set to 0, so the assigned
        // array must still begin with 3. The element bytes are written low byte first, as on a
        // little-endian host.
        EXPECT_EQ(Flat(*a), (Bytes{0, 0, 0, 2, 0, 0, 0, 2, first, 0, 4, 0}));
    }
    EXPECT_EQ(controller.live.size(), 3u) << "the assigned array gave its old storage back";

    // A locked array is not assigned to.
    assigned.Lock();
    // The temporary has 7 elements, so the count of 2 below shows that nothing was taken from it.
    assigned = CArray(&controller, 7, 2);
    EXPECT_EQ(assigned.GetCount(), 2);
    assigned.Unlock();
}

} // namespace
