// The measuring colour editor over a scripted instrument: what a reading writes into colour
// cells and gradient levels, and what a failed or cancelled one leaves.

#include "plugins/colorations/instruments/EditLayoutColorSpectrometerPro.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/utilities/CListener.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace panetest;
using spectrotest::ScriptedSpectrometer;

namespace {

constexpr int32_t kEditRequest = 18204;
constexpr int32_t kEdited = 18075;
constexpr uint16_t kAlt = 0x80;
constexpr uint16_t kShift = 0x20;

// The spot dialog as wxTEST_DIALOG meets it: Read is clicked, then the dialog ends with 1.
class ReadAndEnd : public wxExpectModalBase<wxDialog, ReadAndEnd>
{
protected:
    int OnInvoked(wxDialog* dialog) const override
    {
        Click(dialog, 1);
        return 1;
    }
};

// The edited answers the editor broadcasts.
class Answers : public CListener
{
public:
    Answers() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override
    {
        if (message == kEdited)
            ++count;
    }
    int count = 0;
};

class MeasuringEditor : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::ifstream file(SPECTROMETER_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(admtest::LoadResourceText("spectrometer", text.str()));
        SetSpectrometerMeasuringMode(2);
        editor.AddListener(&heard);
    }

    // The spot dialog's Read is clicked once it is up.
    void ReadWhenShown()
    {
        WhenModal([](wxDialog* dialog) { Click(dialog, 1); });
    }

    static ViewCellRecord Cell(uint32_t kind, int32_t fieldType, uint16_t modifiers)
    {
        ViewCellRecord cell;
        cell.element.index = 0;
        cell.element.kind = kind;
        cell.element.fieldType = static_cast<uint8_t>(fieldType);
        cell.modifiers = modifiers;
        cell.value.extraPresent = 1;
        return cell;
    }

    static std::array<float, 4> Floats(const uint8_t* stored)
    {
        std::array<float, 4> values;
        std::memcpy(values.data(), stored, sizeof(float) * 4);
        return values;
    }

    ScriptedSpectrometer instrument;
    EditLayoutColorSpectrometerPro editor{TestPlugin()};
    Answers heard;
};

TEST_F(MeasuringEditor, ColourCellsTakeTheComponentsOfTheirSpace)
{
    struct Case
    {
        int32_t fieldType;
        std::array<float, 4> reading;
        int16_t space;
        std::array<float, 4> stored;
    } cases[] = {
        // 32-bit Gray: one component, the rest stays.
        {132, {0.25f, 0, 0, 0}, 4, {0.25f, 9, 9, 9}},
        // 32-bit CMYK: four.
        {130, {0.1f, 0.2f, 0.3f, 0.4f}, 2, {0.1f, 0.2f, 0.3f, 0.4f}},
        // 32-bit Lab: three.
        {131, {50, 3, -12, 0}, 3, {50, 3, -12, 9}},
    };
    for (const Case& c : cases) {
        ViewCellRecord cell = Cell(kLayoutKindFilterColor, c.fieldType, kAlt);
        const float nines[4] = {9, 9, 9, 9};
        std::memcpy(cell.value.color, nines, sizeof nines);
        instrument.spots.push_back({0, c.reading, c.space});
        ReadWhenShown();
        const int before = heard.count;
        editor.ListenToMessage(kEditRequest, &cell);
        EXPECT_EQ(heard.count, before + 1) << c.fieldType;
        const ViewCellRecord& edited = editor.GetRecord();
        EXPECT_EQ(edited.changeFlags, 1);
        EXPECT_EQ(edited.value.extraPresent, 0) << "the ink information is dropped";
        const std::array<float, 4> stored = Floats(edited.value.color);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(stored[i], c.stored[i], 1e-4) << c.fieldType << " component " << i;
    }
}

