// Fills from indexed-colour lists: the shared frame (no list, rows, null elements,
// the list's lock), the colour list's keys by edit kind in both directions, and the
// intensity list's grey levels and check marks.
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillFromColorIndexedIntensityList.h"
#include "framework/layout/CLayoutFillFromColorIndexedList.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>

namespace {

using Color = std::array<int, 4>;

// Returns ints, not bytes, so that colours compare as whole arrays and print as numbers when a
// check fails. The space and the profile name are fetched because the call demands them, then
// dropped.
Color ChipColor(const CLayoutFilterColorItem& chip)
{
    uint8_t c[4];
    int16_t space = -1;
    char name[256];
    chip.GetColor8(c, space, name, sizeof name);
    return {c[0], c[1], c[2], c[3]};
}

Color EntryColor(const CColorIndexedItem& entry)
{
    uint8_t c[4];
    entry.GetColorBytes(c);
    return {c[0], c[1], c[2], c[3]};
}

// The list takes the controller's address, so the controller is declared first and outlives it.
// Entries get their rows in the order of the AddEntry calls, starting at 0.
class IndexedListFill : public ::testing::Test
{
protected:
    // The entry is created by the list and the caller gets a reference to it, so a test can go on
    // changing a row after the fill has been given the list.
    CColorIndexedItem& AddEntry(Color color, bool inverted = false)
    {
        CColorIndexedItem* entry = list.NewItem(nullptr);
        const uint8_t bytes[4] = {uint8_t(color[0]), uint8_t(color[1]), uint8_t(color[2]), uint8_t(color[3])};
        entry->SetColorBytes(bytes);
        entry->SetHighlight(inverted ? 1 : 0);
        return *entry;
    }
    // Builds a free-standing element, so FillItem can be tried without a layout or a container
    // walk. The name and the edit kind are the two things the fills choose by, beside the
    // element's class.
    template <class Item> std::unique_ptr<Item> Element(const char* name, uint8_t editKind)
    {
        auto item = std::make_unique<Item>(&controller, nullptr);
        item->SetName(name);
        item->SetFieldType(editKind);
        return item;
    }

    CNewDataController controller;
    CColorIndexed list{&controller};
};

} // namespace

TEST_F(IndexedListFill, RefusesWithoutListEntryOrElementAndAlwaysUnlocks)
{
    AddEntry({1, 2, 3, 4});
    // With two entries, row 1 is the last valid one and row 2 the first past the end.
    AddEntry({5, 6, 7, 8});
    auto chip = Element<CLayoutFilterColorItem>("ColorBase", 100);
    // This colour matches neither entry, so a fill that wrongly showed something would be noticed.
    // The temporary array lives until the end of the statement, long enough for the call to read
    // it.
    chip->SetColor8(std::array<uint8_t, 4>{9, 9, 9, 9}.data(), 0, nullptr, nullptr, nullptr);

    CLayoutFillFromColorIndexedList colors;
    CLayoutFillFromColorIndexedIntensityList intensity;
    CLayoutFillData* fills[] = {&colors, &intensity};
    for (CLayoutFillData* fill : fills) {
        // Read again for each fill, since the successful calls of the previous pass have changed
        // the chip.
        const Color before = ChipColor(*chip);
        EXPECT_FALSE(fill->FillItem(0, chip.get(), 0, 0)) << "no list";
        EXPECT_FALSE(fill->FillItem(0, chip.get(), 1, 0)) << "no list";
        EXPECT_EQ(ChipColor(*chip), before);
        fill->SetSource(&list);
        // One valid call, then one row too high, one negative row and one missing element. Each is
        // tried in both directions.
        const struct
        {
            int32_t row;
            bool withElement;
            bool result;
        } cases[] = {{1, true, true}, {2, true, false}, {-1, true, false}, {0, false, false}};
        for (const auto& c : cases) {
            for (int32_t direction : {0, 1}) {
                EXPECT_EQ(fill->FillItem(c.row, c.withElement ? chip.get() : nullptr, direction, 0), c.result)
                    << "row " << c.row << " direction " << direction;
                // Checked after success and refusal alike: a way out that left the list locked
                // would show up here, at the row that caused it.
                EXPECT_FALSE(list.IsLocked()) << "row " << c.row;
            }
        }
        // A caller's own lock is neither taken away nor doubled.
        ASSERT_NE(list.Lock(), nullptr);
        // With the lock already held by the caller, one good row and one bad row must both leave
        // it in place. The single Unlock below then has to free the list, which it could not do if
        // a fill had left a second lock behind.
        EXPECT_TRUE(fill->FillItem(0, chip.get(), 0, 0));
        EXPECT_FALSE(fill->FillItem(5, chip.get(), 0, 0));
        EXPECT_TRUE(list.IsLocked());
        list.Unlock();
        EXPECT_FALSE(list.IsLocked());
        fill->SetSource(nullptr);
        EXPECT_FALSE(fill->FillItem(0, chip.get(), 0, 0)) << "source taken away";
    }
    // Row 0 was the target of direction 1 only in calls that must refuse, those without a list or
    // without an element. The valid stores went to row 1.
    EXPECT_EQ(EntryColor(*list.GetItemAt(0)), (Color{1, 2, 3, 4})) << "nothing stored by a refusal";
}

