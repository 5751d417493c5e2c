// The panel event center in an in-process host: loaded as a persistent module it starts
// with the host, loads the extension event library its host version picks, and relays
// each 'Stop' and 'Strt' as exactly one event of that library (read back from the
// library's log); other descriptors relay nothing, a play with the dialog answers -128,
// and without the library the commands still succeed.

#include "plugins/pevanta/PevantaPlugin.h"

#include "framework/host/docport/HostSuites.h"
#include "platform/host/Host.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

#include <wx/intl.h>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Packs four characters into a code, the first in the highest byte: "Stop" gives 0x53746F70. Going
// through uint8_t keeps a character above 127 from spreading its sign over the other bytes. The
// text must have at least four characters.
uint32_t Code(const char* text)
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// One line of the library's log. Only a dispatched event fills the fields beyond library and call;
// other calls leave them at their defaults.
struct Line
{
    std::string library, call, type, appId, data;
    int scope = 0;
    bool extensionNull = false;
};

// Runs the built module in a host of a chosen version and reads back what the library logged.
class PevantaModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's log.
        m_log = fs::temp_directory_path() / ("tvrk-pevanta-" + std::to_string(::getpid()) + ".log");
        fs::remove(m_log);
        // Set before any test starts a host, so the library finds the path when it is loaded.
        setenv("TVRK_EXTENSION_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        // The host and its modules go first, while the log path is still set; after that the file
        // can be removed.
        Stop();
        unsetenv("TVRK_EXTENSION_LOG");
        fs::remove(m_log);
    }
    // The assertion leaves only this helper, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well. Messages the host collected while loading count as failures.
    void Start(int32_t major)
    {
        tvrk::host::HostSettings settings;
        settings.versionMajor = major;
        settings.versionMinor = 0;
        m_host = std::make_unique<tvrk::host::Host>(settings);
        ASSERT_TRUE(m_host->Modules().LoadModule(PEVANTA_MODULE));
        for (const auto& m : m_host->PluginMessages())
            ADD_FAILURE() << m;
    }
    void Stop()
    {
        // Modules are unloaded while their host still exists. The null check lets TearDown call
        // this again after a test has already stopped the host.
        if (m_host)
            m_host->Modules().UnloadAll();
        m_host.reset();
    }
    // Plays the event as the other plug-ins do, found by its unique string.
    SPErr Play(std::optional<const char*> command, int32_t option)
    {
        psapi::ActionDescriptor d;
        // Without a command the descriptor stays empty, so the plug-in's HasKey finds no 'Cmd '
        // and nothing is relayed.
        if (command)
            psapi::GetActionDescriptorSuite()->PutEnumerated(&d, FourCC("Cmd "), FourCC("TCmd"),
                                                             Code(*command));
        const DescriptorEventID event = m_host->Strings().ToId("TvrkPevanta_UniqueString");
        std::unique_ptr<psapi::ActionDescriptor> result;
        return m_host->Play(event, &d, option, &result);
    }
    // Reads the whole log from its start on each call, so the lines of earlier plays are counted
    // too unless the file was removed. A missing file gives an empty list.
    std::vector<Line> Lines()
    {
        std::vector<Line> lines;
        std::ifstream in(m_log);
        for (std::string text; std::getline(in, text);) {
            Poco::JSON::Parser parser;
            const auto o = parser.parse(text).extract<Poco::JSON::Object::Ptr>();
            Line l;
            l.library = o->getValue<std::string>("library");
            l.call = o->getValue<std::string>("call");
            if (l.call == "PlugPlugDispatchEvent") {
                l.type = o->getValue<std::string>("type");
                l.scope = o->getValue<int>("scope");
                l.appId = o->getValue<std::string>("appId");
                l.data = o->getValue<std::string>("data");
                l.extensionNull = o->isNull("extensionId");
            }
            // Calls other than a dispatch are kept as well, so the size checks in the tests would
            // notice an unexpected one.
            lines.push_back(l);
        }
        return lines;
    }

    fs::path m_log;
    std::unique_ptr<tvrk::host::Host> m_host;
};

