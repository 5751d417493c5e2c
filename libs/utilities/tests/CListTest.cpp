/*
 * Checks a growable list of fixed-size items and the classes built on it: an iterator, a sortable
 * list and a bounded stack. Items are copied in and out by 0-based index; direct pointers are
 * given out while the list is locked, and a locked list refuses to add, remove or shift items.
 * Sorting goes through the virtual Compare and SwapItems, which a test subclass overrides to log
 * and fail swaps. Flattened forms put a header before the raw items, and reading one back replaces
 * the item size and growth block too.
 */
#include "libs/utilities/CList.h"
#include "libs/utilities/CFIFO.h"
#include "libs/utilities/CListIterator.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/CSortableList.h"
#include "libs/utilities/CSortableListOfLongs.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {
class CListTest : public ::testing::Test
{
protected:
    // The lists of the test body are gone by now, so disposals made by their destructors are
    // included.
    void TearDown() override { EXPECT_EQ(controller.badDisposals, 0); }

    // A list of int32 items holding values.
    std::vector<int32_t> Items(const CList& list)
    {
        std::vector<int32_t> items(static_cast<size_t>(list.GetCount()));
        for (int32_t i = 0; i < list.GetCount(); ++i)
            EXPECT_TRUE(list.GetItem(i, &items[static_cast<size_t>(i)]));
        return items;
    }

    TestController controller;
};

// The item size 4 has to match int32_t, since the list treats values as plain bytes. The result of
// AddItems is ignored here; the tests compare contents instead.
CList MakeList(CMemoryController* controller, const std::vector<int32_t>& values)
{
    CList list(controller, 4);
    list.AddItems(values.data(), static_cast<int32_t>(values.size()));
    return list;
}

class IntList : public CSortableList
{
public:
    explicit IntList(CMemoryController* controller) : CSortableList(controller, 4) {}
    // Gets indexes, not values, and returns less than zero when item i sorts first. Subtracting
    // works as long as the difference fits in int32_t; the values sorted with it here lie between
    // -100 and 110.
    int32_t Compare(int32_t i, int32_t j) override
    {
        int32_t a = 0;
        int32_t b = 0;
        GetItem(i, &a);
        GetItem(j, &b);
        return a - b;
    }
    bool SwapItems(int32_t i, int32_t j) override
    {
        // Logged before the outcome is decided, so a refused swap leaves an entry too. The failing
        // sort below counts on that.
        swaps.emplace_back(i, j);
        return failSwaps ? false : CSortableList::SwapItems(i, j);
    }
    std::vector<std::pair<int32_t, int32_t>> swaps;
    bool failSwaps = false;
};
} // namespace

TEST_F(CListTest, ReservationRoundsUpToWholeGrowthBlocks)
{
    // The reservation is (count / growBy + 1) * growBy items, which leaves at least one slot free:
    // 9 items stay within 10 slots, but the tenth asks for 20, so 80 bytes become 160.
    CList list(10, &controller, 8);
    EXPECT_EQ(list.GetAllocatedBytes(), 80u);
    const int64_t item = 7;
    for (int i = 0; i < 9; ++i)
        list.AddItems(&item, 1);
    EXPECT_EQ(list.GetAllocatedBytes(), 80u);
    list.AddItems(&item, 1);
    EXPECT_EQ(list.GetAllocatedBytes(), 160u);
    EXPECT_EQ(list.GetCount(), 10);

    CList exact(100, &controller, 4, 100);
    EXPECT_EQ(exact.GetAllocatedBytes(), 800u); // 200 items for 100

    CList defaults(&controller, 4);
    EXPECT_EQ(defaults.GetGrowBy(), 100);
    EXPECT_EQ(defaults.GetAllocatedBytes(), 400u);
    // 250 / 100 + 1 = 3 blocks, or 300 items of 4 bytes.
    EXPECT_EQ(defaults.Grow(250), 0);
    EXPECT_EQ(defaults.GetAllocatedBytes(), 1200u);
}

