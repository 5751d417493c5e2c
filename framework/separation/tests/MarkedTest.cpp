/*
 * Tests the marked views that put a separation, an item's filter list and a colour list behind one
 * indexed interface for marks, moves, undo and drag and drop. Each test builds real objects, works
 * on them through a view, and then checks the objects themselves. A drag is a container of records
 * that name a filter or item by address and serial. On a drop, the view looks these up among the
 * live objects and then combines curve tables, appends copies or changes nothing. The combining
 * cases are checked against a result worked out separately on a scratch copy and compared as
 * record bytes.
 */
#include "framework/cms/ColorArithmetic.h"
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilterMarked.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "framework/separation/SepDragFlavors.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The controller is a member, so it outlives the separations, lists and drag containers that the
// test bodies build on it as locals.
class MarkedTest : public ::testing::Test
{
protected:
    // Items go to the end of the list, so the order of the calls gives the indices used in the
    // tests. The returned pointer is borrowed: the item dies with its separation.
    CSeparationItem* AddItem(CSeparation& s, const char* name)
    {
        CSeparationItem* item = s.AddItem(nullptr);
        item->SetName(name);
        return item;
    }
    CNewDataController m_controller;
};

TEST_F(MarkedTest, MarksAndSearches)
{
    CSeparation s(&m_controller);
    for (int i = 0; i < 5; ++i)
        AddItem(s, "x");
    // One item of five is disabled, which gives the enabled count of 4 below and makes the later
    // Unmark return 4 instead of 5.
    s.GetSepItem(3)->SetEnabled(false);
    CSeparationMarked marked(&s);
    EXPECT_EQ(marked.GetCount(), 5);
    EXPECT_EQ(marked.CountMarked(CContainerMarked::kEnabled), 4);
    EXPECT_FALSE(marked.IsMarked(3, CContainerMarked::kEnabled));

    // Mark returns how many entries gained the bit, not a success code, so one entry gives 1.
    EXPECT_EQ(marked.Mark(1, CContainerMarked::kSelected), 1);
    EXPECT_EQ(marked.Mark(4, CContainerMarked::kSelected), 1);
    // The item's own marker (its second base) carries the bit.
    EXPECT_TRUE(s.GetSepItem(1)->HasMark(CContainerMarked::kSelected));
    // Marks now sit on entries 1 and 4. The searches leave out the start index: from 1 the next is
    // 4, and from 4 there is no next, which gives -1. The literal 1 is the same bit as kSelected.
    EXPECT_EQ(marked.FirstMarked(1), 1);
    EXPECT_EQ(marked.LastMarked(1), 4);
    EXPECT_EQ(marked.NextMarked(1, 1), 4);
    EXPECT_EQ(marked.NextMarked(4, 1), -1);
    EXPECT_EQ(marked.PreviousMarked(4, 1), 1);
    EXPECT_EQ(marked.PreviousMarked(1, 1), -1);
    EXPECT_EQ(marked.PreviousMarked(0, 1), -1);
    // Entries that already carry the bit are not counted: of five, entries 1 and 4 were marked, so
    // 3 are new.
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 1), 3);
    EXPECT_EQ(marked.CountMarked(1), 5);
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, CContainerMarked::kEnabled), 4);
    // An index past the end changes nothing and counts as 0, and queries outside 0 to 4 answer
    // false.
    EXPECT_EQ(marked.Mark(7, 1), 0);
    EXPECT_FALSE(marked.IsMarked(-1, 1));
    EXPECT_FALSE(marked.IsMarked(5, 1));

    // Moves go through the list.
    s.GetSepItem(0)->SetName("first");
    // The target index is the position after the move: the item from 0 ends up at 4, the last
    // place of five.
    EXPECT_TRUE(marked.MoveItem(0, 4));
    EXPECT_EQ(s.GetSepItem(4)->Name(), "first");
    EXPECT_EQ(marked.GetReservedIndex(), -1);
    // The view answers -1 even for an item that is in the list, so callers can't use FindIndex
    // here to locate one.
    EXPECT_EQ(marked.FindIndex(s.GetSepItem(0)), -1);
    marked.SetUserValue(9);
    EXPECT_EQ(marked.GetUserValue(), 9);
}

