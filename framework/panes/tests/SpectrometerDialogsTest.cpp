// The spectrophotometer's dialogs run modally on their resources against a scripted
// instrument: what the counters and the status line show, what lands in the caller's
// colour buffer, how each dialog ends, and the integer text of the counters.
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/IntToDecimal.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/UPSCalibrateSpectrometerDialog.h"
#include "framework/panes/UPSMeasureScanSpectrometerDialog.h"
#include "framework/panes/UPSMeasureSpotConfigSpectrometerDialog.h"
#include "framework/panes/UPSMeasureSpotSpectrometerDialog.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;
using spectrotest::ScanAnswer;
using spectrotest::ScriptedSpectrometer;

namespace {

TEST(IntToDecimal, WritesTheTerminatorOnlyWhenTheWholeTextFits)
{
    const struct
    {
        int32_t value;
        // The limit counts characters without the terminator: 12345 with length 5 still gets its
        // zero, in the sixth byte, so a caller needs room for length + 1 bytes. With length 4 the
        // text is cut to 1234 and nothing follows it.
        int32_t length;
        const char* text;
        bool terminated;
    } cases[] = {{-45, 33, "-45", true},
                 {0, 33, "0", true},
                 {12345, 3, "123", false},
                 {12345, 5, "12345", true},
                 {12345, 4, "1234", false},
                 {-7, 1, "-", false},
                 {INT_MIN, 33, "-2147483648", true},
                 {5, 0, "", false}};
    for (const auto& c : cases) {
        char buffer[40];
        // The filler shows what was not written: where no terminator is expected, the byte after
        // the text must still be '#'.
        std::memset(buffer, '#', sizeof buffer);
        IntToDecimal(c.value, buffer, c.length);
        const size_t n = std::strlen(c.text);
        EXPECT_EQ(std::string(buffer, n), c.text) << c.value << " in " << c.length;
        EXPECT_EQ(buffer[n], c.terminated ? '\0' : '#') << c.value << " in " << c.length;
    }
}

// Loads the dialog resources for each test and checks afterwards that no dialog is left counted as
// open and that the instrument was closed as often as it was opened. The instrument is a member,
// so it is the current one from before SetUp until after TearDown.
class SpectrometerDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::ifstream file(PANES_SPECTROMETER_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(admtest::LoadResourceText("spectrometer", text.str()));
        // The measuring mode outlives a dialog, so it is set before each test and put back after
        // it; the calibration test leaves it at 3.
        SetSpectrometerMeasuringMode(2);
    }
    void TearDown() override
    {
        EXPECT_EQ(GetSpectrometerDialogOpen(), 0);
        EXPECT_EQ(instrument.opens, instrument.closes) << "polling stops with every dialog";
        SetSpectrometerMeasuringMode(2);
        DialogTest::TearDown();
    }

    ScriptedSpectrometer instrument;
};

TEST_F(SpectrometerDialogs, OneStartedReadingIsTakenWithoutADialog)
{
    float lab[4] = {};
    instrument.spots.push_back({0, {50, 10, -10, 0}, 3});
    bool shown = false;
    // Should a dialog open after all, this closes it from within its modal loop, so the test fails
    // on the flag instead of hanging.
    wxTheApp->CallAfter([&] {
        if (wxDialog* dialog = ModalDialog()) {
            shown = true;
            sADMDialog.EndModal(dialog, 2, 1);
        }
    });
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), lab, 32, 1, 3, 1, true), 0);
    EXPECT_EQ(lab[0], 50);
    EXPECT_EQ(lab[2], -10);
    // The reading's own failure comes back as it is.
    instrument.spots.push_back({-7, {}, 3});
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), lab, 32, 1, 3, 1, true), -7);
    // Runs the queued callback now, while the local flag it holds by reference still exists; with
    // no dialog open it does nothing.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(instrument.spotTypes, (std::vector<int16_t>{3, 3}));

    // Depth 8 packs by the Lab rule and keeps the fourth byte.
    uint8_t bytes[4] = {0, 0, 0, 0x5A};
    // The expected bytes work out as 50 * 255 / 100 = 127.5, stored as 128, and 10 and -10 offset
    // by 128 to 138 and 118.
    instrument.spots.push_back({0, {50, 10, -10, 0}, 3});
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), bytes, 8, 1, 3, 1, true), 0);
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}),
              (std::vector<int>{128, 138, 118, 0x5A}));
}

