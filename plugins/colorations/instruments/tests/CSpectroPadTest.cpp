// The SpectroPad driver over the simulated library: the commands it sends, the lines it
// reads, the target file it writes and the job it runs.

#include "plugins/colorations/instruments/CSpectroPad.h"

#include "framework/cms/CStTestAbort.h"
#include "platform/base/PrivateTemp.h"
#include "platform/instruments/SpectroPadSimControl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// lstat looks at the entry itself, so a symbolic link left behind counts as existing even when its
// target is gone.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

class CSpectroPadTest : public ::testing::Test
{
protected:
    // The simulator's state is shared by the whole process, so each test starts from a reset one.
    // The variable is cleared so that a library chosen by the environment cannot take the
    // simulator's place.
    void SetUp() override
    {
        ::unsetenv("TVRK_SPECLIB_LIBRARY");
        jovSPSim_Reset();
    }
    static std::string Commands() { return jovSPSim_CommandLog(); }
    static void Receive(const std::string& text)
    {
        jovSPSim_QueueReceived(text.data(), static_cast<int32_t>(text.size()));
    }
    // Reads the driver's message from its length-prefixed form: text[0] is the length and the
    // characters start at text[1]. Reading empties the message, so a second call shows whether
    // anything was left.
    static std::string Message(CSpectroPad& driver)
    {
        unsigned char text[256] = {};
        driver.GetMessage(0, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

// The inner scopes matter: the command, the closing and the removal of the folder are checked
// after the driver's destructor has run. The folder's name is copied out first because the driver
// is gone by then.
TEST_F(CSpectroPadTest, OpensInAPrivateFolderAndHomesTheScreenWhenDestroyed)
{
    std::string folder;
    {
        CSpectroPad driver(false);
        EXPECT_EQ(driver.IsConnected(), 1);
        EXPECT_EQ(driver.GetInstrumentType(), 7);
        folder = driver.GetFolder();
        EXPECT_EQ(folder, jovSPSim_WorkingFolder());
        // rfind from position 0 can only match at the start, so this checks the prefix; the rest
        // of the name is left open.
        EXPECT_EQ(folder.rfind(tvrk::base::PrivateTemp::Folder() + "/spectropad-", 0), 0u) << folder;
        EXPECT_TRUE(Exists(folder));
        EXPECT_EQ(jovSPSim_IsOpen(), 1);
    }
    EXPECT_EQ(Commands(), "SCREEN_HOME\r");
    EXPECT_EQ(jovSPSim_IsOpen(), 0);
    EXPECT_FALSE(Exists(folder));

    jovSPSim_Reset();
    // The first answer refuses the opening, the second the settings and the third the measuring of
    // a job. A driver that never connected must not send the homing command when it is destroyed.
    jovSPSim_SetAnswers(0, 1, 1);
    {
        CSpectroPad silent(false);
        EXPECT_EQ(silent.IsConnected(), 0);
    }
    EXPECT_EQ(Commands(), "");
}

// Covers how parameters become commands: parameter 0 picks V17 (0, 2, 5 and 3 give 0, 1, 2 and 3),
// parameter 1 goes to V18, and parameter 5 chooses between M0 and M2. An index outside the list,
// such as 9, is sent as 3.
TEST_F(CSpectroPadTest, SpotSetUpSendsTheSettingsInOrder)
{
    struct Case
    {
        int32_t illuminant;
        int32_t observer;
        int32_t uv;
        const char* commands;
    };
    const Case cases[] = {
        {4, 1, 1, "AUTOPRINT=LAB,SPECTRAL\rV17=4\rV18=1\rSPOTMODE=M2\r"},
        {0, 0, 0, "AUTOPRINT=LAB,SPECTRAL\rV17=0\rV18=0\rSPOTMODE=M0\r"},
        {2, 0, 0, "AUTOPRINT=LAB,SPECTRAL\rV17=1\rV18=0\rSPOTMODE=M0\r"},
        {5, 0, 0, "AUTOPRINT=LAB,SPECTRAL\rV17=2\rV18=0\rSPOTMODE=M0\r"},
        {3, 0, 0, "AUTOPRINT=LAB,SPECTRAL\rV17=3\rV18=0\rSPOTMODE=M0\r"},
        {9, 0, 0, "AUTOPRINT=LAB,SPECTRAL\rV17=3\rV18=0\rSPOTMODE=M0\r"},
        // The instrument has no B nor D75: nothing reaches it.
        {1, 0, 0, ""},
        {6, 0, 0, ""},
    };
    // Each case gets a fresh simulator and driver, so neither the log nor the finished set-up of
    // one case reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illuminant);
        jovSPSim_Reset();
        CSpectroPad driver(false);
        driver.SetParameter(0, c.illuminant);
        driver.SetParameter(1, c.observer);
        driver.SetParameter(5, c.uv);
        // The answer is true for the unsupported illuminants as well; only the empty log and the
        // message tell them apart.
        EXPECT_TRUE(driver.PrepareMode(2));
        EXPECT_EQ(Commands(), c.commands);
        // An empty command string marks the cases where the driver must refuse the illuminant with
        // a message.
        const bool unsupported = *c.commands == '\0';
        EXPECT_EQ(Message(driver).find("no illuminant B or D75") != std::string::npos, unsupported);
        // Once set up, a second request sends nothing.
        EXPECT_TRUE(driver.PrepareMode(2));
        EXPECT_EQ(Commands(), c.commands);
    }
    // Mode 1 is not one the driver prepares.
    EXPECT_FALSE(CSpectroPad(false).PrepareMode(1));
}

// PrepareMode answers true although the settings are refused, so the log is what shows the
// outcome: all four commands appear twice because a refused set-up is not remembered as done.
// Calibrate does report the refusal, with -1, and succeeds once the settings are accepted.
TEST_F(CSpectroPadTest, RefusedSettingsLeaveTheStateAndAreSentAgain)
{
    jovSPSim_SetAnswers(1, 0, 1);
    CSpectroPad driver(false);
    EXPECT_TRUE(driver.PrepareMode(2));
    EXPECT_TRUE(driver.PrepareMode(2));
    // No parameter was set, so these are the commands for the driver's initial settings.
    EXPECT_EQ(Commands(), "AUTOPRINT=LAB,SPECTRAL\rV17=3\rV18=0\rSPOTMODE=M0\r"
                          "AUTOPRINT=LAB,SPECTRAL\rV17=3\rV18=0\rSPOTMODE=M0\r");
    EXPECT_EQ(driver.Calibrate(2, 1, 0), -1);
    jovSPSim_SetAnswers(1, 1, 1);
    EXPECT_EQ(driver.Calibrate(2, 1, 0), 0);
}

// A line without a usable LAB part still counts as a reading: the result is 0 and the space 3, but
// the values stay as they were. Underscores and tabs separate numbers like blanks, so "-3_12" is
// -3 and 12, and the keyword is found in lower case too. Numbers too large for a float are held to
// the largest one, keeping their sign.
TEST_F(CSpectroPadTest, SpotReadingsComeFromTheLineAfterLab)
{
    struct Case
    {
        const char* line;
        float l, a, b; // 7 where the values stay as they were
    };
    const Case cases[] = {
        {"LAB= 50.5 -3 12 SPECTRAL 1 2\r", 50.5f, -3.0f, 12.0f},
        {"lab=_50.5\t-3_12\r", 50.5f, -3.0f, 12.0f},
        {"ID 4 LAB= 20 1 -1 SPECTRAL 0.1 0.2 0.3\r", 20.0f, 1.0f, -1.0f},
        {"ID  LAB= 20 1 -1\r", 7.0f, 7.0f, 7.0f},
        {"NO READING HERE\r", 7.0f, 7.0f, 7.0f},
        {"SPECTRAL 1 LAB= 20 1 -1\r", 7.0f, 7.0f, 7.0f},
        {"LAB= 1e300 -1e300 12\r", 3.4028235e38f, -3.4028235e38f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        jovSPSim_Reset();
        CSpectroPad driver(false);
        Receive(c.line);
        ASSERT_EQ(driver.Poll(), 1);
        // 7 is in none of the lines, so a value that is still 7 was not written.
        float color[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        int16_t space = -1;
        EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), 0);
        EXPECT_EQ(space, 3);
        EXPECT_EQ(color[0], c.l);
        EXPECT_EQ(color[1], c.a);
        EXPECT_EQ(color[2], c.b);
        // A Lab reading has three values; the fourth must be left alone.
        EXPECT_EQ(color[3], 7.0f);
    }
}

// The steps share one driver and build on each other: each Poll replaces the line that MeasureSpot
// reads, so their order cannot be changed freely.
TEST_F(CSpectroPadTest, PollReportsWholeLinesOnly)
{
    CSpectroPad driver(false);
    float color[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    int16_t space = -1;
    // Nothing received: nothing to measure.
    EXPECT_EQ(driver.Poll(), 0);
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), -1);
    // A line split over two polls is lost: the second poll starts from an empty line.
    Receive("LAB= 1 ");
    EXPECT_EQ(driver.Poll(), 0);
    Receive("2 3\r");
    EXPECT_EQ(driver.Poll(), 1);
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), 0);
    // The line read was only "2 3", which has no LAB part, so the reading succeeds without
    // touching the values.
    EXPECT_EQ(color[0], 7.0f);
    // An overlong line is dropped whole; the line after it is read.
    Receive("LAB= 1 2 3 " + std::string(CSpectroPad::kMaxLine, '9') + "\rLAB= 4 5 6\r");
    EXPECT_EQ(driver.Poll(), 0);
    // The Poll before this one found no usable line and also dropped the earlier one, hence -1 and
    // not another reading of "2 3".
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), -1);
    EXPECT_EQ(driver.Poll(), 1);
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), 0);
    EXPECT_EQ(color[0], 4.0f);
    // The library's error state fails the reading.
    Receive("LAB= 8 8 8\r");
    EXPECT_EQ(driver.Poll(), 1);
    jovSPSim_SetErrorState(5);
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), -1);
    // Cleared again, or the last reading below would fail as well.
    jovSPSim_SetErrorState(0);
    // While a scan is set up, lines wait.
    EXPECT_TRUE(driver.PrepareMode(3));
    Receive("LAB= 9 9 9\r");
    EXPECT_EQ(driver.Poll(), 0);
    // Ends the scan set-up; the line received meanwhile was kept in the queue and is found by the
    // next Poll.
    driver.ResetCalibration();
    EXPECT_EQ(driver.Poll(), 1);
    uint8_t bytes[4] = {};
    EXPECT_EQ(driver.MeasureSpot8(2, 0, bytes, &space, 0), 0);
    // The bytes are the Lab numbers times 255, so an L of 9 is already held at 255.
    EXPECT_EQ(bytes[0], 255);
}