TEST_F(MarkedTest, FilterAndColourListsUseTheirEntriesMarkers)
{
    CSeparationItem item(&m_controller, nullptr);
    CSeparationFilter* hsb = item.AddNewFilter(CSepFilterHSB::kType);
    item.AddNewFilter(CSepFilterK::kType);
    CSeparationFilterMarked filters(&item);
    // The bit is cleared first, so that the Mark below has a real change to count whatever marks a
    // new filter starts with.
    hsb->RemoveMarks(CContainerMarked::kSelected);
    EXPECT_EQ(filters.Mark(0, CContainerMarked::kSelected), 1);
    EXPECT_TRUE(hsb->HasMark(CContainerMarked::kSelected));
    // Both filters count without any call to enable them, so new filters start enabled.
    EXPECT_EQ(filters.CountMarked(CContainerMarked::kEnabled), 2);

    CColorIndexed colours(&m_controller);
    colours.NewItem(nullptr);
    CColorIndexedItem* second = colours.NewItem(nullptr);
    CColorIndexedMarked marked(&colours);
    EXPECT_EQ(marked.Mark(1, 4), 1);
    // The whole mask is compared, not just the bit, so this also shows that a new colour entry
    // carries no other marks.
    EXPECT_EQ(second->GetMarks(), 4);
    EXPECT_EQ(marked.FirstMarked(4), 1);
    CDataContainer drag(&m_controller);
    // A colour list reports success but writes no record, and it refuses drops even with 0x20 set,
    // so colours can't be dragged through this view.
    EXPECT_EQ(marked.AddDragData(0, drag), 0);
    EXPECT_FALSE(marked.CanAcceptDrop(0, drag, 0x20));
    EXPECT_EQ(drag.CountAllRecords(), 0);
}

TEST_F(MarkedTest, MissingLists)
{
    // Views may be built on a null list. They then act as empty ones: counts are 0, searches give
    // -1, and moves and locks fail without touching anything.
    CListMarked plain(nullptr);
    CSeparationMarked separation(nullptr);
    CSeparationFilterMarked filters(nullptr);
    for (CContainerMarked* m : std::vector<CContainerMarked*>{&plain, &separation, &filters}) {
        EXPECT_EQ(m->GetCount(), 0);
        EXPECT_EQ(m->Lock(), nullptr);
        EXPECT_FALSE(m->IsLocked());
        EXPECT_FALSE(m->MoveItem(0, 1));
        EXPECT_FALSE(m->IsMarked(0, 1));
        EXPECT_EQ(m->Mark(CContainerMarked::kAllEntries, 1), 0);
        EXPECT_EQ(m->FirstMarked(1), -1);
        // Starting from -1 searches from the first entry on, so this is the scan over a whole
        // list, here an empty one.
        EXPECT_EQ(m->NextMarked(-1, 1), -1);
    }
    // Without a separation, undo and redo return 1, where a successful call returns 0. Saving a
    // state, adding drag data and receiving a drop still return 0, so 0 from those does not prove
    // that anything was done.
    EXPECT_EQ(separation.Undo(), 1);
    EXPECT_EQ(separation.Redo(), 1);
    EXPECT_EQ(separation.SaveUndoState(true), 0);
    CDataContainer drag(&m_controller);
    EXPECT_EQ(separation.AddDragData(0, drag), 0);
    EXPECT_EQ(filters.AddDragData(0, drag), 0);
    EXPECT_EQ(separation.ReceiveDrop(0, drag, 0x20), 0);
}

TEST_F(MarkedTest, UndoIsForwarded)
{
    CSeparation s(&m_controller);
    AddItem(s, "a");
    CSeparationMarked marked(&s);
    // The state is saved before the change, while the list holds one item. Undo therefore returns
    // to one item and Redo to two.
    ASSERT_EQ(marked.SaveUndoState(true), 0);
    AddItem(s, "b");
    EXPECT_EQ(marked.Undo(), 0);
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(marked.Redo(), 0);
    EXPECT_EQ(s.GetCount(), 2);
    marked.ClearRedo();
    EXPECT_FALSE(s.CanRedo());
    // This state holds two items. It is dropped again before the Undo, which must then reach the
    // older state with one item; had it stayed on the stack, the count would still be 2.
    ASSERT_EQ(marked.SaveUndoState(false), 0);
    marked.DropUndoState();
    EXPECT_EQ(marked.Undo(), 0);
    EXPECT_EQ(s.GetCount(), 1);
}

