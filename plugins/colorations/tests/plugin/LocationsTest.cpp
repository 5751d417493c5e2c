// The storage locations of a run in the plug-in: the folders decided for the document's
// title with the unreachable ones told, the local and remote folders loaded into their
// sets (the remote one locked with the setting's password) with the files that did not
// load logged in a run without windows, and the shared colour libraries asked of a
// scripted web service only for a remote web location with the colorations request.
#include "framework/cms/CRipSettings.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/cms/PrintSchemeXML.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/SharedLibrarySync.h"
#include "plugins/colorations/tests/base/LocalHttpServer.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using colorationstest::KeptLog;

// Stands in for the web service and records each address it is asked for, in order. Both requests
// succeed and go into the same list, so its size is the total number of calls and its first entry
// shows how the address was expanded.
class CountingService : public SharedLibraryService
{
public:
    int32_t GetHash(const std::string& address, int32_t, ProgressUI*, uint32_t& hash, std::string&) override
    {
        calls.push_back(address);
        hash = 5;
        return 0;
    }
    // Answers with an empty set of libraries whose hash, 5, agrees with the one GetHash gives.
    int32_t GetLibraries(const std::string& address, int32_t, ProgressUI*, NXML& reply, std::string&) override
    {
        calls.push_back(address);
        reply.FromString("<ColorLibraries><Hash>5</Hash></ColorLibraries>");
        return 0;
    }
    std::vector<std::string> calls;
};

// The lookup's own result is dropped, so a test has to compare the returned text with what it
// expects rather than count on being told of a missing key.
std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    record.GetString(key, value);
    return value.GetUtf8();
}

// Gives each test the two roots under the test's home folder: the documents one for local
// colorations and the public one for remote ones. Both end in a slash, so the tests append
// relative paths directly.
class ColorationsLocationsTest : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        m_docs = colorationstest::HomeFolder() + "/Documents/";
        m_public = colorationstest::HomeFolder() + "/Public/";
    }
    // The folder names are the same in each test, so files left behind would be loaded by the next
    // one. The error code overload keeps a folder that was never made from throwing.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_docs + "Corvana/Rodovarerov", ec);
        fs::remove_all(m_public + "Tavorin Software/Rodovarerov", ec);
        InProcess::TearDown();
    }
    // Tells the plug-in through its script parameters that the run shows no windows, which sends
    // load failures to the log instead of an alert. Call it before the folders are loaded. The
    // structures are zeroed and live on the stack, so they serve for this call only.
    void RunWithoutWindows()
    {
        PIActionParameters parameters{};
        parameters.playInfo = 2;
        PSActionsPlugInMessage message{};
        message.actionParameters = &parameters;
        m_plugin->ReadScriptParams(&message);
    }
    // Writes a file with a single coloration and makes the missing parent folders first, which
    // lets a test name a subfolder directly. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    static void Save(const std::string& path, const char* name, const char* lockEdit)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "<Rodovarerov><Coloration Name=\"" << name << "\" LockEdit=\"" << lockEdit
                            << "\"/></Rodovarerov>";
    }

    std::string m_docs;
    std::string m_public;
};