// The library's messages are outside input: kept to 2047 bytes, handed out as at most 255,
// cut between characters, and emptied once read.
TEST_F(CSpectroPadTest, LibraryMessagesAreCutBetweenCharacters)
{
    CSpectroPad driver(false);
    Receive("LAB= 1 2 3\r");
    ASSERT_EQ(driver.Poll(), 1);
    const std::string e = "\xC3\xA9";
    jovSPSim_SendMessage((std::string(254, 'x') + e + std::string(5000, 'y')).c_str());
    float color[4] = {};
    int16_t space = -1;
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), 0);
    // The two-byte character would take bytes 255 and 256; cutting at 255 would split it, so the
    // text ends after the 254 x.
    EXPECT_EQ(Message(driver), std::string(254, 'x'));
    EXPECT_EQ(Message(driver), "");
    jovSPSim_SendMessage(("Lamp " + e).c_str());
    // There is no Poll between the two readings: a polled line can be read again until the next
    // Poll replaces it.
    EXPECT_EQ(driver.MeasureSpot(2, 0, color, &space, 0), 0);
    EXPECT_EQ(Message(driver), "Lamp " + e);
}

// The whole target file for 12 patches, compared byte for byte, so spaces and the order of the
// lines count. Only the width varies. Illuminant, observer and measurement condition are fixed
// text here; the driver's parameters reach the library through the job instead.
std::string ExpectedTarget(const char* sizeX)
{
    std::string text = "<Job>\n"
                       "<Type>eChartJob</Type>\n"
                       "<ReferenceCheck>1</ReferenceCheck>\n"
                       "<JobName>RGBReprof_750_SpectroPAD</JobName>\n"
                       "<SpectroTarget>Spectro_xy_version=1\n"
                       "File_Format=BARBIERI - Horizontal (default)\n"
                       "Patches_X=12\n"
                       "Patches_Y=3\n"
                       "Number_of_Patches=12\n"
                       "Number_of_Pages=1\n"
                       "Target_Size_X=";
    text += sizeX;
    text += "\nTarget_Size_Y=45\n"
            "MR\n"
            "Illuminant=D50\n"
            "Observer=2\n"
            "Density=Status A\n"
            "Save_Spectral=1\n"
            "Save_Lab=1\n"
            "Save_XYZ=0\n"
            "Save_Density=0\n"
            "Save_CxF=101\n"
            "Fast_Measuring_Mode=1\n"
            "Use_AutoPositioning=1\n"
            "Run_Profiler=0\n"
            "Reference_File_Name=References/RGBReprof_750_Pad.ref\n"
            "Quality_Control=0\n"
            "Control_Reference_File=\n"
            "Control_Settings_File=\n"
            "Profile_File_Name=\n"
            "Target_Image_Preview=Previews/RGBReprof_750_Pad.bmp\n"
            "Spot_Measurement_Mode=0\n"
            "Spot_Measurement=0\n"
            "Display_Values=1\n"
            "Number_of_Measurements_per_Patch_y=1\n"
            "Distance_of_Measurements_per_Patch_y=10\n"
            "Number_of_Measurements_per_Patch_x=1\n"
            "Distance_of_Measurements_per_Patch_x=10\n"
            "Average_Method=1\n"
            "Target_Header_Size=20\n"
            "AutoPositioning_Mode=0\n"
            "Demo_Mode=0\n"
            "CF_Option=1\n"
            "Calibration_Frequency=0\n"
            "Measuring_Aperture=6\n"
            "Slope_Factor=1.000\n"
            "Job_protection=-1\n"
            "Measurement_Condition=M0\n"
            "Translucency_Mode=0\n"
            "Translucency_IntTime=1000\n"
            "Save_Debug=0\n"
            "</SpectroTarget>\n"
            "</Job>\n";
    return text;
}

