// The i1Pro driver over the simulated SDK: what it asks of the SDK, in which order, and
// what it hands back.

#include "plugins/colorations/instruments/Ci1.h"

#include "platform/instruments/I1SimControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Each test builds a Ci1 against one simulator shared by the whole process: it queues readings or
// a failure through the jovI1Sim_ functions, calls the driver, then compares results with the logs
// of SDK calls and options. The logs grow until jovI1Sim_Reset, so loops that compare whole logs
// reset the simulator at the start of each case. Settings that the constructor may read, such as
// the device count, the revision or the library path, have to be in place before the driver is
// built.
class Ci1Test : public ::testing::Test
{
protected:
    // The variable picks the library the driver loads. It is cleared so that a value inherited
    // from the shell cannot replace the simulated SDK.
    void SetUp() override
    {
        ::unsetenv("TVRK_I1_LIBRARY");
        jovI1Sim_Reset();
    }
    static std::string Options() { return jovI1Sim_OptionLog(); }
    static std::string Calls() { return jovI1Sim_CallLog(); }
    // GetMessage fills a length-prefixed string: text[0] holds the byte count and the characters
    // start at text[1]. 256 bytes therefore fit the longest possible message, 1 + 255.
    static std::string Message(Ci1& driver)
    {
        unsigned char text[256] = {};
        driver.GetMessage(0, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

// Each driver lives in its own block, because the destructor's SDK calls are part of what is
// checked.
TEST_F(Ci1Test, ConnectsOnlyToAnOpenedDeviceAndResetsTheSdkWhenDestroyed)
{
    {
        jovI1Sim_SetDeviceCount(0);
        Ci1 none(false);
        EXPECT_EQ(none.IsConnected(), 0);
        EXPECT_EQ(none.GetInstrumentType(), 3);
    }
    jovI1Sim_Reset();
    {
        // The failure is armed for the next call of the named function, so it must be set before
        // the constructor opens the device.
        jovI1Sim_FailNext("I1_OpenDevice", 9, "Busy");
        Ci1 refused(false);
        EXPECT_EQ(refused.IsConnected(), 0);
    }
    jovI1Sim_Reset();
    {
        Ci1 driver(true);
        EXPECT_EQ(driver.IsConnected(), 1);
        EXPECT_EQ(StSpectrometerGetState(), 1);
        EXPECT_EQ(Calls(), "I1_GetDevices\nI1_OpenDevice\nI1_RegisterDeviceEventHandler\nI1_GetOption\n");
        // Clears the global current pointer while the driver still exists; otherwise it could be
        // left pointing at an object destroyed at the closing brace.
        CStSpectrometer::SetCurrent(nullptr);
    }
    // The log was not reset after construction, so it holds the constructor's four calls followed
    // by the destructor's three. The handler registration is called again before the device is
    // closed, and the global reset comes last.
    EXPECT_EQ(Calls(), "I1_GetDevices\nI1_OpenDevice\nI1_RegisterDeviceEventHandler\nI1_GetOption\n"
                       "I1_RegisterDeviceEventHandler\nI1_CloseDevice\nI1_SetGlobalOption\n");
    EXPECT_EQ(Options(), "global Reset=All\n");
}

// The options a measurement sends on an instrument of a hardware revision with
// parameter 5 (UV cut) set or not.
struct OptionCase
{
    const char* revision;
    int32_t uv;
    // The complete option log in sending order, one name=value per line, so a reordered or
    // additional option fails the comparison too.
    const char* options;
};

// The options of a reflection spot reading by hardware revision and parameter 5: only
// revisions after "D" measure both conditions and pick one.
TEST_F(Ci1Test, SpotOptionsFollowTheRevisionAndTheUvParameter)
{
    const OptionCase cases[] = {
        {"E", 1,
         "MeasurementMode=DualReflectanceSpot\nColorSpaceDescription.Type=CIELab\n"
         "Colorimetric.Illumination=D65\nColorimetric.Observer=TenDegree\nResultIndexKey=M2\n"},
        {"E", 0,
         "MeasurementMode=ReflectanceSpot\nColorSpaceDescription.Type=CIELab\n"
         "Colorimetric.Illumination=D65\nColorimetric.Observer=TenDegree\nResultIndexKey=M0\n"},
        {"D", 1,
         "MeasurementMode=ReflectanceSpot\nColorSpaceDescription.Type=CIELab\n"
         "Colorimetric.Illumination=D65\nColorimetric.Observer=TenDegree\n"},
        {"A", 0,
         "MeasurementMode=ReflectanceSpot\nColorSpaceDescription.Type=CIELab\n"
         "Colorimetric.Illumination=D65\nColorimetric.Observer=TenDegree\n"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " uv " + std::to_string(c.uv));
        jovI1Sim_Reset();
        jovI1Sim_SetOption("HWRevision", c.revision);
        jovI1Sim_QueueSpot(50.5f, -3.0f, 12.0f);
        Ci1 driver(false);
        // Parameter 0 selects the illuminant (5 gives D65) and parameter 1 the observer (1 gives
        // TenDegree). The scan test sets neither and gets D50 and TwoDegree.
        driver.SetParameter(0, 5);
        driver.SetParameter(1, 1);
        driver.SetParameter(5, c.uv);
        float color[4] = {};
        int16_t space = -1;
        ASSERT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), 0);
        EXPECT_EQ(Options(), c.options);
        EXPECT_EQ(space, 3);
        EXPECT_EQ(color[0], 50.5f);
        EXPECT_EQ(color[1], -3.0f);
        EXPECT_EQ(color[2], 12.0f);
    }
}

// The dual mode and the M2/M0 key follow the same rule as for spots. The recognition key goes with
// it: RecognitionPosition for the dual scan, RecognitionBasic for the single one.
TEST_F(Ci1Test, ScanOptionsFollowTheRevisionAndTheUvParameter)
{
    const OptionCase cases[] = {
        {"E", 1,
         "MeasurementMode=DualReflectanceScan\nColorSpaceDescription.Type=CIEXYZ\n"
         "Colorimetric.Illumination=D50\nColorimetric.Observer=TwoDegree\nResultIndexKey=M2\n"
         "RecognitionKey=RecognitionPosition\n"},
        {"E", 0,
         "MeasurementMode=ReflectanceScan\nColorSpaceDescription.Type=CIEXYZ\n"
         "Colorimetric.Illumination=D50\nColorimetric.Observer=TwoDegree\nResultIndexKey=M0\n"
         "RecognitionKey=RecognitionBasic\n"},
        {"D", 1,
         "MeasurementMode=ReflectanceScan\nColorSpaceDescription.Type=CIEXYZ\n"
         "Colorimetric.Illumination=D50\nColorimetric.Observer=TwoDegree\nRecognitionKey=RecognitionBasic\n"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " uv " + std::to_string(c.uv));
        jovI1Sim_Reset();
        jovI1Sim_SetOption("HWRevision", c.revision);
        // Queued samples are packed three floats each, while the driver delivers four floats per
        // slot. The second sample (4, 5, 6) therefore lands at colors[4] to colors[6].
        const float samples[6] = {1, 2, 3, 4, 5, 6};
        jovI1Sim_QueueScan(samples, 2);
        Ci1 driver(false);
        driver.SetParameter(5, c.uv);
        float colors[8] = {};
        int32_t count = -1;
        int16_t space = -1;
        ASSERT_EQ(driver.MeasureScan(3, 6, 2, colors, &count, &space, nullptr), 0);
        EXPECT_EQ(Options(), c.options);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(space, 6);
        EXPECT_EQ(colors[4], 4.0f);
        EXPECT_EQ(colors[6], 6.0f);
    }
}

TEST_F(Ci1Test, IlluminantParameterPicksItsNameAndD50OtherwiseAndEmissionIsRgb)
{
    // 0 to 6 index the names; values on either side of that range, here 7 and -1, fall back to
    // D50.
    const std::pair<int32_t, const char*> cases[] = {{0, "A"},   {1, "B"},   {2, "C"},
                                                     {3, "D50"}, {4, "D55"}, {5, "D65"},
                                                     {6, "D75"}, {7, "D50"}, {-1, "D50"}};
    for (const auto& [parameter, name] : cases) {
        SCOPED_TRACE(parameter);
        jovI1Sim_Reset();
        jovI1Sim_QueueSpot(0.25f, 0.5f, 1.0f);
        Ci1 driver(false);
        driver.SetParameter(0, parameter);
        float color[4] = {};
        int16_t space = -1;
        // Space 3 is requested, but emission mode sends RGB and reports space 0, so a caller has
        // to read the delivered space instead of assuming its request was met.
        ASSERT_EQ(driver.MeasureSpot(1, 3, color, &space, 0), 0);
        EXPECT_EQ(Options(), std::string("MeasurementMode=EmissionSpot\nColorSpaceDescription.Type=RGB\n"
                                         "Colorimetric.Illumination=") +
                                 name + "\nColorimetric.Observer=TwoDegree\nResultIndexKey=M0\n");
        EXPECT_EQ(space, 0);
        EXPECT_EQ(color[1], 0.5f);
    }
}

// A requested space the driver does not know sends no colour-space option; the values
// reach the caller only when its delivered-space variable already names 0, 3 or 6.
TEST_F(Ci1Test, UnknownSpaceLeavesTheDeliveredSpaceAsItWas)
{
    for (const int16_t before : {int16_t{9}, int16_t{6}}) {
        SCOPED_TRACE(before);
        jovI1Sim_Reset();
        jovI1Sim_QueueSpot(1.0f, 2.0f, 3.0f);
        Ci1 driver(false);
        float color[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        int16_t space = before;
        ASSERT_EQ(driver.MeasureSpot(2, 7, color, &space, 0), 0);
        EXPECT_EQ(Options().find("ColorSpaceDescription"), std::string::npos);
        EXPECT_EQ(space, before);
        // The call returns 0 in both cases. With 9 the colour keeps its 7.0; with 6 the reading is
        // stored and color[0] becomes 1.0.
        EXPECT_EQ(color[0], before == 6 ? 1.0f : 7.0f);
    }
}

// The SDK reports the button on a thread of its own while the plug-in polls.
TEST_F(Ci1Test, ButtonPressesBetweenPollsGiveOnePositivePoll)
{
    Ci1 driver(false);
    EXPECT_EQ(driver.Poll(), 0);
    // Two presses before a poll merge into one: the driver remembers that a press happened, not
    // how many.
    jovI1Sim_PressButton();
    jovI1Sim_PressButton();
    EXPECT_EQ(driver.Poll(), 1);
    EXPECT_EQ(driver.Poll(), 0);
    // An event with code 2 is not taken for a button press.
    driver.OnDeviceEvent(2);
    EXPECT_EQ(driver.Poll(), 0);

    // The threads interleave freely, so only bounds can be checked. A positive poll uses up at
    // least one press, which limits the total to 200.
    int positive = 0;
    std::thread presser([] {
        for (int i = 0; i < 200; ++i)
            jovI1Sim_PressButton();
    });
    for (int i = 0; i < 2000; ++i)
        positive += driver.Poll();
    presser.join();
    // Catches a press that arrived after the polling loop had finished. Without this poll the
    // lower bound of 1 could fail when the presser starts late.
    positive += driver.Poll();
    EXPECT_GE(positive, 1);
    EXPECT_LE(positive, 200);
}

TEST_F(Ci1Test, CalibrationByModeAndKind)
{
    struct Case
    {
        int32_t mode;
        int32_t kind;
        int16_t result;
        const char* calls; // after the constructor's
    };
    // Kind 2 in mode 1 measures a spectrum and passes it to I1_SetSubstrate, while in mode 3 it
    // goes through I1_Calibrate like kind 1. Kind 3 is refused only after two options were sent;
    // modes 0 and 4 are refused before any SDK call.
    const Case cases[] = {
        {3, 2, 0, "I1_SetOption\nI1_SetOption\nI1_Calibrate\n"},
        {2, 1, 0, "I1_SetOption\nI1_SetOption\nI1_Calibrate\nI1_SetOption\n"},
        {1, 2, 0,
         "I1_SetOption\nI1_SetOption\nI1_TriggerMeasurement\nI1_GetSpectrum\nI1_SetOption\nI1_"
         "SetSubstrate\n"},
        {2, 3, -1, "I1_SetOption\nI1_SetOption\n"},
        {0, 1, -1, ""},
        {4, 1, -1, ""},
    };
    const std::string opening = "I1_GetDevices\nI1_OpenDevice\nI1_RegisterDeviceEventHandler\nI1_GetOption\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " kind " + std::to_string(c.kind));
        jovI1Sim_Reset();
        Ci1 driver(false);
        EXPECT_EQ(driver.Calibrate(c.mode, c.kind, 0), c.result);
        EXPECT_EQ(Calls(), opening + c.calls);
        // Only the mode just calibrated is ready. After a refused calibration on a new driver, no
        // mode from 0 to 4 is.
        for (int32_t mode = 0; mode <= 4; ++mode)
            EXPECT_EQ(driver.PrepareMode(mode), c.result == 0 && mode == c.mode) << mode;
    }
    jovI1Sim_Reset();
    Ci1 driver(false);
    // The reading queued here feeds the paper measurement: its 80 shows up as 0.8 at index 35 of
    // the substrate.
    jovI1Sim_QueueSpot(80.0f, 0.0f, 0.0f);
    ASSERT_EQ(driver.Calibrate(2, 2, 0), 0);
    ASSERT_NE(jovI1Sim_Substrate(), nullptr);
    EXPECT_FLOAT_EQ(jovI1Sim_Substrate()[35], 0.8f);
    EXPECT_NE(Options().find("Colorimetric.WhiteBase=Paper\n"), std::string::npos);
    // A failing SDK call comes back unchanged and keeps the mode calibrated before.
    jovI1Sim_FailNext("I1_Calibrate", 1234, "Lamp failure");
    EXPECT_EQ(driver.Calibrate(3, 1, 0), 1234);
    EXPECT_TRUE(driver.PrepareMode(2));
    EXPECT_FALSE(driver.PrepareMode(3));
    // The message is the SDK's text followed by the error code in parentheses.
    EXPECT_EQ(Message(driver), "Lamp failure (1234)");
    driver.ResetCalibration();
    EXPECT_FALSE(driver.PrepareMode(2));
}

TEST_F(Ci1Test, MeasuringFailuresComeBackUnchanged)
{
    Ci1 driver(false);
    float color[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    int16_t space = -1;
    // A failed trigger returns the SDK's code and leaves the caller's colour at 7.0.
    jovI1Sim_FailNext("I1_TriggerMeasurement", 321, "No light");
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), 321);
    EXPECT_EQ(color[0], 7.0f);
    jovI1Sim_FailNext("I1_SetOption", 55, "Bad option");
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), 55);
    // Mode 3 is the scan mode, so a spot reading refuses it with -1, just as the scan below
    // refuses mode 2.
    EXPECT_EQ(driver.MeasureSpot(3, 3, color, &space, 0), -1);
    int32_t count = 5;
    EXPECT_EQ(driver.MeasureScan(2, 3, 4, color, &count, &space, nullptr), -1);
    // The count is cleared even when the scan is refused, so the earlier 5 cannot be mistaken for
    // a result.
    EXPECT_EQ(count, 0);
}

