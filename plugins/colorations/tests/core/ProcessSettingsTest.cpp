// Who sets the plug-in's process-wide values from the run's preferences, and the colour
// settings the framework's store starts from.
#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ColorRamp.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

class ProcessSettingsTest : public colorationstest::PrefTest
{
protected:
    void TearDown() override
    {
        SetCMMEngineOption(0);
        SetRampCurvePower(1.0);
        SetLibraryGradientsMode(0);
        PrefTest::TearDown();
    }
    static void Store(const char* key, std::optional<int32_t> value)
    {
        if (value)
            P::WriteInt(key, *value);
        else
            P::Remove(key);
    }
};

TEST_F(ProcessSettingsTest, EngineSelectorFromThePreference)
{
    struct Case
    {
        std::optional<int32_t> stored;
        int32_t selector;
        int32_t conversion;
    };
    const Case cases[] = {{std::nullopt, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {5, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-100));
        Store(K::kCMM, c.stored);
        ColorationsProcessSettings settings;
        settings.ApplyRunPreferences();
        EXPECT_EQ(settings.GetColorEngine(), c.selector);
        EXPECT_EQ(settings.GetConversionEngine(), c.conversion);
        EXPECT_EQ(GetCMMEngineOption(), c.conversion);
        EXPECT_EQ(settings.GetProcessingMode(), 1);
    }
}

// The three gradient switches follow 0 and 1 and keep their values for anything else,
// from one run to the next of the same loaded module.
TEST_F(ProcessSettingsTest, GradientModeSwitchesAcrossRuns)
{
    struct Run
    {
        std::optional<int32_t> stored;
        bool on;
    };
    const Run runs[] = {{2, false}, {1, true}, {2, true}, {7, true}, {std::nullopt, false},
                        {1, true},  {0, false}};
    ColorationsProcessSettings settings;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.stored.value_or(-100));
        Store(K::kGradientsMode, run.stored);
        settings.ApplyRunPreferences();
        EXPECT_EQ(settings.GetLibraryGradientMode(), run.on);
        EXPECT_EQ(settings.GetItemGradientMode(), run.on);
        EXPECT_EQ(settings.GetLayoutGradientMode(), run.on);
        EXPECT_EQ(GetLibraryGradientsMode(), run.on ? 1 : 0);
    }
}

TEST_F(ProcessSettingsTest, FormulaGammaAndReset)
{
    ColorationsProcessSettings settings;
    P::WriteInt(K::kColorDelta, 0x10003);
    P::WriteFloat(K::kColorGamma, 2.5f);
    P::WriteFlag(K::kUsePhotoshop, true);
    settings.ApplyRunPreferences();
    EXPECT_EQ(settings.GetColorDeltaFormula(), 3);
    EXPECT_EQ(settings.GetRampExponent(), 2.5);
    EXPECT_EQ(GetRampCurvePower(), 2.5);
    EXPECT_TRUE(settings.GetHostManagesProfiles());

    // The preferences dialog's choice holds for the rest of the run; the next run reads
    // the preference again.
    settings.SetColorDeltaFormula(4);
    EXPECT_EQ(settings.GetColorDeltaFormula(), 4);
    settings.ApplyRunPreferences();
    EXPECT_EQ(settings.GetColorDeltaFormula(), 3);

    settings.SetProcessingMode(3);
    settings.SetTemporaryLockPassword("another lock text!!");
    settings.Reset();
    EXPECT_EQ(settings.GetProcessingMode(), 0);
    EXPECT_EQ(settings.GetColorDeltaFormula(), 0);
    EXPECT_FALSE(settings.GetLibraryGradientMode());
    EXPECT_EQ(settings.GetTemporaryLockPassword(), ColorationsProcessSettings::kDefaultTemporaryLockPassword);
    EXPECT_EQ(std::string(ColorationsProcessSettings::kDefaultTemporaryLockPassword).size(), 19u);
    EXPECT_EQ(settings.GetPrimaryDataContainer(), nullptr);
    EXPECT_EQ(settings.GetSecondaryDataContainer(), nullptr);
}

// The shared libraries' password is a setting of the shipped preferences: three
// upper-case letters or a password already in its stored form; anything else is none.
TEST_F(ProcessSettingsTest, TheSharedLibraryPasswordComesFromTheSettings)
{
    const std::string stored = HashLibraryPassword("QWE");
    struct Case
    {
        std::optional<std::string> setting;
        std::string password;
    };
    const Case cases[] = {
        {std::nullopt, ""}, {"QWE", "QWE"}, {"qwe", ""},      {"QW", ""},
        {"QWER", ""},       {"Q1E", ""},    {stored, stored}, {"pbkdf2-sha256$" + std::string(300, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(none)"));
        if (c.setting)
            P::WriteText(K::kSharedLibraryPassword, *c.setting);
        else
            P::Remove(K::kSharedLibraryPassword);
        ColorationsProcessSettings settings;
        settings.ApplyRunPreferences();
        EXPECT_EQ(settings.GetSharedLibraryPassword(), c.password);
    }
    ColorationsProcessSettings settings;
    settings.SetSharedLibraryPassword("ABC");
    settings.Reset();
    EXPECT_EQ(settings.GetSharedLibraryPassword(), "");
}

// The colour settings a run starts from are the framework store's reset values (the
// rendering-intent tables are the store's own; this plug-in reads none of them).
TEST(ColorationsColorSettings, StoreResetsToTheRunDefaults)
{
    CStPrefColorSettings user;
    InitColorSettingsDefaults();
    NString name;
    GetRGBProfileName(name);
    EXPECT_EQ(name.GetUtf8(), "Generic sRGB Profile");
    GetCMYKProfileName(name);
    EXPECT_EQ(name.GetUtf8(), "Generic CMYK Profile");
    GetLabProfileName(name);
    EXPECT_EQ(name.GetUtf8(), "Generic Lab Profile");
    GetGrayProfileName(name);
    EXPECT_EQ(name.GetUtf8(), "Generic Gray Profile");
    GetProofProfileName(name);
    EXPECT_EQ(name.GetUtf8(), "");
    EXPECT_FALSE(GetPreserveColorNumbers());
    EXPECT_TRUE(GetBlackPointCompensation());
    EXPECT_TRUE(GetProofWhitePaper());
    EXPECT_TRUE(GetProofBlackInk());
    EXPECT_FALSE(GetGamutMonitorShow());
    EXPECT_FALSE(GetGamutPrinterShow());
    uint8_t gamut[4] = {};
    GetGamutFilterColor(gamut);
    EXPECT_EQ(std::vector<uint8_t>(gamut, gamut + 4), (std::vector<uint8_t>{255, 0, 0, 0}));
}

} // namespace
