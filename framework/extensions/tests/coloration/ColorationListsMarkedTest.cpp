/*
 * Checks that marks, undo and drag and drop reach the right object when they go through the
 * marking adapters for a coloration's items, a set of colorations and a list of trapping elements.
 * An adapter is built on a pointer to its container and addresses entries by index, with
 * kAllEntries for the whole list. The marks stay with the entries, so tests write through the
 * adapter and can read back from the entry's marker. The last test follows a dragged item from
 * AddDragData to ReceiveDrop, including a source replaced in between.
 */
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/extensions/CColorationMarked.h"
#include "framework/extensions/ColorationItemTransfer.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// kSwitchedOff is a computed mark: the stored bit it reads depends on the item's mark mode. Mode 1
// looks at 256, mode 2 at 512 and mode 0 at 4, so the row {2, 256} is not switched off although
// 256 would count in mode 1.
TEST(ColorationListsMarked, SwitchedOffMarkFollowsTheItemsMarkMode)
{
    CNewDataController memory;
    CColoration coloration(&memory, nullptr, 0, "", NPath());
    struct Case
    {
        int32_t mode;
        int32_t marks;
        bool switchedOff;
    };
    const Case cases[] = {
        {1, 256, true}, {1, 512, false}, {2, 512, true},  {2, 256, false},
        {2, 4, false},  {0, 4, true},    {0, 256, false},
    };
    for (const Case& c : cases) {
        CColorationItem* item = coloration.AddItem(nullptr);
        ASSERT_NE(item, nullptr);
        item->SetMarkMode(c.mode);
        item->SetMarks(c.marks);
    }
    CColorationMarked marked(&coloration);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(marked.IsMarked(int32_t(i), CColorationMarked::kSwitchedOff), cases[i].switchedOff) << i;
    EXPECT_FALSE(marked.IsMarked(99, 1));

    // No item holds bit 1 yet, so all seven change. Bit 256 sits on rows 0, 3 and 6, whatever
    // their mode, which gives 3.
    EXPECT_EQ(marked.Mark(CColorationMarked::kAllEntries, 1), int32_t(std::size(cases)));
    EXPECT_EQ(marked.Unmark(CColorationMarked::kAllEntries, 256), 3);
    EXPECT_FALSE(marked.IsMarked(0, CColorationMarked::kSwitchedOff));
    // A single valid index answers 1 even though the mark is already there; an index past the end
    // answers 0.
    EXPECT_EQ(marked.Mark(3, 1), 1);
    EXPECT_EQ(marked.Mark(99, 1), 0);
}

TEST(ColorationListsMarked, UndoGoesToTheColorationsHistory)
{
    CNewDataController memory;
    CColoration coloration(&memory, nullptr, 0, "", NPath());
    coloration.AddItem(nullptr);
    CColorationMarked marked(&coloration);
    EXPECT_EQ(marked.Undo(), 1) << "nothing to undo";
    EXPECT_EQ(marked.Redo(), 1);
    EXPECT_EQ(coloration.GetCount(), 1);

    // The state has to be saved before the change: the step recorded here holds one item, so Undo
    // goes from two items back to one and Redo returns to two.
    ASSERT_EQ(marked.SaveUndoState(true), 0);
    coloration.AddItem(nullptr);
    EXPECT_EQ(coloration.GetCount(), 2);
    EXPECT_EQ(marked.Undo(), 0);
    EXPECT_EQ(coloration.GetCount(), 1);
    EXPECT_EQ(marked.Redo(), 0);
    EXPECT_EQ(coloration.GetCount(), 2);

    // Without a coloration Undo reports 1, as with an empty history, while SaveUndoState still
    // answers 0, so that 0 alone does not prove that a step was recorded.
    CColorationMarked none(nullptr);
    EXPECT_EQ(none.Undo(), 1);
    EXPECT_EQ(none.SaveUndoState(true), 0);
    EXPECT_EQ(none.Mark(CColorationMarked::kAllEntries, 1), 0);
}