TEST_F(IndexedListFill, ColourListShowsTheEntryComplementedWhileHighlighted)
{
    // Both rows hold the same colour and differ only in the highlight, so any difference in what
    // is shown comes from that flag.
    AddEntry({10, 20, 30, 0});
    AddEntry({10, 20, 30, 0}, true);
    CLayoutFillFromColorIndexedList fill(&list);
    // A chip named ColorBase is shown whatever its edit kind, as 128, 19 and 110 try out.
    // GradientBase is shown for the colour kinds from 100 to 106, with 99 and 107 as the
    // neighbours that must fail.
    const struct
    {
        const char* name;
        uint8_t editKind;
        int32_t row;
        bool shown; // else the chip keeps its colour and edit kind
    } cases[] = {
        {"ColorBase", 128, 0, true},    {"ColorBase", 128, 1, true},     {"colorbase", 19, 1, true},
        {"ColorBase", 110, 1, true},    {"GradientBase", 99, 1, false},  {"GradientBase", 100, 1, true},
        {"GradientBase", 106, 0, true}, {"GradientBase", 107, 1, false}, {"Other", 100, 1, false},
    };
    for (const auto& c : cases) {
        // A new element for each case, because showing changes the edit kind and would spoil the
        // next one. The gradient item serves for both names, as it can be read as a filter colour
        // item.
        auto chip = Element<CLayoutGradientItem>(c.name, c.editKind);
        const Color before = ChipColor(*chip);
        // The result is true even where nothing is shown; an element that does not match is no
        // failure.
        ASSERT_TRUE(fill.FillItem(c.row, chip.get(), 0, 0));
        // Row 1 is highlighted, so each of the four components becomes 255 minus its value: 10
        // gives 245, 20 gives 235, 30 gives 225 and 0 gives 255.
        const Color expected = !c.shown     ? before
                               : c.row == 1 ? Color{245, 235, 225, 255}
                                            : Color{10, 20, 30, 0};
        EXPECT_EQ(ChipColor(*chip), expected) << c.name << " " << int(c.editKind) << " row " << c.row;
        EXPECT_EQ(chip->GetFieldType(), c.shown ? 100 : c.editKind) << c.name << " " << int(c.editKind);
    }
    // The complement is made on the way to the chip; the entry must keep its own bytes.
    EXPECT_EQ(EntryColor(*list.GetItemAt(1)), (Color{10, 20, 30, 0})) << "showing changes no entry";
}