TEST_F(MarkedTest, DragData)
{
    CSeparation s(&m_controller);
    CSeparationItem* item = AddItem(s, "a");
    for (uint32_t tag : {CSepFilterHSB::kType, CSepFilterK::kType, CSepFilterW::kType})
        item->AddNewFilter(tag);
    CSeparationMarked marked(&s);
    CDataContainer drag(&m_controller);
    // Dragging an item writes the identity of the item and also those of its filters, in list
    // order, so a drop target can use either flavour.
    ASSERT_EQ(marked.AddDragData(0, drag), 0);
    // Collecting the data must not leave the separation locked.
    EXPECT_FALSE(s.IsLocked());
    const std::vector<ObjectIdentity> items = SepFlavorIdentities(drag, kSepItemFlavor);
    const std::vector<ObjectIdentity> filters = SepFlavorIdentities(drag, kSepFilterFlavor);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].address, reinterpret_cast<uintptr_t>(item));
    EXPECT_EQ(items[0].serial, item->GetSerial());
    ASSERT_EQ(filters.size(), 3u);
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(filters[f].address, reinterpret_cast<uintptr_t>(item->GetFilter(f)));
        EXPECT_EQ(filters[f].serial, item->GetFilter(f)->GetSerial());
        // Items and filters must not share serials, or a serial could not tell one object from
        // another made at the same address.
        EXPECT_NE(filters[f].serial, items[0].serial);
    }
    // The record name comes back as a length byte followed by the characters, so 256 bytes hold
    // the longest possible name. The text starts at name + 1 and its length is name[0].
    unsigned char name[256] = {};
    int32_t size = 0;
    // Records of one type and id are numbered from 1, so 1 asks for the first filter record.
    ASSERT_EQ(drag.GetRecordInfo(kSepFilterFlavor, kSepDragId, 1, name, &size), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "FilterData");

    CSeparationFilterMarked filterList(item);
    CDataContainer one(&m_controller);
    // A drag from the filter list names just the filter at the given index, and must give the same
    // identity as the item's drag did for that filter.
    ASSERT_EQ(filterList.AddDragData(2, one), 0);
    const std::vector<ObjectIdentity> dragged = SepFlavorIdentities(one, kSepFilterFlavor);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].address, filters[2].address);
    EXPECT_EQ(dragged[0].serial, filters[2].serial);
}

// A drag container whose records fail from the second one on.
class FailingDrag : public CDataContainer
{
public:
    using CDataContainer::CDataContainer;
    // The counter goes up before the test, so refused calls are counted too and a test can see how
    // often the caller tried.
    int16_t AddRecord(uint32_t type, int16_t id, const char* name, const void* data, uint32_t size,
                      int32_t* ordinal) override
    {
        if (++m_added > 1)
            return -108;
        return CDataContainer::AddRecord(type, id, name, data, size, ordinal);
    }
    int32_t m_added = 0;
};

TEST_F(MarkedTest, AFailingFlavourStopsTheDrag)
{
    CSeparation s(&m_controller);
    CSeparationItem* item = AddItem(s, "a");
    item->AddNewFilter(CSepFilterHSB::kType);
    item->AddNewFilter(CSepFilterK::kType);
    CSeparationMarked marked(&s);
    FailingDrag drag(&m_controller);
    // The container's error code is handed back unchanged. The count of 2 shows that the view gave
    // up at the first refusal, though two filters were still to be written, and no filter record
    // got in.
    EXPECT_EQ(marked.AddDragData(0, drag), -108);
    EXPECT_EQ(drag.m_added, 2);
    EXPECT_EQ(drag.CountRecords(kSepFilterFlavor, kSepDragId), 0);
}

TEST_F(MarkedTest, CurvePointsDiffer)
{
    CCurveLevel a(&m_controller);
    CCurveLevel b(&m_controller);
    a.SetPreset(1, CurvePresetParameters{});
    b.SetPreset(1, CurvePresetParameters{});
    // The code below edits the point at GetCount() - 1, which needs at least one point.
    ASSERT_GT(a.GetCount(), 0);
    EXPECT_FALSE(CurvePointsDiffer(&a, &b));
    // A missing curve on either side counts as different, so such a pair is not treated as
    // combinable.
    EXPECT_TRUE(CurvePointsDiffer(nullptr, &b));
    EXPECT_TRUE(CurvePointsDiffer(&a, nullptr));
    BezierPoint p{};
    ASSERT_TRUE(b.GetItem(b.GetCount() - 1, &p));
    // A step of 1 in one coordinate of one point is enough to make the curves differ.
    p.outV += 1;
    b.SetItem(b.GetCount() - 1, &p);
    EXPECT_TRUE(CurvePointsDiffer(&a, &b));
    // The edited point was the last one. With it removed, the points left are equal again, so the
    // difference found now comes from the lengths alone.
    b.RemoveItems(b.GetCount() - 1, 1);
    EXPECT_TRUE(CurvePointsDiffer(&a, &b));
}

