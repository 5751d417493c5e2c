/*
 * Runs the plug-in inside a test host, with its files kept in a test folder. Start brings up the
 * toolkit, the host and the modules in that order, and Stop takes them down in reverse. The
 * in-process fixture builds on this: it points the global suite pointer at the host, takes the
 * loaded module's reference and creates the plug-in object with it. Tests then make a target
 * document, whose channels are read into the plug-in's run state, or play the command and collect
 * its answer and alerts.
 */
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "platform/host/doc/Document.h"
#include "platform/host/toolkit/HostToolkit.h"

#include <wx/app.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace colorationstest {

const std::string& ConfigHome()
{
    return shelltest::ConfigHome();
}

const std::string& HomeFolder()
{
    // The static runs this once per process. XDG_DOCUMENTS_DIR is removed because it could send
    // documents to a folder outside the test home.
    static const std::string home = [] {
        const std::string path = ConfigHome() + "/home";
        std::filesystem::create_directories(path);
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        return path;
    }();
    return home;
}

std::string MakerFolder()
{
    return ConfigHome() + "/Tavorin Software";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failed ASSERT only returns from this method, so callers must wrap it in
// ASSERT_NO_FATAL_FAILURE or check for failure themselves.
void ColorationsHost::Start(const char* module, const char* unique, bool dialogs)
{
    // HOME must be changed before the toolkit and the modules start, since they may look it up
    // while loading.
    HomeFolder();
    ASSERT_TRUE(tvrk::host::HostToolkit::Start(dialogs, &m_alerts));
    m_host = std::make_unique<tvrk::host::Host>();
    // The command reads and writes the document's resources through the resources helper
    // and asks the channel-pixels helper for the channel selection.
    ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
    ASSERT_TRUE(m_host->Modules().LoadModule(PIXLANE_MODULE));
    ASSERT_TRUE(m_host->Modules().LoadModule(module));
    m_module = m_host->Modules().FindByUniqueString(unique);
    ASSERT_NE(m_module, nullptr);
}

// Also works after a Start that stopped halfway, as the host is tested first. The modules go
// before the host that holds them, and the module pointer is cleared because it would dangle.
void ColorationsHost::Stop()
{
    if (m_host)
        m_host->Modules().UnloadAll();
    m_host.reset();
    m_module = nullptr;
    tvrk::host::HostToolkit::Stop();
}

PlayResult ColorationsHost::Play(int32_t option)
{
    PlayResult r;
    psapi::ActionDescriptor descriptor;
    r.result = m_host->Play(m_host->Modules().EventOf(*m_module), &descriptor, option, &r.answer);
    return r;
}

// Taking the text empties the stream, so each call returns just the alerts since the one before.
std::string ColorationsHost::TakeAlerts()
{
    std::string text = m_alerts.str();
    m_alerts.str({});
    return text;
}

void InProcess::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start(COLORATIONS_MODULE, "Tvrk Cv Rodovarerov", m_dialogs));
    // Loading messages are reported as failures, but the setup goes on so that all of them are
    // seen.
    for (const auto& m : m_host.Host().PluginMessages())
        ADD_FAILURE() << m;
    sSPBasic = m_host.Host().BasicSuite();
    m_ref = m_host.Module()->Ref();
    SPPlatformFileSpecification spec{};
    ASSERT_EQ(QueryPluginFile(m_ref, spec), 0);
    jovADMBasicSuite4::SetPluginFileSpec(m_ref, spec);
    // Making the plug-in object replaces the toolkit's application object: put it back.
    m_app = wxApp::GetInstance();
    m_plugin = std::make_unique<ColorationsPlugin>(m_ref);
    wxApp::SetInstance(m_app);
}

void InProcess::TearDown()
{
    // The plug-in goes first, while the suites and the global pointer it may use are still valid;
    // the pointer is cleared before the host behind it is destroyed.
    m_plugin.reset();
    wxApp::SetInstance(m_app);
    ReleaseShellSuites();
    sSPBasic = nullptr;
    m_host.Stop();
}

void InProcess::MakeTargetDocument(int16_t mode, const std::string& title,
                                   const std::vector<std::string>& spots)
{
    auto doc = std::make_unique<tvrk::host::Document>(mode, 8, 8, 8);
    doc->SetTitle(title);
    for (const std::string& spot : spots)
        doc->AddChannel(spot, FourCC("Spot"), tvrk::host::DocColor{2, {0, 65535, 65535, 65535}}, 100);
    // The document must be the target before the reads below, which take no document id and work
    // on the current one.
    m_host.Host().SetTargetDocument(m_host.Host().AddDocument(std::move(doc)));
    ColorationsRunState& run = m_plugin->Run();
    ASSERT_EQ(PSReadDocumentInfo(run.document), 0);
    run.channels.clear();
    ASSERT_EQ(PSGetChannelList(run.document.channelCount, run.channels), 0);
    run.selection = {};
    run.selection.mode = mode;
    // Alpha and composite channels are numbered separately, each from bit 0: four composite
    // channels and one alpha give the masks 15 and 1.
    for (size_t i = 0, alpha = 0, composite = 0; i < run.channels.size(); ++i)
        if (run.channels[i].isAlpha != 0)
            run.selection.mask[kChannelListAlpha] |= uint64_t{1} << alpha++;
        else
            run.selection.mask[kChannelListComposite] |= uint64_t{1} << composite++;
}

} // namespace colorationstest
