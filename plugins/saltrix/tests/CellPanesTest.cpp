// The size and hardness panes of a cell of the trapping parameters' matrix on items of a
// dialog of the test's own, driven with the dialog manager's notifiers: sizes typed in a
// unit are stored in whole pixels within 0 to 50, the unit can change under the field,
// a size of 0 hides the hardness, and a hardness drag changes the element once, on release.

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingCellPanes.h"

#include <gtest/gtest.h>

#include <wx/control.h>

using namespace panetest;
namespace msg = trapping_messages;

namespace {

constexpr const char* kCellDialog = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="16990">
    <size>200,60</size>
    <object class="wxTextCtrl" name="1"><pos>4,4</pos><size>40,16</size></object>
    <object class="wxSlider" name="2"><pos>50,4</pos><size>80,16</size><min>0</min><max>100</max></object>
    <object class="wxStaticText" name="3"><label>0</label><pos>140,4</pos><size>30,16</size></object>
    <object class="jovCustomCtrl" name="4"><pos>175,4</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="5"><pos>4,30</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="6"><pos>24,30</pos><size>16,16</size></object>
  </object>
</resource>)";

class CellPanes : public DialogTest
{
protected:
    enum : int32_t {
        kSize = 1,
        kHardness = 2,
        kHardnessText = 3,
        kFill = 4,
        kShape = 5,
        kMethod = 6,
        kColor = 7,
        kFrame = 8
    };

    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("saltrix-cell", kCellDialog));
        ASSERT_NE(cell.Create(TestPlugin(), nullptr, 16990, 0, 0, nullptr), nullptr);
        element = item.AddElement(nullptr);
        ASSERT_NE(element, nullptr);
        element->SetSize(5);
        element->SetHardness(80);
    }
    void TearDown() override { DialogTest::TearDown(); }
    void Type(wxControl* control, float value)
    {
        sADMItem.SetFloatValue(control, value);
        sADMItem.SendNotify(control, kADMUserChangedNotifier);
    }
    void Slide(int32_t value, const char* notifier)
    {
        sADMItem.SetIntValue(cell.Item(kHardness), value);
        sADMItem.SendNotify(cell.Item(kHardness), notifier);
    }

    TestDialog cell;
    CNewDataController controller;
    CTrappingItem item{&controller, nullptr};
    CTrappingItemElement* element = nullptr;
    Recorder heard;
};

TEST_F(CellPanes, TypedSizesAreStoredInWholePixelsWithinTheLimits)
{
    struct Case
    {
        int32_t units;
        float typed;
        int32_t stored;
        float shown;
    };
    // At 300 pixels per inch.
    const Case cases[] = {
        {kLengthMillimetres, 3.0f, 35, 3.0f}, // 3 / 25.4 x 300 = 35.43
        {kLengthPixels, 12.0f, 12, 12.0f},
        {kLengthPixels, 80.0f, 50, 50.0f}, // past the largest size: the largest
        {kLengthPixels, -3.0f, 0, 0.0f},
        {kLengthCentimetres, 0.1f, 12, 0.1f}, // 11.81
    };
    // The pane's item goes with the pane: one pane, its unit changed for each case.
    ChannelSizeETextPane size(cell.Item(kSize), kLengthPixels, 300);
    size.AddListener(&heard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        element->SetSize(5);
        int32_t units = c.units;
        size.ListenToMessage(msg::kSizeUnitChanged, &units);
        size.SetElement(element);
        heard.heard.clear();
        Type(cell.Item(kSize), c.typed);
        EXPECT_EQ(element->GetSize(), c.stored);
        EXPECT_NEAR(sADMItem.GetFloatValue(cell.Item(kSize)), c.shown, 0.01);
        EXPECT_EQ(heard.Count(msg::kElementChanged), 1);
        // The same size again changes nothing and tells nothing.
        Type(cell.Item(kSize), sADMItem.GetFloatValue(cell.Item(kSize)));
        EXPECT_EQ(heard.Count(msg::kElementChanged), 1);
    }
}

TEST_F(CellPanes, TheUnitChangesUnderTheField)
{
    element->SetSize(30);
    ChannelSizeETextPane size(cell.Item(kSize), kLengthPixels, 300);
    size.SetElement(element);
    EXPECT_FLOAT_EQ(sADMItem.GetFloatValue(cell.Item(kSize)), 30.0f);
    for (int32_t units : {kLengthMillimetres, kLengthCentimetres}) {
        size.ListenToMessage(msg::kSizeUnitChanged, &units);
        EXPECT_EQ(size.Units(), units);
    }
    EXPECT_NEAR(sADMItem.GetFloatValue(cell.Item(kSize)), 30.0 / 300 * 2.54, 0.005);
    EXPECT_NEAR(sADMItem.GetMaxFloatValue(cell.Item(kSize)), 50.0 / 300 * 2.54, 0.005)
        << "the largest size stays 50 pixels, in centimetres";
    EXPECT_EQ(element->GetSize(), 30) << "a unit change is no size change";
}