TEST_F(CListTest, IndexesAndTheLastItem)
{
    CList list = MakeList(&controller, {10, 20, 30});
    int32_t value = 0;
    // INT_MAX is a special index for the last item. An ordinary index equal to the count, here 3,
    // is refused.
    EXPECT_TRUE(list.GetItem(INT_MAX, &value));
    EXPECT_EQ(value, 30);
    EXPECT_FALSE(list.GetItem(3, &value));
    EXPECT_FALSE(list.GetItem(-1, &value));
    const int32_t v = 99;
    EXPECT_TRUE(list.SetItem(INT_MAX, &v));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{10, 20, 99}));

    // Without items there is no last one, so the special index fails as well.
    CList empty(&controller, 4);
    EXPECT_FALSE(empty.GetItem(INT_MAX, &value));
    EXPECT_FALSE(empty.SetItem(INT_MAX, &v));

    // Pointers only while locked.
    EXPECT_EQ(list.GetItemPtr(0), nullptr);
    ASSERT_NE(list.Lock(), nullptr);
    ASSERT_NE(list.GetItemPtr(INT_MAX), nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(list.GetItemPtr(INT_MAX)), 99);
    EXPECT_EQ(list.GetItemPtr(3), nullptr);
    list.Unlock();
    EXPECT_EQ(list.GetItemPtr(0), nullptr);
}

TEST_F(CListTest, InsertRemoveAndIndexOf)
{
    CList list = MakeList(&controller, {1, 2, 3});
    const int32_t added[2] = {7, 8};
    // The result is the index of the first inserted item, and a position out of range is pulled
    // in: 50 becomes the count 3, and -5 becomes 0. The list goes from 1 2 3 to 1 2 3 7 8, then 7
    // 1 2 3 7 8, then 7 1 8 2 3 7 8.
    EXPECT_EQ(list.InsertItems(50, added, 2), 3); // past the end appends
    EXPECT_EQ(list.InsertItems(-5, added, 1), 0);
    EXPECT_EQ(list.InsertItems(2, added + 1, 1), 2);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7, 1, 8, 2, 3, 7, 8}));
    // A refused insertion gives -1, since 0 is a valid position.
    EXPECT_EQ(list.InsertItems(0, added, 0), -1);
    EXPECT_EQ(list.InsertItems(0, nullptr, 1), -1);
    EXPECT_EQ(list.AddItems(added, 0), -1);

    const int32_t eight = 8;
    EXPECT_EQ(list.IndexOf(&eight), 2);
    // Takes out the first match alone; the 8 at the end stays.
    list.RemoveItem(&eight);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7, 1, 2, 3, 7, 8}));

    list.RemoveItems(INT_MAX, 2); // the last two
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7, 1, 2, 3}));
    list.RemoveItems(4, 1);   // at the end: nothing
    list.RemoveItems(2, 100); // cut to what is there
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7, 1}));
    const int32_t missing = 42;
    EXPECT_EQ(list.IndexOf(&missing), -1);

    CList five = MakeList(&controller, {0, 1, 2, 3, 4});
    // INT_MAX here means the last n items, not a start at the last item: 5 - 2 = 3, so items 3 and
    // 4 go.
    five.RemoveItems(INT_MAX, 2);
    EXPECT_EQ(Items(five), (std::vector<int32_t>{0, 1, 2}));

    // A list of zero-size items takes none.
    CList sizeless(&controller);
    EXPECT_EQ(sizeless.AddItems(added, 1), -1);
}

TEST_F(CListTest, MoveItemsClampsAndRotates)
{
    struct Row
    {
        int32_t from, to, n;
        bool result;
        std::vector<int32_t> expected;
    };
    // The target is the index that the first moved item has afterwards. Source and target are
    // clamped to count - n: with n = 2 a target of 4 becomes 3, and with n = 3 a source of 4
    // becomes 2. Negative indexes and an n above the count are refused and leave the order as it
    // was.
    const Row rows[] = {
        {0, 3, 1, true, {20, 30, 40, 10, 50}},   {3, 0, 1, true, {40, 10, 20, 30, 50}},
        {3, 4, 2, true, {10, 20, 30, 40, 50}}, // target clamped to 3: no work
        {0, 2, 2, true, {30, 40, 10, 20, 50}},   {4, 0, 3, true, {30, 40, 50, 10, 20}}, // source clamped to 2
        {1, 0, 6, false, {10, 20, 30, 40, 50}},                                         // more than the count
        {-1, 0, 1, false, {10, 20, 30, 40, 50}}, {0, -1, 1, false, {10, 20, 30, 40, 50}},
    };
    for (const Row& row : rows) {
        CList list = MakeList(&controller, {10, 20, 30, 40, 50});
        EXPECT_EQ(list.MoveItems(row.from, row.to, row.n), row.result) << row.from << "->" << row.to;
        EXPECT_EQ(Items(list), row.expected) << row.from << "->" << row.to;
    }
}