TEST_F(ColorationsLocationsTest, TheFoldersOfTheDocumentsTitle)
{
    struct Case
    {
        const char* title;
        int32_t flags;
        const char* alert; // a text the alerts hold, or null for none
    };
    // The title ".." leaves no usable folder on either side: the flags drop from 3 to 0 and both
    // alerts come up. It is listed twice because each case looks for one text.
    const Case cases[] = {
        {"design.psd", 3, nullptr},
        {"..", 0, "No ha sido posible acceder a la carpeta de coloridos del usuario."},
        {"..", 0, "No ha sido posible acceder a la carpeta de coloridos remotos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_plugin->Run().documentTitle = c.title;
        m_plugin->DecideLocations();
        EXPECT_EQ(m_plugin->Run().locationFlags, c.flags);
        // Taking the alerts also empties them, so each pass sees just its own.
        const std::string alerts = m_host.TakeAlerts();
        if (c.alert)
            EXPECT_NE(alerts.find(c.alert), std::string::npos) << alerts;
        else
            EXPECT_EQ(alerts, "");
    }
    // The last case left "..", so the folders are decided again for a good title. Its extension is
    // dropped: "design.psd" gives the folder "design/".
    m_plugin->Run().documentTitle = "design.psd";
    m_plugin->DecideLocations();
    EXPECT_EQ(m_plugin->Run().locations.folders.localFolder, m_docs + "Corvana/Rodovarerov/design/");
    EXPECT_EQ(m_plugin->Run().locations.folders.remoteFolder,
              m_public + "Tavorin Software/Rodovarerov/design/");
}

TEST_F(ColorationsLocationsTest, LocalAndRemoteFoldersLoadIntoTheirSets)
{
    // Comes before the loading, since the test expects the broken file in the log and no alert.
    RunWithoutWindows();
    m_plugin->Run().documentTitle = "design.psd";
    m_plugin->DecideLocations();
    const ColorationFolders& f = m_plugin->Run().locations.folders;
    // The saved files carry no Location and are not locked, so the location and the remote lock
    // seen below come from the loading. The upper case extension here and the lower case one of
    // the remote file must both be picked up.
    Save(f.localFolder + "Verano.XCM", "Verano", "N");
    // Cut off in the middle of a tag so that it cannot be parsed. It must be reported without
    // keeping "Verano" from loading.
    std::ofstream(f.localFolder + "rota.xcm") << "<Rodovarerov><Coloration";
    // Placed one level down to check that subfolders are searched too.
    Save(f.remoteFolder + "sub/Estudio.xcm", "Estudio", "N");
    KeptLog log;
    CLogMessages* previous = CurrentLogMessages();
    // The current log is a global pointer, here aimed at a local object. It is put back right
    // after the loading, before any assertion can leave the test and let the pointer dangle.
    CurrentLogMessages() = &log;
    m_plugin->LoadStorageFolders();
    CurrentLogMessages() = previous;

    NColorations& local = m_plugin->Run().local;
    ASSERT_EQ(local.GetColorationCount(), 1u);
    EXPECT_EQ(Text(*local.GetColorationAt(0), "Location"), "Local");
    EXPECT_EQ(Text(*local.GetColorationAt(0), "LockEdit"), "N");
    NColorations& remote = m_plugin->Run().remote;
    ASSERT_EQ(remote.GetColorationCount(), 1u);
    EXPECT_EQ(Text(*remote.GetColorationAt(0), "Location"), "Remote");
    // The file said "N"; loading from the remote folder turns it into "Y", while the local
    // coloration keeps its "N".
    EXPECT_EQ(Text(*remote.GetColorationAt(0), "LockEdit"), "Y");
    // The remote lock password setting, here at its default (no preference file is open).
    EXPECT_EQ(Text(*remote.GetColorationAt(0), "Password"),
              ColorationsPrefs::ReadText(ColorationsKeys::kRemoteLockPassword));
    // The comparison above would also hold for two empty texts; this one fixes the default itself.
    EXPECT_EQ(Text(*remote.GetColorationAt(0), "Password"), "RuTe");
    // Without windows the failed files are logged, after their text.
    ASSERT_EQ(log.lines.size(), 2u);
    // The first line is the heading for the local folder and the second names the file by its full
    // path. The remote folder had no failures and so adds no lines.
    EXPECT_NE(log.lines[0].find("Los siguientes coloridos de la carpeta local no se han podido cargar:"),
              std::string::npos);
    EXPECT_NE(log.lines[1].find(f.localFolder + "rota.xcm"), std::string::npos);
    EXPECT_EQ(m_host.TakeAlerts(), "");
}

// Covers a custom folder coming from the host settings file and the return to the fixed folder
// once that file is gone. Only the local action is given a path, so the remote side must stay at
// its fixed folder.
TEST_F(ColorationsLocationsTest, TheHostSettingsNameTheRunsCustomLocalFolder)
{
    const std::string custom = colorationstest::HomeFolder() + "/Estudio/colorations/";
    // Only the RIP settings folder of the result is used, to learn where the host settings file
    // belongs.
    const std::string schemes = BuildColorationFolders("design.psd", "").ripSettingsFolder;
    ASSERT_FALSE(schemes.empty());
    const NString hostFile = GetHostSettingsFileName(NString(schemes, NString::kEncodingUTF8));
    RipSettingsList written;
    written.push_back(std::make_unique<CRipSettings>(CRipSettings::kKindLocal, nullptr));
    written.front()->AddWorkingPath(NString(kLocalColorationAction), NString(custom, NString::kEncodingUTF8),
                                    5, true);
    // The file has to be on disk before ReadHostSettings, and the settings have to be read before
    // DecideLocations asks HostSettingsLocation for the custom paths.
    ASSERT_EQ(SaveHostSettings(written, hostFile), 0);

    m_plugin->Run().documentTitle = "design.psd";
    m_plugin->ReadHostSettings();
    m_plugin->DecideLocations(&HostSettingsLocation);
    // The document's own folder is added to the custom one as well, so ".../Estudio/colorations/"
    // becomes ".../Estudio/colorations/design/".
    EXPECT_EQ(m_plugin->Run().locations.folders.localFolder, custom + "design/");
    EXPECT_TRUE(fs::is_directory(custom + "design/")) << "made, with its parents";
    EXPECT_EQ(m_plugin->Run().locations.folders.remoteFolder,
              m_public + "Tavorin Software/Rodovarerov/design/")
        << "no remote action: the fixed folder";
    EXPECT_EQ(m_host.TakeAlerts(), "");

    // Without the file the run makes the plain host settings, which name no location.
    std::error_code ec;
    fs::remove(hostFile.GetUtf8(), ec);
    // Clears the custom tree, which lies outside the folders that TearDown removes.
    fs::remove_all(colorationstest::HomeFolder() + "/Estudio", ec);
    m_plugin->ReadHostSettings();
    // Reading with no file present also writes one, not just defaults in memory.
    EXPECT_TRUE(fs::exists(hostFile.GetUtf8()));
    m_plugin->DecideLocations(&HostSettingsLocation);
    EXPECT_EQ(m_plugin->Run().locations.folders.localFolder, m_docs + "Corvana/Rodovarerov/design/");
}

// The RIP settings folder's print schemes become the ink settings the run's colorations are
// checked against, after the folder's own schemes the two generic templates; a scheme
// removed from the folder is gone at the next run.
TEST_F(ColorationsLocationsTest, TheRipSettingsFolderGivesTheRunItsPrintSchemes)
{
    CStRipSettings ripSettings;
    const std::string schemes = BuildColorationFolders("design.psd", "").ripSettingsFolder;
    ASSERT_FALSE(schemes.empty());
    fs::create_directories(schemes);
    const std::string file = schemes + "/Estampa.xml";
    // A minimal scheme with one ink. The lookup below goes by the Name attribute, which here
    // equals the file's name.
    std::ofstream(file)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PrintScheme Name=\"Estampa\">"
           "<OutputProfile Filename=\"@sRGB\" Description=\"sRGB\"/><InkSet NumChannels=\"1\">"
           "<Ink Id=\"1\" ShortName=\"C\" LongName=\"Cyan\" RGB=\"0,174,239\"/></InkSet></PrintScheme>";
    m_plugin->Run().documentTitle = "design.psd";
    m_plugin->ReadHostSettings();
    NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal();
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(folder->FindByName(NString("Estampa")), nullptr);
    // One of the generic templates, present along with the folder's own scheme.
    EXPECT_NE(folder->FindByName(NString("Generic RGB Inkset")), nullptr);

    fs::remove(file);
    m_plugin->ReadHostSettings();
    // The global folder is asked for again instead of reusing the earlier pointer, so the check
    // does not depend on that object outliving the second read.
    EXPECT_EQ(NInkSchemeFolder::GetGlobal()->FindByName(NString("Estampa")), nullptr);
    EXPECT_EQ(m_host.TakeAlerts(), "");
}

TEST_F(ColorationsLocationsTest, SharedLibrariesOnlyForAWebLocationWithTheRequest)
{
    struct Case
    {
        const char* what;
        std::optional<CustomLocation> remote;
        size_t calls;
    };
    // Being a web address is not enough: the second case has one, but without the
    // getColorwaysForDesign request it must cause no calls.
    const Case cases[] = {
        {"a remote folder", std::nullopt, 0},
        {"a web address without the colorations request",
         CustomLocation{"https://studio/api/other", 5, false}, 0},
        {"a web address with it",
         CustomLocation{"https://studio/api/getColorwaysForDesign?designName=[__DOC_Name]&k=1", 5, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_plugin->Run().documentTitle = "design.psd";
        // Answers for the remote action alone; for other names it gives no custom location, so the
        // local folder stays the fixed one.
        m_plugin->DecideLocations([&](const std::string& name) {
            return name == kRemoteColorationAction ? c.remote : std::nullopt;
        });
        CountingService service;
        // The counting service is handed in for the sync to ask, so the made-up addresses above
        // need no server behind them.
        m_plugin->SyncSharedColorLibraries(true, nullptr, &service);
        EXPECT_EQ(service.calls.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(m_plugin->Run().sharedLibrariesDataPath,
                      m_docs + "Corvana/SharedColorLibraries/SharedColorLibrariesData.xml");
            // The document name placeholder must be replaced before the address reaches the
            // service.
            EXPECT_EQ(service.calls[0].find("[__DOC_Name]"), std::string::npos)
                << "expanded: " << service.calls[0];
        } else {
            EXPECT_EQ(m_plugin->Run().sharedLibrariesDataPath, "");
        }
        // Deciding the locations may raise alerts that this test does not judge; they are dropped
        // before the next case.
        m_host.TakeAlerts();
    }
}

TEST_F(ColorationsLocationsTest,
       TheWebServicesInformationOrItsSilenceDecidesWhereTheRemoteColorationsComeFrom)
{
    // Declared before the server, whose handler holds a reference to it, so it is destroyed after
    // the server.
    std::vector<std::string> asked;
    colorationstest::LocalHttpServer server([&](const std::string&, Poco::Net::HTTPServerRequest& request,
                                                Poco::Net::HTTPServerResponse& response) {
        asked.push_back(request.getURI());
        // Matches paths that begin with "/gone/", so one server plays both the service that
        // answers and the one that does not.
        if (request.getURI().rfind("/gone/", 0) == 0) {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.send() << "no";
        } else {
            response.send() << "{\"version\":\"3\",\"name\":\"Estudio\"}";
        }
    });
    const std::string request = "getColorwaysForDesign?designName=[__DOC_Name]&";
    struct Case
    {
        const char* what;
        std::optional<CustomLocation> remote;
        std::vector<std::string> asked;
        bool web;
        const char* version;
        bool told;
    };
    // The information address is the service's own with the last part of the path and the query
    // replaced: "/api/getColorwaysForDesign?designName=..." is asked as "/api/info". A failed
    // request must also turn remoteIsWeb off.
    const Case cases[] = {
        {"a remote folder: nobody is asked", std::nullopt, {}, false, nullptr, false},
        {"a service that answers",
         CustomLocation{server.Url("/api/" + request), 5, false},
         {"/api/info"},
         true,
         "3",
         false},
        {"a service that does not: its folder instead, and the user told",
         CustomLocation{server.Url("/gone/" + request), 5, false},
         {"/gone/info"},
         false,
         nullptr,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        ColorationsProcessSettings::Module().ServerInfo().Assign(NDictionary<NString>());
        // The server information is shared by the whole module, so a marker is planted to show
        // that FetchServerInfo discards old entries even when there is no web location and nobody
        // is asked.
        ColorationsProcessSettings::Module().ServerInfo().Set(NString("STALE"), NString("1"));
        m_plugin->Run().documentTitle = "design.psd";
        m_plugin->DecideLocations([&](const std::string& name) {
            return name == kRemoteColorationAction ? c.remote : std::nullopt;
        });
        // Drops what deciding the locations may have raised, so the alerts read further down
        // belong to FetchServerInfo.
        m_host.TakeAlerts();
        const int32_t status = m_plugin->FetchServerInfo(nullptr);
        // A non-zero status goes together with the alert; a plain remote folder counts as success.
        EXPECT_EQ(status == 0, !c.told);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(m_plugin->Run().locations.remoteIsWeb, c.web);
        NDictionary<NString>& info = ColorationsProcessSettings::Module().ServerInfo();
        NString value;
        EXPECT_FALSE(info.Get(NString("STALE"), value)) << "each run asks afresh";
        // The service sends "version" in lower case, and the entry is found under "VERSION".
        // Without an answer there must be no such entry.
        EXPECT_EQ(info.Get(NString("VERSION"), value), c.version != nullptr);
        if (c.version) {
            EXPECT_EQ(value.GetUtf8(), c.version);
        }
        const std::string alerts = m_host.TakeAlerts();
        EXPECT_EQ(alerts.find("No ha sido posible acceder a los coloridos remotos") != std::string::npos,
                  c.told)
            << alerts;
    }
    // Leaves the shared dictionary empty, so the answers of this test do not reach the tests that
    // run after it.
    ColorationsProcessSettings::Module().ServerInfo().Clear();
}

} // namespace
