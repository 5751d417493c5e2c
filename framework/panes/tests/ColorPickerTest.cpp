// The colour picker: its field rules, the four representations kept in step through a
// recording converter, and modal runs on its resource with typed entries, drags on the
// field and the slider, the initial swatch, readings from a scripted instrument, the
// layout and the preferences it reads and writes.
#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/tests/PassThroughDrawer.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/ColorSliderSpectrumPane.h"
#include "framework/panes/ColorSpectrumPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/utilities/NPath.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Both tables pair an item number with its conversion, so one row pins the scale for that field.
// Percent fields divide by 100, the RGB fields by 255, and the Lab fields 22 to 24 pass through
// unscaled. Fields 25 to 28 are inverted because a component of 1 means no ink: typing 25 gives 1
// - 0.25 = 0.75.
TEST(ColorPickerFields, TypedValuesAndStoredComponentsMapByTheirField)
{
    // The hue rows fix the upper edge. 180 / 360 is 0.5 and 359.99 still keeps its fraction, but
    // 360 and 400 both store 0, so a hue past the end is not wrapped round to 40.
    const struct
    {
        int32_t item;
        double typed;
        float stored;
    } typed[] = {{16, 0, 0},      {16, 180, 0.5f}, {16, 359.99, float(359.99 / 360)},
                 {16, 360, 0},    {16, 400, 0},    {17, 100, 1},
                 {18, 0, 0},      {19, 255, 1},    {20, 127.5, 0.5f},
                 {21, 0, 0},      {22, 100, 100},  {23, -128, -128},
                 {24, 127, 127},  {25, 0, 1},      {26, 100, 0},
                 {27, 25, 0.75f}, {28, 100, 0}};
    for (const auto& c : typed)
        EXPECT_FLOAT_EQ(ColorPickerDialog::FieldToComponent(c.item, c.typed), c.stored)
            << "item " << c.item << " typed " << c.typed;

    // The way back must undo the same scales, including the ink inversion: a stored 1 in field 25
    // shows 0 and a stored 0 in field 28 shows 100.
    const struct
    {
        int32_t item;
        float stored;
        double shown;
    } shown[] = {{16, 0.5f, 180}, {16, 0.99999f, 0} /* 359.996 shows as 360.00: 0 */,
                 {17, 1, 100},    {18, 0.25f, 25},
                 {19, 1, 255},    {21, 0, 0},
                 {22, 50, 50},    {24, -128, -128},
                 {25, 1, 0},      {28, 0, 100}};
    for (const auto& c : shown)
        EXPECT_NEAR(ColorPickerDialog::ComponentToField(c.item, c.stored), c.shown, 1e-4)
            << "item " << c.item;
    // This is the near side of the 360 edge. 0.99997 * 360 is about 359.9892, which at two
    // decimals stays below 360, so the hue must not collapse to 0 as it does for 0.99999.
    EXPECT_NEAR(ColorPickerDialog::ComponentToField(16, 0.99997f), 359.989, 1e-3) << "359.99 stays";

    // 0.125 is exact in binary, so this is a true tie. It must go away from zero on both sides,
    // where rounding to even would give 0.12.
    EXPECT_DOUBLE_EQ(ColorPickerDialog::RoundToDecimals(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(ColorPickerDialog::RoundToDecimals(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(ColorPickerDialog::RoundToDecimals(359.996, 2), 360);
}

// Short text is filled with zeros on the right up to six digits, so "F" reads as F00000 and "00ff"
// as 00FF00. By the same rule empty text is black and succeeds. Either letter case is accepted; a
// character that is no hexadecimal digit, or a seventh digit, refuses the whole text.
TEST(ColorPickerFields, HexadecimalTextCompletesAndRefusesWhatIsNoColour)
{
    const struct
    {
        const char* text;
        bool ok;
        std::array<int, 3> rgb;
    } cases[] = {{"F", true, {240, 0, 0}},    {"FFF", true, {255, 240, 0}},
                 {"", true, {0, 0, 0}},       {"12AbeF", true, {0x12, 0xAB, 0xEF}},
                 {"00ff", true, {0, 255, 0}}, {"GG", false, {}},
                 {"1z", false, {}},           {"1234567", false, {}}};
    for (const auto& c : cases) {
        // The 9s mark an untouched buffer. No accepted case has 9 as its first byte, so a refused
        // text that wrote there would show up.
        uint8_t rgb[3] = {9, 9, 9};
        EXPECT_EQ(ColorPickerDialog::HexTextToRGB8(c.text, rgb), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), c.rgb) << c.text;
        else
            EXPECT_EQ(rgb[0], 9) << "nothing written for " << c.text;
    }
}

// The base converter's formulas, recording what it is asked.
class RecordingConverter : public CStConvertColor
{
public:
    // The request is stored before the base class is called, so a conversion that the base refuses
    // is recorded as well. The result is passed on unchanged, which keeps the picker's behaviour
    // that of the plain converter.
    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override
    {
        asked.push_back(args);
        return CStConvertColor::ConvertFloatColor(color, args);
    }
    // Requests stay in the order they were made, so front() is the first conversion after the
    // converter was built.
    std::vector<ColorConversionArgs> asked;
};

// Copies the values out of the picker's buffer. That allows comparison by value, and a snapshot
// taken this way stays as it was when a later SetColor rewrites the buffer.
std::array<float, 4> Four(const float* f)
{
    return {f[0], f[1], f[2], f[3]};
}

// Only the first n values are compared, since RGB, HSB and Lab use three and CMYK four. The unused
// places in the expected array are just padding.
void ExpectNear(const float* actual, std::array<float, 4> expected, int n, const char* what)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(actual[i], expected[size_t(i)], 0.01) << what << " " << i;
}

// Sets the colour once in each space and looks at the representations derived from it. The second
// argument of SetColor names the space: 0 RGB, 1 HSB, 2 CMYK, 3 Lab. The converter is never handed
// to the picker, so the check that it was asked at all is what proves the conversions went through
// it.
TEST(ColorPickerColours, EachSpaceDerivesTheOthersWithTheDefaultIntentAndFlag)
{
    RecordingConverter converter;
    ColorPickerDialog picker;
    const float red[4] = {1, 0, 0, 0};
    picker.SetColor(red, 0);
    // Pure red may come back with a hue of 0 or of 1, which are the same angle. The remainder by 1
    // turns both into 0.
    EXPECT_NEAR(std::fmod(picker.GetHSB()[0], 1.0f), 0, 0.01) << "hue 1 is hue 0";
    ExpectNear(picker.GetHSB() + 1, {1, 1, 0, 0}, 2, "HSB from RGB");
    // Red needs full magenta and yellow and neither cyan nor black, which in the inverted storage
    // reads 1, 0, 0, 1.
    ExpectNear(picker.GetCMYK(), {1, 0, 0, 1}, 4, "CMYK from RGB (1 minus the ink)");
    EXPECT_NEAR(picker.GetLab()[0], 53.2, 1) << "Lab from RGB";
    EXPECT_GT(picker.GetLab()[1], 60);

    const float green[4] = {1.0f / 3, 1, 1, 0}; // HSB
    picker.SetColor(green, 1);
    ExpectNear(picker.GetRGB(), {0, 1, 0, 0}, 3, "RGB from HSB");

    const float blue[4] = {0, 0, 1, 1}; // CMYK: full cyan and magenta
    picker.SetColor(blue, 2);
    ExpectNear(picker.GetRGB(), {0, 0, 1, 0}, 3, "RGB from CMYK");
    ExpectNear(picker.GetHSB(), {240.0f / 360, 1, 1, 0}, 3, "HSB from that RGB");

    // The base converter refuses Lab to CMYK: the CMYK side then holds the Lab values.
    const float lab[4] = {50, 20, -30, 0};
    picker.SetColor(lab, 3);
    // All four values are compared exactly, because this is a plain copy and not a conversion with
    // a tolerance.
    EXPECT_EQ(Four(picker.GetCMYK()), Four(lab));
    EXPECT_GT(picker.GetRGB()[2], picker.GetRGB()[1]) << "RGB from Lab";

    const float ignored[4] = {7, 7, 7, 7};
    // Taken as a copy, since GetRGB hands out a pointer and comparing that with itself afterwards
    // would prove nothing.
    const auto before = Four(picker.GetRGB());
    picker.SetColor(ignored, 4);
    EXPECT_EQ(Four(picker.GetRGB()), before) << "other spaces change nothing";

    ASSERT_FALSE(converter.asked.empty());
    // Every recorded request is checked, those from all four spaces together, so one path that
    // forgot the defaults would fail here.
    for (const auto& args : converter.asked) {
        EXPECT_EQ(args.m_intent, -1);
        EXPECT_EQ(args.m_blackPoint, -1) << "flag 255";
        EXPECT_EQ(args.m_proofActive, 0);
    }
}

// With settings present, the given colour is first read in the caller's space and then converted
// to the settings' space, and the caller's space variable is rewritten to match. Here RGB blue
// enters as space 0 and leaves as HSB, space 1, with a hue of 240 / 360.
TEST(ColorPickerColours, ColourSettingsConvertTheGivenColourAndSetIntentAndFlag)
{
    RecordingConverter converter;
    CProfileInfo settings(nullptr);
    settings.SetColorSpace(1);
    settings.SetName("");
    settings.SetRenderingIntent(2);
    settings.SetBlackPointCompensation(1);
    const float rgb[4] = {0, 0, 1, 0};
    // Goes in as the space of the colour above and comes back as the space of the result, so it
    // must describe the array before the picker is constructed.
    int16_t space = 0;
    ColorPickerDialog picker(rgb, &space, "Perfil", nullptr, &settings, nullptr, false);
    EXPECT_EQ(space, 1) << "the settings' space is the result space";
    EXPECT_EQ(picker.GetIntent(), 2);
    EXPECT_EQ(picker.GetFlag(), 1);
    ExpectNear(picker.GetHSB(), {240.0f / 360, 1, 1, 0}, 3, "converted to the settings' space");
    ASSERT_FALSE(converter.asked.empty());
    // The first request already carries intent 2, so the settings' intent has to be in place
    // before the given colour is converted, not after.
    EXPECT_EQ(converter.asked.front().m_intent, 2);
    EXPECT_STREQ(converter.asked.front().m_sourceProfile, "Perfil");

    // A profile name longer than 256 bytes is none.
    const std::string tooLong(257, 'p');
    // One byte over the limit. The name is dropped altogether, not cut to 256 bytes, so the result
    // profile is empty.
    int16_t other = 0;
    ColorPickerDialog plain(rgb, &other, tooLong.c_str(), nullptr, nullptr, nullptr, false);
    EXPECT_STREQ(plain.GetResultProfile(), "");
}

// Fixture for the modal runs. Its members are constructed before SetUp, so the drawer and the
// converter exist before a test builds its picker.
class ColorPickerRuns : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A failed ASSERT here makes GoogleTest skip the test body, so no run starts without its
        // resource. TearDown still happens, and resetting the empty m_prefs then does nothing.
        ASSERT_TRUE(LoadResourceFile("colorpicker", PANES_COLOR_PICKER_XRC));
        m_prefs = std::make_unique<PrefsScope>("Picker");
    }
    void TearDown() override
    {
        // Ends the preference scope before the base class tears down. Left to the destructor, it
        // would end only after that.
        m_prefs.reset();
        DialogTest::TearDown();
    }
    // Runs the picker with the steps and answers how the run ended.
    int32_t Run(ColorPickerDialog& picker, std::function<void(wxDialog*)> steps)
    {
        // The steps are queued before Modal is called, because Modal does not return until the
        // dialog ends. Afterwards the dialog is cancelled, so a test need not close it itself.
        WhenModal([steps](wxDialog* dialog) {
            steps(dialog);
            // The steps may have ended the dialog already, and it must not be ended a second time.
            if (dialog->IsModal())
                sADMDialog.EndModal(dialog, kColorPickerCancel, 1);
        });
        // The picker belongs to the caller and outlives the dialog, so tests can still read its
        // colours after the run, but not its items.
        return picker.Modal(TestPlugin(), nullptr, kColorPickerDialogID, 0, 0, nullptr);
    }
    static _t_ADMRect Bounds(wxDialog* dialog, int32_t id)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(sADMDialog.GetItem(dialog, id), &r);
        return r;
    }
    // Hands a made-up mouse event straight to the item's handler, with x and y relative to that
    // item. No real pointer is involved, and the handling is finished on return, so results can be
    // checked on the next line.
    void Mouse(wxDialog* dialog, int32_t id, wxEventType type, int x, int y)
    {
        wxControl* item = sADMDialog.GetItem(dialog, id);
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x;
        event.m_y = y;
        // The button counts as held for a press and for every move, which makes a move a drag.
        // Only the release reports it up.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        item->GetEventHandler()->ProcessEvent(event);
    }

    painttest::PassThroughDrawer drawer;
    RecordingConverter converter;
    Recorder heard;
    std::unique_ptr<PrefsScope> m_prefs;
    ScreenScope m_screens;
};

