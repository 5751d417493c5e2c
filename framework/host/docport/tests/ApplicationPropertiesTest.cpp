// Application properties as the host answers them for the settings it was started with.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/InterfaceBrightness.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"
#include "platform/cmm/jovCMM.h"

#include <cstdlib>
#include <string>

namespace docport::test {
namespace {

using tvrk::host::HostSettings;

// The host's answers follow the settings it was started with, so a test that needs other settings
// goes through Start again.
class ApplicationProperties : public DocPortFixture
{
protected:
    void Start(const HostSettings& settings) { Restart(settings); }
    // Both strings work in and out: a name that cannot be resolved keeps what the caller put
    // there, which the monitor test relies on.
    SPErr ColorSettings(std::string& rgb, std::string& cmyk)
    {
        return PSGetColorSettings(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                  &RequireZStringSuite(), rgb, cmyk);
    }
};

// "Ele" anywhere in the name, in exactly this case, selects '8ELE'. "Photoshop Elements" matches
// in the middle, while "ELE", "El" and an empty name fall back to '8BIM'.
TEST_F(ApplicationProperties, Signature)
{
    struct Case
    {
        std::string name;
        uint32_t signature;
    };
    const Case cases[] = {
        {"Tvrk", FourCC("8BIM")},        {"Photoshop Elements", FourCC("8ELE")},
        {"TextileEle", FourCC("8ELE")},  {"Ele", FourCC("8ELE")},
        {"textile ele", FourCC("8BIM")}, {"ELE", FourCC("8BIM")},
        {"El", FourCC("8BIM")},          {"", FourCC("8BIM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSettings s;
        s.name = c.name;
        Start(s);
        int32_t signature = 0;
        EXPECT_EQ(PSGetHostSignature(&signature), 0);
        EXPECT_EQ(uint32_t(signature), c.signature);
    }
}

TEST_F(ApplicationProperties, HostNameAtTheReadersLimit)
{
    HostSettings s;
    // 252 + 3 makes 255 bytes, the longest name the reader takes, with the deciding letters at its
    // very end.
    s.name = std::string(252, 'n') + "Ele";
    Start(s);
    int32_t signature = 0;
    EXPECT_EQ(PSGetHostSignature(&signature), 0);
    EXPECT_EQ(uint32_t(signature), FourCC("8ELE"));
    // A size of 255 accepts 255 bytes of text, so the size does not count the terminator and the
    // array needs one byte more.
    char name[256] = {};
    EXPECT_EQ(PSGetHostName(name, 255), 0);
    EXPECT_EQ(std::string(name), s.name);

    s.name += "x";
    Start(s);
    // At 256 bytes the read fails. The variable still held '8ELE' from before, so this also shows
    // that a failure writes the '8BIM' fallback.
    EXPECT_EQ(PSGetHostSignature(&signature), psapi::kErrParm);
    EXPECT_EQ(uint32_t(signature), FourCC("8BIM"));
}

TEST_F(ApplicationProperties, Version)
{
    HostSettings s;
    s.versionMajor = 20;
    s.versionMinor = 2;
    s.versionFix = 1;
    Start(s);
    int32_t version = 0;
    EXPECT_EQ(PSGetHostVersion(&version), 0);
    // One byte for each part below the major version: 20 is 0x14, then 02 and 01.
    EXPECT_EQ(version, 0x140201);
}

// An unknown unit answers 0, the same code as pixels, so callers cannot tell the two apart.
TEST_F(ApplicationProperties, RulerUnits)
{
    struct Case
    {
        const char* unit;
        int32_t code;
    };
    const Case cases[] = {
        {"rulerPixels", 0}, {"rulerPoints", 1}, {"rulerInches", 2},  {"rulerMm", 3},
        {"rulerCm", 4},     {"rulerPicas", 5},  {"rulerPercent", 6}, {"rulerFurlongs", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        HostSettings s;
        s.rulerUnit = c.unit;
        Start(s);
        EXPECT_EQ(PSGetRulerUnits(), c.code);
    }
    int32_t value = 0;
    // The host still runs with the unknown unit of the last case, and the plain enum read succeeds
    // where the table has no entry.
    EXPECT_EQ(PSGetRulerUnitsEnum(&value), 0);
    HostSettings inches;
    inches.rulerUnit = "rulerInches";
    Start(inches);
    EXPECT_EQ(PSGetRulerUnitsEnum(&value), 0);
    EXPECT_EQ(uint32_t(value), FourCC("RrIn"));
    Faults().failKey = FourCC("RlrU");
    Faults().failCode = psapi::kPSWrongTypeErr;
    // This reader has no way to return an error, so a failed read looks like pixels too.
    EXPECT_EQ(PSGetRulerUnits(), 0);
}

TEST_F(ApplicationProperties, InterfaceBrightness)
{
    for (const char* level : {"kPanelBrightnessDarkGray", "kPanelBrightnessOriginal"}) {
        HostSettings s;
        s.brightness = level;
        Start(s);
        char buffer[64] = {};
        EXPECT_EQ(PSGetInterfaceBrightness(buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, level);
    }
}

TEST_F(ApplicationProperties, WorkingSpaceNames)
{
    HostSettings s;
    s.workingRGB = "Textile RGB \u00e9";
    s.workingCMYK = "Coated";
    Start(s);
    std::string rgb, cmyk;
    EXPECT_EQ(ColorSettings(rgb, cmyk), 0);
    EXPECT_EQ(rgb, "\xEF\xBB\xBFTextile RGB \u00e9");
    // The literal is split because the C of "Coated" is a hexadecimal digit and would be taken
    // into the \xBF escape; the T above is not one.
    EXPECT_EQ(cmyk, "\xEF\xBB\xBF"
                    "Coated");
}

// The name "monitorRGB" stands for the monitor's profile and is replaced by that profile's
// description.
TEST_F(ApplicationProperties, MonitorWorkingSpace)
{
    HostSettings s;
    s.workingRGB = "monitorRGB";
    s.workingCMYK = "Coated";
    Start(s);
    // Without a monitor profile the name stays as it was.
    unsetenv("TVRK_MONITOR_PROFILE");
    std::string rgb = "kept", cmyk;
    EXPECT_EQ(ColorSettings(rgb, cmyk), 0);
    EXPECT_EQ(rgb, "kept");

    setenv("TVRK_MONITOR_PROFILE", "@sRGB", 1);
    // The expected text is read from the same profile, so the test does not depend on its wording.
    jovCMMProfile monitor = jovCMM_LoadMonitorProfile();
    ASSERT_NE(monitor, nullptr);
    char description[256] = {};
    ASSERT_EQ(jovCMM_GetProfileInformation(monitor, kJovCMMInfoDescription, description, sizeof description),
              0);
    jovCMM_CloseProfile(&monitor);
    EXPECT_EQ(ColorSettings(rgb, cmyk), 0);
    // The variable belongs to the whole process and would reach later tests.
    unsetenv("TVRK_MONITOR_PROFILE");
    EXPECT_EQ(rgb, "\xEF\xBB\xBF" + std::string(description));
    // With an empty description the comparison above would pass on the mark alone.
    EXPECT_GT(std::string(description).size(), 0u);
}

} // namespace
} // namespace docport::test