TEST_F(IndexedListFill, ColourListStoresOnlyColourEdits)
{
    CColorIndexedItem& entry = AddEntry({1, 2, 3, 4});
    CLayoutFillFromColorIndexedList fill(&list);
    const Color edited{200, 150, 100, 50};
    // Storing is narrower than showing: ColorBase too is accepted only from 100 to 106. Kinds 113
    // and 114 are the last 8-bit gradient and the first 16-bit colour. The last case has a good
    // kind under a name this list does not serve.
    const struct
    {
        const char* name;
        uint8_t editKind;
        bool stored;
    } cases[] = {
        {"ColorBase", 99, false},     {"ColorBase", 100, true},     {"ColorBase", 103, true},
        {"ColorBase", 106, true},     {"ColorBase", 107, false},    {"GradientBase", 99, false},
        {"GradientBase", 100, true},  {"GradientBase", 106, true},  {"GradientBase", 107, false},
        {"GradientBase", 113, false}, {"GradientBase", 114, false}, {"SeparationSelect", 103, false},
    };
    for (const auto& c : cases) {
        const uint8_t reset[4] = {1, 2, 3, 4};
        // The one entry is shared by all cases, so a colour stored by an earlier case must be
        // wiped before the next.
        entry.SetColorBytes(reset);
        auto chip = Element<CLayoutGradientItem>(c.name, 0);
        const uint8_t bytes[4] = {200, 150, 100, 50};
        // The item holds its colour in the space its type names, so the bytes are set in
        // that space (a Lab kind reads them back as Lab).
        const auto space = static_cast<int16_t>(std::max(FieldTypeSpaceIndex(c.editKind), 0));
        // For kind 103 the space is 3 and for 113 it is 6, while 99 lies outside the types and its
        // -1 is raised to 0. The kind is set after the colour, so the case's kind is the one in
        // force whatever the colour call leaves behind.
        chip->SetColor8(bytes, space, nullptr, nullptr, nullptr);
        chip->SetFieldType(c.editKind);
        EXPECT_TRUE(fill.FillItem(0, chip.get(), 1, 0));
        const Color expected = c.stored ? edited : Color{1, 2, 3, 4};
        EXPECT_EQ(EntryColor(entry), expected) << c.name << " " << int(c.editKind);
        EXPECT_EQ(ChipColor(*chip), edited) << "the element is only read";
    }
}

TEST_F(IndexedListFill, ElementsOfOtherKindsPassWithSuccess)
{
    CColorIndexedItem& entry = AddEntry({1, 2, 3, 4});
    // Sets the mark that the intensity list shows as a check, so the icon has something to show at
    // the end.
    entry.AddMarks(2);
    CLayoutFillFromColorIndexedList colors(&list);
    CLayoutFillFromColorIndexedIntensityList intensity(&list);
    // A text item carries neither a name nor a colour; a plain field named like a
    // chip has no colour to show.
    CLayoutTextItem text(&controller, nullptr);
    text.SetText("label");
    // Name and edit kind both fit, so only the element's class can make the fills pass it over.
    auto field = Element<CLayoutFieldItem>("ColorBase", 100);
    field->SetCString("plain");
    // The colour list handles no icon; the intensity list sets it.
    auto icon = Element<CLayoutIconItem>("SeparationSelect", 2);
    // The icon goes to the colour list alone inside this loop. Handing it to the intensity list
    // here would set it and hide whether the colour list had left it untouched.
    for (int32_t direction : {0, 1}) {
        EXPECT_TRUE(colors.FillItem(0, &text, direction, 0));
        EXPECT_TRUE(intensity.FillItem(0, &text, direction, 0));
        EXPECT_TRUE(colors.FillItem(0, field.get(), direction, 0));
        EXPECT_TRUE(intensity.FillItem(0, field.get(), direction, 0));
        EXPECT_TRUE(colors.FillItem(0, icon.get(), direction, 0));
    }
    EXPECT_EQ(text.GetTextUTF8(), "label");
    EXPECT_EQ(field->GetTextUTF8(), "plain");
    EXPECT_FALSE(icon->GetBoolean());
    EXPECT_EQ(EntryColor(entry), (Color{1, 2, 3, 4}));
    // The same icon that stayed false through the colour list turns true now, because the entry
    // carries mark 2.
    EXPECT_TRUE(intensity.FillItem(0, icon.get(), 0, 0));
    EXPECT_TRUE(icon->GetBoolean());
}