// Moves one point of a filter's level curve.
void BendLevels(CSeparationFilter* filter)
{
    // The cast is unchecked, so the filter passed in must be of a type that has a level curve.
    // Moving point 0 by 3 makes the curves differ, which turns a combining drop into an appending
    // one.
    CCurveLevel* levels = static_cast<CSepFilterWithLevels*>(filter)->GetLevelCurve();
    BezierPoint p{};
    levels->GetItem(0, &p);
    p.v += 3;
    levels->SetItem(0, &p);
}

// The record of target after the tables of source were combined into it by
// hand, the way the drop is expected to.
std::vector<uint8_t> Combined(CSeparationFilter* target, const CSeparationFilter* source, int32_t sign)
{
    // The work is done on a copy in a scratch item, so target keeps its state and can still
    // receive the real drop afterwards. The controller is declared first because the item uses it
    // and must be destroyed before it.
    CNewDataController controller;
    CSeparationItem scratch(&controller, nullptr);
    CSeparationFilter* copy = scratch.AddFilterCopy(target);
    constexpr int32_t n = CCurveBezier::kTableSize;
    // The branch is chosen by the copy's type, and source is then cast to the same type without a
    // check. Callers must pass two filters of one type. A type without a branch comes back as an
    // unchanged record.
    if (auto* hsb = dynamic_cast<CSepFilterHSB*>(copy)) {
        auto* from = static_cast<const CSepFilterHSB*>(source);
        const uint8_t* t[3] = {from->GetHueCurve()->GetTable(), from->GetSaturationCurve()->GetTable(),
                               from->GetBrightnessCurve()->GetTable()};
        if (sign > 0)
            hsb->AddCurveDeltas(t[0], t[1], t[2], n, 1);
        else
            hsb->SubtractCurveDeltas(t[0], t[1], t[2], n);
    } else if (auto* hsl = dynamic_cast<CSepFilterHSL*>(copy)) {
        auto* from = static_cast<const CSepFilterHSL*>(source);
        const uint8_t* t[3] = {from->GetHueCurve()->GetTable(), from->GetSaturationCurve()->GetTable(),
                               from->GetLightCurve()->GetTable()};
        if (sign > 0) {
            hsl->AddCurveDeltas(t[0], t[1], t[2], n, 1);
        } else {
            // Only the subtraction switches the HSL curves to mode 1 first; the addition leaves
            // their modes alone. The order matters, as the deltas must be applied to curves
            // already in that mode.
            hsl->GetHueCurve()->SetMode(1);
            hsl->GetSaturationCurve()->SetMode(1);
            hsl->GetLightCurve()->SetMode(1);
            hsl->SubtractCurveDeltas(t[0], t[1], t[2], n);
        }
    } else if (auto* black = dynamic_cast<CSepFilterK*>(copy)) {
        auto* from = static_cast<const CSepFilterK*>(source);
        // Black switches its curves to mode 1 for both signs, unlike HSL. Its tables are passed
        // with saturation before light.
        black->GetLightCurve()->SetMode(1);
        black->GetSaturationCurve()->SetMode(1);
        black->AddCurveDeltas(from->GetSaturationCurve()->GetTable(), from->GetLightCurve()->GetTable(), n,
                              sign);
    } else if (auto* white = dynamic_cast<CSepFilterW*>(copy)) {
        white->GetLightCurve()->SetMode(1);
        white->AddCurveDelta(static_cast<const CSepFilterW*>(source)->GetLightCurve()->GetTable(), n, sign);
    }
    return FilterRecord(*copy);
}