TEST_F(CListTest, SwapItemsTakesIndexesPastTheEndAsTheLast)
{
    CList list = MakeList(&controller, {1, 2, 3});
    // 99 is taken as the last index, unlike in GetItem, which refuses an index at the count.
    // Swapping an item with itself succeeds.
    EXPECT_TRUE(list.SwapItems(0, 99));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_TRUE(list.SwapItems(1, 1));
    EXPECT_FALSE(list.SwapItems(-1, 1));
}

TEST_F(CListTest, LockRefusesStructuralChanges)
{
    CList list = MakeList(&controller, {1, 2, 3});
    CList other = MakeList(&controller, {9});
    ASSERT_NE(list.Lock(), nullptr);
    ASSERT_NE(list.Lock(), nullptr); // locks nest
    const int32_t four = 4;
    // The refusals show in different ways: -1 from the adding calls, -108 from Grow and false from
    // MoveItems. RemoveItems and the assignment have no result to test, so the unchanged count is
    // the one sign that they did nothing.
    EXPECT_EQ(list.AddItems(&four, 1), -1);
    EXPECT_EQ(list.InsertItems(0, &four, 1), -1);
    EXPECT_EQ(list.Grow(500), -108);
    list.RemoveItems(0, 1);
    EXPECT_FALSE(list.MoveItems(0, 2, 1));
    list = other;
    EXPECT_EQ(list.GetCount(), 3);
    // Reading, writing and swapping items stays possible.
    EXPECT_TRUE(list.SetItem(0, &four));
    // Neither call changes the number of items or where the slots lie: 1 2 3 becomes 4 2 3 by the
    // write and 3 2 4 by the swap.
    EXPECT_TRUE(list.SwapItems(0, 2));
    list.Unlock();
    EXPECT_TRUE(list.IsLocked());
    list.Unlock();
    EXPECT_FALSE(list.IsLocked());
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 2, 4}));
    list.Unlock(); // an unbalanced unlock is ignored
    EXPECT_FALSE(list.IsLocked());
    // The append shows that the extra Unlock did no harm: the list accepts changes and returns
    // index 3.
    EXPECT_EQ(list.AddItems(&four, 1), 3);
}

TEST_F(CListTest, OutOfMemoryKeepsTheItems)
{
    // A growth block of 2 gives 8 bytes for the first item. Three items would need 3 / 2 + 1 = 2
    // blocks, so the second AddItems has to ask the controller and meets the refusal.
    CList list(2, &controller, 4);
    const int32_t values[2] = {5, 6};
    list.AddItems(values, 1);
    controller.failNext = 1;
    EXPECT_EQ(list.AddItems(values, 2), -1); // needs a larger block
    EXPECT_EQ(Items(list), (std::vector<int32_t>{5}));
    controller.failNext = 1;
    EXPECT_EQ(list.Grow(10), -108);
    controller.failNext = 1;
    // A constructor has no result to return, so a refused first block shows as 0 allocated bytes.
    // Lock then gives null without taking a lock, and no Unlock is due.
    CList none(&controller, 4);
    EXPECT_EQ(none.GetAllocatedBytes(), 0u);
    EXPECT_EQ(none.Lock(), nullptr);
    EXPECT_FALSE(none.IsLocked());
    EXPECT_EQ(none.AddItems(values, 2), 0); // a later reservation succeeds

    // A controller that allocates nothing leaves the list without storage.
    CMemoryController nothing;
    CList bare(&nothing, 4);
    EXPECT_EQ(bare.AddItems(values, 1), -1);
    // No error was recorded although nothing was allocated, so the list must judge by the missing
    // block and not by the error code.
    EXPECT_EQ(nothing.GetLastError(), 0);
}

// A controller may refuse a block without recording an error; the list must
// still see the refusal rather than write past its old block.
TEST_F(CListTest, RefusalWithoutAnErrorCodeIsStillAFailure)
{
    CList list(2, &controller, 4);
    const int32_t values[3] = {5, 6, 7};
    list.AddItems(values, 1);
    controller.failQuietly = true;
    controller.failNext = 1;
    EXPECT_EQ(list.AddItems(values, 3), -1);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{5}));
    controller.failNext = 1;
    EXPECT_EQ(list.Grow(10), -108);
    // Still the first block, 2 items of 4 bytes; neither refused request has changed it.
    EXPECT_EQ(list.GetAllocatedBytes(), 8u);
}