TEST_F(PevantaModule, EachCommandIsOneEventOfTheLibraryTheHostVersionPicks)
{
    struct Case
    {
        const char* what;
        int32_t major;
        const char* command;
        const char* library;
        const char* type;
        const char* data;
    };
    // Versions 14 and 13 sit on both sides of the change of library: from 14 on PlugPlugOwl is
    // expected, at 13 PlugPlug.
    const Case cases[] = {
        {"stop, newer host", 21, "Stop", "PlugPlugOwl", "cvEvent_PanelStopListening",
         "Panel stop listening plugin message."},
        {"start, newer host", 14, "Strt", "PlugPlugOwl", "cvEvent_PanelStartListening",
         "Panel start listening plugin message."},
        {"stop, older host", 13, "Stop", "PlugPlug", "cvEvent_PanelStopListening",
         "Panel stop listening plugin message."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a log of its own, or the count of one line would fail from the second
        // case on.
        fs::remove(m_log);
        ASSERT_NO_FATAL_FAILURE(Start(c.major));
        EXPECT_EQ(Play(c.command, psapi::kDialogSilent), 0);
        const std::vector<Line> lines = Lines();
        // Has to end the test on failure, because the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].library, c.library);
        EXPECT_EQ(lines[0].call, "PlugPlugDispatchEvent");
        EXPECT_EQ(lines[0].type, c.type);
        // The number logged for PlugPlugScopeApplication, the scope Relay sends.
        EXPECT_EQ(lines[0].scope, 1);
        EXPECT_EQ(lines[0].appId, "Message");
        EXPECT_TRUE(lines[0].extensionNull);
        EXPECT_EQ(lines[0].data, c.data);
        // The next case starts a host of another version, so this one is unloaded first.
        Stop();
    }
}

TEST_F(PevantaModule, OtherDescriptorsRelayNothing)
{
    struct Case
    {
        const char* what;
        std::optional<const char*> command;
        int32_t option;
        SPErr result;
    };
    // The second case shows that the -128 comes from the play option alone: it has no command
    // either, yet only it asks for the dialog.
    const Case cases[] = {
        {"no command, silent", std::nullopt, psapi::kDialogSilent, 0},
        {"no command, with the dialog", std::nullopt, psapi::kDialogDisplay, psapi::kPSUserCanceledErr},
        {"another command", "Frob", psapi::kDialogSilent, 0},
    };
    ASSERT_NO_FATAL_FAILURE(Start(21));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Play(c.command, c.option), c.result);
        // No case may leave a line, since the log is not removed between them.
        EXPECT_TRUE(Lines().empty());
    }
    // The object is still there and relays the next command.
    EXPECT_EQ(Play("Strt", psapi::kDialogSilent), 0);
    // Exactly one line in a log kept through all cases also confirms that the cases before it
    // wrote none.
    EXPECT_EQ(Lines().size(), 1u);
}

// Without the extension event library the commands succeed and relay nothing.
TEST(PevantaWithoutLibrary, CommandsStillSucceed)
{
    tvrk::host::Host host;
    // The plug-in is used here without the module's entry, so the test sets the suite pointer
    // itself and clears it before the host goes.
    sSPBasic = host.BasicSuite();
    PevantaPlugin plugin(nullptr);
    ASSERT_EQ(plugin.Reload(nullptr), 0);
    // The test means something only if the load found no library, so this is checked before the
    // command is played.
    ASSERT_EQ(plugin.Library().module, nullptr);
    psapi::ActionDescriptor d;
    psapi::GetActionDescriptorSuite()->PutEnumerated(&d, FourCC("Cmd "), FourCC("TCmd"), FourCC("Stop"));
    PIActionParameters parameters{};
    parameters.playInfo = psapi::kDialogSilent;
    parameters.descriptor = &d;
    PSActionsPlugInMessage message{};
    message.actionParameters = &parameters;
    EXPECT_EQ(plugin.DoIt(&message), 0);
    EXPECT_EQ(parameters.descriptor, nullptr) << "nothing recorded";
    EXPECT_EQ(plugin.Unload(nullptr), 0);
    sSPBasic = nullptr;
}

TEST(PevantaTexts, EnglishButForSpanishAndItalian)
{
    EXPECT_EQ(PevantaText(1, wxLANGUAGE_ENGLISH_US), "Ok");
    EXPECT_EQ(PevantaText(2, wxLANGUAGE_GERMAN), "This module communicates automation and extensions.");
    // A regional variant counts as its language: es_MX starts with "es".
    EXPECT_EQ(PevantaText(1, wxLANGUAGE_SPANISH_MEXICAN), "Aceptar");
    EXPECT_NE(PevantaText(2, wxLANGUAGE_ITALIAN), PevantaText(2, wxLANGUAGE_ENGLISH));
    // An unknown language takes the English texts.
    EXPECT_EQ(PevantaText(2, wxLANGUAGE_UNKNOWN), PevantaText(2, wxLANGUAGE_ENGLISH));
    // Without a display the information dialog answers at once.
    EXPECT_EQ(ShowPevantaInformation(nullptr), 0);
}

} // namespace
