// The colour panes on a real dialog: the swatch drawn through its colour item, the
// host's picker and the colour-picking routine on a click (picked, cancelled), the
// geometry attributes kept in step, the colour message renumbered to follow the colour
// picker, and the composition text's ink display.
#include "framework/panes/ColorPane.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/StaticTextColorValuePane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "libs/adm/jovADMNotifier.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Puts a recording colour space suite in place of the host's for each test. The tests set gScript
// to decide what the host's picker returns, trigger a click by sending the item a user-changed
// notification, and read the pane's colour and the recorded messages afterwards.
class ColorPanes : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorpicker", PANES_COLOR_PICKER_XRC));
        prefs = std::make_unique<PrefsScope>("ColorPanes");
        // The script is global, so its counts and results are cleared for each test; otherwise the
        // made and deleted counts would include earlier tests.
        gScript = Script{};
        // The suite pointer is global too. It has to be saved before it is replaced, so that
        // TearDown can put it back for other tests.
        saved = sPSColorSpace;
        sPSColorSpace = &kRecordingColorSpace;
    }
    void TearDown() override
    {
        sPSColorSpace = saved;
        // Checked after the test body has ended and its local panes are destroyed, so colours
        // released by a destructor count as well.
        EXPECT_EQ(gScript.made, gScript.deleted) << "the host colour is deleted on every path";
        prefs.reset();
        DialogTest::TearDown();
    }
    wxControl* NewItem(const char* type, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        return NewDialogItem(dialog->GetDialog(), type, left, top, right, bottom);
    }
    // Packs the first three channels and the colour space into one array for comparison. The last
    // number in the expected values is therefore the space, not a fourth channel: {0, 0, 255, 0}
    // is blue in space 0.
    static std::array<uint8_t, 4> Color(ColorPane& pane)
    {
        uint8_t c[4] = {};
        int16_t space = -1;
        char name[257];
        pane.GetColor8(c, space, name, sizeof name);
        return {c[0], c[1], c[2], uint8_t(space)};
    }

    CStConvertColor converter;
    std::unique_ptr<PrefsScope> prefs;
    const PSColorSpaceSuite1* saved = nullptr;
    // As a fixture member the recorder outlives the panes declared in a test body, so a pane never
    // holds a listener that is already gone.
    ColorSpecRecorder heard{kPaneColorMessage};
};

TEST_F(ColorPanes, TheSwatchIsDrawnWithItsBorderInPanelColourEleven)
{
    dialog->GetDialog()->Show(); // hidden items draw nothing
    ColorPane pane(NewItem("ADM User Type", 10, 10, 50, 30), nullptr);
    const uint8_t red[4] = {255, 0, 0, 0};
    pane.SetColor8(red, 0, nullptr, nullptr, nullptr);
    // Has to exist before Draw, as it records the swatches that pass through the global colour
    // drawer.
    CapturingDraw colors;
    // The canvas has the item's size, 50 - 10 by 30 - 10. Its green background differs from the
    // red chip.
    OffscreenDrawer canvas(40, 20, 0xFF00FF00u);
    pane.Draw(canvas.drawer);
    const _t_ADMRGBColor frame = *GetPanelColor(11);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", frame.red >> 8, frame.green >> 8, frame.blue >> 8);
    const NRGBColor border = pane.GetColorItem()->GetBorderColor();
    EXPECT_EQ(border.red >> 8, frame.red >> 8) << hex;
    EXPECT_EQ(border.blue >> 8, frame.blue >> 8) << hex;
    EXPECT_EQ(Red(canvas.Pixel(0, 10)), frame.red >> 8) << "the one-pixel border";
    ASSERT_EQ(colors.swatches.size(), 1u) << "the chip through the global colour drawer";
    EXPECT_EQ(colors.swatches[0].color, (std::array<uint8_t, 4>{255, 0, 0, 0}));
    EXPECT_EQ(colors.swatches[0].type, 0);
}