TEST_F(CListTest, AssignmentCopyAndEquality)
{
    CList a = MakeList(&controller, {1, 2, 3});
    CList b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(Items(b), (std::vector<int32_t>{1, 2, 3}));
    const int32_t nine = 9;
    // The copy has items of its own, so this write leaves the source as it was and makes the two
    // unequal.
    b.SetItem(1, &nine);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a.IsEqual(b));
    CList c(&controller, 8);
    CList d(&controller, 4);
    EXPECT_FALSE(c == d); // item sizes differ
    CList e(&controller, 4);
    EXPECT_TRUE(d == e);
    // After a Reset one growth block is reserved, 100 items of 4 bytes, just as after
    // construction.
    EXPECT_EQ(d.Reset(), 0);
    EXPECT_EQ(d.GetAllocatedBytes(), 400u);
}

TEST_F(CListTest, FlattenTwoItemsExactBytes)
{
    CList list = MakeList(&controller, {1, 2});
    ASSERT_EQ(list.GetFlattenedSize(), 20);
    EXPECT_EQ(list.GetFlattenedHeaderSize(), 12);
    unsigned char buffer[20] = {};
    int32_t written = 0;
    EXPECT_EQ(list.Flatten(buffer, &written), 0);
    EXPECT_EQ(written, 20);
    // Three big-endian integers, the count 2, item size 4 and growth block 100, come before the
    // items, which are copied as they lie in memory.
    const unsigned char expected[20] = {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0x64, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 20), 0);

    // Starts with a different item size and growth block, so the checks below show that both are
    // taken from the header.
    CList back(7, &controller, 16);
    int32_t read = 0;
    EXPECT_EQ(back.Unflatten(buffer, &read), 0);
    EXPECT_EQ(read, 20);
    EXPECT_EQ(back.GetItemSize(), 4);
    EXPECT_EQ(back.GetGrowBy(), 100);
    EXPECT_TRUE(back == list);
}

TEST_F(CListTest, UnflattenRefusesHostileHeaders)
{
    struct Row
    {
        const char* label;
        int32_t count, itemSize, growBy;
    };
    // Several rows sit just past a limit: 0x20000000 items of 4 bytes are 0x80000000 bytes,
    // 0x10000 times 0x10001 is 0x100010000 and would look like 65536 in 32 bits, and 0x7FFFFFF0
    // rounded up by a block of 0x10 gives 0x80000000.
    const Row rows[] = {
        {"negative count", -1, 4, 10},
        {"negative item size", 2, -4, 10},
        {"growth block 0", 2, 4, 0},
        {"negative growth block", 2, 4, -3},
        {"items of size 0", 5, 0, 10},
        {"2 GiB of items", 0x20000000, 4, 1},
        {"product wraps in 32 bits", 0x10000, 0x10001, 1},
        {"reservation rounds past 2 GiB", 0x7FFFFFF0, 1, 0x10},
    };
    for (const Row& row : rows) {
        // Nothing follows the header in this array, so the refusal has to come from its three
        // numbers, before an item is read.
        unsigned char header[12];
        unsigned char* cursor = header;
        CSerializer(&cursor).WriteInt32(row.count).WriteInt32(row.itemSize).WriteInt32(row.growBy);
        CList list = MakeList(&controller, {1, 2, 3});
        int32_t read = 0;
        EXPECT_EQ(list.Unflatten(header, &read), -108) << row.label;
        // The 12 header bytes count as read even though they were refused. The old items are gone
        // too, and no storage is left.
        EXPECT_EQ(read, 12) << row.label;
        EXPECT_EQ(list.GetCount(), 0) << row.label;
        EXPECT_EQ(list.GetAllocatedBytes(), 0u) << row.label;
    }
    // A header may ask for any growth block: only its items are reserved, with a length
    // or without one.
    struct Plain
    {
        int32_t count, growBy;
    };
    // Rounding up to these growth blocks would take almost 2 GiB for no items and 1 GiB for two.
    // Reserving just the items takes 0 and 8 bytes.
    for (const Plain& plain : {Plain{0, 0x1FFFFFFF}, Plain{2, 0x10000000}}) {
        unsigned char bytes[20] = {};
        unsigned char* cursor = bytes;
        CSerializer(&cursor).WriteInt32(plain.count).WriteInt32(4).WriteInt32(plain.growBy);
        for (const bool withLength : {false, true}) {
            CList list = MakeList(&controller, {1, 2, 3});
            int32_t read = 0;
            EXPECT_EQ(withLength ? list.Unflatten(bytes, 20, &read) : list.Unflatten(bytes, &read), 0);
            EXPECT_EQ(read, 12 + 4 * plain.count);
            EXPECT_EQ(list.GetCount(), plain.count);
            EXPECT_EQ(list.GetAllocatedBytes(), 4u * plain.count) << plain.growBy << " " << withLength;
        }
    }
}