TEST(ColorationListsMarked, ColorationsAndTrappingItemsCarryTheirMarksInTheirMarker)
{
    CNewDataController memory;
    CColorations colorations(&memory, NPath());
    CColoration* first = colorations.NewColoration(0, "");
    CColoration* second = colorations.NewColoration(0, "");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CColorationsMarked marked(&colorations);
    EXPECT_EQ(marked.Mark(1, 2), 1);
    EXPECT_TRUE(static_cast<CMarker*>(second)->HasMark(2));
    EXPECT_FALSE(static_cast<CMarker*>(first)->HasMark(2));
    EXPECT_EQ(marked.Mark(CColorationsMarked::kAllEntries, 2), 1);
    EXPECT_EQ(marked.CountMarked(2), 2);

    struct Marks : CMarker
    {
    };
    // The mark has to go through GetMarker(). With payload ahead of marker, a write to a fixed
    // place in the element could damage it, which the check for 7 below is there to notice.
    struct Element : CTrappingElement
    {
        CMarker& GetMarker() override { return marker; }
        int32_t payload = 7; // the marker is not the first part
        Marks marker;
    };
    std::vector<std::unique_ptr<Element>> elements(3);
    // The entries are pointers, not elements, hence the entry size. The unique_ptr vector keeps
    // ownership and is declared first, so it outlives the list and the adapter.
    CList list(&memory, int32_t(sizeof(Element*)));
    for (auto& e : elements) {
        e = std::make_unique<Element>();
        Element* p = e.get();
        list.AddItems(&p, 1);
    }
    CTrappingMarked trapping(&list);
    EXPECT_EQ(trapping.Mark(2, 1), 1);
    EXPECT_TRUE(elements[2]->marker.HasMark(1));
    EXPECT_EQ(elements[2]->payload, 7);
    EXPECT_EQ(trapping.FirstMarked(1), 2);
    EXPECT_EQ(trapping.Unmark(CTrappingMarked::kAllEntries, 1), 1);
}

// A length-prefixed layout field name.
std::vector<unsigned char> FieldName(const std::string& text)
{
    // The length goes into one byte, so text has to stay within 255 characters.
    std::vector<unsigned char> name{static_cast<unsigned char>(text.size())};
    name.insert(name.end(), text.begin(), text.end());
    return name;
}

// A field name is read as prefix, item index and label: "__CLR_ITM_1_Color" puts item 1 under the
// label "Color". The rows with -1 cover another prefix, a name with no item part, a non-numeric
// index, an index past the two items, a coloration index past the single one, and a name without
// the leading "__".
TEST(ColorationListsMarked, ColorationItemsAreAddressedByLayoutFieldNames)
{
    CNewDataController memory;
    CColorations colorations(&memory, NPath());
    CColoration* coloration = colorations.NewColoration(0, "");
    ASSERT_NE(coloration, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(coloration->AddItem(nullptr), nullptr);
    CColorationsMarked marked(&colorations);
    struct Case
    {
        const char* name;
        int32_t index;
        int32_t item; // -1: nothing put
        const char* label;
    };
    const Case cases[] = {
        {"__CLR_ITM_1_Color", 0, 1, "Color"}, {"__CLR_ITM_0_FullGradient", 0, 0, "FullGradient"},
        {"__DOC_ITM_1_Color", 0, -1, ""},     {"__CLR_Name", 0, -1, ""},
        {"__CLR_ITM_x_Color", 0, -1, ""},     {"__CLR_ITM_2_Color", 0, -1, ""},
        {"__CLR_ITM_1_Color", 1, -1, ""},     {"CLR_ITM_1_Color", 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataContainer drag(&memory);
        const std::vector<unsigned char> name = FieldName(c.name);
        // AddDragData answers 0 whether or not it put anything, so the test looks for the record
        // itself.
        EXPECT_EQ(marked.AddDragData(c.index, drag, 0, name.data()), 0);
        unsigned char label[256] = {};
        int32_t size = 0;
        const bool put = drag.GetRecordInfo(transfer::Tag("fvOb"), 0, 1, label, &size) == 0;
        EXPECT_EQ(put, c.item >= 0);
        if (!put)
            continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(label) + 1, label[0]), c.label);
        // The record carries the item's address widened to 64 bits, so it has meaning only inside
        // this process.
        uint64_t address = 0;
        uint32_t length = sizeof address;
        ASSERT_EQ(drag.GetRecordData(transfer::Tag("fvOb"), 0, 1, &address, &length), 0);
        EXPECT_EQ(address, reinterpret_cast<uintptr_t>(coloration->GetItemAt(c.item)));
    }
    EXPECT_FALSE(marked.IsLocked());

    CDataContainer drop(&memory);
    const uint8_t red[4] = {255, 0, 0, 0};
    ASSERT_EQ(drop.AddRecord(transfer::Tag("fRGB"), 0, "test", red, 4), 0);
    EXPECT_FALSE(marked.CanAcceptDrop(0, drop, 0));
    const std::vector<unsigned char> first = FieldName("__CLR_ITM_0_Color");
    const std::vector<unsigned char> second = FieldName("__CLR_ITM_1_Color");
    // Item 1 is selected and given its own colour first, so a drop that skips it can be told from
    // one that writes red. ReceiveDrop answers 0 in both cases.
    coloration->GetItemAt(1)->SetSelected(1);
    const uint8_t before[4] = {1, 2, 3, 0};
    coloration->GetItemAt(1)->SetColor(before, 0, "", true);
    EXPECT_EQ(marked.ReceiveDrop(0, drop, 0, first.data()), 0);
    EXPECT_EQ(marked.ReceiveDrop(0, drop, 0, second.data()), 0);
    uint8_t color[4] = {};
    coloration->GetItemAt(0)->GetColor(color);
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), std::vector<uint8_t>(red, red + 4));
    coloration->GetItemAt(1)->GetColor(color);
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), std::vector<uint8_t>(before, before + 4))
        << "a selected item is not read into";
    EXPECT_EQ(CColorationsMarked(nullptr).AddDragData(0, drop, 0, first.data()), 0);
}