// Compares item rectangles as left, top, right, bottom, once with the device button and once
// without. The instrument outlives both runs, so its open and close counts cover the two together.
TEST_F(ColorPickerRuns, LayoutAtScaleOneWithAndWithoutTheDeviceButton)
{
    spectrotest::ScriptedSpectrometer instrument; // state 1: "Read color..." shows
    for (bool device : {true, false}) {
        const float rgb[4] = {0.2f, 0.4f, 0.6f, 0};
        int16_t space = 0;
        ColorPickerDialog picker(rgb, &space, nullptr, nullptr, nullptr, nullptr, device);
        std::map<int32_t, _t_ADMRect> b;
        _t_ADMRect whole{};
        bool polling = false, deviceShown = false;
        // Rectangles and flags are copied out while the dialog is up, since the items are gone
        // once Run returns. The comparisons then follow outside.
        Run(picker, [&](wxDialog* dialog) {
            for (int32_t id : {3, 4, 5, 6, 7, 10, 13, 16, 21, 22, 25, 28, 29, 33, 42, 43, 1, 2, 40, 41})
                b[id] = Bounds(dialog, id);
            sADMDialog.GetBoundsRect(dialog, &whole);
            polling = picker.IsDevicePolling();
            deviceShown = sADMItem.IsVisible(sADMDialog.GetItem(dialog, 41)) != 0;
        });
        // Looking up an id that was not collected above would insert an all-zero rectangle, so an
        // id checked below must also be in that list.
        auto at = [&](int32_t id) {
            return std::array<int32_t, 4>{b[id].left, b[id].top, b[id].right, b[id].bottom};
        };
        EXPECT_EQ(whole.right - whole.left, 500);
        EXPECT_EQ(whole.bottom - whole.top, 374);
        // This makes the field 272 - 13 = 259 pixels wide and as many high, the size the drag test
        // counts on.
        EXPECT_EQ(at(3), (std::array<int32_t, 4>{13, 25, 272, 284}));
        EXPECT_EQ(at(4), (std::array<int32_t, 4>{9, 294, 276, 334}));
        EXPECT_EQ(at(5), (std::array<int32_t, 4>{288, 25, 373, 75}));
        EXPECT_EQ(at(6), (std::array<int32_t, 4>{288, 73, 373, 123})) << "overlapping the new swatch by 2";
        EXPECT_EQ(at(7), (std::array<int32_t, 4>{282, 140, 316, 159}));
        EXPECT_EQ(at(16), (std::array<int32_t, 4>{324, 140, 363, 159}));
        EXPECT_EQ(at(10), (std::array<int32_t, 4>{282, 224, 316, 243}));
        EXPECT_EQ(at(21), (std::array<int32_t, 4>{324, 270, 363, 289}));
        EXPECT_EQ(at(42), (std::array<int32_t, 4>{292, 295, 311, 314}));
        EXPECT_EQ(at(43), (std::array<int32_t, 4>{324, 293, 370, 312}));
        EXPECT_EQ(at(13), (std::array<int32_t, 4>{384, 140, 418, 159}));
        EXPECT_EQ(at(22), (std::array<int32_t, 4>{426, 140, 465, 159}));
        EXPECT_EQ(at(29), (std::array<int32_t, 4>{400, 227, 419, 246}));
        EXPECT_EQ(at(25), (std::array<int32_t, 4>{426, 225, 465, 244}));
        EXPECT_EQ(at(28), (std::array<int32_t, 4>{426, 294, 465, 313}));
        EXPECT_EQ(b[33].left, 366) << "3 right of the H edit";
        EXPECT_EQ(b[33].top, 142);
        EXPECT_EQ(at(1), (std::array<int32_t, 4>{389, 25, 469, 47}));
        EXPECT_EQ(at(2), (std::array<int32_t, 4>{389, 49, 469, 71}));
        EXPECT_EQ(at(41), (std::array<int32_t, 4>{389, 73, 469, 95}));
        EXPECT_EQ(deviceShown, device);
        // The buttons are 22 high with 2 between them, so their tops run 25, 49, 73, 97. Without
        // the device button, item 40 moves up into its place at 73, while the hidden item 41 keeps
        // that same rectangle.
        EXPECT_EQ(b[40].top, device ? 97 : 73);
        // Expected in both runs: polling does not depend on the button being shown.
        EXPECT_TRUE(polling);
    }
    EXPECT_EQ(instrument.opens, instrument.closes) << "polling stops with the dialog";
}

