// "Reload" and "Unload" of the rapport plug-in below a configuration folder of the test's
// own: the services run between the two, the former preferences file is copied to the
// current name and read from the copy, and the guides colour and the automatic rapport
// come from the preferences (all three colour keys or the default for all three).

#include "plugins/tesmaro/TesmaroPlugin.h"

#include "framework/services/PluginServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives a test its own configuration folder through XDG_CONFIG_HOME, so that what the plug-in
// reads and writes stays below dir. SetUp has to set the variable before a test starts the
// services; maker is the subfolder where the tests put and look for the preferences files.
class TesmaroReload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of one another's
        // folder; the remove_all after it clears what an earlier process with the same id left.
        dir = fs::temp_directory_path() / ("tvrk-tesmaro-reload-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        maker = dir / "Tavorin Software";
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    // Wraps the content in the root element and replaces a file that is already there. The stream
    // closes on return, so the plug-in started next reads the complete text.
    void Write(const fs::path& path, const std::string& content)
    {
        fs::create_directories(path.parent_path());
        std::ofstream out(path);
        out << "<?xml version=\"1.0\"?><Content>" << content << "</Content>";
    }
    fs::path dir, maker;
};

bool operator==(const _t_ADMRGBColor& a, const _t_ADMRGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(TesmaroReload, PreferencesGiveTheGuidesColourAndTheAutomaticRapport)
{
    // As 16-bit channel values -1 is 0xFFFF and 4660 is 0x1234, which is what the cases expect
    // back in red and blue.
    const std::string colour = "<Interface><GuidesColor><red>-1</red><green>0</green><blue>4660</blue>"
                               "</GuidesColor></Interface>";
    // Red is present and differs from a plain zero, so a reader that took the keys one by one
    // would not arrive at the default colour.
    const std::string noBlue =
        "<Interface><GuidesColor><red>-1</red><green>0</green></GuidesColor></Interface>";
    struct Case
    {
        const char* name;
        std::optional<std::string> current, former;
        _t_ADMRGBColor guides;
        bool enabled;
    };
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt, kDefaultGuidesColor, true},
        {"all keys",
         colour + "<Listener><Active>N</Active></Listener>",
         std::nullopt,
         {0xFFFF, 0, 0x1234},
         false},
        {"one colour key missing", noBlue + "<Listener><Active>Y</Active></Listener>", std::nullopt,
         kDefaultGuidesColor, true},
        {"listener without its key",
         colour + "<Listener></Listener>",
         std::nullopt,
         {0xFFFF, 0, 0x1234},
         true},
        {"only the former file",
         std::nullopt,
         colour + "<Listener><Active>N</Active></Listener>",
         {0xFFFF, 0, 0x1234},
         false},
        {"the current file wins over the former", "<Listener><Active>Y</Active></Listener>",
         "<Listener><Active>N</Active></Listener>", kDefaultGuidesColor, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start writes into this folder too. Without the removal, the "only the former file"
        // case would find the current file of the case before it and never reach the copy.
        fs::remove_all(maker);
        if (c.current)
            Write(maker / "Cv Tesmaro.xprf", *c.current);
        if (c.former)
            Write(maker / "jov Tesmaro.xprf", *c.former);
        // A fresh plug-in for the case, because one whose services have started does not read the
        // preferences a second time.
        TesmaroPlugin plugin(nullptr);
        plugin.StartServices();
        ASSERT_NE(plugin.Services(), nullptr);
        EXPECT_TRUE(plugin.Services()->Started());
        EXPECT_EQ(plugin.Services()->AbsentServices(), std::vector<std::string>{});
        EXPECT_TRUE(plugin.GuidesColor() == c.guides)
            << plugin.GuidesColor().red << " " << plugin.GuidesColor().green << " "
            << plugin.GuidesColor().blue;
        EXPECT_EQ(plugin.AutoRapportEnabled(), c.enabled);
        EXPECT_TRUE(fs::exists(maker / "TvrkProfiles_8.5.xml")) << "the profile list made at the first start";
        plugin.StopServices();
        EXPECT_EQ(plugin.Services(), nullptr);
        // Looked at after the stop, so neither the start nor the stop may create a preferences
        // file when there was none to begin with.
        EXPECT_EQ(fs::exists(maker / "Cv Tesmaro.xprf"), c.current || c.former)
            << "the former copied to the new name";
        EXPECT_EQ(fs::exists(maker / "jov Tesmaro.xprf"), c.former.has_value()) << "the former file stays";
        EXPECT_FALSE(fs::exists(dir / "Cv Tesmaro")) << "no folder named after the plug-in";
    }
}

// What "Reload" read stays through the commands until "Unload"; a second start is no
// second read.
TEST_F(TesmaroReload, PreferencesReadOncePerReload)
{
    // N is the telling value: without a file the automatic rapport is on, so false proves that the
    // file was read.
    Write(maker / "Cv Tesmaro.xprf", "<Listener><Active>N</Active></Listener>");
    TesmaroPlugin plugin(nullptr);
    plugin.StartServices();
    EXPECT_FALSE(plugin.AutoRapportEnabled());
    Write(maker / "Cv Tesmaro.xprf", "<Listener><Active>Y</Active></Listener>");
    plugin.StartServices();
    EXPECT_FALSE(plugin.AutoRapportEnabled());
    plugin.StopServices();
}

} // namespace