TEST(IndexedIntensityGrey, LevelBasePercentageFactorAndStep)
{
    CNewDataController controller;
    // With base 0 the cases follow 255 - (255 - level) * percentage / 100 * factor, held within 0
    // to 255. Level 128 with factor 3 gives 255 - 381, so 0. A positive step then rounds down to a
    // multiple: 127 with step 10 gives 120, and 200 with step 16 gives 192.
    const struct
    {
        int32_t level, base, percentage, factor, step, grey;
    } cases[] = {
        {128, 0, 100, 1, 1, 128},
        {255, 0, 100, 1, 1, 255},
        {255, 0, 0, 1, 1, 255}, // no ink
        {0, 0, 100, 1, 1, 0},
        {0, 0, 50, 1, 1, 127},  // r = 127.5 rounds to 128
        {0, 0, 50, 1, 10, 120}, // quantised down
        {200, 0, 100, 1, 1, 200},
        {200, 0, 100, 1, 16, 192},
        {200, 0, 100, 1, 0, 200},  // a step of 0 keeps the level
        {200, 0, 100, 1, -5, 200}, // so does a negative one
        {100, 200, 100, 1, 1, 0},  // t capped at 255
        {100, 254, 100, 1, 1, 0},
        {0, 255, 100, 1, 1, 0}, // base 255: t = 255 whatever the level
        {255, 255, 100, 1, 1, 0},
        {128, 0, 100, 3, 1, 0},   // clamped below
        {128, 0, 100, 0, 1, 255}, // no factor, no ink
        {INT32_MAX, 0, 100, 1, 1, 255},
        {INT32_MIN, 0, 100, 1, 1, 0},
        {0, 0, INT32_MAX, INT32_MAX, 1, 0},
    };
    // One entry serves every case, which works because each case sets all five inputs before the
    // level is computed.
    CColorIndexedItem entry(&controller, nullptr);
    for (const auto& c : cases) {
        entry.SetIndex(c.level);
        entry.SetThreshold(c.base);
        entry.SetIntensity(c.percentage);
        entry.SetGain(c.factor);
        entry.SetStep(c.step);
        // The extreme rows need arithmetic that does not wrap at 32 bits: 255 - INT32_MIN does not
        // fit an int32_t, and neither does INT32_MAX times INT32_MAX.
        EXPECT_EQ(CLayoutFillFromColorIndexedIntensityList::GreyLevel(entry), c.grey)
            << "level " << c.level << " base " << c.base << " percentage " << c.percentage << " factor "
            << c.factor << " step " << c.step;
    }
}

