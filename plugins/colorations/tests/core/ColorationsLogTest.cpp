// The colorations log lines with a frozen clock, written to a log that keeps them, and the
// batch-log switch of the first host setting.

#include "plugins/colorations/core/ColorationsLog.h"

#include "framework/cms/CRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using colorationstest::KeptLog;

// Wednesday 16 December 2026, 17:34:12 UTC.
std::time_t Frozen()
{
    return 1797442452;
}

class ColorationsLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = CurrentLogMessages();
        CurrentLogMessages() = &m_log;
        SetColorationsLogClock(&Frozen);
    }
    void TearDown() override
    {
        SetColorationsLogClock(nullptr);
        CurrentLogMessages() = m_previous;
    }
    KeptLog m_log;
    CLogMessages* m_previous = nullptr;
};

TEST_F(ColorationsLogTest, LinesStartWithTheTimeInUtc)
{
    EXPECT_EQ(JobLogLine(Frozen(), "x"), "Wed, 16 Dec 2026 17:34:12 GMT x");
    // The day of the month is not padded.
    EXPECT_EQ(JobLogLine(1796635800, "y"), "Mon, 7 Dec 2026 09:30:00 GMT y");
}

TEST_F(ColorationsLogTest, EachOperationWritesItsLine)
{
    const NPath file(std::string("/data/colorations/Blue.XCM"));
    LogLoadResult(file, 0, 3);
    LogLoadResult(file, -43, 3);
    LogSaveResult(file, 0);
    LogSaveResult(file, -36);
    LogLine(NString(std::string("Custom local folder: /data/Ñandú/"), NString::kEncodingUTF8));
    LogLine(NString("Custom remote http: https://studio:s3cret@colour.test/api"));
    LogException(NException("ReadServerActions", -36));
    const std::string t = "Wed, 16 Dec 2026 17:34:12 GMT ";
    const std::vector<std::string> expected = {
        t + "Load:/data/colorations/Blue.XCM Count:3",
        t + "Load:/data/colorations/Blue.XCM Error:-43",
        t + "Save:/data/colorations/Blue.XCM OK",
        t + "Save:/data/colorations/Blue.XCM Error:-36",
        t + "Custom local folder: /data/Ñandú/",
        t + "Custom remote http: https://***@colour.test/api", // no password in the log
        t + NException("ReadServerActions", -36).GetDisplayText(),
    };
    EXPECT_EQ(m_log.lines, expected);
}

TEST_F(ColorationsLogTest, NoLogWritesNothing)
{
    CurrentLogMessages() = nullptr;
    LogLine(NString("lost"));
    EXPECT_TRUE(m_log.lines.empty());
}

class LogSwitchTest : public colorationstest::FolderTest
{
};

TEST_F(LogSwitchTest, TheFirstHostSettingDecides)
{
    EXPECT_FALSE(IsLogColoFiles()) << "no host settings while no list lives";
    CStRipSettingsList list;
    ASSERT_EQ(LoadLocalHostSettings(NString(Path("schemes/")), true), 0);
    ASSERT_GE(GetHostSettingsCount(), 1);
    EXPECT_FALSE(IsLogColoFiles()) << "the built-in host settings keep the batch log off";
    GetHostSetting(0)->SetOption(CRipSettings::kLogColoFiles, true);
    EXPECT_TRUE(IsLogColoFiles());
    if (GetHostSettingsCount() > 1) {
        GetHostSetting(0)->SetOption(CRipSettings::kLogColoFiles, false);
        GetHostSetting(1)->SetOption(CRipSettings::kLogColoFiles, true);
        EXPECT_FALSE(IsLogColoFiles()) << "only the first scheme counts";
    }
}

} // namespace