// Follows a scan from the parameters to the target file, the job and the values read back.
// Illuminant 5 must arrive in the job as 2, the same translation as for V17 in a spot set-up, and
// the UV setting 1 as condition 2.
TEST_F(CSpectroPadTest, ScanWritesTheTargetLoadsItAndReadsThePatches)
{
    CSpectroPad driver(false);
    driver.SetParameter(0, 5);
    driver.SetParameter(1, 1);
    driver.SetParameter(5, 1);
    const double lab[9] = {50, -3, 12, 60, 4, -5, 70, 1, 1};
    jovSPSim_SetPatchResults(lab, 3);
    SpectroPadScan scan;
    scan.patches = 12;
    scan.patchWidth = 7.5f;
    float colors[8] = {};
    int32_t count = -1;
    // Starts at -1, as space does, so that the checks below show the driver really wrote them.
    int16_t space = -1;
    // There are three results but room for two, so the count must be held to 2; colors has 2 x 4
    // floats.
    ASSERT_EQ(driver.MeasureScan(3, 0, 2, colors, &count, &space, &scan), 0);
    // The width is 12 patches x 7.5 = 90. The simulator's copy is compared because the driver has
    // already deleted the file, as the check below confirms.
    EXPECT_EQ(jovSPSim_TargetFileCopy(), ExpectedTarget("90"));
    const std::string path = jovSPSim_TargetPath();
    EXPECT_EQ(path, driver.GetFolder() + "/TmpSpectroPAD.tdef");
    EXPECT_FALSE(Exists(path));
    const SpeclibJob* job = jovSPSim_LastJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->condition, 2);
    EXPECT_EQ(job->illuminant, 2);
    EXPECT_EQ(job->observer, 1);
    EXPECT_EQ(job->outputReady, 1);
    EXPECT_EQ(job->measureReady, 1);
    EXPECT_EQ(job->results, nullptr); // released
    EXPECT_EQ(count, 2);
    EXPECT_EQ(space, 3);
    EXPECT_EQ(colors[0], 50.0f);
    EXPECT_EQ(colors[2], 12.0f);
    // Each patch takes four floats, so index 5 is the second value of the second patch (60, 4,
    // -5).
    EXPECT_EQ(colors[5], 4.0f);
    EXPECT_EQ(Commands(), "LineTitleTop=Please measure Row 1\r");
    // The scan is loaded: polling reports nothing.
    Receive("LAB= 1 2 3\r");
    EXPECT_EQ(driver.Poll(), 0);

    uint8_t bytes[16] = {};
    ASSERT_EQ(driver.MeasureScan8(3, 0, 4, bytes, &count, &space, &scan), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(bytes[0], 255);
    // The first patch's second value is -3, and negative values become 0 in a byte.
    EXPECT_EQ(bytes[1], 0);
}