TEST_F(MarkedTest, Drops)
{
    // kAdd and kSub change the existing filter in place. The two append values leave it alone and
    // add a copy, at intensity 100 or -200. kNothing leaves the item as it was.
    enum Expect { kAdd, kSub, kAppend, kAppendReversed, kNothing };
    struct Case
    {
        const char* what;
        uint32_t dragged;
        uint32_t target;
        bool bent; // the dragged filter's level curve differs
        // 0x20 lets filters be dropped at all, and 0x80 turns the effect round: subtract instead
        // of add, or append at -200. 0xA0 is both together.
        int32_t flags;
        Expect expect;
    };
    const Case cases[] = {
        {"HSB, equal points: tables added", CSepFilterHSB::kType, CSepFilterHSB::kType, false, 0x20, kAdd},
        {"HSB, equal points, 0x80: subtracted", CSepFilterHSB::kType, CSepFilterHSB::kType, false, 0xA0,
         kSub},
        {"HSB, other points: appended", CSepFilterHSB::kType, CSepFilterHSB::kType, true, 0x20, kAppend},
        {"HSB, other points, 0x80: appended at -200", CSepFilterHSB::kType, CSepFilterHSB::kType, true, 0xA0,
         kAppendReversed},
        {"no 0x20: nothing", CSepFilterHSB::kType, CSepFilterHSB::kType, false, 0x80, kNothing},
        {"HSL added", CSepFilterHSL::kType, CSepFilterHSL::kType, false, 0x20, kAdd},
        {"HSL subtracted in mode 1", CSepFilterHSL::kType, CSepFilterHSL::kType, false, 0xA0, kSub},
        {"black added in mode 1", CSepFilterK::kType, CSepFilterK::kType, false, 0x20, kAdd},
        {"black subtracted", CSepFilterK::kType, CSepFilterK::kType, false, 0xA0, kSub},
        {"white added", CSepFilterW::kType, CSepFilterW::kType, false, 0x20, kAdd},
        {"white subtracted", CSepFilterW::kType, CSepFilterW::kType, false, 0xA0, kSub},
        {"median onto median: left alone", CSepFilterMedian::kType, CSepFilterMedian::kType, false, 0x20,
         kNothing},
        {"median, 0x80: left alone", CSepFilterMedian::kType, CSepFilterMedian::kType, false, 0xA0, kNothing},
        {"indexed onto indexed: left alone", CSepFilterColorIndexed::kType, CSepFilterColorIndexed::kType,
         false, 0x20, kNothing},
        {"CMY always appended", CSepFilterCMY::kType, CSepFilterCMY::kType, false, 0x20, kAppend},
        {"other tag, 0x80: appended at -200", CSepFilterHSB::kType, CSepFilterK::kType, false, 0xA0,
         kAppendReversed},
    };
    for (const Case& c : cases) {
        CSeparation s(&m_controller);
        CSeparationItem* source = AddItem(s, "source");
        CSeparationItem* target = AddItem(s, "target");
        CSeparationFilter* dragged = source->AddNewFilter(c.dragged);
        CSeparationFilter* first = target->AddNewFilter(c.target);
        ASSERT_NE(dragged, nullptr);
        // Distinct tables to combine.
        if (auto* hsb = dynamic_cast<CSepFilterHSB*>(first)) {
            // Mode 1 gives the target other curves than the newly made dragged filter, so that
            // adding or subtracting has something to change.
            hsb->GetHueCurve()->SetMode(1);
            hsb->GetSaturationCurve()->SetMode(1);
            hsb->GetBrightnessCurve()->SetMode(1);
        }
        if (auto* hsl = dynamic_cast<CSepFilterHSL*>(first)) {
            hsl->GetHueCurve()->SetMode(1);
            hsl->GetSaturationCurve()->SetMode(1);
            hsl->GetLightCurve()->SetMode(1);
        }
        if (c.bent)
            BendLevels(dragged);
        const std::vector<uint8_t> before = FilterRecord(*first);
        // This must be worked out before the drop, which changes first in place. Cases that append
        // or do nothing expect the old record, so they also prove that the existing filter is
        // untouched.
        const std::vector<uint8_t> expected =
            c.expect == kAdd ? Combined(first, dragged, 1)
                             : (c.expect == kSub ? Combined(first, dragged, -1) : before);

        CDataContainer drag(&m_controller);
        ASSERT_EQ(AddSepFilterFlavor(drag, *dragged), 0);
        CSeparationMarked marked(&s);
        // Acceptance follows the 0x20 bit alone: 0x80 by itself is refused, while median onto
        // median is accepted although the drop then changes nothing. ReceiveDrop returns 0 in all
        // these cases, so only the item's contents show what happened.
        EXPECT_EQ(marked.CanAcceptDrop(1, drag, c.flags), (c.flags & 0x20) != 0) << c.what;
        EXPECT_EQ(marked.ReceiveDrop(1, drag, c.flags), 0) << c.what;
        const int32_t appended = c.expect == kAppend || c.expect == kAppendReversed ? 1 : 0;
        ASSERT_EQ(target->GetCount(), 1 + appended) << c.what;
        EXPECT_EQ(FilterRecord(*target->GetFilter(0)), expected) << c.what;
        if (appended) {
            auto* copy = static_cast<CSepFilterWithLevels*>(target->GetFilter(1));
            EXPECT_EQ(copy->GetFilterType(), c.dragged) << c.what;
            EXPECT_EQ(copy->GetIntensity(), c.expect == kAppendReversed ? -200 : 100) << c.what;
        }
        if (c.expect == kAdd || c.expect == kSub) {
            // If combining left the record as it was, a drop that did nothing would pass the
            // comparison above. This check rules that out.
            EXPECT_NE(expected, before) << c.what;
        }
    }
}

