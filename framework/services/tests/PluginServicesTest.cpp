// The files "Reload" and "Unload" use, below a configuration folder of the test's own:
// the profile list made on the first start and saved where it was read, every service of
// a set running between start and stop, the former preferences copied once and kept, and
// another plug-in's preference read without making its file; the application object of a
// plug-in that runs them, starting them once per "Reload" around its own hooks.

#include "framework/services/PluginServices.h"
#include "framework/services/ServicedAutomationPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/utilities/CLogMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// The program links the shell for the maker's folder name; it makes no plug-in object.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

class Services : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tvrk-plugin-services-" + std::to_string(::getpid()));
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
    void Write(const fs::path& path, const char* content)
    {
        fs::create_directories(path.parent_path());
        std::ofstream out(path);
        out << content;
    }
    fs::path dir, maker;
};

TEST_F(Services, ProfileListMadeOnFirstStartAndSavedToTheSameFile)
{
    EXPECT_EQ(MakerFolderName(), "Tavorin Software");
    const fs::path list = maker / "TvrkProfiles_8.5.xml";
    EXPECT_EQ(PluginProfileListPath(), list.string());
    ASSERT_FALSE(fs::exists(list));
    {
        PluginServices services({.product = "Cv Probe"});
        services.Start();
        EXPECT_TRUE(fs::exists(list));
        fs::remove_all(maker);
        services.Stop();
    }
    EXPECT_TRUE(fs::exists(list)) << "Unload saves where Reload reads, making the folder again";
    EXPECT_FALSE(fs::exists(dir / "Cv Probe")) << "no folder named after the plug-in";
    // Not started: a stop saves nothing.
    fs::remove(list);
    PluginServices idle({.product = "Cv Probe"});
    idle.Stop();
    EXPECT_FALSE(fs::exists(list));
}

