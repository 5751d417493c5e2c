// "Reload" and "Unload" of the plug-in object in process: every process-wide object made
// and registered where the framework keeps its instance, then deleted and unregistered.
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "libs/utilities/CLogMessages.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using colorationstest::MakerFolder;

// The shell starts the object's share of the toolkit (its resource handlers) on the
// first call, before "Reload".
class ColorationsServicesTest : public colorationstest::InProcess
{
protected:
    // The base fixture goes first because it supplies m_plugin, and OnInit must succeed before any
    // test calls InitLocale. A fatal failure inside InProcess::SetUp ends only that function, so
    // the wrapper is what stops this one from going on to use the plug-in.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(m_plugin->OnInit());
    }
};

// InitLocale builds the objects and Unload(nullptr) takes them down, both on the one plug-in
// object. The first half looks through Services(); the second half has to use the process-wide
// accessors, because Services() is null by then.
TEST_F(ColorationsServicesTest, ReloadMakesEveryObjectAndUnloadDeletesThem)
{
    ASSERT_EQ(m_plugin->InitLocale(nullptr), 0);
    ASSERT_NE(m_plugin->Services(), nullptr);
    // This reference is good only up to the Unload below; nothing after that call may read through
    // it.
    const ColorationsServices& s = *m_plugin->Services();
    EXPECT_TRUE(s.Started());
    EXPECT_NE(s.Log(), nullptr);
    // Compares identity, not just presence: the process-wide pointer has to be the very object the
    // services hold. The properties and the two data containers are checked the same way.
    EXPECT_EQ(CurrentLogMessages(), s.Log());
    EXPECT_NE(s.DataController(), nullptr);
    EXPECT_NE(s.ColorSettings(), nullptr);
    EXPECT_NE(s.Profiles(), nullptr);
    EXPECT_NE(s.ServerActions(), nullptr);
    EXPECT_NE(s.RipSettings(), nullptr);
    EXPECT_NE(s.Drawer(), nullptr);
    EXPECT_NE(s.Converter(), nullptr);
    EXPECT_TRUE(s.ExtensionsStarted());
    EXPECT_NE(tvrk::extensions::ExtensionsFileList(), nullptr);
    EXPECT_NE(tvrk::extensions::ExtensionsRenderingCache(), nullptr);
    EXPECT_NE(s.PictureReader(), nullptr);
    EXPECT_NE(s.LayerProcs(), nullptr);
    EXPECT_NE(s.ChannelProcs(), nullptr);
    EXPECT_NE(s.Preferences(), nullptr);
    EXPECT_EQ(s.PreferencesOpenResult(), 0);
    EXPECT_NE(s.Properties(), nullptr);
    EXPECT_EQ(GetCurrentPSProperties(), s.Properties());
    EXPECT_NE(s.DocumentData(), nullptr);
    EXPECT_NE(s.SystemData(), nullptr);
    EXPECT_EQ(ColorationsProcessSettings::Module().GetPrimaryDataContainer(), s.DocumentData());
    EXPECT_EQ(ColorationsProcessSettings::Module().GetSecondaryDataContainer(), s.SystemData());
    EXPECT_FALSE(ColorationsPlugin::PluginPath().empty());
    EXPECT_LT(ColorationsPlugin::PluginPath().size(), 512u);

    // Nothing here saves the preferences, so finding "trip" in the file afterwards shows that
    // Unload wrote it.
    PrefSetString("Rodovarerov.Test.Round", "trip");
    // Removed so that the file found after Unload cannot be one left by an earlier run. A file
    // that is already absent is no error for fs::remove.
    fs::remove(MakerFolder() + "/TvrkProfiles_8.5.xml");
    ASSERT_EQ(m_plugin->Unload(nullptr), 0);
    EXPECT_EQ(m_plugin->Services(), nullptr);
    EXPECT_EQ(CurrentLogMessages(), nullptr);
    EXPECT_EQ(GetCurrentPSProperties(), nullptr);
    EXPECT_EQ(tvrk::extensions::ExtensionsFileList(), nullptr);
    EXPECT_EQ(ColorationsProcessSettings::Module().GetPrimaryDataContainer(), nullptr);
    EXPECT_EQ(ColorationsProcessSettings::Module().GetSecondaryDataContainer(), nullptr);
    EXPECT_TRUE(fs::exists(MakerFolder() + "/TvrkProfiles_8.5.xml")) << "saved where start-up reads it";
    EXPECT_NE(colorationstest::ReadFile(MakerFolder() + "/Cv Rodovarerov.xprf").find("trip"),
              std::string::npos)
        << "the preferences are saved at unload";
}

// A broken file does not stop the start: InitLocale still returns 0, and the failure shows only in
// PreferencesOpenResult.
TEST_F(ColorationsServicesTest, AnUnreadablePreferencesFileIsReported)
{
    // An ofstream does not create folders; without this the file would be missing instead of
    // malformed.
    fs::create_directories(MakerFolder());
    {
        // The inner scope closes the stream, so the text is on disk before InitLocale reads it.
        std::ofstream out(MakerFolder() + "/Cv Rodovarerov.xprf");
        out << "<Content><unclosed";
    }
    ASSERT_EQ(m_plugin->InitLocale(nullptr), 0);
    EXPECT_EQ(m_plugin->Services()->PreferencesOpenResult(), -999);
    m_plugin->Unload(nullptr);
    // Removed after Unload, since unloading can write the preferences, so that a later test does
    // not start from this file.
    fs::remove(MakerFolder() + "/Cv Rodovarerov.xprf");
}

} // namespace