TEST_F(CellPanes, SizeZeroHidesTheHardness)
{
    ChannelSizeETextPane size(cell.Item(kSize), kLengthPixels, 72);
    ChannelHardnessSliderPane hardness(cell.Item(kHardness));
    ChannelHardnessSTextPane text(cell.Item(kHardnessText));
    size.AddListener(&hardness);
    size.AddListener(&text);
    hardness.AddListener(&text);
    size.SetElement(element);
    text.SetElement(element);
    hardness.SetElement(element);
    EXPECT_TRUE(cell.Item(kHardness)->IsShown());
    EXPECT_TRUE(cell.Item(kHardnessText)->IsShown());
    EXPECT_EQ(sADMItem.GetIntValue(cell.Item(kHardness)), 80);
    EXPECT_EQ(cell.Item(kHardnessText)->GetLabel(), "80");
    Type(cell.Item(kSize), 0.0f);
    EXPECT_FALSE(cell.Item(kHardness)->IsShown());
    EXPECT_FALSE(cell.Item(kHardnessText)->IsShown());
    Type(cell.Item(kSize), 4.0f);
    EXPECT_TRUE(cell.Item(kHardness)->IsShown());
    EXPECT_TRUE(cell.Item(kHardnessText)->IsShown());
}

TEST_F(CellPanes, HardnessDragChangesTheElementOnceOnRelease)
{
    ChannelHardnessSliderPane hardness(cell.Item(kHardness));
    ChannelHardnessSTextPane text(cell.Item(kHardnessText));
    hardness.AddListener(&text);
    hardness.AddListener(&heard);
    text.SetElement(element);
    hardness.SetElement(element);
    heard.heard.clear();
    Slide(30, kADMIntermediateChangedNotifier);
    EXPECT_EQ(cell.Item(kHardnessText)->GetLabel(), "30") << "the text follows the drag";
    EXPECT_EQ(element->GetHardness(), 80) << "the element waits for the release";
    Slide(35, kADMUserChangedNotifier);
    EXPECT_EQ(element->GetHardness(), 35);
    EXPECT_EQ(heard.Count(msg::kElementChanged), 1);
    Slide(35, kADMUserChangedNotifier);
    EXPECT_EQ(heard.Count(msg::kElementChanged), 1) << "an unchanged value changes nothing";
    EXPECT_EQ(heard.Count(msg::kHardnessValue), 3);
    EXPECT_EQ(cell.Item(kHardnessText)->GetLabel(), "35");
}

TEST(FillMenuTexts, NameTheRowOrTheColumn)
{
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    CTrappingItem* row = set.AddItem(nullptr);
    row->SetName("Cyan");
    CTrappingItemElement* cell = row->AddElement(nullptr);
    cell->SetName("Black");
    using Texts = std::pair<std::string, std::string>;
    EXPECT_EQ(ChannelFillMenuButtonPane::MenuTexts(cell, "carga sobre todos", "Todos cargan sobre"),
              (Texts{"'Cyan' carga sobre todos", "Todos cargan sobre 'Black'"}));
    EXPECT_EQ(ChannelFillMenuButtonPane::MenuTexts(nullptr, "carga sobre todos", "Todos cargan sobre"),
              (Texts{"... carga sobre todos", "Todos cargan sobre ..."}));
}

// Three rows of three cells, cell (r, c) trapping from channel c; the filled cell is (1, 2).
class FillMenu : public CellPanes
{
protected:
    void SetUp() override
    {
        CellPanes::SetUp();
        for (int16_t r = 0; r < 3; ++r) {
            CTrappingItem* row = set.AddItem(nullptr);
            for (int16_t c = 0; c < 3; ++c) {
                CTrappingItemElement* e = row->AddElement(nullptr);
                e->SetChannel(c);
                e->SetSize(r * 10 + c);
            }
        }
        source = set.GetItem(1)->GetElement(2);
        source->SetSize(7);
        source->SetHardness(40);
        source->SetShape(2);
        source->SetMethod(1);
    }
    // Which cells now carry the source's four values.
    std::vector<std::pair<int, int>> Filled()
    {
        std::vector<std::pair<int, int>> cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const CTrappingItemElement* e = set.GetItem(r)->GetElement(c);
                if (e->GetSize() == 7 && e->GetHardness() == 40 && e->GetShape() == 2 && e->GetMethod() == 1)
                    cells.emplace_back(r, c);
            }
        return cells;
    }

    CTrapping set{&controller, nullptr};
    CTrappingItemElement* source = nullptr;
};

