// The palette list and the intensity list of an indexed-colour filter on a real dialog:
// adding and removing colours by click, eyedropper and restore, the marks of both lists,
// intensities from the page's percentage, the blink of a picked row and the keys. A
// listener records every broadcast; the separation's undo history counts the steps.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/layout/CLayout.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"
#include "plugins/kalidor/indexed/SepFilterColorIndexedIntensityPane.h"
#include "plugins/kalidor/indexed/SepFilterColorIndexedPane.h"
#include "plugins/kalidor/tests/LayoutRows.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

using namespace panetest;
using Msg = KalidorMessages;
using kalidortest::AppendPaletteColor;
using kalidortest::kColorCell;
using kalidortest::NoFill;

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr int32_t kSel = CContainerMarked::kSelected;
constexpr int32_t kInFilter = CContainerMarked::kEnabled;

struct Heard : CListener
{
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        parameters.push_back(parameter);
        // The count lives only while it is broadcast.
        if (message == Msg::kPaletteSelectionCount && parameter)
            selectedCount = *static_cast<int32_t*>(parameter);
    }
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    void* Last(int32_t message) const
    {
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return parameters[i];
        return nullptr;
    }
    void Clear()
    {
        messages.clear();
        parameters.clear();
    }
    std::vector<int32_t> messages;
    std::vector<void*> parameters;
    int32_t selectedCount = -1;
};

Rgb ColorOf(const CColorIndexedItem& item)
{
    uint8_t b[4];
    item.GetColorBytes(b);
    return {b[0], b[1], b[2]};
}

// Rows 0 and 2 share red; 0x00FF00, blue and grey are single.
const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 0, 255}, {128, 128, 128}};

