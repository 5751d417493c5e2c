/*
 * Checks marking over the items of an NColoration in two forms. NColorationMarked keeps its marks
 * in the items' user tags, so two adapters on one coloration see the same marks, while
 * NColorationCommonMarked keeps an array of its own. Fill builds the numbered items that the tests
 * mark, move or hide, and Names reads their order back. Undo is handed to an installed provider,
 * which the test has to take out again.
 */
#include "framework/extensions/ColorationUndoHook.h"
#include "framework/extensions/NColorationMarked.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A coloration of `count` items with "ID" 0.. and channel numbers 0..; with an extra
// item (channel -2) first when asked.
void Fill(NColoration& coloration, int count, bool extra = false)
{
    // With an extra item the names run one ahead of the channel numbers: Fill(c, 3, true) gives
    // ch0 on channel -2, ch1 on 0, ch2 on 1 and ch3 on 2.
    for (int i = 0; i < count + (extra ? 1 : 0); ++i) {
        auto* item = new NColorationItem(0, nullptr);
        const bool isExtra = extra && i == 0;
        item->SetInt("ChannelNo", isExtra ? -2 : i - (extra ? 1 : 0));
        item->SetString("ChannelName", NString("ch" + std::to_string(i)));
        coloration.AddItem(item, false);
        item->SetInt("ID", i);
    }
}

std::vector<std::string> Names(const NColoration& coloration)
{
    std::vector<std::string> names;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NString name;
        (*it)->GetString("ChannelName", name);
        names.push_back(name.GetStdString());
    }
    return names;
}

TEST(ColorationMarked, MarkAndUnmarkCountOnlyTheItemsTheyChange)
{
    NColoration coloration(0, nullptr);
    Fill(coloration, 5);
    NColorationMarked marked(&coloration);
    EXPECT_EQ(marked.Mark(3, 2), 1);
    // Item 3 already has the mark, so four of the five change, and the repeated pass changes none.
    EXPECT_EQ(marked.Mark(NColorationMarked::kAllEntries, 2), 4);
    EXPECT_EQ(marked.Mark(NColorationMarked::kAllEntries, 2), 0);
    EXPECT_EQ(marked.CountMarked(2), 5);
    EXPECT_EQ(marked.Mark(2, 1), 1);
    EXPECT_EQ(marked.Mark(2, 1), 1) << "a single index answers 1 when already marked";
    EXPECT_EQ(marked.CountMarked(1), 1);
    EXPECT_EQ(marked.Unmark(NColorationMarked::kAllEntries, 1), 1);
    // Mask 3 covers bits 1 and 2. Bit 1 is already gone from the items, so losing one bit of the
    // mask is enough for an item to count.
    EXPECT_EQ(marked.Unmark(NColorationMarked::kAllEntries, 3), 5);
    EXPECT_EQ(marked.Mark(9, 1), 0);
    EXPECT_FALSE(marked.IsMarked(9, 1));

    NColorationMarked none(nullptr);
    EXPECT_EQ(none.Mark(NColorationMarked::kAllEntries, 1), 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(none.IsMarked(0, 1));
    EXPECT_EQ(none.Undo(), 1);
}

// The coloration's flags choose which tag bit means switched off: 0x10 takes 256, 0x20 takes 512
// and no flag takes 4. Tag 256 under 0x20 therefore leaves the item on.
TEST(ColorationMarked, SwitchedOffMarkFollowsTheColorationFlags)
{
    struct Case
    {
        int32_t flags;
        int32_t tag;
        bool expected;
    };
    const Case cases[] = {
        {0x10, 256, true},  {0x10, 4, false}, {0x10, 512, false}, {0x20, 512, true},
        {0x20, 256, false}, {0x00, 4, true},  {0x00, 256, false},
    };
    for (const Case& c : cases) {
        NColoration coloration(c.flags, nullptr);
        Fill(coloration, 2);
        coloration.GetItemAt(1)->SetUserTag(c.tag);
        NColorationMarked marked(&coloration);
        EXPECT_EQ(marked.IsMarked(1, NColorationMarked::kSwitchedOff), c.expected) << c.flags << " " << c.tag;
    }
}

TEST(ColorationMarked, TagMarksAreSharedAndArrayMarksAreNot)
{
    CNewDataController memory;
    NColoration coloration(0, nullptr);
    Fill(coloration, 3);
    NColorationMarked a(&coloration);
    NColorationMarked b(&coloration);
    a.Mark(1, 2);
    EXPECT_TRUE(b.IsMarked(1, 2));

    NColorationCommonMarked c(&memory, &coloration);
    NColorationCommonMarked d(&memory, &coloration);
    EXPECT_FALSE(c.IsMarked(1, 2)) << "the array does not read item tags";
    EXPECT_EQ(c.Mark(0, 1), 1);
    EXPECT_TRUE(c.IsMarked(0, 1));
    EXPECT_FALSE(d.IsMarked(0, 1));
    EXPECT_EQ(coloration.GetItemAt(0)->GetUserTag(), 0);
    EXPECT_EQ(c.Mark(7, 1), 0) << "beyond the array";

    // New items get zero words when the array grows.
    EXPECT_EQ(c.Mark(NColorationMarked::kAllEntries, 2), 3);
    // The array has three words here, and the next Mark over all entries grows it to five. The
    // first three items already have bit 2, so two change.
    auto* item = new NColorationItem(0, nullptr);
    coloration.AddItem(item, false);
    auto* another = new NColorationItem(0, nullptr);
    coloration.AddItem(another, false);
    EXPECT_EQ(c.Mark(NColorationMarked::kAllEntries, 2), 2);
    EXPECT_EQ(c.GetMarks().GetCount(), 5);
    EXPECT_TRUE(c.IsMarked(4, 2));
    EXPECT_FALSE(c.IsMarked(4, 1));
    EXPECT_EQ(c.Unmark(NColorationMarked::kAllEntries, 1), 1);

    NColoration empty(0, nullptr);
    NColorationCommonMarked e(&memory, &empty);
    // An empty coloration still gets an array of one word, so the array's count is not the item
    // count; marking all entries changes nothing.
    EXPECT_EQ(e.GetMarks().GetCount(), 1);
    EXPECT_EQ(e.Mark(NColorationMarked::kAllEntries, 1), 0);
}

// The second index is the position the item ends at: 0 to 3 puts ch0 last, and 1 to 2 swaps two
// neighbours. IDs are renumbered from 0 to match the new order, and a target past the end is
// refused with false.
TEST(ColorationMarked, MoveItemReordersByID)
{
    struct Case
    {
        int32_t from, to;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 3, {"ch1", "ch2", "ch3", "ch0"}},
        {3, 0, {"ch3", "ch0", "ch1", "ch2"}},
        {1, 2, {"ch0", "ch2", "ch1", "ch3"}},
    };
    for (const Case& c : cases) {
        NColoration coloration(0, nullptr);
        Fill(coloration, 4);
        NColorationMarked marked(&coloration);
        EXPECT_TRUE(marked.MoveItem(c.from, c.to));
        EXPECT_EQ(Names(coloration), c.order) << c.from << "->" << c.to;
        int expectedID = 0;
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
            int id = -1;
            (*it)->GetInt("ID", id);
            EXPECT_EQ(id, expectedID++);
        }
    }
    NColoration coloration(0, nullptr);
    Fill(coloration, 2);
    EXPECT_FALSE(NColorationMarked(&coloration).MoveItem(0, 5));
}