TEST_F(ColorPanes, AHostPickMakesTheColourAndBroadcastsACancelChangesNothing)
{
    ColorPane pane(NewItem("ADM User Type", 10, 10, 50, 30), nullptr);
    // The listener is attached before the first SetColor8. The empty record after the cancelled
    // pick therefore also shows that setting a colour from code sends nothing.
    pane.AddListener(&heard);
    const uint8_t blue[4] = {0, 0, 255, 0};
    pane.SetColor8(blue, 0, nullptr, nullptr, nullptr);
    gScript.pickResult = -128;
    sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Color(pane), (std::array<uint8_t, 4>{0, 0, 255, 0}));
    EXPECT_TRUE(heard.specs.empty()) << "a cancel sends nothing";
    // A host colour is made even for a pick that is cancelled; TearDown checks that it was deleted
    // as well.
    EXPECT_EQ(gScript.made, 1);

    gScript.pickResult = 0;
    gScript.picked = {10, 20, 30, 0};
    sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Color(pane), (std::array<uint8_t, 4>{10, 20, 30, 0}));
    ASSERT_EQ(heard.specs.size(), 1u);
    EXPECT_EQ(heard.specs[0].kind, kColorSpecBytes);
    EXPECT_EQ(heard.colors[0], (std::array<uint8_t, 4>{10, 20, 30, 0}));
    uint16_t map[3];
    // The map holds 16-bit values, so byte 108 is entry 108 / 2 = 54. The three values read are
    // the last two of the 56 used entries, 54 and 55, and the first zero after them.
    std::memcpy(map, heard.specs[0].reserved + 108, sizeof map);
    EXPECT_EQ(map[0], 54);
    EXPECT_EQ(map[1], 55);
    EXPECT_EQ(map[2], 0) << "56 values of the channel map, then zeros";
    EXPECT_TRUE(sADMDialog.IsEnabled(dialog->GetDialog())) << "the dialog is enabled again";
}

TEST_F(ColorPanes, AProfilePaneKeepsItsColourOnACancelAndStillBroadcasts)
{
    ColorProfilePane pane(NewItem("ADM User Type", 10, 10, 50, 30), nullptr);
    pane.AddListener(&heard);
    const uint8_t green[4] = {0, 255, 0, 0};
    pane.SetColor8(green, 0, nullptr, nullptr, nullptr);
    // This pane opens the colour picker dialog instead of the host's, and the notification below
    // does not return until it closes, so the step is registered first.
    WhenModal([&](wxDialog* d) {
        EXPECT_NE(DialogObject<ColorPickerDialog>(d), nullptr);
        Click(d, kColorPickerCancel);
    });
    sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Color(pane), (std::array<uint8_t, 4>{0, 255, 0, 0}));
    // Unlike the plain colour pane, which stays silent on a cancel, this one broadcasts its
    // unchanged colour.
    ASSERT_EQ(heard.colors.size(), 1u);
    EXPECT_EQ(heard.colors[0], (std::array<uint8_t, 4>{0, 255, 0, 0}));

    // Picked: the new colour, then the broadcast.
    WhenModal([&](wxDialog* d) {
        // Item 43 takes the colour in hexadecimal: FF8000 is 255, 128, 0.
        Type(d, 43, "FF8000");
        Click(d, kColorPickerOk);
    });
    sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Color(pane), (std::array<uint8_t, 4>{255, 128, 0, 0}));
    EXPECT_EQ(heard.colors.back(), (std::array<uint8_t, 4>{255, 128, 0, 0}));
}

TEST_F(ColorPanes, RenumberedToTheChosenColourAPaneFollowsTheColourPicker)
{
    ColorPane pane(NewItem("ADM User Type", 10, 10, 50, 30), nullptr);
    const uint8_t black[4] = {0, 0, 0, 0};
    pane.SetColor8(black, 0, nullptr, nullptr, nullptr);
    const float white[4] = {1, 1, 1, 0};
    int16_t space = 0;
    // The pane itself is the picker's listener, so each colour typed in the picker reaches it
    // while the dialog is still open.
    ColorPickerDialog picker(white, &space, nullptr, &pane, nullptr, nullptr, false);
    std::array<uint8_t, 4> before{}, after{};
    WhenModal([&](wxDialog* d) {
        Type(d, 43, "336699");
        before = Color(pane);
        // The first typed colour passed the pane by because it listened for another number.
        // Renumbering while the dialog is open takes effect with the next message, and 0080FF
        // arrives as 0, 128, 255.
        pane.ChangeMessage(kPaneColorMessage, kPaneColorChosen);
        Type(d, 43, "0080FF");
        after = Color(pane);
        Click(d, kColorPickerCancel);
    });
    picker.Modal(TestPlugin(), nullptr, kColorPickerDialogID, 0, 0, nullptr);
    EXPECT_EQ(before, (std::array<uint8_t, 4>{0, 0, 0, 0})) << "18250 is not what the picker sends";
    EXPECT_EQ(after, (std::array<uint8_t, 4>{0, 128, 255, 0}));
}

