// The folders of a run under a temporary XDG tree: the table's paths and what is made,
// the base name that never leads outside its folder, and the custom locations of the
// server actions (folders made or refused, web addresses with their derived addresses) as
// the host settings' working paths name them.
#include "plugins/colorations/core/ColorationLocations.h"

#include "framework/cms/CRipSettings.h"
#include "libs/utilities/NString.h"

#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Each test runs with its home and configuration folders under a temporary root, so the expected
// paths can be spelled out and the folders made are real ones. BuildColorationFolders gives the
// fixed table for a document title, and DecideColorationLocations starts from the same paths, then
// lets two callbacks take part: one answers a server action's name with a custom location, the
// other receives log lines. Its result joins the folders, the usable flags, the messages for the
// user and, for a web location, the addresses. FindCustomLocation connects the host settings to
// the first callback.
class ColorationLocationsTest : public colorationstest::FolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the root is taken from its m_dir.
        FolderTest::SetUp();
        m_root = m_dir;
        // Only the home folder itself is made. Documents and Public are left out so that their
        // presence later shows what the code under test created.
        fs::create_directories(m_root + "/home");
        m_home = std::make_unique<colorationstest::HomeScope>(m_root + "/home", m_root + "/config");
    }
    void TearDown() override
    {
        // Released before the base class ends, because the scope was given paths beneath the
        // base's temporary folder.
        m_home.reset();
        FolderTest::TearDown();
    }
    // Ends in a slash, so callers append a name directly.
    std::string Home() const { return m_root + "/home/"; }

    std::string m_root;
    std::unique_ptr<colorationstest::HomeScope> m_home;
};

TEST_F(ColorationLocationsTest, TheFoldersOfARun)
{
    // The title loses its extension and keeps its spaces: "Flores de mayo.psd" becomes the folder
    // "Flores de mayo".
    const ColorationFolders f = BuildColorationFolders("Flores de mayo.psd", "/opt/plugins/");
    const std::string docs = Home() + "Documents/";
    const std::string pub = Home() + "Public/Tavorin Software/";
    EXPECT_EQ(f.systemInfoFile, m_root + "/config/Tavorin Software/TvrkIDataSys.prf");
    EXPECT_EQ(f.sharedMakerFolder, pub);
    EXPECT_EQ(f.autoSaveFolder, docs + "Corvana/Autosave/");
    EXPECT_EQ(f.localFolder, docs + "Corvana/Rodovarerov/Flores de mayo/");
    EXPECT_EQ(f.remoteFolder, pub + "Rodovarerov/Flores de mayo/");
    EXPECT_EQ(f.sharedLibrariesFolder, docs + "Corvana/SharedColorLibraries/");
    EXPECT_EQ(f.settingsFolder, pub + "TvrkColorationSettings/");
    EXPECT_EQ(f.forcedDefaultsFile, pub + "TvrkColorationForced.xml");
    EXPECT_EQ(f.defaultSettingsFile, pub + "TvrkColorationDefault.xml");
    EXPECT_EQ(f.ripSettingsFolder, pub + "TvrkRipSettings/");
    // Made: the shared folders, the auto-save folder and the parents of the coloration
    // folders; the document's own levels and the files are not.
    for (const std::string& made :
         {f.sharedMakerFolder, f.autoSaveFolder, f.sharedLibrariesFolder, f.settingsFolder,
          f.ripSettingsFolder, docs + "Corvana/Rodovarerov/", pub + "Rodovarerov/"})
        EXPECT_TRUE(fs::is_directory(made)) << made;
    // The two document folders are only named at this stage, although their parent folders exist
    // by now.
    for (const std::string& absent : {f.localFolder, f.remoteFolder, f.systemInfoFile, f.forcedDefaultsFile})
        EXPECT_FALSE(fs::exists(absent)) << absent;
}