TEST_F(MarkedTest, SeveralFiltersAppendCopies)
{
    CSeparation s(&m_controller);
    CSeparationItem* source = AddItem(s, "source");
    CSeparationItem* target = AddItem(s, "target");
    target->AddNewFilter(CSepFilterHSB::kType);
    CDataContainer drag(&m_controller);
    // Two filters go into one drag. The first has the target filter's own type and would be
    // combined if dragged alone; with a second beside it, both are appended.
    for (uint32_t tag : {CSepFilterHSB::kType, CSepFilterK::kType})
        AddSepFilterFlavor(drag, *source->AddNewFilter(tag));
    CSeparationMarked marked(&s);
    marked.ReceiveDrop(1, drag, 0xA0);
    // One filter was there and two copies follow it, 1 + 2 = 3. The 0x80 in 0xA0 sets both copies
    // to -200.
    ASSERT_EQ(target->GetCount(), 3);
    EXPECT_EQ(static_cast<CSepFilterWithLevels*>(target->GetFilter(1))->GetIntensity(), -200);
    EXPECT_EQ(static_cast<CSepFilterWithLevels*>(target->GetFilter(2))->GetIntensity(), -200);
    // Onto an item without filters: mode 2, plain copies.
    CSeparationItem* empty = AddItem(s, "empty");
    CSeparationMarked again(&s);
    again.ReceiveDrop(2, drag, 0x20);
    ASSERT_EQ(empty->GetCount(), 2);
    EXPECT_EQ(static_cast<CSepFilterWithLevels*>(empty->GetFilter(0))->GetIntensity(), 100);
}

TEST_F(MarkedTest, AcceptingDrops)
{
    CSeparation s(&m_controller);
    CSeparationItem* a = AddItem(s, "a");
    CSeparationItem* b = AddItem(s, "b");
    CSeparationFilter* own = a->AddNewFilter(CSepFilterK::kType);
    CSeparationFilter* other = b->AddNewFilter(CSepFilterK::kType);
    CSeparationMarked marked(&s);

    CDataContainer ownOnly(&m_controller);
    AddSepFilterFlavor(ownOnly, *own);
    // Dropping a filter on the item that already holds it is refused. One filter from another item
    // in the same drag is enough to have it accepted.
    EXPECT_FALSE(marked.CanAcceptDrop(0, ownOnly, 0x20));
    AddSepFilterFlavor(ownOnly, *other);
    EXPECT_TRUE(marked.CanAcceptDrop(0, ownOnly, 0x20));

    CDataContainer nullFirst(&m_controller);
    // A null address in the first record refuses the whole drag, even though a live filter follows
    // it.
    PutIdentity(nullFirst, kSepFilterFlavor, kSepFilterSerialFlavor, "FilterData", nullptr, 0);
    AddSepFilterFlavor(nullFirst, *other);
    EXPECT_FALSE(marked.CanAcceptDrop(0, nullFirst, 0x20));

    CDataContainer item(&m_controller);
    AddSepItemFlavor(item, *b);
    // An item drag needs 0x20 to be accepted, just as a filter drag does, but receiving it adds no
    // item: the count stays at 2.
    EXPECT_TRUE(marked.CanAcceptDrop(0, item, 0x20));
    EXPECT_FALSE(marked.CanAcceptDrop(0, item, 0));
    EXPECT_EQ(marked.ReceiveDrop(0, item, 0x20), 0);
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_FALSE(marked.CanAcceptDrop(0, *std::make_unique<CDataContainer>(&m_controller), 0x20));

    // A filter of another live separation is accepted and copied.
    CSeparation elsewhere(&m_controller);
    CSeparationFilter* foreign = AddItem(elsewhere, "x")->AddNewFilter(CSepFilterW::kType);
    CDataContainer fromElsewhere(&m_controller);
    AddSepFilterFlavor(fromElsewhere, *foreign);
    EXPECT_TRUE(marked.CanAcceptDrop(0, fromElsewhere, 0x20));
    marked.ReceiveDrop(0, fromElsewhere, 0x20);
    ASSERT_EQ(a->GetCount(), 2);
    EXPECT_EQ(a->GetFilter(1)->GetFilterType(), CSepFilterW::kType);
}

