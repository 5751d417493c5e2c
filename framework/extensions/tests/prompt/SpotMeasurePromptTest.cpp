// The spot-measurement prompt's alerts, answered by button, over a fake instrument.
#include "framework/extensions/SpotMeasurePrompt.h"
#include "framework/cms/CStSpectrometer.h"
#include "platform/psapi/PSSuites.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// Drives the measuring prompt through its modal alerts without a user or a device. Each Answer
// stands for one expected alert: it checks the message and returns a button as if pressed, and
// wxTEST_DIALOG needs the alerts to come in the listed order with none missing. FakeInstrument
// supplies predictable readings and logs calibrations, while the fixture's suite logs cursor
// changes. The measuring mode, the cursor log and the prompt texts are global, so they are set or
// restored around the tests.
class Answer : public wxExpectModalBase<wxMessageDialog, Answer>
{
public:
    Answer(int button, std::string message) : m_button(button), m_message(std::move(message)) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), m_message);
        return m_button;
    }

private:
    int m_button;
    std::string m_message;
};

// Readings in turn, in a mode of its own; a reading may fail with a status.
class FakeInstrument : public CStSpectrometer
{
public:
    FakeInstrument() : CStSpectrometer(true) {}
    // Clears the current instrument, so the prompt can't reach this object once its test is over.
    ~FakeInstrument() override { SetCurrent(nullptr); }

    bool IsCalibrated(int32_t, int32_t) override { return ready; }
    int16_t Calibrate(int32_t mode, int32_t value, int32_t) override
    {
        // Packs both arguments into one number: mode 2 with value 1 is logged as 21.
        calibrations.push_back(mode * 10 + value);
        return 0;
    }
    int16_t MeasureSpot(int32_t, int16_t, float color[4], int16_t* typeOut, int32_t) override
    {
        // Failing readings are counted too, and n starts at 0, so failAt = 1 means the second
        // reading.
        const size_t n = readings++;
        if (n == failAt)
            return 7;
        // The first reading is 0.1, 0.2, 0.3, 0.4 and the second is twice that, so a mean differs
        // from any first or last reading.
        for (int c = 0; c < 4; ++c)
            color[c] = float(n + 1) * 0.1f * float(c + 1);
        *typeOut = measuredMode;
        return 0;
    }

    bool ready = false;
    // Far above the number of readings a test takes, so none fails unless a test lowers it.
    size_t failAt = 99;
    // Equals the mode 3 that most tests ask for, which makes a conversion unnecessary.
    int16_t measuredMode = 3;
    size_t readings = 0;
    std::vector<int32_t> calibrations;
};

// Global because the suite holds a plain function pointer, which can't carry the fixture along.
std::vector<std::string> g_cursors;

SPErr RecordCursor(const char* name)
{
    g_cursors.emplace_back(name);
    return 0;
}

class SpotMeasurePrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This mode is the tens digit of the calibrations logged below.
        SetSpectrometerMeasuringMode(2);
        g_cursors.clear();
        m_suite.SetCursor = &RecordCursor;
    }

    PSUIHooksSuite1 m_suite{};
    FakeInstrument m_instrument;
    // No reading produces 9, so a 9 found afterwards means the colour was left alone.
    float m_color[4] = {9, 9, 9, 9};
};

TEST_F(SpotMeasurePrompt, AReadyInstrumentSkipsTheWhiteReferenceAndAgreeingModesAreNotConverted)
{
    m_instrument.ready = true;
    // Starts at a failure value, so the 0 must come from the prompt.
    int16_t status = 1;
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_YES, "Measure color"));
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(m_color[0], 0.1f);
    EXPECT_FLOAT_EQ(m_color[3], 0.4f);
    EXPECT_TRUE(m_instrument.calibrations.empty());
    EXPECT_EQ(g_cursors, std::vector<std::string>{"Photoshop Cursor Watch"});
}

TEST_F(SpotMeasurePrompt, TheWhiteReferenceCalibratesAbsoluteOrOnTheSurface)
{
    struct Case
    {
        int button;
        int32_t calibration;
    };
    // Yes calibrates with value 1 and No with value 2. The instrument still reports itself
    // uncalibrated after the first turn, so the second one asks again.
    for (const Case c : {Case{wxID_YES, 21}, Case{wxID_NO, 22}}) {
        m_instrument.calibrations.clear();
        int16_t status = 1;
        wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(c.button, "White reference"),
                      Answer(wxID_YES, "Measure color"));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(m_instrument.calibrations, std::vector<int32_t>{c.calibration});
    }
}

