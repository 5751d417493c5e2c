// The files "Reload" and "Unload" use, below a configuration folder of the test's own:
// the profile list made on the first start, the former preferences copied once and kept,
// and the rapport plug-in's listener switch.

#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/stages/SharedLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Services : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tvrk-ondavel-services-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        maker = dir / MakerFolderName();
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    static std::string Slurp(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir, maker;
};

TEST_F(Services, ProfileListMadeOnFirstStartAndSavedToTheSameFile)
{
    EXPECT_EQ(MakerFolderName(), "Tavorin Software");
    const fs::path list = maker / "TvrkProfiles_8.5.xml";
    ASSERT_FALSE(fs::exists(list));
    {
        PluginServices services(OndavelPlugin::ServiceSet());
        services.Start();
        EXPECT_TRUE(fs::exists(list));
        fs::remove(list);
        services.Stop();
    }
    EXPECT_TRUE(fs::exists(list)) << "Unload saves where Reload reads";
    EXPECT_FALSE(fs::exists(dir / "Cv Ondavel")) << "no folder named after the plug-in";
}

// Between "Reload" and "Unload" every service of the list runs, the framework's shared
// file list and rendering cache among them, installed for the stages that read them;
// "Unload" takes them all down, and a later "Reload" brings them back.
TEST_F(Services, EveryServiceRunsFromReloadToUnload)
{
    PluginServices services(OndavelPlugin::ServiceSet());
    EXPECT_FALSE(services.AbsentServices().empty()) << "nothing runs before the start";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        services.Start();
        EXPECT_EQ(services.AbsentServices(), std::vector<std::string>{});
        ASSERT_NE(tvrk::extensions::ExtensionsFileList(), nullptr);
        EXPECT_NE(GetSharedFileList(), nullptr);
        EXPECT_NE(tvrk::extensions::ExtensionsRenderingCache(), nullptr);
        EXPECT_NE(GetImageRectSharedList(), nullptr);
        services.Stop();
        EXPECT_EQ(tvrk::extensions::ExtensionsFileList(), nullptr);
        EXPECT_EQ(GetSharedFileList(), nullptr);
        EXPECT_EQ(GetImageRectSharedList(), nullptr);
        const std::vector<std::string> absent = services.AbsentServices();
        EXPECT_NE(std::find(absent.begin(), absent.end(), "CPIVipsFileSharedList"), absent.end());
    }
}

TEST_F(Services, FormerPreferencesCopiedOnceAndKept)
{
    fs::create_directories(maker);
    const fs::path former = maker / "jov OndavelPro.xprf";
    {
        std::ofstream out(former);
        out << "<?xml "
               "version=\"1.0\"?><Content><Interface><DrawTileEnable>Y</DrawTileEnable></Interface></"
               "Content>";
    }
    auto preferences = OpenPluginPreferences(OndavelPlugin::kProductName, OndavelPlugin::kFormerProductName);
    ASSERT_TRUE(preferences);
    bool draw = false;
    EXPECT_TRUE(PrefGetBool("Interface.DrawTileEnable", &draw));
    EXPECT_TRUE(draw);
    PrefSetBool("Interface.DrawTileEnable", false);
    preferences.reset();
    EXPECT_TRUE(fs::exists(former));
    // A second start keeps the new file: the former one is not copied again.
    preferences = OpenPluginPreferences(OndavelPlugin::kProductName, OndavelPlugin::kFormerProductName);
    EXPECT_TRUE(PrefGetBool("Interface.DrawTileEnable", &draw));
    EXPECT_FALSE(draw);
    preferences.reset();
    EXPECT_NE(Slurp(former).find("<DrawTileEnable>Y"), std::string::npos);
}

TEST_F(Services, ListenerSwitchOfTheRapportPlugin)
{
    EXPECT_TRUE(OndavelPlugin::ReadAutoRapportEnabled()) << "no file";
    EXPECT_FALSE(fs::exists(maker / "Cv Tesmaro.xprf")) << "reading makes no file";
    const auto write = [&](const char* content) {
        fs::create_directories(maker);
        std::ofstream out(maker / "Cv Tesmaro.xprf");
        out << content;
    };
    write("<?xml version=\"1.0\"?><Content><Listener><Active>N</Active></Listener></Content>");
    EXPECT_FALSE(OndavelPlugin::ReadAutoRapportEnabled());
    write("<?xml version=\"1.0\"?><Content><Listener></Listener></Content>");
    EXPECT_TRUE(OndavelPlugin::ReadAutoRapportEnabled()) << "no key";
}

} // namespace