TEST_F(SpectrometerDialogs, TripleReadingsCountAverageAndAdvance)
{
    float colors[8] = {};
    // Two colours of three readings each. The first averages to (10 + 20 + 60) / 3 = 30, (1 + 2 +
    // 3) / 3 = 2 and (2 + 4 + 9) / 3 = 5; the second to 2 in its first component, which lands at
    // index 4 because a colour takes four floats.
    instrument.spots = {{0, {10, 1, 2, 0}, 3}, {0, {20, 2, 4, 0}, 3}, {0, {60, 3, 9, 0}, 3},
                        {0, {1, 1, 1, 0}, 3},  {0, {2, 2, 2, 0}, 3},  {0, {3, 3, 3, 0}, 3}};
    std::vector<std::string> counters;
    // The steps are registered before the measuring call, since that call does not return until
    // its dialog ends.
    WhenModal([&](wxDialog* dialog) {
        auto* spot = DialogObject<UPSMeasureSpotSpectrometerDialog>(dialog);
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->GetReadingsPerColor(), 3) << "5 readings count as 3";
        EXPECT_EQ(GetSpectrometerDialogOpen(), 1);
        for (int i = 0; i < 3; ++i) {
            // Read before the click, so the counters name the reading about to be taken; after the
            // third click they have moved on to colour 2.
            counters.push_back(ItemText(dialog, 4) + "|" + ItemText(dialog, 5));
            Click(dialog, 1);
        }
        counters.push_back(ItemText(dialog, 4) + "|" + ItemText(dialog, 5));
        // The instrument's button takes the next readings at the poll.
        instrument.buttonPresses = 3;
        // The timer procedure is called directly instead of waiting for the timer. Each call polls
        // once, uses up one press and takes one reading, and the third completes the last colour.
        for (int i = 0; i < 3; ++i)
            UPSMeasureSpotSpectrometerDialog::TimerProc(dialog, nullptr);
    });
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), colors, 32, 2, 3, 5, false), 0)
        << "the last colour ends the run";
    EXPECT_EQ(counters, (std::vector<std::string>{
                            "Measurement: 1 / 3|Color: 1 / 2", "Measurement: 2 / 3|Color: 1 / 2",
                            "Measurement: 3 / 3|Color: 1 / 2", "Measurement: 1 / 3|Color: 2 / 2"}));
    EXPECT_FLOAT_EQ(colors[0], 30);
    EXPECT_FLOAT_EQ(colors[1], 2);
    EXPECT_FLOAT_EQ(colors[2], 5);
    EXPECT_FLOAT_EQ(colors[4], 2);
}

TEST_F(SpectrometerDialogs, StatusLineShowsWhatWentWrongAndFailedReadingsAreTakenAgain)
{
    float colors[4] = {};
    instrument.messages[-7] = "Sin papel";
    // Code -7 has a message of its own, while -8 has none and falls back to the dialog's general
    // text. The fourth answer is there so that a reading taken by mistake after the last colour
    // would find one.
    instrument.spots = {{-7, {}, 3}, {-8, {}, 3}, {0, {50, 0, 0, 0}, 3}, {0, {50, 0, 0, 0}, 3}};
    std::vector<std::string> seen;
    WhenModal([&](wxDialog* dialog) {
        EXPECT_EQ(ItemText(dialog, 5), "") << "one colour: no colour counter";
        for (int i = 0; i < 3; ++i) {
            Click(dialog, 1);
            seen.push_back(ItemText(dialog, 6) + "|" + ItemText(dialog, 4) + "|" + ItemText(dialog, 5));
        }
        // A conversion with no converter fails: the colour is stored as read, the run goes
        // on, and a further reading has nowhere to go.
        auto* spot = DialogObject<UPSMeasureSpotSpectrometerDialog>(dialog);
        EXPECT_EQ(spot->GetColorIndex(), 1);
        // The recorded types grow with each reading asked for, so an unchanged size proves that
        // the click never reached the instrument.
        const size_t asked = instrument.spotTypes.size();
        Click(dialog, 1);
        EXPECT_EQ(instrument.spotTypes.size(), asked);
        Click(dialog, 2);
    });
    // Space 0 is requested while the script answers in space 3, which is what forces the
    // conversion. The run ends as cancelled even though the colour has been stored.
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), colors, 32, 1, 0, 1, false), kSpectrometerCancelled);
    EXPECT_EQ(seen, (std::vector<std::string>{"Sin papel|Measurement: 1 / 1|",
                                              "La lectura ha fallado.|Measurement: 1 / 1|",
                                              "Espacio de color no soportado.|Measurement: 1 / 1|"}));
    EXPECT_FLOAT_EQ(colors[0], 50) << "stored unconverted";
}