TEST_F(CListTest, IteratorWalksBothWays)
{
    CList empty(&controller, 4);
    // A start of -1 stands before the first item, for walking forward, and -2 behind the last, for
    // walking back.
    CListIterator forwardEmpty(empty, -1);
    empty.Lock();
    EXPECT_EQ(forwardEmpty.NextPtr(), nullptr);
    empty.Unlock();

    CList list = MakeList(&controller, {10, 11, 12});
    CListIterator backward(list, -2);
    list.Lock();
    std::vector<int32_t> seen;
    // The pointer forms count on the caller's lock, and null ends the walk. Asking once more after
    // the end gives null again instead of wrapping round.
    while (void* p = backward.PreviousPtr())
        seen.push_back(*static_cast<int32_t*>(p));
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 11, 10}));
    EXPECT_EQ(backward.PreviousPtr(), nullptr);

    CListIterator forward(list, -1);
    seen.clear();
    while (void* p = forward.NextPtr())
        seen.push_back(*static_cast<int32_t*>(p));
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 12}));
    list.Unlock();

    // The copying forms lock for themselves.
    CListIterator copying(list, 1);
    int32_t value = 0;
    EXPECT_TRUE(copying.GetCurrent(&value));
    EXPECT_EQ(value, 11);
    EXPECT_TRUE(copying.Next(&value));
    EXPECT_EQ(value, 12);
    // The failed step still moves the position behind the last item, so Previous then returns 12
    // and not 11.
    EXPECT_FALSE(copying.Next(&value));
    EXPECT_TRUE(copying.Previous(&value));
    EXPECT_EQ(value, 12);

    // Clean-up after an exception in the loop.
    list.Lock();
    // Releases the lock on the list that the iterator belongs to. The second call finds no lock
    // and changes nothing.
    CListReleaseLock(copying);
    EXPECT_FALSE(list.IsLocked());
    CListReleaseLock(copying);
    EXPECT_FALSE(list.IsLocked());
}

TEST_F(CListTest, ExchangeSort)
{
    IntList list(&controller);
    const int32_t values[3] = {3, 1, 2};
    list.AddItems(values, 3);
    EXPECT_EQ(list.Sort(), 0);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3}));
    // Two swaps are enough: (0, 1) turns 3 1 2 into 1 3 2, and (1, 2) turns that into 1 2 3.
    EXPECT_EQ(list.swaps, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));

    IntList many(&controller);
    std::vector<int32_t> input;
    // 211 is prime and does not divide 7919, so the 200 values are distinct and come in scrambled
    // order. They also exceed the default growth block of 100.
    for (int32_t i = 0; i < 200; ++i)
        input.push_back((i * 7919) % 211 - 100);
    many.AddItems(input.data(), static_cast<int32_t>(input.size()));
    EXPECT_EQ(many.Sort(), 0);
    std::vector<int32_t> sorted = input;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Items(many), sorted);

    IntList failing(&controller);
    failing.AddItems(values, 3);
    failing.failSwaps = true;
    // The first two items, 3 and 1, are already out of order, so the first swap is tried and
    // refused, and Sort reports that as -108.
    EXPECT_EQ(failing.Sort(), -108);
    EXPECT_EQ(failing.swaps.size(), 1u); // stops at the first failed swap

    IntList one(&controller);
    one.AddItems(values, 1);
    EXPECT_EQ(one.Sort(), 0);
}