TEST(PaletteRules, PercentToStoredIntensity)
{
    const struct
    {
        int percent, stored;
    } cases[] = {{100, 0}, {0, 255}, {50, 127}, {1, 252}, {99, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(PaletteIntensityFromPercent(c.percent), c.stored) << c.percent;
}

TEST(PaletteRules, NearestRow)
{
    CNewDataController controller;
    CColorIndexed palette(&controller);
    for (const Rgb& c : kPalette)
        AppendPaletteColor(palette, c);
    const struct
    {
        Rgb sample;
        int row;
    } cases[] = {
        {{255, 0, 0}, 0},     // exact: the first equal row
        {{250, 5, 0}, 0},     // nearer red than anything else; row 2 ties and loses
        {{0, 0, 250}, 3},     // blue
        {{120, 130, 128}, 4}, // grey
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestPaletteRow(palette, c.sample[0], c.sample[1], c.sample[2]), c.row);

    // Three bytes are at most 3 x 255^2 = 195075 apart, below the bound: the farthest
    // colour still finds a row, and only an empty palette finds none.
    CColorIndexed black(&controller);
    AppendPaletteColor(black, {0, 0, 0});
    EXPECT_EQ(NearestPaletteRow(black, 255, 255, 255), 0);
    CColorIndexed empty(&controller);
    EXPECT_EQ(NearestPaletteRow(empty, 1, 2, 3), -1);
}

class IndexedLists : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog->GetDialog()->Show();
        wxTheApp->Yield(true);
        separation = std::make_unique<CSeparation>(&controller);
        CSeparationItem* item = separation->AddItem(nullptr);
        filter = static_cast<CSepFilterColorIndexed*>(item->AddNewFilter(CSepFilterColorIndexed::kType));
        plain = item->AddNewFilter(CSeparationFilter::kType);
        for (CColorIndexed* p : {&paletteA, &paletteB})
            for (const Rgb& c : kPalette)
                AppendPaletteColor(*p, c);
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate(kColorCell, nullptr), 0);
        palettePane = std::make_unique<SepFilterColorIndexedPane>(MakeItem(), &controller, &markedA,
                                                                  layout.get(), &fill, nullptr);
        intensityPane = std::make_unique<SepFilterColorIndexedIntensityPane>(
            MakeItem(), &controller, &markedB, layout.get(), &fill, nullptr);
        for (SepFilterColorIndexedListPane* p :
             std::initializer_list<SepFilterColorIndexedListPane*>{palettePane.get(), intensityPane.get()}) {
            p->SetColumns(16);
            p->SetFillOrder(1);
            p->AddListener(&heard);
            p->Init();
        }
        // As the main dialog wires them: 16661 of the palette list resyncs the intensities.
        palettePane->AddListener(intensityPane.get());
        SelectFilter(filter);
        heard.Clear();
    }
    void TearDown() override
    {
        palettePane.reset();
        intensityPane.reset();
        DialogTest::TearDown();
    }
    wxControl* MakeItem()
    {
        const _t_ADMRect r{10, 10, 267, 267};
        const int32_t id = FindHighestItemID(dialog->GetDialog()) + 1;
        return sADMDialog.CreateItem(dialog->GetDialog(), id, "ADM User Type", &r, nullptr, nullptr, 0);
    }
    void SelectFilter(CSeparationFilter* f)
    {
        palettePane->ListenToMessage(Msg::kFilterCurrent, f);
        intensityPane->ListenToMessage(Msg::kFilterCurrent, f);
    }
    // A click that marks (or unmarks) a palette row, as the list view reports it.
    void Click(int32_t row, bool on)
    {
        if (on) {
            markedA.Mark(row, kSel);
            palettePane->BroadcastCellSelected(row);
        } else {
            markedA.Unmark(row, kSel);
            palettePane->BroadcastCellDeselected(row);
        }
    }
    static std::vector<int32_t> Marked(const CContainerMarked& m, int32_t bits)
    {
        std::vector<int32_t> out;
        for (int32_t r = m.FirstMarked(bits); r != -1; r = m.NextMarked(r, bits))
            out.push_back(r);
        return out;
    }
    std::vector<Rgb> FilterColors() const
    {
        std::vector<Rgb> out;
        CColorIndexed* colors = filter->GetSelectedColors();
        for (int32_t i = 0; i < colors->GetCount(); ++i)
            out.push_back(ColorOf(*colors->GetItemAt(i)));
        return out;
    }
    int UndoSteps()
    {
        int steps = 0;
        while (separation->CanUndo() && separation->Undo() == 0)
            ++steps;
        return steps;
    }
    void Sample(SepFilterColorIndexedListPane& pane, int32_t message, const Rgb& c, int32_t modifiers)
    {
        bytes = {c[0], c[1], c[2], 0};
        EyedropperSample s;
        s.values = bytes.data();
        s.modifiers = modifiers;
        pane.ListenToMessage(message, &s);
    }
    // Selected rows of the intensity list.
    void SelectIntensityRows(const std::vector<int32_t>& rows)
    {
        markedB.Unmark(CContainerMarked::kAllEntries, kSel);
        for (int32_t r : rows)
            markedB.Mark(r, kSel);
    }

    CNewDataController controller;
    std::unique_ptr<CSeparation> separation;
    CSepFilterColorIndexed* filter = nullptr;
    CSeparationFilter* plain = nullptr;
    CColorIndexed paletteA{&controller}, paletteB{&controller};
    CColorIndexedMarked markedA{&paletteA}, markedB{&paletteB};
    std::unique_ptr<CLayout> layout;
    NoFill fill;
    std::unique_ptr<SepFilterColorIndexedPane> palettePane;
    std::unique_ptr<SepFilterColorIndexedIntensityPane> intensityPane;
    Heard heard;
    std::array<uint8_t, 4> bytes{};
};