// The SDK's own text ends where its buffer does, possibly inside a character: that
// character goes, and the whole message stays within 255 bytes.
TEST_F(Ci1Test, MessageIsCutTo255BytesAtACharacterBoundary)
{
    Ci1 driver(false);
    const std::string e = "\xC3\xA9";
    // The suffix " (7)" gets only the room left within 255 bytes. After 254 x's the two-byte
    // character does not fit and is dropped, leaving one byte for the suffix's space. After 253
    // x's it fits exactly and no suffix remains.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(600, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + e, std::string(254, 'x') + " "},
        {std::string(253, 'x') + e, std::string(253, 'x') + e},
        {"Lamp " + e, "Lamp " + e + " (7)"},
    };
    for (const auto& [sdkText, message] : cases) {
        jovI1Sim_FailNext("I1_Calibrate", 7, sdkText.c_str());
        ASSERT_EQ(driver.Calibrate(3, 1, 0), 7);
        EXPECT_EQ(Message(driver), message);
    }
}

TEST_F(Ci1Test, BytesRoundHalfAwayFromZeroAndStayInAByte)
{
    // The two readings are used in queue order, one per call. Components are scaled by 255, so 1.5
    // gives 382.5 and is held at 255, and -0.25 is held at 0 instead of wrapping.
    jovI1Sim_QueueSpot(0.5f, 0.01f, 1.5f);
    jovI1Sim_QueueSpot(-0.25f, 1.0f, 0.0f);
    Ci1 driver(false);
    uint8_t color[4] = {9, 9, 9, 9};
    int16_t space = -1;
    ASSERT_EQ(driver.MeasureSpot8(1, 0, color, &space, 0), 0);
    EXPECT_EQ(color[0], 128); // 127.5
    EXPECT_EQ(color[1], 3);   // 2.55
    EXPECT_EQ(color[2], 255); // past the top
    // The fourth byte is written as well: it was 9 before the call.
    EXPECT_EQ(color[3], 0);
    ASSERT_EQ(driver.MeasureSpot8(1, 0, color, &space, 0), 0);
    EXPECT_EQ(color[0], 0);
    EXPECT_EQ(color[1], 255);
}

