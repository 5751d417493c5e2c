// The coloration set as the list's marked container: marks, moves, and the drags and
// drops that address one item of a row through a layout element's name.

#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/TransferEntries.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/NColorationsMarked.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Element(const std::string& name)
{
    std::vector<unsigned char> text(1, static_cast<unsigned char>(name.size()));
    text.insert(text.end(), name.begin(), name.end());
    return text;
}

class ColorationsMarked : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"}) {
            auto* coloration = new NColoration(0, &set);
            coloration->SetString("Name", NString(name));
            coloration->AddItem(new NColorationItem(), false);
            coloration->AddItem(new NColorationItem(), false);
            set.AddColoration(coloration, false);
        }
    }
    std::string Order() const
    {
        std::string out;
        for (int32_t i = 0; i < static_cast<int32_t>(set.GetColorationCount()); ++i) {
            NString name;
            set.GetColorationAt(i)->GetString("Name", name);
            out += name.GetStdString(NString::kEncodingUTF8);
        }
        return out;
    }
    NColorationItem* Item(int32_t row, int32_t item) const
    {
        return set.GetColorationAt(row)->GetItemAt(item);
    }

    NColorations set;
    CNewDataController controller;
    std::vector<std::string> drops;
    ColorationItemDragServices services{
        [](const NColorationItem&) {
            return std::vector<uint8_t>{1, 2, 3};
        },
        [this](NColorationItem& target, CDataContainer&, int32_t flags, NColorationItem* dragged) -> int16_t {
            drops.push_back(std::to_string(flags) + (dragged ? " with item" : " without item") +
                            (&target == Item(1, 1) ? " on B1" : ""));
            return 7;
        }};
};

TEST_F(ColorationsMarked, MarksCountOnlyTheRowsTheyChange)
{
    NColorationsMarked marked(&set);
    EXPECT_EQ(marked.GetCount(), 3);
    EXPECT_EQ(marked.Mark(1, 1), 1);
    EXPECT_EQ(marked.Mark(1, 1), 1) << "one row answers 1 also when it was marked";
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 1), 2);
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 1), 0);
    EXPECT_EQ(marked.Mark(0, 2), 1);
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 3), 0) << "every row shares a bit of the mask";
    EXPECT_TRUE(marked.IsMarked(0, 2));
    EXPECT_FALSE(marked.IsMarked(2, 2));
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, 2), 1);
    EXPECT_EQ(marked.Unmark(2, 1), 1);
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, 1), 2);
    EXPECT_EQ(marked.CountMarked(3), 0);
    EXPECT_EQ(marked.Mark(3, 1), 0);
    EXPECT_FALSE(marked.IsMarked(-1, 1));

    NColorationsMarked none(nullptr);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.Mark(CContainerMarked::kAllEntries, 1), 0);
    EXPECT_EQ(none.Mark(0, 1), 0);
    EXPECT_FALSE(none.IsMarked(0, 1));
    EXPECT_FALSE(none.MoveItem(0, 0));
    EXPECT_EQ(marked.Undo(), 1);
    EXPECT_EQ(marked.Redo(), 1);
    EXPECT_EQ(marked.Lock(), &set);
}

TEST_F(ColorationsMarked, MovesOnlyBetweenExistingRows)
{
    NColorationsMarked marked(&set);
    const struct
    {
        int32_t from, to;
        bool moved;
        const char* order;
    } moves[] = {{0, 2, true, "BCA"},  {2, 0, true, "CAB"},   {1, 1, true, "ABC"},  {3, 0, false, "ABC"},
                 {0, 3, false, "ABC"}, {-1, 0, false, "ABC"}, {0, -1, false, "ABC"}};
    for (const auto& m : moves) {
        EXPECT_EQ(marked.MoveItem(m.from, m.to), m.moved) << m.from << " to " << m.to;
        EXPECT_EQ(Order(), m.order) << m.from << " to " << m.to;
        if (m.moved) {
            ASSERT_TRUE(marked.MoveItem(m.to, m.from)); // back to the first order
        }
    }
}