TEST_F(IndexedListFill, IntensityListShowsTheGreyAndTheCheckAndReadsNothingBack)
{
    // The entry's own colour is far from any grey, so the chip can only match below if the level
    // was used in its place.
    CColorIndexedItem& plain = AddEntry({10, 20, 30, 0});
    plain.SetIndex(200);
    CColorIndexedItem& inverted = AddEntry({10, 20, 30, 0}, true);
    inverted.SetIndex(200);
    // Carries mark 2 together with another mark, so the check icon read back below would turn true
    // if direction 1 showed anything.
    inverted.AddMarks(2 | 1);
    CLayoutFillFromColorIndexedIntensityList fill(&list);

    auto chip = Element<CLayoutFilterColorItem>("ColorBase", 128);
    ASSERT_TRUE(fill.FillItem(0, chip.get(), 0, 0));
    EXPECT_EQ(ChipColor(*chip), (Color{200, 200, 200, 200}));
    ASSERT_TRUE(fill.FillItem(1, chip.get(), 0, 0));
    EXPECT_EQ(ChipColor(*chip), (Color{55, 55, 55, 55})) << "255 - g on all four";

    // Read back: neither the entry nor the element changes.
    const uint8_t edited[4] = {7, 7, 7, 7};
    // Differs from the entry and from the grey just shown, so a write in either direction would be
    // seen.
    chip->SetColor8(edited, 0, nullptr, nullptr, nullptr);
    auto check = Element<CLayoutIconItem>("SeparationSelect", 2);
    EXPECT_TRUE(fill.FillItem(1, chip.get(), 1, 0));
    EXPECT_TRUE(fill.FillItem(1, check.get(), 1, 0));
    EXPECT_EQ(EntryColor(inverted), (Color{10, 20, 30, 0}));
    EXPECT_EQ(ChipColor(*chip), (Color{7, 7, 7, 7}));
    EXPECT_FALSE(check->GetBoolean());

    // Mark 2 alone decides: 1 | 2 | 4 contains it and checks the element, while 1 and 0 do not.
    // The last case has the mark but an edit kind other than 2, so the element must stay as it
    // was.
    const struct
    {
        int32_t marks;
        uint8_t editKind;
        bool checked;
    } checks[] = {{2, 2, true}, {1 | 2 | 4, 2, true}, {1, 2, false}, {0, 2, false}, {2, 19, false}};
    for (const auto& c : checks) {
        // Replaces the marks outright. The case with mark 1 follows one with all three, and mark 2
        // left over from it would give a wrong check.
        plain.SetMarks(c.marks);
        // Runs each case on an icon and on a plain field, since the check goes by name and edit
        // kind and not by the icon class. The loop takes references because a unique_ptr in an
        // initializer list cannot be copied or moved out.
        for (auto& element :
             {std::unique_ptr<CLayoutFieldItem>(Element<CLayoutIconItem>("SeparationSelect", c.editKind)),
              std::unique_ptr<CLayoutFieldItem>(Element<CLayoutFieldItem>("SeparationSelect", c.editKind))}) {
            // Starts from the opposite state, so a fill that did nothing would fail the check.
            if (c.editKind == 2)
                element->SetBoolean(!c.checked);
            const std::string before = element->GetTextUTF8();
            ASSERT_TRUE(fill.FillItem(0, element.get(), 0, 0));
            if (c.editKind == 2)
                EXPECT_EQ(element->GetBoolean(), c.checked) << "marks " << c.marks;
            else
                EXPECT_EQ(element->GetTextUTF8(), before) << "another edit kind is left alone";
        }
    }
}

TEST_F(IndexedListFill, IndexedColorRowsFillAndStoreThroughTheTemplate)
{
    CLayout layout(&controller, nullptr);
    ASSERT_EQ(layout.ParseTemplate(
                  "<TITLE STRING=\"Indexed Color\">"
                  "<BODY WIDTH=\"15\" HEIGHT=\"15\""
                  "  <FILTERCOLOR NAME=\"ColorBase\" TOP=\"2\" LEFT=\"2\" WIDTH=\"11\" HEIGHT=\"11\">"
                  ">",
                  nullptr),
              0);
    CLayoutBody* body = layout.GetBody();
    ASSERT_EQ(body->GetChildCount(), 1);
    auto* chip = static_cast<CLayoutFilterColorItem*>(body->GetChild(0));
    AddEntry({10, 20, 30, 40});
    CColorIndexedItem& second = AddEntry({50, 60, 70, 80});
    CLayoutFillFromColorIndexedList fill(&list);

    // Showing leaves the chip with edit kind 100, one of the kinds the list accepts back. The
    // store below relies on that.
    ASSERT_TRUE(fill.FillContainer(1, body, 0));
    EXPECT_EQ(ChipColor(*chip), (Color{50, 60, 70, 80}));
    const uint8_t edited[4] = {1, 2, 3, 4};
    chip->SetColor8(edited, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(fill.FillContainer(1, body, 1));
    EXPECT_EQ(EntryColor(second), (Color{1, 2, 3, 4}));
    // The record picks the entry: storing to row 1 must not touch row 0.
    EXPECT_EQ(EntryColor(*list.GetItemAt(0)), (Color{10, 20, 30, 40}));
    // The refusal has to pass through the container walk as well, and the list must still be
    // unlocked after it.
    EXPECT_FALSE(fill.FillContainer(2, body, 0)) << "no row 2";
    EXPECT_FALSE(list.IsLocked());
}
