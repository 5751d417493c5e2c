/*
 * Brings up the host that the plug-in's tests run in, plays the plug-in's event on it and takes it
 * down again. Start redirects the home folder, starts the toolkit, makes the host, loads the
 * modules and looks up the plug-in, in that order; Play and Module rely on its result. InProcess
 * wraps Start and Stop around a test and points sSPBasic at the host's suite in between. The
 * toolkit writes alerts to a stream that TakeAlerts reads and empties.
 */
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovCustomCtrlXmlHandler.h"
#include "libs/adm/jovPopupCtrlXmlHandler.h"
#include "libs/adm/jovTabCtrlXmlHandler.h"
#include "libs/adm/jovTransparentTextXmlHandler.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <filesystem>

namespace kalidortest {

const std::string& ConfigHome()
{
    return shelltest::ConfigHome();
}

const std::string& HomeFolder()
{
    // The initialiser runs once per process. Clearing XDG_DOCUMENTS_DIR keeps a value inherited
    // from the user's session from competing with the new HOME.
    static const std::string home = [] {
        const std::string path = ConfigHome() + "/home";
        std::filesystem::create_directories(path);
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        return path;
    }();
    return home;
}

void KalidorHost::Start(bool withHelpers, bool dialogs)
{
    HomeFolder();
    ASSERT_TRUE(tvrk::host::HostToolkit::Start(dialogs, &m_alerts));
    m_host = std::make_unique<tvrk::host::Host>();
    if (withHelpers) {
        ASSERT_TRUE(m_host->Modules().LoadModule(PIXLANE_MODULE));
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
    }
    ASSERT_TRUE(m_host->Modules().LoadModule(KALIDOR_MODULE));
    for (const auto& m : m_host->PluginMessages())
        ADD_FAILURE() << m;
    m_module = m_host->Modules().FindByUniqueString("Tvrk Cv Kalidor");
    ASSERT_NE(m_module, nullptr);
}

void KalidorHost::Stop()
{
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so Stop may find that no host
    // was made.
    if (m_host)
        m_host->Modules().UnloadAll();
    m_host.reset();
    m_module = nullptr;
    tvrk::host::HostToolkit::Stop();
}

PlayResult KalidorHost::Play(int32_t option, uint32_t mode)
{
    PlayResult r;
    psapi::ActionDescriptor descriptor;
    if (mode) {
        psapi::ActionValue value(FourCC("enum"));
        value.code = kGenerationModeType;
        value.enumValue = mode;
        descriptor.Put(kGenerationModeKey, value);
    }
    r.result = m_host->Play(m_host->Modules().EventOf(*m_module), &descriptor, option, &r.answer);
    return r;
}

std::string KalidorHost::TakeAlerts()
{
    std::string text = m_alerts.str();
    m_alerts.str({});
    return text;
}

void InProcess::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true, m_dialogs));
    sSPBasic = m_host.Host().BasicSuite();
    m_ref = m_host.Module()->Ref();
    SPPlatformFileSpecification spec{};
    ASSERT_EQ(QueryPluginFile(m_ref, spec), 0);
    jovADMBasicSuite4::SetPluginFileSpec(m_ref, spec);
    // wxXmlResource::Get returns one global object, so handlers and resource are added once per
    // process. A failed load is remembered too and fails each later SetUp.
    static const bool loaded = [] {
        wxXmlResource::Get()->AddHandler(new jovPopupCtrlXmlHandler);
        wxXmlResource::Get()->AddHandler(new jovCustomCtrlXmlHandler);
        wxXmlResource::Get()->AddHandler(new jovTabCtrlXmlHandler);
        wxXmlResource::Get()->AddHandler(new jovTransparentTextXmlHandler);
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(KALIDOR_XRC);
    }();
    ASSERT_TRUE(loaded);
}

void InProcess::TearDown()
{
    // The suites are released while sSPBasic and the host still exist.
    ReleaseShellSuites();
    sSPBasic = nullptr;
    m_host.Stop();
}

} // namespace kalidortest