TEST_F(MeasuringEditor, ShiftRampsTheLevelsAfterTheMeasuredStop)
{
    // An 8-bit RGB gradient with stops at 0, 50, 120, 200 and 255.
    ViewCellRecord cell = Cell(kLayoutKindGradient, 107, kAlt | kShift);
    cell.element.gradientColumn = 100;
    uint8_t* marks = cell.value.gradient + 256 * 4;
    for (int level : {0, 50, 120, 200, 255})
        marks[level] = 255;
    const uint8_t white[4] = {255, 255, 255, 0};
    std::memcpy(cell.value.gradient + 255 * 4, white, 4);
    instrument.spots.push_back({0, {0, 0, 0, 0}, 0}); // black, read as RGB
    ReadWhenShown();
    editor.ListenToMessage(kEditRequest, &cell);
    const ViewCellRecord& edited = editor.GetRecord();
    ASSERT_EQ(edited.changeFlags, 1);
    const uint8_t* table = edited.value.gradient;
    const uint8_t* stops = table + 256 * 4;
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(stops[level] == 255, level == 0 || level == 50 || level == 100 || level == 255) << level;
    EXPECT_EQ(table[100 * 4], 0);
    EXPECT_EQ(table[255 * 4], 255);
    // From the measured black up to the white of the last level.
    for (int level = 101; level < 255; ++level) {
        EXPECT_GE(table[level * 4], table[(level - 1) * 4]) << level;
        EXPECT_EQ(table[level * 4], table[level * 4 + 1]) << level;
    }
    EXPECT_LT(table[101 * 4], table[254 * 4]) << "a ramp, not a copy of either end";
}

TEST_F(MeasuringEditor, FailuresLeaveTheCellAndCancelsSayNothing)
{
    ViewCellRecord cell = Cell(kLayoutKindFilterColor, 132, kAlt);
    const float kept[4] = {0.5f, 0, 0, 0};
    std::memcpy(cell.value.color, kept, sizeof kept);

    // A reading that fails: its code and the instrument's message.
    instrument.spots.push_back({-50, {}, 4});
    instrument.messages[-50] = "No paper";
    wxString shown;
    wxTEST_DIALOG(editor.ListenToMessage(kEditRequest, &cell), ReadAndEnd(), ExpectMessage(&shown));
    EXPECT_EQ(shown, "Error -50\r\nNo paper");
    EXPECT_EQ(editor.GetRecord().changeFlags, 0);
    EXPECT_EQ(heard.count, 0);
    EXPECT_EQ(Floats(editor.GetRecord().value.color)[0], 0.5f);

    // A cancelled calibration: no alert, nothing broadcast.
    instrument.acceptedModes.clear();
    WhenModal([](wxDialog* dialog) { Click(dialog, 2); });
    editor.ListenToMessage(kEditRequest, &cell);
    EXPECT_EQ(editor.GetRecord().changeFlags, 0);
    EXPECT_EQ(heard.count, 0);
    EXPECT_EQ(Floats(editor.GetRecord().value.color)[0], 0.5f);

    // Closing the edit sends the last answer as the base editor does.
    editor.ListenToMessage(18076, nullptr);
    EXPECT_EQ(heard.count, 1);

    // A marked cell that is no colour or gradient is not measured (the base editor has no
    // picker for it either).
    instrument.acceptedModes = {1, 2, 3};
    instrument.spots.push_back({0, {1, 1, 1, 1}, 4});
    ViewCellRecord field = Cell(kLayoutKindField, 132, kAlt);
    editor.ListenToMessage(kEditRequest, &field);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(instrument.spots.size(), 1u) << "nothing was read";
}

TEST_F(MeasuringEditor, ClonesKeepThePlugin)
{
    std::unique_ptr<EditLayoutColor> copy(editor.Clone());
    auto* measuring = dynamic_cast<EditLayoutColorSpectrometerPro*>(copy.get());
    ASSERT_NE(measuring, nullptr);
    EXPECT_EQ(measuring->GetPlugin(), TestPlugin());
}

} // namespace