TEST_F(SpotMeasurePrompt, CancelOrAClosedBoxCancels)
{
    int16_t status = 0;
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_CANCEL, "White reference"));
    EXPECT_EQ(status, -9999);
    m_instrument.ready = true;
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_CANCEL, "Measure color"));
    EXPECT_EQ(status, -9999);
    // Neither cancelled prompt reached the instrument, and the colour keeps its initial value.
    EXPECT_EQ(m_instrument.readings, 0u);
    EXPECT_FLOAT_EQ(m_color[0], 9);
}

TEST_F(SpotMeasurePrompt, TripleTakesTheMeanOrStopsAtAFailingReading)
{
    m_instrument.ready = true;
    int16_t status = 1;
    // No at the measuring question asks for three readings, each with its own numbered alert.
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_NO, "Measure color"),
                  Answer(wxID_OK, "Measure color : 1-3"), Answer(wxID_OK, "Measure color : 2-3"),
                  Answer(wxID_OK, "Measure color : 3-3"));
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(m_color[0], 0.2f, 1e-6) << "(0.1 + 0.2 + 0.3) / 3";
    EXPECT_NEAR(m_color[1], 0.4f, 1e-6);

    // The count restarts so that failAt refers to this run. The second reading fails, its status 7
    // is returned as it is, and no third alert appears.
    m_instrument.readings = 0;
    m_instrument.failAt = 1;
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_NO, "Measure color"),
                  Answer(wxID_OK, "Measure color : 1-3"), Answer(wxID_OK, "Measure color : 2-3"));
    EXPECT_EQ(status, 7);
    EXPECT_EQ(m_instrument.readings, 2u);
}

TEST_F(SpotMeasurePrompt, AReadingInAnotherModeIsConvertedOrRefused)
{
    m_instrument.ready = true;
    int16_t status = 1;
    // No converter is installed in this program: the conversion fails.
    uint8_t bytes[4] = {1, 2, 3, 4};
    // The reading comes in mode 3 but mode 0 is asked for, so it needs a conversion.
    wxTEST_DIALOG(status = PromptMeasureColorBytes(&m_suite, bytes, 0), Answer(wxID_YES, "Measure color"));
    EXPECT_EQ(status, -9998);
    EXPECT_EQ(bytes[0], 1) << "nothing handed out";
    m_instrument.measuredMode = 0;
    // The modes now agree, so no converter is needed. A null suite is accepted as well.
    wxTEST_DIALOG(status = PromptMeasureColorBytes(nullptr, bytes, 0), Answer(wxID_YES, "Measure color"));
    EXPECT_EQ(status, 0);
    EXPECT_NE(bytes[0], 1);
}

TEST_F(SpotMeasurePrompt, TheQuestionsSpeakTheTextsGivenAndKeepThemWithinTheirCapacity)
{
    // Holds the default texts for restoring at the end, since the texts set here are global and
    // later prompts would use them.
    const SpotMeasureTexts english;
    SpotMeasureTexts texts;
    texts.whiteReference = "Coloque el lector sobre la referencia de blanco.";
    texts.measureColor = "Coloque el lector sobre la referencia de color a medir.";
    texts.absolute = "Absoluta";
    texts.cancel = "Cancelar";
    SetSpotMeasureTexts(texts);
    int16_t status = 1;
    // The counter is appended to the caller's own text, so a translated question keeps the same
    // 1-3 suffix.
    wxTEST_DIALOG(status = PromptMeasureColor(&m_suite, m_color, 3), Answer(wxID_YES, texts.whiteReference),
                  Answer(wxID_NO, texts.measureColor), Answer(wxID_OK, texts.measureColor + " : 1-3"),
                  Answer(wxID_OK, texts.measureColor + " : 2-3"),
                  Answer(wxID_OK, texts.measureColor + " : 3-3"));
    EXPECT_EQ(status, 0);

    // A button text of more than 32 bytes, its 32nd byte inside a two-byte letter; a
    // question of more than 255 bytes of three-byte letters.
    texts.simple = std::string(31, 'a') + "\xc3\xa9" + "b";
    texts.whiteReference.clear();
    for (int i = 0; i < 90; ++i)
        texts.whiteReference += "\xe2\x82\xac";
    SetSpotMeasureTexts(texts);
    // Cutting at 32 bytes would leave half of the two-byte letter, so the whole letter is dropped
    // and 31 bytes remain.
    EXPECT_EQ(GetSpotMeasureTexts().simple, std::string(31, 'a'));
    // The 90 letters take 270 bytes; 255 bytes hold exactly 85 whole ones.
    EXPECT_EQ(GetSpotMeasureTexts().whiteReference.size(), 255u);
    EXPECT_EQ(GetSpotMeasureTexts().absolute, "Absoluta");
    SetSpotMeasureTexts(english);
    EXPECT_EQ(GetSpotMeasureTexts().whiteReference, "White reference");
}

} // namespace