TEST_F(ColorationsMarked, DragsNameOneItemOfTheRow)
{
    NColorationsMarked marked(&set, services);
    const struct
    {
        const char* element;
        int32_t flags;
        int32_t items, blocks;
    } drags[] = {{"__CLR_ITM_1_Swatch", 0, 1, 1}, {"__CLR_ITM_1_Swatch", 0x80, 1, 0},
                 {"__CLR_ITM_2_Swatch", 0, 0, 0}, {"__DOC_ITM_1_Swatch", 0, 0, 0},
                 {"__CLR_Name", 0, 0, 0},         {"CLR_ITM_1_Swatch", 0, 0, 0}};
    for (const auto& d : drags) {
        CDataContainer drag(&controller);
        const auto element = Element(d.element);
        EXPECT_EQ(marked.AddDragData(1, drag, d.flags, element.data()), 0) << d.element;
        EXPECT_EQ(drag.CountRecords(kColorationItemFlavor, 0), d.items) << d.element;
        EXPECT_EQ(drag.CountRecords(kColorationLibraryFlavor, 0), d.blocks) << d.element;
        if (d.items) {
            EXPECT_EQ(NColorationsMarked::DraggedItem(drag), Item(1, 1));
            EXPECT_GT(drag.FindRecordByName(kColorationItemFlavor, 0, "Swatch"), 0)
                << "named by the remainder";
        }
    }
    CDataContainer drag(&controller);
    EXPECT_EQ(marked.AddDragData(1, drag, 0, nullptr), 0);
    EXPECT_EQ(marked.AddDragData(5, drag, 0, Element("__CLR_ITM_0_x").data()), 0);
    EXPECT_TRUE(drag.IsEmpty());
}

TEST_F(ColorationsMarked, DropsGoToUnlockedItemsWithLiveAddressesOnly)
{
    NColorationsMarked marked(&set, services);
    const auto target = Element("__CLR_ITM_1_Swatch");

    CDataContainer fromHere(&controller);
    ASSERT_EQ(marked.AddDragData(0, fromHere, 0x80, Element("__CLR_ITM_0_x").data()), 0);
    EXPECT_EQ(marked.ReceiveDrop(1, fromHere, 3, target.data()), 7);

    CDataContainer plain(&controller);
    EXPECT_EQ(marked.ReceiveDrop(1, plain, 0, target.data()), 7);
    EXPECT_EQ(drops, (std::vector<std::string>{"3 with item on B1", "0 without item on B1"}));

    // Addresses this process never handed out, or of an item gone since, are refused.
    const NColorationItem* live = Item(2, 0);
    const uint64_t forged[] = {0, 0x4141414141414141ull, reinterpret_cast<uintptr_t>(live)};
    for (const uint64_t address : forged) {
        CDataContainer drag(&controller);
        drag.AddRecord(kColorationItemFlavor, 0, "x", &address, sizeof address);
        EXPECT_EQ(marked.ReceiveDrop(1, drag, 0, target.data()), 0) << std::hex << address;
    }
    CDataContainer shortRecord(&controller);
    const uint32_t four = 1;
    shortRecord.AddRecord(kColorationItemFlavor, 0, "x", &four, sizeof four);
    EXPECT_EQ(marked.ReceiveDrop(1, shortRecord, 0, target.data()), 0);

    CDataContainer stale(&controller);
    ASSERT_EQ(marked.AddDragData(2, stale, 0x80, Element("__CLR_ITM_1_x").data()), 0);
    set.GetColorationAt(2)->RemoveItemAt(1);
    EXPECT_EQ(marked.ReceiveDrop(1, stale, 0, target.data()), 0);

    // The address of a dragged item names it only with the serial beside it, and an item
    // made at that address since is another item.
    CDataContainer addressOnly(&controller);
    ASSERT_EQ(marked.AddDragData(2, addressOnly, 0x80, Element("__CLR_ITM_0_x").data()), 0);
    ASSERT_EQ(addressOnly.RemoveRecord(transfer::kSourceSerialTag, 0, 1), 0);
    EXPECT_EQ(marked.ReceiveDrop(1, addressOnly, 0, target.data()), 0);
    CDataContainer remade(&controller);
    ASSERT_EQ(marked.AddDragData(2, remade, 0x80, Element("__CLR_ITM_0_x").data()), 0);
    EXPECT_EQ(NColorationsMarked::DraggedItem(remade), Item(2, 0));
    NColorationItem* gone = Item(2, 0);
    gone->~NColorationItem();
    new (gone) NColorationItem();
    EXPECT_EQ(marked.ReceiveDrop(1, remade, 0, target.data()), 0);

    // A locked target refuses whatever comes; names of another scope or without the
    // item prefix address no item.
    for (const char* word : {"Y", "yes", "1"}) {
        Item(1, 1)->SetString("LockEdit", NString(word));
        EXPECT_EQ(marked.ReceiveDrop(1, plain, 0, target.data()), 0) << word;
    }
    Item(1, 1)->SetString("LockEdit", NString("N"));
    EXPECT_EQ(marked.ReceiveDrop(1, plain, 0, target.data()), 7);
    for (const char* element : {"__DOC_ITM_1_Swatch", "__CLR_Swatch", "__CLR_ITM_9_Swatch", "Swatch"})
        EXPECT_EQ(marked.ReceiveDrop(1, plain, 0, Element(element).data()), 0) << element;
    EXPECT_EQ(drops.size(), 3u);
    EXPECT_FALSE(marked.CanAcceptDrop(1, plain, 0));
}