// Tells the failure codes apart: -2 without a scan description, -3 for an unsupported illuminant,
// 1 for a refused target and -1 for a job that fails or is stopped.
TEST_F(CSpectroPadTest, ScanFailures)
{
    SpectroPadScan scan;
    scan.patches = 3;
    scan.patchWidth = 2.5f;
    float colors[12] = {};
    int32_t count = -1;
    int16_t space = -1;
    {
        CSpectroPad driver(false);
        EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, nullptr), -2);
        driver.SetParameter(0, 6);
        EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, &scan), -3);
        // An empty path shows that the illuminant is checked before a target is written.
        EXPECT_EQ(std::string(jovSPSim_TargetPath()), "");
        driver.SetParameter(0, 3);
        // A target the library refuses: 1, and the file is gone all the same.
        SpectroPadScan huge{20000, 1.0f};
        EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, &huge), 1);
        // A path is known this time, so the file was written and then removed, rather than never
        // made.
        EXPECT_FALSE(std::string(jovSPSim_TargetPath()).empty());
        EXPECT_FALSE(Exists(jovSPSim_TargetPath()));
        // A job that does not measure: -1, the library's message waits.
        jovSPSim_SetAnswers(1, 1, 0);
        EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, &scan), -1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(Message(driver), "The job could not be measured");
        EXPECT_EQ(Message(driver), "");
        // 3 patches x 2.5 = 7.5, written to the file as the whole number 8.
        EXPECT_NE(std::string(jovSPSim_TargetFileCopy()).find("Target_Size_X=8\n"), std::string::npos);
    }
    // The user stops the job: the procedures tell the library to stop.
    struct Stop : CStTestAbort
    {
        // Asks for a stop whenever it is consulted, so the job cannot run to its end.
        bool TestAbort() override { return true; }
    } stop;
    // Takes back the refusal to measure set above; otherwise the -1 below would prove nothing
    // about the user's stop.
    jovSPSim_Reset();
    CSpectroPad driver(false);
    PushTestAbort(&stop);
    EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, &scan), -1);
    // Must come before stop goes out of scope, since the handler was registered by its address.
    // The same scan then succeeds, which shows that the stop alone made it fail.
    PopTestAbort();
    jovSPSim_SetPatchResults(nullptr, 0);
    EXPECT_EQ(driver.MeasureScan(3, 0, 3, colors, &count, &space, &scan), 0);
    EXPECT_EQ(count, 3);
}

