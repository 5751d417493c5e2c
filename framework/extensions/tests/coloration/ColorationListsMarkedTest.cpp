#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/extensions/CColorationMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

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

    EXPECT_EQ(marked.Mark(CColorationMarked::kAllEntries, 1), int32_t(std::size(cases)));
    EXPECT_EQ(marked.Unmark(CColorationMarked::kAllEntries, 256), 3);
    EXPECT_FALSE(marked.IsMarked(0, CColorationMarked::kSwitchedOff));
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

    ASSERT_EQ(marked.SaveUndoState(true), 0);
    coloration.AddItem(nullptr);
    EXPECT_EQ(coloration.GetCount(), 2);
    EXPECT_EQ(marked.Undo(), 0);
    EXPECT_EQ(coloration.GetCount(), 1);
    EXPECT_EQ(marked.Redo(), 0);
    EXPECT_EQ(coloration.GetCount(), 2);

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
    struct Element : CTrappingElement
    {
        CMarker& GetMarker() override { return marker; }
        int32_t payload = 7; // the marker is not the first part
        Marks marker;
    };
    std::vector<std::unique_ptr<Element>> elements(3);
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

} // namespace
