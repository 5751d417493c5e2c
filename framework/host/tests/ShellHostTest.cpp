// The test plug-ins in the host: loaded through their property lists, called with
// "Reload", "Do It" and "Unload", and A playing B inside its "Do It" while one toolkit
// serves the whole process: each call sees its own application object, resource loader
// and translations, and every return puts the caller's back.
#include "framework/host/module/tests/TestConfigHome.h"
#include "platform/host/Host.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <sstream>
#include <string>
#include <vector>

namespace tvrk::host {
namespace {

using namespace desc;

TEST(ShellInHost, TwoPluginsShareOneToolkitAndKeepTheirOwnObjects)
{
    ASSERT_FALSE(shelltest::ConfigHome().empty());
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(false, &log));
    Host host;
    ASSERT_EQ(host.LoadPluginFolder(SHELL_PLUGIN_FOLDER), 2u);
    for (const auto& m : host.PluginMessages())
        ADD_FAILURE() << m;
    wxAppConsole* app = wxApp::GetInstance();
    wxXmlResource* resources = wxXmlResource::Get();
    wxTranslations* translations = wxTranslations::Get();

    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<psapi::ActionDescriptor> r;
        ASSERT_EQ(host.Play(host.Strings().ToId("Tvrk Shell Test A"), nullptr, psapi::kDialogSilent, &r), 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(GetText(*r, FourCC("Name")), "A");
        EXPECT_TRUE(*OptBool(*r, FourCC("AppO")));
        EXPECT_TRUE(*OptBool(*r, FourCC("XrcO")));
        EXPECT_TRUE(*OptBool(*r, FourCC("TrnO")));
        EXPECT_EQ(GetText(*r, FourCC("XrcP")), "memory:ShellTestUI.xrc") << "\"Reload\" loaded the dialogs";
        EXPECT_TRUE(*OptBool(*r, FourCC("Dlog"))) << "the dialog opens from the plug-in's own resource";
        EXPECT_EQ(GetInt(*r, FourCC("NErr")), 0);
        EXPECT_EQ(GetText(*r, FourCC("NNam")), "B");
        EXPECT_EQ(GetText(*r, FourCC("NXrP")), "memory:ShellTestUI-2.xrc")
            << "the second plug-in with the same resource name does not take the first one's";
        EXPECT_TRUE(*OptBool(*r, FourCC("NApp"))) << "B ran under its own application object";
        EXPECT_TRUE(*OptBool(*r, FourCC("NXrc")));
        EXPECT_TRUE(*OptBool(*r, FourCC("NTrn")));
        EXPECT_TRUE(*OptBool(*r, FourCC("Rstr"))) << "B's return put A's objects back";
        EXPECT_EQ(wxApp::GetInstance(), app) << "A's return put the host's objects back";
        EXPECT_EQ(wxXmlResource::Get(), resources);
        EXPECT_EQ(wxTranslations::Get(), translations);
    }

    // "Unload" of both leaves the toolkit running for the host.
    host.Modules().UnloadAll();
    EXPECT_EQ(wxApp::GetInstance(), app);
    EXPECT_EQ(wxTranslations::Get(), translations);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "after");
    frame->Destroy();

    // Loaded again, they start afresh.
    std::unique_ptr<psapi::ActionDescriptor> r;
    ASSERT_EQ(host.Play(host.Strings().ToId("Tvrk Shell Test B"), nullptr, psapi::kDialogSilent, &r), 0);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*OptBool(*r, FourCC("AppO")));
    host.Modules().UnloadAll();
    HostToolkit::Stop();
}

// What the log holds from a mark on: "Stop" and "Strt" for the panel event center's
// plays, the names of the test plug-ins for theirs, in the order the plays ended.
std::vector<std::string> Plays(Host& host, size_t mark)
{
    const DescriptorEventID panels = host.Strings().ToId("TvrkPevanta_UniqueString");
    std::vector<std::string> plays;
    for (size_t i = mark; i < host.EventLog().size(); ++i) {
        const EventLogEntry& e = host.EventLog()[i];
        if (e.event == panels)
            plays.push_back(*OptEnum(e.descriptor, FourCC("Cmd ")) == FourCC("Stop") ? "Stop" : "Strt");
        else if (e.event == host.Strings().ToId("Tvrk Shell Test A"))
            plays.push_back("A");
        else if (e.event == host.Strings().ToId("Tvrk Shell Test B"))
            plays.push_back("B");
    }
    return plays;
}

TEST(ShellInHost, OnlyACommandRunWithItsDialogStopsAndRestartsThePanels)
{
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(false, &log));
    Host host;
    ASSERT_EQ(host.LoadPluginFolder(SHELL_PLUGIN_FOLDER), 2u);
    ASSERT_EQ(host.LoadPluginFolder(HELPER_PLUGIN_FOLDER), 3u);
    const DescriptorEventID a = host.Strings().ToId("Tvrk Shell Test A");

    // A plays B silently inside its own call: only A's run is wrapped.
    size_t mark = host.EventLog().size();
    std::unique_ptr<psapi::ActionDescriptor> r;
    ASSERT_EQ(host.Play(a, nullptr, psapi::kDialogDisplay, &r), 0);
    EXPECT_EQ(Plays(host, mark), (std::vector<std::string>{"Stop", "B", "Strt", "A"}));
    for (const auto& e : host.EventLog())
        if (e.event == host.Strings().ToId("TvrkPevanta_UniqueString")) {
            EXPECT_EQ(e.descriptor.GetCount(), 1u) << "'Cmd ' and nothing else";
            EXPECT_EQ(e.dialogOption, psapi::kDialogSilent);
        }

    for (int32_t option : {psapi::kDialogDontDisplay, psapi::kDialogSilent}) {
        mark = host.EventLog().size();
        ASSERT_EQ(host.Play(a, nullptr, option, &r), 0);
        EXPECT_EQ(Plays(host, mark), (std::vector<std::string>{"B", "A"})) << "option " << option;
    }
    EXPECT_EQ(log.str(), "");
    host.Modules().UnloadAll();
    HostToolkit::Stop();
}

// Without the panel event center a command with its dialog runs, and the user is told
// once in the process, as a warning with a title, however often it is missing.
TEST(ShellInHost, WithoutThePanelEventCenterACommandWithItsDialogWarnsOnceAndGoesOn)
{
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(false, &log));
    Host host;
    ASSERT_EQ(host.LoadPluginFolder(SHELL_PLUGIN_FOLDER), 2u);
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<psapi::ActionDescriptor> r;
        ASSERT_EQ(host.Play(host.Strings().ToId("Tvrk Shell Test B"), nullptr, psapi::kDialogDisplay, &r), 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(GetText(*r, FourCC("Name")), "B") << "the command ran";
    }
    const std::string text = log.str();
    const std::string warning = "Panel event center: The panel event center (Pevanta) is not installed";
    // The warning is the process's: a repeat of this test in the same process sees none.
    static bool warnedBefore = false;
    if (warnedBefore) {
        EXPECT_EQ(text.find("Panel event center"), std::string::npos) << "once in the process: " << text;
    } else {
        const size_t first = text.find(warning);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("Panel event center", first + 1), std::string::npos) << "once: " << text;
        warnedBefore = true;
    }
    EXPECT_EQ(text.find("UniqueString"), std::string::npos) << "no developer text: " << text;
    host.Modules().UnloadAll();
    HostToolkit::Stop();
}

} // namespace
} // namespace tvrk::host