TEST(ColorationListsMarked, ADropCopiesTheDraggedItemAndNoneMadeAtItsAddressSince)
{
    CNewDataController memory;
    CColorations colorations(&memory, NPath());
    CColoration* coloration = colorations.NewColoration(0, "");
    ASSERT_NE(coloration, nullptr);
    const uint8_t dragged[4] = {10, 20, 30, 0}, kept[4] = {1, 2, 3, 0}, successor[4] = {90, 90, 90, 0};
    for (const uint8_t* color : {dragged, kept}) {
        CColorationItem* item = coloration->AddItem(nullptr);
        ASSERT_NE(item, nullptr);
        item->SetColor(color, 0, "", true);
    }
    CColorationsMarked marked(&colorations);
    CDataContainer drag(&memory);
    ASSERT_EQ(marked.AddDragData(0, drag, 0, FieldName("__CLR_ITM_0_Color").data()), 0);
    const std::vector<unsigned char> onto = FieldName("__CLR_ITM_1_Color");
    // The target is put back to kept before each drop; otherwise the colour left by the first drop
    // would hide whether the second one wrote anything.
    auto colorAfterDrop = [&] {
        coloration->GetItemAt(1)->SetColor(kept, 0, "", true);
        EXPECT_EQ(marked.ReceiveDrop(0, drag, 0, onto.data()), 0);
        uint8_t color[4] = {};
        coloration->GetItemAt(1)->GetColor(color);
        return std::vector<uint8_t>(color, color + 4);
    };
    EXPECT_EQ(colorAfterDrop(), std::vector<uint8_t>(dragged, dragged + 4));

    // The dragged item is destroyed and the next one is made at its address.
    CColorationItem* source = coloration->GetItemAt(0);
    source->~CColorationItem();
    // Placement new gives the new item the same address, so a comparison of addresses alone would
    // accept it and turn the target 90, 90, 90. The target staying at 1, 2, 3 shows that a drop
    // needs more than a matching address.
    CColorationItem* remade = new (source) CColorationItem(&memory, 0, nullptr, coloration, NPath());
    remade->SetColor(successor, 0, "", true);
    EXPECT_EQ(colorAfterDrop(), std::vector<uint8_t>(kept, kept + 4)) << "the drag carries nothing else";
}

} // namespace