TEST_F(Ci1Test, ScanSkipsFailedSamplesAndStopsAtTheCapacity)
{
    Ci1 driver(false);
    const float samples[9] = {10, 1, 1, 20, 2, 2, 30, 3, 3};
    float colors[12];
    // The marker -9 shows which floats the scan leaves unwritten.
    for (float& value : colors)
        value = -9.0f;
    int32_t count = 0;
    int16_t space = -1;
    // The first sample fails: its slot stays as it was, the others fill theirs.
    jovI1Sim_QueueScan(samples, 3);
    jovI1Sim_FailNext("I1_GetTriStimulus", 40, "Bad patch");
    ASSERT_EQ(driver.MeasureScan(3, 3, 3, colors, &count, &space, nullptr), 0);
    // The count is the number of good samples, not the last slot used: here it is 2 while slots 1
    // and 2 are filled and slot 0 is not. A caller reading only the first two slots would miss the
    // third sample.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(colors[0], -9.0f);
    EXPECT_EQ(colors[4], 20.0f);
    EXPECT_EQ(colors[8], 30.0f);
    // The fourth float of a filled slot is not written by a scan.
    EXPECT_EQ(colors[11], -9.0f);

    jovI1Sim_QueueScan(samples, 3);
    ASSERT_EQ(driver.MeasureScan(3, 3, 2, colors, &count, &space, nullptr), 0);
    EXPECT_EQ(count, 2);
    // A scan without samples succeeds with a count of 0.
    jovI1Sim_QueueScan(samples, 0);
    ASSERT_EQ(driver.MeasureScan(3, 3, 2, colors, &count, &space, nullptr), 0);
    EXPECT_EQ(count, 0);

    uint8_t bytes[12] = {};
    const float unit[6] = {0.5f, 0, 1, 1, 1, 1};
    jovI1Sim_QueueScan(unit, 2);
    ASSERT_EQ(driver.MeasureScan8(3, 3, 3, bytes, &count, &space, nullptr), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes[0], 128);
    EXPECT_EQ(bytes[6], 255);
    // Two samples came for a capacity of three, so the third slot, starting at byte 8, keeps its
    // zero.
    EXPECT_EQ(bytes[8], 0);
}