TEST_F(CListTest, ListOfLongsSortsTheExtremesInOrder)
{
    // Subtracting would overflow for these pairs and put them the wrong way round.
    CSortableListOfLongs list(&controller);
    // Values next to both extremes and the equal fives are mixed in, so close and equal pairs are
    // compared as well as far ones.
    const int32_t values[] = {INT32_MAX, 0, INT32_MIN, -1, INT32_MAX - 1, INT32_MIN + 1, 5, 5};
    list.AddItems(values, 8);
    EXPECT_EQ(list.Sort(), 0);
    EXPECT_EQ(Items(list),
              (std::vector<int32_t>{INT32_MIN, INT32_MIN + 1, -1, 0, 5, 5, INT32_MAX - 1, INT32_MAX}));
    EXPECT_EQ(list.GetItemSize(), 4);
    EXPECT_EQ(list.Compare(0, 0), 0);
}

TEST_F(CListTest, FIFOIsABoundedStack)
{
    // Push puts an item at index 0 and Pop takes it from there, so the newest comes out first. At
    // the limit of 2 the item at the other end is dropped and handed back: 2 1 becomes 3 2, with 1
    // dropped.
    CFIFO fifo(&controller, 4, 2);
    EXPECT_EQ(fifo.GetMaxCount(), 2);
    // Keeps its -1 as long as nothing has to be dropped.
    int32_t dropped = -1;
    for (int32_t v : {1, 2})
        EXPECT_EQ(fifo.Push(&v, &dropped), 0);
    EXPECT_EQ(dropped, -1);
    const int32_t three = 3;
    EXPECT_EQ(fifo.Push(&three, &dropped), 0);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(Items(fifo), (std::vector<int32_t>{3, 2}));
    int32_t top = 0;
    EXPECT_TRUE(fifo.Pop(&top));
    EXPECT_EQ(top, 3);
    EXPECT_TRUE(fifo.Pop(&top));
    EXPECT_EQ(top, 2);
    EXPECT_FALSE(fifo.Pop(&top));

    CFIFO unbounded(&controller, 4);
    // -1 stands for no limit, so the 300 pushes below drop nothing.
    EXPECT_EQ(unbounded.GetMaxCount(), -1);
    for (int32_t v = 0; v < 300; ++v)
        unbounded.Push(&v, nullptr);
    EXPECT_EQ(unbounded.GetCount(), 300);

    fifo.Lock();
    // The stack is empty by now, so it is the lock and not the limit that refuses the item.
    EXPECT_EQ(fifo.Push(&three, nullptr), -108);
    fifo.Unlock();
}

TEST_F(CListTest, FIFOFlattensItsLimitInFront)
{
    CFIFO fifo(&controller, 4, 5);
    const int32_t seven = 7;
    fifo.Push(&seven, nullptr);
    // 4 bytes of limit, 12 of list header and one item of 4 bytes.
    ASSERT_EQ(fifo.GetFlattenedSize(), 20);
    EXPECT_EQ(fifo.GetFlattenedHeaderSize(), 16);
    unsigned char buffer[20] = {};
    EXPECT_EQ(fifo.Flatten(buffer), 0);
    // The limit 5 is little-endian, in contrast to the big-endian list header behind it.
    const unsigned char expected[20] = {5, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0x64, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 20), 0);

    CFIFO back(&controller, 4);
    EXPECT_EQ(back.Unflatten(buffer), 0);
    // This stack was made without a limit, so the 5 must come from the bytes.
    EXPECT_EQ(back.GetMaxCount(), 5);
    EXPECT_EQ(Items(back), (std::vector<int32_t>{7}));

    // The two-argument forms are the plain list form.
    int32_t written = 0;
    // This form leaves out the limit and writes 12 + 4 = 16 bytes. Data has to be read back with
    // the form that wrote it, because the first 4 bytes are the limit in one and the count in the
    // other.
    EXPECT_EQ(fifo.Flatten(buffer, &written), 0);
    EXPECT_EQ(written, 16);

    CFIFO copy(fifo);
    // Copying and assignment carry the limit along with the items.
    EXPECT_EQ(copy.GetMaxCount(), 5);
    CFIFO assigned(&controller, 4);
    assigned = fifo;
    EXPECT_EQ(assigned.GetMaxCount(), 5);
    EXPECT_EQ(Items(assigned), (std::vector<int32_t>{7}));
}
