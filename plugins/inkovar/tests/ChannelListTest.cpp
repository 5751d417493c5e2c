// The coverage list's entries and their marked view: names into bounded buffers, the
// figures of the entry's own channel, marking every entry at once, and moves.
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CInkovarIF.h"
#include "plugins/inkovar/tests/InkovarTestPlanes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Holds the entries twice: owned keeps them alive, pointers is the vector the marked view works on
// and reorders. Each entry carries its starting position as channel index, so its origin can still
// be told after a move. Must outlive any NVectorMarked built on it.
struct Entries
{
    explicit Entries(int n)
    {
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<CChnlViewItem>());
            owned.back()->SetChannelIndex(i);
            pointers.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<CChnlViewItem>> owned;
    std::vector<CChnlViewItem*> pointers;
};

TEST(ChannelList, MarkAndUnmarkEveryEntryCountChanges)
{
    Entries entries(5);
    NVectorMarked marked(&entries.pointers);
    EXPECT_EQ(marked.Mark(1, CContainerMarked::kSelected), 1);
    EXPECT_EQ(marked.Mark(3, CContainerMarked::kSelected), 1);
    // Mark and Unmark answer how many entries changed, not how many were addressed: two of the
    // five were marked, so 2.
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(marked.IsMarked(i, CContainerMarked::kSelected));
    EXPECT_EQ(marked.Mark(2, CContainerMarked::kSelected), 1);
    // Entry 2 is marked already, so marking all five changes 4.
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, CContainerMarked::kSelected), 4);
    EXPECT_EQ(marked.Mark(5, CContainerMarked::kSelected), 0) << "outside the vector";
    EXPECT_FALSE(marked.IsMarked(-1, CContainerMarked::kSelected));
    // A view built without a vector behaves as an empty one.
    NVectorMarked empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.Unmark(CContainerMarked::kAllEntries, 1), 0);
}

TEST(ChannelList, MoveTakesOutAndPutsIn)
{
    Entries entries(4);
    NVectorMarked marked(&entries.pointers);
    // The target position counts after the entry has been taken out: 0 leaves 1, 2, 3 and goes in
    // at position 2, giving 1, 2, 0, 3. Inserting before the old position 2 would give 1, 0, 2, 3.
    ASSERT_TRUE(marked.MoveItem(0, 2));
    std::vector<int32_t> order;
    for (const CChnlViewItem* entry : entries.pointers)
        order.push_back(entry->GetChannelIndex());
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, 3}));
    // With four entries the last valid target is 3.
    EXPECT_FALSE(marked.MoveItem(0, 4));
    EXPECT_FALSE(marked.MoveItem(-1, 0));
}

TEST(ChannelList, EntryNameAndFigures)
{
    CChnlViewItem entry;
    EXPECT_EQ(entry.GetType(), 0x43686E6Cu);
    ASSERT_TRUE(entry.SetName("Magenta"));
    char small[7] = "keep";
    // A refused call must leave the buffer untouched, with no shortened name in it.
    EXPECT_FALSE(entry.GetName(small, sizeof small)) << "7 bytes and the zero do not fit in 7";
    EXPECT_STREQ(small, "keep");
    char fits[8];
    EXPECT_TRUE(entry.GetName(fits, sizeof fits));
    EXPECT_STREQ(fits, "Magenta");

    // -1 stands for "no figure", both without a counter and with one that has counted nothing, so
    // it cannot be mistaken for a real 0 percent.
    EXPECT_DOUBLE_EQ(entry.GetInkAmount(), -1.0) << "no counter";
    CInkovarIF counter;
    entry.SetCoverageStage(&counter);
    EXPECT_DOUBLE_EQ(entry.GetAreaCoverage(), -1.0) << "nothing counted yet";
    // Two planes of two samples: 255 is no ink and 0 is full ink, so channel 0 has 0 percent and
    // channel 1 has 100.
    std::vector<uint8_t> planes = {255, 255, 0, 0};
    const TImageRect rect = PlanarRect(planes, 2, 1, 2);
    ASSERT_EQ(counter.Accumulate(rect, rect.Bounds), 0);
    // The entry looks its figures up when asked, so a new index shows another channel without a
    // new count.
    entry.SetChannelIndex(1);
    EXPECT_DOUBLE_EQ(entry.GetInkAmount(), 100.0);
    entry.SetChannelIndex(0);
    EXPECT_DOUBLE_EQ(entry.GetInkAmount(), 0.0);
}

} // namespace