TEST_F(MarkedTest, ForgedAddressesAreIgnored)
{
    CSeparation s(&m_controller);
    CSeparationItem* target = AddItem(s, "target");
    target->AddNewFilter(CSepFilterK::kType);
    // An address that is no live filter: a freed one, and plain numbers.
    uintptr_t freed = 0;
    {
        CSeparation gone(&m_controller);
        // The filter is destroyed with its separation at the end of this block, and only the
        // number is kept.
        freed = reinterpret_cast<uintptr_t>(AddItem(gone, "gone")->AddNewFilter(CSepFilterK::kType));
    }
    // The last entry is the address of a live object, but of an item, so it must not pass as a
    // filter.
    const uint64_t forged[] = {freed, 0x4141414141414141ull, reinterpret_cast<uintptr_t>(target)};
    for (const uint64_t address : forged) {
        CDataContainer drag(&m_controller);
        // The address is written alone, with no serial record beside it.
        ASSERT_EQ(drag.AddRecord(kSepFilterFlavor, kSepDragId, "FilterData", &address, sizeof address), 0);
        CSeparationMarked marked(&s);
        EXPECT_FALSE(marked.CanAcceptDrop(0, drag, 0x20));
        EXPECT_EQ(marked.ReceiveDrop(0, drag, 0xA0), 0);
        EXPECT_EQ(target->GetCount(), 1);
    }
    // A short record is no address at all.
    CDataContainer shortRecord(&m_controller);
    // Four bytes are half of the 8-byte address that a filter record holds.
    const uint32_t four = 7;
    shortRecord.AddRecord(kSepFilterFlavor, kSepDragId, "FilterData", &four, sizeof four);
    CSeparationMarked marked(&s);
    EXPECT_FALSE(marked.CanAcceptDrop(0, shortRecord, 0x20));
}