TEST_F(ColorationLocationsTest, TheBaseNameStaysOneComponent)
{
    struct Case
    {
        const char* title;
        const char* base; // "" : no local and remote folder
    };
    // Separators turn into underscores and only the last extension goes: "../../etc.psd" gives
    // ".._.._etc", and "a.b.psd" gives "a.b". Without its extension "..psd" would be ".", which is
    // refused like the title "." itself.
    const Case cases[] = {
        {"design.psd", "design"},
        {"Sin titulo-1", "Sin titulo-1"}, // never saved: the title as it is
        {"a.b.psd", "a.b"},
        {"../x", ".._x"},
        {"../../etc.psd", ".._.._etc"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"..psd", ""},
        {"/abs/path.psd", "_abs_path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string base = DocumentBaseName(c.title);
        EXPECT_EQ(base, c.base);
        // Empty callbacks are allowed: no custom location is looked up and nothing is logged.
        const ColorationLocations l = DecideColorationLocations(c.title, "/opt/plugins/", {}, {});
        if (base.empty()) {
            EXPECT_EQ(l.folders.localFolder, "");
            EXPECT_EQ(l.folders.remoteFolder, "");
            EXPECT_EQ(l.flags, 0);
            // Both folders are built from the base name, so an empty one loses both. The local
            // message comes before the remote one, and the comparison depends on that order.
            EXPECT_EQ(l.messages, (std::vector<LocationMessage>{{kLocalFolderUnreachableText, ""},
                                                                {kRemoteFolderUnreachableText, ""}}));
        } else {
            EXPECT_EQ(l.folders.localFolder, Home() + "Documents/Corvana/Rodovarerov/" + base + "/");
            EXPECT_EQ(l.flags, kLocalLocationUsable | kRemoteLocationUsable);
            EXPECT_TRUE(l.messages.empty());
        }
    }
}

TEST_F(ColorationLocationsTest, FoldersThatCannotBeMadeAreEmptyAndTold)
{
    // A documents "folder" that is a file: no local folder, no shared libraries, and the
    // auto-saves go to the plug-in's folder.
    std::ofstream(Home() + "Documents") << "not a folder";
    // The plug-in folder is given without its final slash here, yet the auto-save folder below
    // comes back with one.
    const ColorationLocations l = DecideColorationLocations("design.psd", "/opt/plugins", {}, {});
    EXPECT_EQ(l.folders.localFolder, "");
    EXPECT_EQ(l.folders.sharedLibrariesFolder, "");
    EXPECT_EQ(l.folders.autoSaveFolder, "/opt/plugins/");
    // The remote folder lies under Public, so the blocked Documents does not touch it.
    EXPECT_EQ(l.folders.remoteFolder, Home() + "Public/Tavorin Software/Rodovarerov/design/");
    EXPECT_EQ(l.flags, kRemoteLocationUsable);
    // The auto-save folder has no message, because it found a replacement.
    EXPECT_EQ(l.messages, (std::vector<LocationMessage>{{kLocalFolderUnreachableText, ""},
                                                        {kSharedLibrariesUnreachableText, ""}}));
}

TEST_F(ColorationLocationsTest, CustomLocationsOfTheServerActions)
{
    const std::string custom = m_root + "/studio";
    struct Case
    {
        // An absent location means the server action is not defined. An empty folder text stands
        // for the path in the fixed table, which the loop fills in.
        const char* what;
        std::optional<CustomLocation> local;
        std::optional<CustomLocation> remote;
        std::string localFolder;  // "" : the fixed one
        std::string remoteFolder; // "" : the fixed one
        std::vector<LocationMessage> messages;
        std::vector<std::string> log;
        bool web;
    };
    // It holds the request name and the document placeholder; the address must come back exactly
    // as given, with the placeholder not yet replaced.
    const std::string hashed = "https://studio/api/getColorwaysForDesign?designName=[__DOC_Name]&key=1";
    const Case cases[] = {
        {"folders made when asked",
         CustomLocation{custom + "/local", 5, true},
         CustomLocation{custom + "/remote/", 5, true},
         custom + "/local/design/",
         custom + "/remote/design/",
         {},
         {"Custom local folder: " + custom + "/local/design/",
          "Custom remote folder: " + custom + "/remote/design/"},
         false},
        {"a missing folder not made",
         CustomLocation{custom + "/absent", 5, false},
         std::nullopt,
         "",
         "",
         {{kLocalFolderUnreachableText, " '" + custom + "/absent/design/'"}},
         {},
         false},
        {"a remote web address in capitals",
         std::nullopt,
         CustomLocation{"HTTPS://studio/api/x", 30, false},
         "",
         "",
         {},
         {"Custom remote http: HTTPS://studio/api/x"},
         true},
        {"a web address with the colorways request",
         std::nullopt,
         CustomLocation{hashed, 30, false},
         "",
         "",
         {},
         {"Custom remote http: " + hashed},
         true},
        {"an empty address",
         std::nullopt,
         CustomLocation{"", 0, true},
         "",
         "",
         {{kRemoteFolderUnreachableText, " 'design/'"}},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        const ColorationLocations l = DecideColorationLocations(
            "design.psd", "/opt/plugins/",
            [&](const std::string& name) { return name == kLocalColorationAction ? c.local : c.remote; },
            [&](const std::string& line) { log.push_back(line); });
        // The title and plug-in folder are the same as above, so this is the table the decision
        // falls back on.
        const ColorationFolders fixed = BuildColorationFolders("design.psd", "/opt/plugins/");
        EXPECT_EQ(l.folders.localFolder, c.localFolder.empty() ? fixed.localFolder : c.localFolder);
        // A web location leaves the remote folder at its fixed path; the address is kept apart
        // from it.
        EXPECT_EQ(l.folders.remoteFolder, c.remoteFolder.empty() ? fixed.remoteFolder : c.remoteFolder);
        // The message quotes the full path that was tried, with the document's folder added: an
        // empty address therefore reads 'design/'.
        EXPECT_EQ(l.messages, c.messages);
        // Only a custom location that was accepted is logged. One that could not be used leaves a
        // message instead.
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(l.remoteIsWeb, c.web);
        // Both flags hold in each row, even where a message says that a custom folder was
        // unreachable, because the fixed folder takes its place and is usable.
        EXPECT_EQ(l.flags, kLocalLocationUsable | kRemoteLocationUsable);
        if (c.web) {
            EXPECT_EQ(l.remoteAddress, c.remote->url);
            // Both web rows pass 30, so the timeout is shown to travel with the address.
            EXPECT_EQ(l.remoteTimeout, 30);
        }
    }
}

TEST_F(ColorationLocationsTest, DerivedAddressesOfTheWebLocation)
{
    const CustomLocation remote{"https://studio/api/getColorwaysForDesign?designName=[__DOC_Name]&key=1", 9,
                                false};
    const ColorationLocations l = DecideColorationLocations(
        "design.psd", "/opt/plugins/",
        [&](const std::string& name) {
            return name == kRemoteColorationAction ? std::optional<CustomLocation>(remote) : std::nullopt;
        },
        {});
    EXPECT_EQ(l.hashAddress, "https://studio/api/DownloadColorLibrary?desiredContentType=hash&key=1");
    EXPECT_EQ(l.downloadAddress, "https://studio/api/DownloadColorLibrary?key=1");
    // The info address takes the same beginning but none of the parameters.
    EXPECT_EQ(l.infoAddress, "https://studio/api/info");
}

TEST_F(ColorationLocationsTest, TheHostSettingsWorkingPathsNameTheCustomLocations)
{
    CRipSettings host(CRipSettings::kKindLocal, nullptr);
    // An unrelated path comes first, so a search that simply took the first entry would fail.
    host.AddWorkingPath(NString("$Output"), NString("/srv/out/"), 10, true);
    host.AddWorkingPath(NString(kRemoteColorationAction),
                        NString("https://studio/getColorwaysForDesign?designName=[__DOC_Name]&"), 45, false);
    host.AddWorkingPath(NString(kLocalColorationAction), NString("/srv/colorations/"), 5, true);
    // A second entry under the same name: the first one added is expected to win, with its timeout
    // of 5 and not 7.
    host.AddWorkingPath(NString(kLocalColorationAction), NString("/srv/later/"), 7, false);
    struct Case
    {
        const char* name;
        const CRipSettings* settings;
        std::optional<CustomLocation> expected;
    };
    // A name without an entry and null settings both give no location, not an error.
    const Case cases[] = {
        {kLocalColorationAction, &host, CustomLocation{"/srv/colorations/", 5, true}},
        {kRemoteColorationAction, &host,
         CustomLocation{"https://studio/getColorwaysForDesign?designName=[__DOC_Name]&", 45, false}},
        {"$localcoloration", &host, std::nullopt},
        {kLocalColorationAction, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CustomLocation> found = FindCustomLocation(c.settings, c.name);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        // The rows that expect nothing stop here, since an empty optional must not be read.
        if (!found)
            continue;
        EXPECT_EQ(found->url, c.expected->url);
        EXPECT_EQ(found->timeout, c.expected->timeout);
        EXPECT_EQ(found->create, c.expected->create);
    }

    // The remote action read from the host settings makes the remote location the web.
    const ColorationLocations l = DecideColorationLocations(
        "design.psd", "/opt/plugins/",
        [&](const std::string& name) { return FindCustomLocation(&host, name); }, {});
    EXPECT_TRUE(l.remoteIsWeb);
    EXPECT_EQ(l.remoteTimeout, 45);
    // The address has no path before the request name, so "info" follows the server name directly.
    EXPECT_EQ(l.infoAddress, "https://studio/info");
}

} // namespace