// Between "Reload" and "Unload" every service of the set runs (the framework's shared
// file list and rendering cache among them when the set has the extensions); "Unload"
// takes them all down, and a later "Reload" brings them back.
TEST_F(Services, EveryServiceOfTheSetRunsFromStartToStop)
{
    struct Case
    {
        const char* name;
        PluginServiceSet set;
    };
    const Case cases[] = {
        {"repeat family", {.product = "Cv Probe"}},
        {"log and print schemes, no extensions",
         {.product = "Cv Probe",
          .messageLog = true,
          .colorSettings = false,
          .scanProfiles = true,
          .extensions = false,
          .ripSettings = false,
          .printSchemes = true}},
        {"log and pixel services alone", LeanServiceSet("Cv Probe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginServices services(c.set);
        EXPECT_FALSE(services.AbsentServices().empty()) << "nothing runs before the start";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            services.Start();
            EXPECT_TRUE(services.Started());
            EXPECT_EQ(services.AbsentServices(), std::vector<std::string>{});
            EXPECT_NE(services.DataController(), nullptr);
            EXPECT_NE(services.Preferences(), nullptr);
            EXPECT_EQ(CurrentLogMessages() != nullptr, c.set.messageLog);
            EXPECT_EQ(GetSharedFileList() != nullptr, c.set.extensions);
            EXPECT_EQ(GetImageRectSharedList() != nullptr, c.set.extensions);
            services.Start(); // a second start changes nothing
            services.Stop();
            EXPECT_FALSE(services.Started());
            EXPECT_EQ(tvrk::extensions::ExtensionsFileList(), nullptr);
            EXPECT_EQ(GetSharedFileList(), nullptr);
            EXPECT_EQ(CurrentLogMessages(), nullptr);
            const std::vector<std::string> absent = services.AbsentServices();
            EXPECT_NE(std::find(absent.begin(), absent.end(), "CNewDataController"), absent.end());
            EXPECT_EQ(std::find(absent.begin(), absent.end(), "CPIVipsFileSharedList") != absent.end(),
                      c.set.extensions);
        }
    }
}

TEST_F(Services, FormerPreferencesCopiedOnceAndKept)
{
    const fs::path former = maker / "jov ProbePro.xprf";
    Write(former,
          "<?xml version=\"1.0\"?><Content><Interface><DrawTileEnable>Y</DrawTileEnable></Interface></"
          "Content>");
    auto preferences = OpenPluginPreferences("Cv Probe", "jov ProbePro");
    ASSERT_TRUE(preferences);
    bool draw = false;
    EXPECT_TRUE(PrefGetBool("Interface.DrawTileEnable", &draw));
    EXPECT_TRUE(draw);
    PrefSetBool("Interface.DrawTileEnable", false);
    preferences.reset();
    EXPECT_TRUE(fs::exists(maker / "Cv Probe.xprf"));
    EXPECT_TRUE(fs::exists(former));
    // A second start keeps the new file: the former one is not copied again.
    preferences = OpenPluginPreferences("Cv Probe", "jov ProbePro");
    EXPECT_TRUE(PrefGetBool("Interface.DrawTileEnable", &draw));
    EXPECT_FALSE(draw);
    preferences.reset();
    EXPECT_NE(Slurp(former).find("<DrawTileEnable>Y"), std::string::npos);
    // A plug-in without a former name reads nothing of another file.
    preferences = OpenPluginPreferences("Cv Other", "");
    EXPECT_FALSE(PrefGetBool("Interface.DrawTileEnable", &draw));
    preferences.reset();
}

TEST_F(Services, AnotherPluginsPreferenceReadWithoutMakingItsFile)
{
    const fs::path other = maker / "Cv Other.xprf";
    EXPECT_TRUE(PluginServices::ReadOtherPreferenceBool("Cv Other", "Listener.Active", true)) << "no file";
    EXPECT_FALSE(PluginServices::ReadOtherPreferenceBool("Cv Other", "Listener.Active", false)) << "no file";
    EXPECT_FALSE(fs::exists(other)) << "reading makes no file";
    Write(other, "<?xml version=\"1.0\"?><Content><Listener><Active>N</Active></Listener></Content>");
    EXPECT_FALSE(PluginServices::ReadOtherPreferenceBool("Cv Other", "Listener.Active", true));
    Write(other, "<?xml version=\"1.0\"?><Content><Listener><Active>Y</Active></Listener></Content>");
    EXPECT_TRUE(PluginServices::ReadOtherPreferenceBool("Cv Other", "Listener.Active", false));
    Write(other, "<?xml version=\"1.0\"?><Content><Listener></Listener></Content>");
    EXPECT_TRUE(PluginServices::ReadOtherPreferenceBool("Cv Other", "Listener.Active", true)) << "no key";
}

// The plug-in's hooks run around each start of its services and not again while they
// run; the stop deletes them, and the next start makes them anew.
TEST_F(Services, ServicedPluginStartsItsServicesOncePerReload)
{
    class Probe : public ServicedAutomationPlugin
    {
    public:
        Probe() : ServicedAutomationPlugin(nullptr, LeanServiceSet("Cv Probe"), {}) {}
        std::vector<std::string> heard;

    protected:
        void BeforeServicesStart() override
        {
            heard.push_back(Services() && !Services()->Started() ? "before the start" : "before, wrongly");
        }
        void ServicesStarted() override
        {
            heard.push_back(Services()->Preferences() ? "started with the preferences" : "started");
        }
    };
    Probe plugin;
    EXPECT_EQ(plugin.Services(), nullptr) << "nothing runs before Reload";
    plugin.StartServices();
    plugin.StartServices();
    const std::vector<std::string> once{"before the start", "started with the preferences"};
    EXPECT_EQ(plugin.heard, once);
    ASSERT_NE(plugin.Services(), nullptr);
    EXPECT_EQ(plugin.Services()->AbsentServices(), std::vector<std::string>{});
    plugin.StopServices();
    EXPECT_EQ(plugin.Services(), nullptr);
    EXPECT_TRUE(fs::exists(maker / "TvrkProfiles_8.5.xml")) << "the stop saved the profile list";
    plugin.heard.clear();
    plugin.StartServices();
    EXPECT_EQ(plugin.heard, once);
    plugin.StopServices();
}

} // namespace