TEST_F(IndexedLists, SameColourTwiceIsOneFilterColour)
{
    Click(0, true);
    EXPECT_EQ(FilterColors(), (std::vector<Rgb>{{255, 0, 0}}));
    EXPECT_EQ(Marked(markedA, kSel), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Marked(markedB, kInFilter), (std::vector<int32_t>{0}));
    EXPECT_EQ(heard.Count(Msg::kIndexedColors), 1);
    EXPECT_EQ(heard.Last(Msg::kIndexedColors), filter->GetSelectedColors());

    // The other red row adds nothing and leaves no step.
    Click(2, true);
    Click(3, true);
    EXPECT_EQ(FilterColors(), (std::vector<Rgb>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(Marked(markedA, kSel), (std::vector<int32_t>{0, 2, 3}));

    // Removing red by one of its rows unmarks both.
    heard.Clear();
    Click(2, false);
    EXPECT_EQ(FilterColors(), (std::vector<Rgb>{{0, 0, 255}}));
    EXPECT_EQ(Marked(markedA, kSel), (std::vector<int32_t>{3}));
    EXPECT_EQ(Marked(markedB, kInFilter), (std::vector<int32_t>{3}));
    EXPECT_EQ(heard.Count(Msg::kIndexedColors), 1);
    // Three changes, three steps: add red, add blue, remove red.
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(IndexedLists, RestoreEmptiesTheFilterInOneStep)
{
    Click(0, true);
    Click(1, true);
    Click(3, true);
    ASSERT_EQ(UndoSteps(), 3);
    // Undo rebuilt the separation: start again from the rebuilt filter.
    filter = static_cast<CSepFilterColorIndexed*>(separation->GetSepItem(0)->GetFilter(0));
    SelectFilter(filter);
    Click(0, true);
    Click(1, true);
    heard.Clear();
    palettePane->Restore();
    EXPECT_TRUE(FilterColors().empty());
    EXPECT_TRUE(Marked(markedA, kSel).empty());
    EXPECT_TRUE(Marked(markedB, kInFilter).empty());
    EXPECT_EQ(heard.Count(Msg::kIndexedColors), 1);
    EXPECT_EQ(UndoSteps(), 3);

    // Restoring an empty filter leaves no step behind.
    filter = static_cast<CSepFilterColorIndexed*>(separation->GetSepItem(0)->GetFilter(0));
    SelectFilter(filter);
    palettePane->Restore();
    EXPECT_FALSE(separation->CanUndo());
}

TEST_F(IndexedLists, EyedropperOnThePaletteList)
{
    const struct
    {
        Rgb sample;
        int32_t modifiers;
        std::vector<Rgb> colors;
        int32_t blinkRow;
    } steps[] = {
        {{250, 3, 0}, 0x20, {{255, 0, 0}}, -1},                     // Shift adds the nearest colour
        {{0, 0, 255}, 0x20, {{255, 0, 0}, {0, 0, 255}}, -1},        // exact colour
        {{255, 0, 0}, 0x20 | 0x80, {{0, 0, 255}}, -1},              // Shift+Alt removes
        {{255, 0, 0}, 0x80, {{0, 0, 255}}, 0},                      // without Shift the first red blinks
        {{255, 255, 255}, 0x20, {{0, 0, 255}, {128, 128, 128}}, 0}, // the farthest sample still finds grey
    };
    for (const auto& s : steps) {
        Sample(*palettePane, Msg::kImagePickPress, s.sample, s.modifiers);
        EXPECT_EQ(FilterColors(), s.colors)
            << int(s.sample[0]) << "," << int(s.sample[1]) << "," << int(s.sample[2]);
        EXPECT_EQ(palettePane->GetBlinkRow(), s.blinkRow);
    }
    Sample(*palettePane, Msg::kImagePickRelease, {0, 0, 0}, 0);
    EXPECT_FALSE(palettePane->IsBlinking());

    // A filter of another kind takes no colour actions.
    SelectFilter(plain);
    Sample(*palettePane, Msg::kImagePickPress, {0, 255, 0}, 0x20);
    Sample(*palettePane, Msg::kImagePickPress, {0, 255, 0}, 0);
    EXPECT_FALSE(palettePane->IsBlinking());
    EXPECT_EQ(FilterColors(), (std::vector<Rgb>{{0, 0, 255}, {128, 128, 128}}));
}

TEST_F(IndexedLists, BlinkDrivenByHand)
{
    wxControl* item = palettePane->GetItem();
    Sample(*palettePane, Msg::kImagePickPress, {0, 0, 250}, 0);
    ASSERT_TRUE(palettePane->IsBlinking());
    CColorIndexedItem* blue = paletteA.GetItemAt(3);
    EXPECT_EQ(blue->GetHighlight(), 1);
    // The timer is the list's own: ticks of another timer change nothing.
    wxTimer stray;
    SepFilterColorIndexedListPane::BlinkTimerFired(item, &stray);
    EXPECT_EQ(blue->GetHighlight(), 1);
    // Each tick shows the low bit of the count: off, on, off.
    for (uint8_t expected : {0, 1, 0}) {
        EXPECT_EQ(SepFilterColorIndexedListPane::BlinkTimerFired(item, palettePane->GetBlinkTimer()), 1);
        EXPECT_EQ(blue->GetHighlight(), expected);
    }

    // The same row again keeps the count; a drag to another row moves the blink.
    Sample(*palettePane, Msg::kImagePickDrag, {0, 0, 255}, 0);
    EXPECT_EQ(palettePane->GetBlinkRow(), 3);
    Sample(*palettePane, Msg::kImagePickDrag, {130, 128, 128}, 0);
    EXPECT_EQ(palettePane->GetBlinkRow(), 4);
    EXPECT_EQ(blue->GetHighlight(), 0);
    CColorIndexedItem* grey = paletteA.GetItemAt(4);
    EXPECT_EQ(grey->GetHighlight(), 1);

    // A new filter stops the blink, so no tick reaches a palette that changed under it.
    SelectFilter(nullptr);
    EXPECT_FALSE(palettePane->IsBlinking());
    EXPECT_EQ(palettePane->GetBlinkRow(), -1);
    EXPECT_EQ(grey->GetHighlight(), 0);

    // The intensity list blinks whatever the modifiers; release stops it.
    SelectFilter(filter);
    Sample(*intensityPane, Msg::kImagePickPress, {0, 255, 0}, 0x20);
    EXPECT_EQ(intensityPane->GetBlinkRow(), 1);
    EXPECT_TRUE(FilterColors().empty());
    Sample(*intensityPane, Msg::kImagePickRelease, {0, 0, 0}, 0);
    EXPECT_FALSE(intensityPane->IsBlinking());
    EXPECT_EQ(paletteB.GetItemAt(1)->GetHighlight(), 0);
}

TEST_F(IndexedLists, IntensityFromPercentOnSelectedRows)
{
    Click(0, true);
    Click(3, true);
    ASSERT_EQ(UndoSteps(), 2);
    filter = static_cast<CSepFilterColorIndexed*>(separation->GetSepItem(0)->GetFilter(0));
    SelectFilter(filter);
    // The filter is back to empty; give it red and blue without undo history.
    Click(0, true);
    Click(3, true);
    while (separation->CanUndo())
        separation->DropUndoState();

    const struct
    {
        int32_t percent, stored;
    } cases[] = {{100, 0}, {0, 255}, {50, 127}};
    for (const auto& c : cases) {
        SelectIntensityRows({0, 1, 3}); // row 1 (green) is not in the filter
        heard.Clear();
        int32_t percent = c.percent;
        intensityPane->ListenToMessage(Msg::kPaletteIntensity, &percent);
        for (int32_t row : {0, 1, 3})
            EXPECT_EQ(paletteB.GetItemAt(row)->GetIndex(), c.stored) << c.percent;
        EXPECT_EQ(filter->GetSelectedColors()->GetItemAt(0)->GetIndex(), c.stored);
        EXPECT_EQ(filter->GetSelectedColors()->GetItemAt(1)->GetIndex(), c.stored);
        EXPECT_EQ(heard.Count(Msg::kIndexedColors), 3);
    }
    // Each percentage is one undo step; the first undo brings back the 0 % intensities.
    ASSERT_TRUE(separation->CanUndo());
    separation->Undo();
    auto* restored = static_cast<CSepFilterColorIndexed*>(separation->GetSepItem(0)->GetFilter(0));
    EXPECT_EQ(restored->GetSelectedColors()->GetItemAt(0)->GetIndex(), 255);
    EXPECT_EQ(UndoSteps(), 2);

    // With only colours outside the filter selected nothing changes and no step is left.
    filter = static_cast<CSepFilterColorIndexed*>(separation->GetSepItem(0)->GetFilter(0));
    SelectFilter(filter);
    SelectIntensityRows({1});
    int32_t percent = 40;
    intensityPane->ListenToMessage(Msg::kPaletteIntensity, &percent);
    EXPECT_FALSE(separation->CanUndo());
}

TEST_F(IndexedLists, PickingARowReportsItsEntryOnly)
{
    Click(0, true);
    heard.Clear();
    const int32_t before = paletteB.GetItemAt(2)->GetIndex();
    markedB.Mark(2, kSel);
    intensityPane->BroadcastCellSelected(2);
    EXPECT_EQ(heard.Last(Msg::kPaletteRowSelected), paletteB.GetItemAt(2));
    EXPECT_EQ(paletteB.GetItemAt(2)->GetIndex(), before);
    EXPECT_EQ(heard.Count(Msg::kIndexedColors), 0);
    intensityPane->BroadcastCellDeselected(2);
    EXPECT_EQ(heard.selectedCount, 1);
    markedB.Unmark(2, kSel);
    intensityPane->BroadcastCellDeselected(2);
    EXPECT_EQ(heard.selectedCount, 0);
}

TEST_F(IndexedLists, ResetIntensitiesGivesLightnessWithoutUndo)
{
    Click(0, true);
    Click(4, true);
    while (separation->CanUndo())
        separation->DropUndoState();
    filter->GetSelectedColors()->GetItemAt(0)->SetIndex(3);
    heard.Clear();
    intensityPane->ResetIntensities();
    EXPECT_EQ(filter->GetSelectedColors()->GetItemAt(0)->GetIndex(), 127); // (255 + 0) / 2
    EXPECT_EQ(filter->GetSelectedColors()->GetItemAt(1)->GetIndex(), 128);
    EXPECT_EQ(heard.Count(Msg::kIndexedColors), 1);
    EXPECT_FALSE(separation->CanUndo());
}

TEST_F(IndexedLists, LevelAndFilterIntensityReachEveryEntry)
{
    CSeparationItem* item = separation->GetSepItem(0);
    const struct
    {
        int32_t contrast;
        bool plainInk;
        int32_t step;
    } cases[] = {{0x1C8, true, 255}, {17, false, 1}};
    for (const auto& c : cases) {
        item->SetContrast(c.contrast);
        item->SetPlainInk(c.plainInk);
        intensityPane->ListenToMessage(Msg::kSepItemLevel, item);
        for (int32_t row = 0; row < paletteB.GetCount(); ++row) {
            EXPECT_EQ(paletteB.GetItemAt(row)->GetThreshold(), c.contrast & 0xFF);
            EXPECT_EQ(paletteB.GetItemAt(row)->GetStep(), c.step);
        }
    }
    int32_t percent = 60;
    intensityPane->ListenToMessage(Msg::kFilterIntensity, &percent);
    for (int32_t row = 0; row < paletteB.GetCount(); ++row)
        EXPECT_EQ(paletteB.GetItemAt(row)->GetIntensity(), 60);
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(IndexedLists, IntensityListKeys)
{
    auto key = [&](uint16_t k, uint32_t modifiers) {
        return intensityPane->ObeyCommand((uint32_t(k) << 16) | modifiers, nullptr);
    };
    const int32_t last = paletteB.GetCount() - 1;
    // Up with nothing selected takes the last row, Down the first.
    EXPECT_TRUE(key(30, 0));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{last}));
    SelectIntensityRows({});
    EXPECT_TRUE(key(31, 0));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{0}));
    EXPECT_TRUE(key(31, 0));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{1}));
    // Shift keeps the others.
    EXPECT_TRUE(key(31, 0x20));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(key(30, 0x20));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{0, 1, 2}));
    // Nothing moves past the first row.
    EXPECT_TRUE(key(30, 0));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{0, 1, 2}));
    SelectIntensityRows({last});
    EXPECT_TRUE(key(31, 0));
    EXPECT_EQ(Marked(markedB, kSel), (std::vector<int32_t>{last}));
    // Alt leaves the arrows to others; scrolling keys are handled, other keys are not.
    EXPECT_FALSE(key(30, 0x80));
    EXPECT_FALSE(key(31, 0x80 | 0x20));
    for (uint16_t k : {4, 5, 6, 7})
        EXPECT_TRUE(key(k, 0)) << k;
    EXPECT_FALSE(key(29, 0));
    // The palette list takes no keys.
    EXPECT_FALSE(palettePane->ObeyCommand(uint32_t(31) << 16, nullptr));
}

} // namespace