// Covers both ways a library can be unusable: a path that does not exist, and a library that loads
// but belongs to another instrument and so lacks the functions. Either way the driver can still be
// made and called, and its message says what was not found.
TEST_F(CSpectroPadTest, MissingLibraryOrFunctionLeavesTheDriverUnconnected)
{
    const std::string i1 = std::string(TVRK_INSTRUMENTS_FOLDER) + "/libi1Pro64.so";
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/libSpeclib64.so", "/nonexistent/libSpeclib64.so was not found"},
        {i1, "has no function Speclib_SetWorkingFolder"}};
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        ::setenv("TVRK_SPECLIB_LIBRARY", path.c_str(), 1);
        CSpectroPad driver(false);
        EXPECT_EQ(driver.IsConnected(), 0);
        // Only part of the text is compared, since the loader's own reason may follow it.
        EXPECT_NE(Message(driver).find(message), std::string::npos);
        float color[4] = {};
        int16_t space = 0;
        int32_t count = 0;
        SpectroPadScan scan{3, 1.0f};
        EXPECT_EQ(driver.Poll(), 0);
        // PrepareMode answers true even without an instrument; the calls after it report the
        // failure with -1.
        EXPECT_TRUE(driver.PrepareMode(2));
        EXPECT_EQ(driver.Calibrate(2, 1, 0), -1);
        EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), -1);
        // The capacity is 1 because color has room for a single patch of four floats.
        EXPECT_EQ(driver.MeasureScan(3, 3, 1, color, &count, &space, &scan), -1);
    }
    ::unsetenv("TVRK_SPECLIB_LIBRARY");
}

} // namespace