// The list's services are the framework's: a row drag carries the item's colour-library
// block, and a drop applies the dragged item to an unlocked channel only.
TEST_F(ColorationsMarked, TheTransferServicesCarryLibraryDataAndApplyDrops)
{
    NColorationsMarked marked(&set, ColorationItemTransferServices());
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    Item(0, 0)->SetString("Name", NString("Rojo"));
    SetColorationItemColorBytes(*Item(0, 0), red, 0, {}, false, false);
    for (int32_t row : {1, 2})
        SetColorationItemColorBytes(*Item(row, 1), blue, 0, {}, false, false);
    Item(2, 1)->SetString("LockEdit", NString("Y"));

    CDataContainer drag(&controller);
    ASSERT_EQ(marked.AddDragData(0, drag, 0, Element("__CLR_ITM_0_Swatch").data()), 0);
    EXPECT_GT(drag.FindRecordByName(kColorationLibraryFlavor, 0, "ColorLibData"), 0);
    EXPECT_EQ(NColorationsMarked::DraggedItem(drag), Item(0, 0));

    const auto colour = [this](int32_t row, int32_t item) {
        uint8_t bytes[4] = {};
        int16_t mode = -1;
        std::string profile;
        bool inks = false;
        GetColorationItemColorBytes(set.GetColorationAt(row), *Item(row, item), bytes, mode, profile, inks,
                                    false);
        return std::vector<int>{mode, bytes[0], bytes[1], bytes[2]};
    };
    const auto target = Element("__CLR_ITM_1_Swatch");
    EXPECT_EQ(marked.ReceiveDrop(1, drag, 0, target.data()), 0);
    EXPECT_EQ(colour(1, 1), (std::vector<int>{0, 255, 0, 0})) << "the unlocked channel takes the drag";
    EXPECT_EQ(marked.ReceiveDrop(2, drag, 0, target.data()), 0);
    EXPECT_EQ(colour(2, 1), (std::vector<int>{0, 0, 0, 255})) << "the locked channel stays";
}

} // namespace