TEST_F(Ci1Test, MissingLibraryOrFunctionLeavesTheDriverUnconnected)
{
    // A library that exists but lacks the I1 functions, so loading succeeds and the function
    // lookup is what fails.
    const std::string speclib = std::string(TVRK_INSTRUMENTS_FOLDER) + "/libSpeclib64.so";
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/libi1Pro64.so", "/nonexistent/libi1Pro64.so was not found"},
        {speclib, "has no function I1_GetDevices"}};
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        ::setenv("TVRK_I1_LIBRARY", path.c_str(), 1);
        Ci1 driver(false);
        EXPECT_EQ(driver.IsConnected(), 0);
        // Only a part of the message is compared, since the second case lists just the piece that
        // names the missing function.
        EXPECT_NE(Message(driver).find(message), std::string::npos) << Message(driver);
        float color[4] = {};
        int16_t space = 0;
        int32_t count = 0;
        // An unconnected driver can still be called: calibrating and measuring return -1 and Poll
        // reports no press.
        EXPECT_EQ(driver.Calibrate(2, 1, 0), -1);
        EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), -1);
        EXPECT_EQ(driver.MeasureScan(3, 3, 1, color, &count, &space, nullptr), -1);
        EXPECT_EQ(driver.Poll(), 0);
    }
    ::unsetenv("TVRK_I1_LIBRARY");
}

} // namespace