// Types into one field of each kind in turn. The messages are counted for the first entry, and the
// stored components are checked after each one.
TEST_F(ColorPickerRuns, TypedEntriesStoreByTheirFieldAndAlwaysBroadcast)
{
    const float rgb[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    ColorPickerDialog picker(rgb, &space, nullptr, &heard, nullptr, nullptr, false);
    std::vector<std::string> fields;
    Run(picker, [&](wxDialog* dialog) {
        // Drops whatever was sent while the dialog opened, so the counts belong to the typed entry
        // alone.
        heard.heard.clear();
        // The same value again (after rounding to two decimals) still rewrites and reports.
        Type(dialog, 19, "51.001");
        EXPECT_FLOAT_EQ(picker.GetRGB()[0], 0.2f);
        EXPECT_EQ(heard.Count(kPaneValueChanged), 1);
        EXPECT_EQ(heard.Count(kPaneColorChanged), 1);
        EXPECT_EQ(heard.Count(kPaneColorChosen), 1);
        // H of 360 is stored as 0 and shown as 0.
        Type(dialog, 16, "360");
        EXPECT_FLOAT_EQ(picker.GetHSB()[0], 0);
        fields.push_back(ItemText(dialog, 16));
        // CMYK 0 % is 1.0, 100 % 0.0.
        Type(dialog, 25, "0");
        EXPECT_FLOAT_EQ(picker.GetCMYK()[0], 1);
        Type(dialog, 26, "100");
        EXPECT_FLOAT_EQ(picker.GetCMYK()[1], 0);
        // Hexadecimal: "F" is F0 red; what is no hexadecimal number is written over.
        Type(dialog, 43, "F");
        EXPECT_FLOAT_EQ(picker.GetRGB()[0], 240 / 255.0f);
        EXPECT_FLOAT_EQ(picker.GetRGB()[1], 0);
        fields.push_back(ItemText(dialog, 43));
        fields.push_back(ItemText(dialog, 19));
        // The refused text leaves the colour alone, and the field is filled again from it, so
        // F00000 returns in place of "zz".
        Type(dialog, 43, "zz");
        fields.push_back(ItemText(dialog, 43));
        EXPECT_FLOAT_EQ(picker.GetRGB()[0], 240 / 255.0f);
    });
    // Guards the indexing below: if the steps stopped early, fields would be shorter and reading
    // it out of range.
    ASSERT_EQ(fields.size(), 4u);
    // Compared as a number, so the count of decimals the field shows does not matter.
    EXPECT_EQ(std::stod(fields[0]), 0);
    EXPECT_EQ(fields[1], "F00000");
    EXPECT_EQ(std::stod(fields[2]), 240);
    EXPECT_EQ(fields[3], "F00000");
    EXPECT_EQ(space, 0) << "typing in other blocks keeps the result space";
}

TEST_F(ColorPickerRuns, DragsReportEveryChangeAndTheChosenColourOnlyOnRelease)
{
    const float rgb[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    // Must be stored before the picker runs, because the component decides which values the field
    // and the slider change.
    PrefSetLong("ColorPicker.Component", 3); // R: the field varies G down and B across
    ColorPickerDialog picker(rgb, &space, nullptr, &heard, nullptr, nullptr, false);
    Run(picker, [&](wxDialog* dialog) {
        // The first press takes the focus from the edit the dialog opened with, which the
        // dialog manager reports as that edit's entry.
        Mouse(dialog, 3, wxEVT_LEFT_DOWN, 30, 30);
        Mouse(dialog, 3, wxEVT_LEFT_UP, 30, 30);
        heard.heard.clear();
        Mouse(dialog, 3, wxEVT_LEFT_DOWN, 10, 10);
        Mouse(dialog, 3, wxEVT_MOTION, 100, 50);
        Mouse(dialog, 3, wxEVT_MOTION, 200, 250);
        Mouse(dialog, 3, wxEVT_LEFT_UP, 200, 250);
        // The press and the two moves make three changes. The release at the last point adds none
        // and only sends the chosen message.
        EXPECT_EQ(heard.Count(kPaneColorChanged), 3);
        EXPECT_EQ(heard.Count(kPaneColorChosen), 1);
        // (200, 250) on the 259-pixel field is cell (198, 247): column 197, row 246.
        EXPECT_NEAR(picker.GetRGB()[2], 197 / 255.0, 1e-6) << "B from the column";
        // Rows count downwards while G grows upwards, hence 255 - 246 = 9, or about 0.035 near the
        // bottom edge.
        EXPECT_NEAR(picker.GetRGB()[1], (255 - 246) / 255.0, 1e-6) << "G from the row";
        heard.heard.clear();
        Mouse(dialog, 4, wxEVT_LEFT_DOWN, 5, 10);
        // The slider item is 267 pixels wide, and x = 262 near its right end must already give the
        // full value. The press and one move make the two changes counted below.
        Mouse(dialog, 4, wxEVT_MOTION, 262, 10);
        Mouse(dialog, 4, wxEVT_LEFT_UP, 262, 10);
        EXPECT_EQ(heard.Count(kPaneColorChanged), 2);
        EXPECT_EQ(heard.Count(kPaneColorChosen), 1);
        EXPECT_FLOAT_EQ(picker.GetRGB()[0], 1);
    });
}

// Calls the polling procedure by hand to take one reading, then clicks the initial swatch to go
// back. The result space follows each step: 3 after the Lab reading, 0 again after the restore.
TEST_F(ColorPickerRuns, ReadingsFromTheInstrumentChooseLabAndTheInitialSwatchRestores)
{
    spectrotest::ScriptedSpectrometer instrument;
    instrument.spots.push_back({0, {60, 10, 20, 0}, 3});
    const float rgb[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    ColorPickerDialog picker(rgb, &space, nullptr, &heard, nullptr, nullptr, false);
    // Start at -1, which is no space used here, so a step that never ran cannot pass for a result.
    int16_t spaceAfterReading = -1, spaceAfterRestore = -1;
    Run(picker, [&](wxDialog* dialog) {
        // Nothing is read while a measuring dialog is open. The dialog's own polling timer
        // may already have asked the instrument before this runs on a loaded machine, so
        // only the guarded call is counted.
        instrument.buttonPresses = 1;
        EnterSpectrometerDialog();
        const int32_t pollsBefore = instrument.polls;
        ColorPickerDialog::DevicePollingProc(dialog, nullptr);
        // Has to pair with the Enter call above, or the next poll would be held back as well.
        LeaveSpectrometerDialog();
        EXPECT_EQ(instrument.polls, pollsBefore);
        heard.heard.clear();
        ColorPickerDialog::DevicePollingProc(dialog, nullptr);
        // Kept at this moment, because the click on the swatch below overwrites space.
        spaceAfterReading = space;
        EXPECT_FLOAT_EQ(picker.GetLab()[0], 60);
        EXPECT_EQ(heard.Count(kPaneColorChosen), 1);
        Mouse(dialog, 6, wxEVT_LEFT_DOWN, 5, 5);
        Mouse(dialog, 6, wxEVT_LEFT_UP, 5, 5);
        spaceAfterRestore = space;
    });
    EXPECT_EQ(spaceAfterReading, 3);
    EXPECT_EQ(spaceAfterRestore, 0);
    EXPECT_FLOAT_EQ(picker.GetRGB()[0], 0.2f);
    // One reading for the whole run: neither the guarded call nor the restore took another.
    EXPECT_EQ(instrument.spotOptions.size(), 1u);
}

// Starts from a stored component of 12, which has no radio. It must reach the spectrum pane
// unchanged, and choosing a radio in the dialog must not alter the stored value.
TEST_F(ColorPickerRuns, ComponentPreferenceIsReadNeverWrittenAndThePlaceIsKept)
{
    PrefSetLong("ColorPicker.Component", 12);
    const float rgb[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    ColorPickerDialog picker(rgb, &space, nullptr, nullptr, nullptr, nullptr, false);
    int checked = 0;
    int32_t spectrumComponent = -1;
    Run(picker, [&](wxDialog* dialog) {
        // Items 7 to 15 stand for components 0 to 8, so the click on item 11 below selects 11 - 7
        // = 4.
        for (int32_t id = 7; id <= 15; ++id)
            checked += sADMItem.GetBooleanValue(sADMDialog.GetItem(dialog, id));
        spectrumComponent = picker.GetSpectrumPane()->GetComponent();
        Click(dialog, 11, wxEVT_CHECKBOX);
        EXPECT_EQ(picker.GetComponent(), 4);
    });
    EXPECT_EQ(checked, 0) << "no radio for a component outside 0..8";
    EXPECT_EQ(spectrumComponent, 12) << "the spectra are set all the same";
    int32_t component = 0;
    // Read after the run in which component 4 was chosen, so the 12 found here shows that neither
    // the click nor closing the dialog saved it.
    ASSERT_TRUE(PrefGetLong("ColorPicker.Component", &component));
    EXPECT_EQ(component, 12) << "never written";
    int32_t left = 0;
    // Only the presence of the key is checked, since the position itself depends on where the
    // dialog was placed.
    EXPECT_TRUE(PrefGetLong("ColorPicker.PositionDLOG.left", &left));
}

} // namespace