TEST_F(SpectrometerDialogs, StripsOfTooFewColoursDoNotCountAndCancelIsReportedToTheScan)
{
    // The -1 marks floats not yet written, so a store before the last pass would show.
    std::vector<float> colors(12 * 4, -1);
    ScanAnswer ten, twelve;
    ten.colors.assign(10, {50, 1, 2, 0});
    twelve.colors.assign(12, {40, 3, 4, 0});
    // The first strip is two colours short and leaves the counter at pass 1 of 2; the full one
    // moves it to pass 2. The cancel comes there, with one good pass taken.
    instrument.scans = {ten, twelve};
    CStTestAbort outer;
    // An outer tester is installed first so that the check after the run can tell that the dialog
    // removed its own. It must be popped before this local object goes out of scope.
    PushTestAbort(&outer);
    std::vector<std::string> seen;
    WhenModal([&](wxDialog* dialog) {
        EXPECT_FALSE(StTestAbort());
        Click(dialog, 1);
        seen.push_back(ItemText(dialog, 6) + "|" + ItemText(dialog, 4) + "|" + ItemText(dialog, 5));
        Click(dialog, 1);
        seen.push_back(ItemText(dialog, 6) + "|" + ItemText(dialog, 4) + "|" + ItemText(dialog, 5));
        Click(dialog, 2);
        EXPECT_TRUE(StTestAbort()) << "the installed tester reports the cancel";
    });
    EXPECT_EQ(MeasureScanColors(TestPlugin(), colors.data(), 32, 12, 3, 2, false, 77),
              kSpectrometerCancelled);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Numero incorrecto de colores.|Measurement: 1 / 2|Colors: 10 / 12",
                                        "|Measurement: 2 / 2|Colors: 12 / 12"}));
    EXPECT_EQ(CurrentTestAbort(), &outer) << "the previous tester is back";
    PopTestAbort();
    EXPECT_EQ(colors[0], -1) << "nothing stored before the last pass";
    EXPECT_EQ(instrument.scanParameters.front(), reinterpret_cast<void*>(77));

    // One pass with every colour stores them all and ends the run.
    instrument.scans = {twelve};
    WhenModal([&](wxDialog* dialog) { Click(dialog, 1); });
    EXPECT_EQ(MeasureScanColors(TestPlugin(), colors.data(), 32, 12, 3, 1, false, 0), 0);
    EXPECT_FLOAT_EQ(colors[11 * 4], 40);
}

TEST_F(SpectrometerDialogs, StripsLongerThanAReadingSlotAreRefused)
{
    std::vector<float> colors(65 * 4);
    // The refusal comes before the instrument is asked: reading is to start at once here, yet no
    // scan call is recorded.
    EXPECT_EQ(MeasureScanColors(TestPlugin(), colors.data(), 32, 65, 3, 1, true, 0),
              kSpectrometerBadParameter);
    EXPECT_TRUE(instrument.scanParameters.empty());
    bool shown = false;
    WhenModal([&](wxDialog* dialog) {
        shown = true;
        Click(dialog, 2);
    });
    EXPECT_EQ(MeasureScanColors(TestPlugin(), colors.data(), 32, 64, 3, 1, false, 0), kSpectrometerCancelled);
    EXPECT_TRUE(shown) << "64 colours fit";
}