TEST(ColorationMarked, HiddenExtraItemsShiftIndexesAndShowInTheState)
{
    NColorations set(0);
    auto* coloration = new NColoration(0, &set);
    Fill(*coloration, 3, true);
    set.AddColoration(coloration, false);
    NColorationMarked marked(coloration);
    marked.SetUserValue(5);
    EXPECT_EQ(marked.GetUserValue(), 5);
    EXPECT_EQ(marked.GetCount(), 4);

    set.SetHideExtraItems(true);
    // The value read back carries the hiding flag on top of the 5, so it cannot be compared
    // directly with what was set.
    EXPECT_EQ(marked.GetUserValue(), 5 | NColorationMarked::kHidesExtraItems);
    EXPECT_EQ(marked.GetCount(), 3);
    // Index 0 now means the first visible item, ch1, which is stored behind the extra item; the
    // extra item's tag stays 0. A pass over all entries still reaches the hidden item and so
    // counts 4 against GetCount's 3.
    marked.Mark(0, 1);
    NString name;
    coloration->GetItemAt(0)->GetString("ChannelName", name);
    EXPECT_EQ(name.GetStdString(), "ch1");
    EXPECT_EQ(coloration->FindExtraItem()->GetUserTag(), 0);
    // All items include the hidden extra item.
    EXPECT_EQ(marked.Mark(NColorationMarked::kAllEntries, 2), 4);
}

TEST(ColorationMarked, UndoGoesToTheInstalledProvider)
{
    // Redo is left to the base class, whose answer is 1. In the overrides the comma expression
    // stores c and then returns 0.
    struct Recorder : ColorationUndoProvider
    {
        int16_t RecordStep(NColoration* c, bool) override { return seen = c, 0; }
        int16_t Undo(NColoration* c) override { return seen = c, 0; }
        NColoration* seen = nullptr;
    };
    NColoration coloration(0, nullptr);
    NColorationMarked marked(&coloration);
    EXPECT_EQ(marked.SaveUndoState(true), 1) << "nothing installed";
    Recorder recorder;
    InstallColorationUndoProvider(&recorder);
    EXPECT_EQ(marked.SaveUndoState(true), 0);
    EXPECT_EQ(marked.Undo(), 0);
    EXPECT_EQ(recorder.seen, &coloration);
    EXPECT_EQ(marked.Redo(), 1) << "the provider's default";
    // recorder is a local, so its pointer has to be withdrawn before the test ends, or a later
    // undo call could reach a dead object. marked was made before the installation and still
    // follows both changes, so the provider is looked up at the time of the call.
    InstallColorationUndoProvider(nullptr);
    EXPECT_EQ(marked.Undo(), 1);
}

} // namespace