TEST_F(ColorPanes, MovingAndSizingRewriteWidthAndHeightOnly)
{
    ColorPane pane(NewItem("ADM User Type", 10, 10, 50, 30), nullptr);
    pane.Init();
    CLayoutFilterColorItem& item = *pane.GetColorItem();
    EXPECT_DOUBLE_EQ(item.GetWidth(1), 40);
    EXPECT_DOUBLE_EQ(item.GetHeight(1), 20);
    // The move changes no size, so the expected values come from the resize alone: 40 + 10 = 50
    // and 20 + 5 = 25.
    pane.MoveBy(15, 7);
    pane.ResizeBy(10, 5);
    EXPECT_DOUBLE_EQ(item.GetWidth(1), 50);
    EXPECT_DOUBLE_EQ(item.GetHeight(1), 25);
    pane.SizeTo(30, 12);
    pane.MoveTo(100, 100);
    EXPECT_DOUBLE_EQ(item.GetWidth(1), 30);
    EXPECT_DOUBLE_EQ(item.GetHeight(1), 12);
    // Top and left stay 0 after both moves, because the colour item is placed relative to the
    // pane's own area and not to the dialog.
    EXPECT_DOUBLE_EQ(item.GetTop(1), 0);
    EXPECT_DOUBLE_EQ(item.GetLeft(1), 0);
    // A clone keeps the numbers, the move and resize messages still work.
    pane.ChangeMessage(kPaneColorMessage, 20250);
    // The caller owns the clone, so it is held in a unique_ptr. The cast below checks that it is
    // still a ColorPane and not just an ItemPane.
    std::unique_ptr<ItemPane> clone(pane.Clone());
    auto* copy = dynamic_cast<ColorPane*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetColorMessage(), 20250);
}

TEST_F(ColorPanes, TheValuePaneShowsInksOnlyForValidInkLevels)
{
    StaticTextColorValuePane pane(NewItem("ADM Text Static Type", 10, 10, 110, 30), nullptr);
    pane.Init();
    CLayoutFilterColorItem& item = *pane.GetColorItem();
    EXPECT_EQ(item.GetCompositionSpace(), -1);
    uint8_t bytes[4] = {12, 34, 56, 0};
    ColorSpec spec;
    spec.kind = kColorSpecDepthWithInks;
    spec.data = bytes;
    spec.space = 2;
    spec.inkLevels.count = 2;
    spec.inkTable.count = 2;
    spec.inkLevelsValid = false;
    // The message is handed to the pane directly, without a sender, so each change in the item
    // comes from this one record.
    pane.ListenToMessage(kPaneColorMessage, &spec);
    EXPECT_FALSE(item.GetShowInksB()) << "kind 5 without valid levels";
    float c[4];
    int16_t space = -1;
    char name[257];
    item.GetColor(c, space, name, sizeof name);
    EXPECT_EQ(space, 2);
    // The byte 12 is read back as a fraction of 255.
    EXPECT_FLOAT_EQ(c[0], 12.0f / 255);

    spec.inkLevelsValid = true;
    pane.ListenToMessage(kPaneColorMessage, &spec);
    EXPECT_TRUE(item.GetShowInksA());
    EXPECT_TRUE(item.GetShowInksB());
    EXPECT_TRUE(item.IsCompositionCompact());
    EXPECT_TRUE(item.IsCompositionPercent());
    InkSchemeTable table{};
    item.GetInkTable(table);
    EXPECT_EQ(table.count, 2);

    // A record below kind 5 turns the inks off again; the value message sets the space.
    spec.kind = kColorSpecBytesWithInks;
    pane.ListenToMessage(kPaneColorMessage, &spec);
    // The levels are still marked valid here, so the lower kind alone turns the inks off. Both
    // conditions have to hold for inks to show.
    EXPECT_FALSE(item.GetShowInksB());
    const int16_t lab = 3;
    // The cast is needed because the message data parameter does not take a pointer to const.
    pane.ListenToMessage(kPaneColorValueMessage, const_cast<int16_t*>(&lab));
    EXPECT_EQ(item.GetCompositionSpace(), 3);

    pane.SetComposition(9);
    EXPECT_EQ(pane.GetComposition(), 9);
    pane.SetArrangement(false);
    EXPECT_FALSE(pane.GetArrangement());
    OffscreenDrawer canvas(100, 20);
    pane.Draw(canvas.drawer); // draws the composition text without failing
}

} // namespace