// A dragged address names a filter or an item only with the serial beside it: once
// the source is destroyed and a new object is made in its storage, or when the
// serial is missing, short or another, the drag names nothing and drops nothing, as
// for a freed source; the live source is still copied.
TEST_F(MarkedTest, ADraggedSourceIsNamedByAddressAndSerial)
{
    CSeparation s(&m_controller);
    CSeparationItem* source = AddItem(s, "source");
    auto* filter = static_cast<CSepFilterW*>(source->AddNewFilter(CSepFilterW::kType));
    CDataContainer itemDrag(&m_controller);
    ASSERT_EQ(CSeparationMarked(&s).AddDragData(0, itemDrag), 0);
    const ObjectIdentity item = SepFlavorIdentities(itemDrag, kSepItemFlavor).at(0);
    // The filter dragged from the source's filter list ('pFIL' alone: an item's
    // 'pSEP' is accepted whatever it names).
    CDataContainer drag(&m_controller);
    ASSERT_EQ(CSeparationFilterMarked(source).AddDragData(0, drag), 0);
    const ObjectIdentity dragged = SepFlavorIdentities(drag, kSepFilterFlavor).at(0);
    EXPECT_EQ(FindLiveSepItem(item), source);
    EXPECT_EQ(FindLiveSepFilter(dragged), filter);

    // The filters a drop of from onto a new item (without filters: copies) appends.
    auto copies = [&](CDataContainer& from) {
        // Each call makes a new, empty target, so whatever filters it holds afterwards came from
        // this drop. The index is read after the item was added, which makes it the last one.
        CSeparationItem* target = AddItem(s, "target");
        CSeparationMarked marked(&s);
        const int32_t index = s.GetCount() - 1;
        const bool accepted = marked.CanAcceptDrop(index, from, CSeparationMarked::kAcceptFilters);
        EXPECT_EQ(marked.ReceiveDrop(index, from, CSeparationMarked::kAcceptFilters), 0);
        // Accepting and receiving must agree: a drag is accepted exactly when it leaves a copy
        // behind.
        EXPECT_EQ(accepted, target->GetCount() > 0);
        return target->GetCount();
    };
    enum Serial { kWritten, kMissing, kShort, kAnother };
    const struct
    {
        const char* what;
        Serial serial;
        int32_t copies;
    } cases[] = {{"as written", kWritten, 1},
                 {"the address alone", kMissing, 0},
                 {"a short serial", kShort, 0},
                 {"another serial", kAnother, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy of the container, so the records in drag stay as written
        // for the later checks.
        CDataContainer copy(drag);
        // Adding 1 gives a serial that is not the dragged filter's while the address beside it
        // stays right. For the short case only 4 of its 8 bytes are written.
        const uint64_t another = dragged.serial + 1;
        int16_t edited = 0;
        if (c.serial == kMissing)
            edited = copy.RemoveRecord(kSepFilterSerialFlavor, kSepDragId, 1);
        else if (c.serial != kWritten)
            edited = copy.ReplaceRecord(kSepFilterSerialFlavor, kSepDragId, "Serial", &another,
                                        c.serial == kShort ? 4 : 8, 1);
        ASSERT_EQ(edited, 0);
        EXPECT_EQ(copies(copy), c.copies);
    }

    // The dragged filter is destroyed and the next one is made in its storage.
    filter->~CSepFilterW();
    auto* successor = new (filter) CSepFilterW(&m_controller, source);
    // The address matches a live filter again, but the serial is the old one, so the lookup must
    // fail instead of returning the successor.
    EXPECT_EQ(FindLiveSepFilter(dragged), nullptr);
    EXPECT_EQ(copies(drag), 0);
    CDataContainer again(&m_controller);
    ASSERT_EQ(AddSepFilterFlavor(again, *successor), 0);
    EXPECT_EQ(copies(again), 1) << "the new filter is named by its own serial";

    // So is the dragged item.
    source->~CSeparationItem();
    // The new item takes the old one's place in the separation's list, which will destroy it
    // later. The filter pointers from the old item must not be used after this.
    auto* remade = new (source) CSeparationItem(&m_controller, &s);
    EXPECT_EQ(FindLiveSepItem(item), nullptr);
    // The same address with the new serial finds the new item, so it was the serial alone that
    // made the lookup above fail.
    EXPECT_EQ(FindLiveSepItem({item.address, remade->GetSerial()}), remade);
}

TEST_F(MarkedTest, ColourDrop)
{
    CSeparation s(&m_controller);
    CSeparationItem* item = AddItem(s, "a");
    const uint8_t hsb[4] = {10, 200, 255, 0};
    // The item starts with another colour and type 1, so the checks below can tell that the drop
    // replaced both.
    item->SetColor(hsb, 1);
    CDataContainer drag(&m_controller);
    const float color[4] = {0.2f, 0.4f, 1.0f, 0.0f};
    ASSERT_EQ(drag.AddRecord(kSepColorFlavor, kSepDragId, "", color, sizeof color), 0);
    CSeparationMarked marked(&s);
    // A colour is accepted with no flags set, unlike filters and items, which need 0x20.
    EXPECT_TRUE(marked.CanAcceptDrop(0, drag, 0));
    EXPECT_EQ(marked.ReceiveDrop(0, drag, 0), 0);
    uint8_t expected[4] = {};
    // The expected bytes come from the same conversion function, so the test does not depend on
    // how fractions are rounded.
    ColorFloatToBytes(color, expected, 0);
    uint8_t got[4] = {};
    item->GetColor(got);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(expected, expected + 3));
    EXPECT_EQ(item->GetColorType(), 0);
    CSeparationItem reference(&m_controller, nullptr);
    reference.SetColor(got, 0);
    // The item's colour data must match that of an item given the colour directly. This shows that
    // the drop rebuilds the 1024 bytes and leaves nothing over from the first colour.
    EXPECT_EQ(0, std::memcmp(reference.GetColorData(), item->GetColorData(), 1024));
}

} // namespace