TEST_F(FillMenu, CopiesAlongTheRowOrTheColumn)
{
    using Cells = std::vector<std::pair<int, int>>;
    struct Case
    {
        int32_t entry;
        Cells filled;
        int itemMessages, setMessages;
    };
    const Case cases[] = {
        {0, {{1, 0}, {1, 1}, {1, 2}}, 1, 0},
        {1, {{0, 2}, {1, 2}, {2, 2}}, 0, 3}, // the cell's own row included, the set told after each row
        {5, {{1, 2}}, 0, 0},
    };
    // The pane's item goes with the pane: one pane for every case.
    ChannelFillMenuButtonPane fill(cell.Item(kFill), TestPlugin(), 0);
    fill.AddListener(&heard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        fill.SetElement(source);
        heard.heard.clear();
        fill.ChooseEntry(c.entry);
        EXPECT_EQ(Filled(), c.filled);
        EXPECT_EQ(heard.Count(msg::kItemChanged), c.itemMessages);
        EXPECT_EQ(heard.Count(msg::kSetChanged), c.setMessages);
        // Back to the starting sizes for the next case.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                if (set.GetItem(r)->GetElement(k) != source)
                    set.GetItem(r)->GetElement(k)->SetSize(r * 10 + k);
    }
    // Without an element nothing is copied.
    fill.SetElement(nullptr);
    fill.ChooseEntry(0);
    EXPECT_EQ(Filled(), (Cells{{1, 2}}));
}

// The shape and method menus check the element's entry, show its pictures (plus the
// dark-panel offset) and store a chosen entry.
TEST_F(CellPanes, ShapeAndMethodMenusStoreTheChosenEntry)
{
    ChannelShapeMenuButtonPane shape(cell.Item(kShape), 1000);
    ChannelMethodMenuButtonPane method(cell.Item(kMethod), 0);
    shape.AddListener(&heard);
    method.AddListener(&heard);
    const auto pictures = [](PictureMenuButtonPane& pane) {
        int32_t normal = 0, pressed = 0, disabled = 0;
        pane.GetPictureIDs(&normal, &pressed, &disabled);
        return std::vector<int32_t>{normal, pressed, disabled};
    };
    EXPECT_EQ(shape.CheckedEntry(), -1) << "no element, no entry";
    element->SetShape(1);
    element->SetMethod(2);
    shape.SetElement(element);
    method.SetElement(element);
    EXPECT_EQ(shape.CheckedEntry(), 0);
    EXPECT_EQ(method.CheckedEntry(), 2);
    EXPECT_EQ(pictures(shape), (std::vector<int32_t>{17110, 17111, 17112}));
    EXPECT_EQ(pictures(method), (std::vector<int32_t>{16130, 16131, 16132}));
    heard.heard.clear();
    shape.ChooseEntry(1); // "Cuadrada"
    method.ChooseEntry(0);
    EXPECT_EQ(element->GetShape(), 2);
    EXPECT_EQ(element->GetMethod(), 0);
    EXPECT_EQ(pictures(shape), (std::vector<int32_t>{17115, 17116, 17117}));
    EXPECT_EQ(pictures(method), (std::vector<int32_t>{16120, 16121, 16122}));
    EXPECT_EQ(shape.CheckedEntry(), 1);
    EXPECT_EQ(heard.Count(msg::kElementChanged), 2);
    method.ChooseEntry(3); // past the last entry
    EXPECT_EQ(element->GetMethod(), 0);
    EXPECT_EQ(heard.Count(msg::kElementChanged), 2);
    // A size of 0 hides both; the element's change makes them read it again.
    element->SetSize(0);
    shape.ListenToMessage(msg::kElementChanged, element);
    method.ListenToMessage(msg::kElementChanged, element);
    EXPECT_FALSE(cell.Item(kShape)->IsShown());
    EXPECT_FALSE(cell.Item(kMethod)->IsShown());
}

// The header colour and the cell frame: a 1-pixel frame in panel colour 11; inside, the
// colour, the panel colour of the state, or nothing for states 0 and -1.
TEST_F(CellPanes, ColourAndFramePanesDrawTheirInside)
{
    // On items of the fixture's own dialog, shown: hidden items draw nothing.
    dialog->GetDialog()->Show();
    const auto newItem = [this](int32_t left, int32_t top) {
        return NewDialogItem(dialog->GetDialog(), "ADM User Type", left, top, left + 20, top + 12);
    };
    const auto rgb = [](const _t_ADMRGBColor& c) {
        return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    };
    const uint32_t background = 0x00FF00u;
    const auto inside = [&](ItemADMPane& pane) {
        OffscreenDrawer canvas(20, 12, 0xFF000000u | background);
        pane.Draw(canvas.drawer);
        return std::make_pair(canvas.Pixel(0, 5) & 0xFFFFFFu, canvas.Pixel(10, 6) & 0xFFFFFFu);
    };
    // The panel colours are read while a pane holds the panel's globals.
    ChannelColorPane color(newItem(10, 10));
    const uint32_t frame = rgb(*GetPanelColor(11));
    EXPECT_EQ(inside(color), std::make_pair(frame, 0u)) << "black until set";
    color.SetColor({0xFFFF, 0x8080, 0});
    EXPECT_EQ(inside(color), std::make_pair(frame, 0xFF8000u));

    UserFramePane cellFrame(newItem(40, 10));
    struct Case
    {
        int32_t state;
        uint32_t fill;
    };
    const Case cases[] = {
        {0, background}, {-1, background}, {18, rgb(*GetPanelColor(18))}, {1, rgb(*GetPanelColor(1))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        cellFrame.SetState(c.state);
        EXPECT_EQ(inside(cellFrame), std::make_pair(frame, c.fill));
    }
}

} // namespace