TEST_F(SpectrometerDialogs, CalibrationEndsWhenTheInstrumentCalibratesAndStaysOpenOnErrors)
{
    // The answers are taken in order by the three presses: -3 shows its own message, -4 has none
    // and shows the general text, and 0 ends the dialog.
    instrument.calibrations = {-3, -4, 0};
    instrument.messages[-3] = "Referencia sucia";
    std::vector<std::string> seen;
    WhenModal([&](wxDialog* dialog) {
        EXPECT_TRUE(sADMItem.IsVisible(sADMDialog.GetItem(dialog, 4)));
        Click(dialog, 5, wxEVT_RADIOBUTTON);
        // The timer procedure returns 1 while the dialog goes on and 0 once the calibration has
        // succeeded.
        EXPECT_EQ(UPSCalibrateSpectrometerDialog::TimerProc(dialog, nullptr), 1)
            << "no press, no calibration";
        EXPECT_TRUE(instrument.calibrated.empty());
        instrument.buttonPresses = 3;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(UPSCalibrateSpectrometerDialog::TimerProc(dialog, nullptr), 1);
            seen.push_back(ItemText(dialog, 6));
        }
        EXPECT_EQ(UPSCalibrateSpectrometerDialog::TimerProc(dialog, nullptr), 0);
    });
    EXPECT_EQ(CalibrateSpectrometer(TestPlugin()), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Referencia sucia", "La lectura ha fallado."}));
    ASSERT_EQ(instrument.calibrated.size(), 3u);
    EXPECT_EQ(instrument.calibrated[0], (std::array<int32_t, 2>{2, 2})) << "mode 2, the surface's white";

    // Measuring mode 3 offers no white base; Cancel ends with -9999.
    SetSpectrometerMeasuringMode(3);
    WhenModal([&](wxDialog* dialog) {
        EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(dialog, 4)));
        EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(dialog, 5)));
        Click(dialog, 2);
    });
    EXPECT_EQ(CalibrateSpectrometer(TestPlugin()), kSpectrometerCancelled);
}

TEST_F(SpectrometerDialogs, ConfigurationRunsTheSpotReadingsInsideItsOwnRun)
{
    float colors[4] = {};
    // The one answer survives the two cancelled runs below, which take no reading, and serves the
    // completed run at the end.
    instrument.spots = {{0, {70, 0, 0, 0}, 3}};
    const struct
    {
        int32_t mode;
        int32_t readings;
    } cases[] = {{0, 1}, {2, 3}};
    for (const auto& c : cases) {
        int32_t readings = 0, open = 0;
        WhenModal([&](wxDialog* config) {
            // The inner steps have to be registered before the click on Start, because that click
            // opens the spot dialog and runs it inside the configuration's own run.
            WhenModal([&](wxDialog* spot) {
                readings = DialogObject<UPSMeasureSpotSpectrometerDialog>(spot)->GetReadingsPerColor();
                open = GetSpectrometerDialogOpen();
                Click(spot, 2);
            });
            // With a text focused the click yields (to commit it) before the spot run starts.
            sADMDialog.GetItem(config, 7)->SetFocus();
            Click(config, 1);
        });
        // Nothing cancels the configuration dialog itself; cancelling the spot run ends it too and
        // gives its result.
        EXPECT_EQ(ConfigureSpotMeasurement(TestPlugin(), colors, 32, 1, 3, c.mode), kSpectrometerCancelled);
        EXPECT_EQ(readings, c.readings) << "mode " << c.mode;
        EXPECT_EQ(open, 2) << "both dialogs count as open";
    }
    // Start with a completed reading gives the spot run's result.
    WhenModal([&](wxDialog* config) {
        // Mode 2 alone would ask for three readings, as the cases above show. Choosing this button
        // brings it down to one, so a single click completes the run.
        Click(config, 4, wxEVT_RADIOBUTTON);
        WhenModal([&](wxDialog* spot) { Click(spot, 1); });
        Click(config, 1);
    });
    EXPECT_EQ(ConfigureSpotMeasurement(TestPlugin(), colors, 32, 1, 3, 2), 0);
    EXPECT_FLOAT_EQ(colors[0], 70);
}

TEST_F(SpectrometerDialogs, WithoutAnInstrumentReadIsDisabled)
{
    // The instrument still reports itself connected; it is CanMeasure answering false that
    // disables the button.
    instrument.canTrigger = false;
    // Starts as true so that the check below fails if the dialog never opened.
    bool enabled = true;
    WhenModal([&](wxDialog* dialog) {
        enabled = sADMItem.IsEnabled(sADMDialog.GetItem(dialog, 1)) != 0;
        Click(dialog, 2);
    });
    float colors[4] = {};
    EXPECT_EQ(MeasureSpotColors(TestPlugin(), colors, 32, 1, 3, 1, false), kSpectrometerCancelled);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(instrument.spotTypes.empty());
}

} // namespace
