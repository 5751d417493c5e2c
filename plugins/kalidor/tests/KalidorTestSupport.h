#pragma once
// The host of the plug-in's tests: a host with the real helpers and the plug-in module
// from build/plugins, per-user files in a fresh folder (the configuration folder and a
// home whose "Documents" takes the autosaves), and alerts written to a stream instead
// of waiting for a user.
#include "framework/host/module/tests/TestConfigHome.h"
#include "libs/utilities/NException.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <wx/app.h>

namespace kalidortest {

// The per-user folders of the test process.
const std::string& ConfigHome();
const std::string& HomeFolder();

struct PlayResult
{
    SPErr result = 0;
    std::unique_ptr<psapi::ActionDescriptor> answer;
};

class KalidorHost
{
public:
    // Loads the module (and, with helpers, the channel-pixels and resources helpers).
    // Without dialogs every modal dialog is cancelled at once; with them the test answers.
    void Start(bool withHelpers, bool dialogs = false);
    void Stop();
    tvrk::host::Host& Host() { return *m_host; }
    tvrk::host::PluginModule* Module() const { return m_module; }
    // Plays the plug-in's event on the target document with a dialog option and, when
    // mode is not 0, the generation mode under 'kGnM'.
    PlayResult Play(int32_t option, uint32_t mode = 0);
    // Everything the alerts said since the last call.
    std::string TakeAlerts();

private:
    std::unique_ptr<tvrk::host::Host> m_host;
    tvrk::host::PluginModule* m_module = nullptr;
    std::ostringstream m_alerts;
};

// The in-process tests: this program is the plug-in, with the module loaded in the host
// only for its reference (its file, package texts and pictures) and the module's dialog
// resource loaded into this program's resource loader.
class InProcess : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    KalidorHost m_host;
    SPPlugin* m_ref = nullptr;
    // Whether modal dialogs run (the test ends them) instead of being cancelled at once.
    bool m_dialogs = false;
};

// A run of the tests' own kind: its state may be set as a command would have left it.
class OpenRun : public KalidorRun
{
public:
    using KalidorRun::KalidorRun;
    KalidorRunState& Writable() { return *this; }
};

// The plug-in object of a test, its run one of the test's own kind.
template <class RunType> class ProbePlugin : public KalidorAutoPlugin
{
public:
    explicit ProbePlugin(SPPlugin* ref) : KalidorAutoPlugin(ref)
    {
        auto run = std::make_unique<RunType>(*this);
        probe = run.get();
        m_run = std::move(run);
    }
    RunType* probe = nullptr;
};

// Whole runs of the command in process through a plug-in object of the test's own. Making
// the plug-in object replaces the toolkit's application object: the test's is put back.
template <class RunType = OpenRun> class PluginInProcess : public InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        m_app = wxApp::GetInstance();
        m_plugin = std::make_unique<ProbePlugin<RunType>>(m_ref);
        wxApp::SetInstance(m_app);
    }
    void TearDown() override
    {
        m_plugin.reset();
        wxApp::SetInstance(m_app);
        InProcess::TearDown();
    }

    // An RGB document of width x height, the target.
    int32_t MakeDocument(int32_t width, int32_t height, const std::string& title)
    {
        return m_host.Host().NewDocument(tvrk::host::Document::kRGB, width, height, 8, 72.0, title);
    }

    // Runs the command with the play option and generation mode; the run's own result or
    // the code it threw.
    int32_t RunCommand(int32_t option = KalidorAutoPlugin::kPlayWithDialog,
                       GenerationMode mode = kGenerateSeparation)
    {
        PIActionParameters parameters{};
        parameters.playInfo = option;
        PSActionsPlugInMessage message{};
        message.actionParameters = &parameters;
        m_plugin->InitData();
        m_plugin->ReadScriptParams(&message);
        m_plugin->SetGenerationMode(mode);
        try {
            return m_plugin->Run().Execute();
        } catch (const NException& e) {
            return e.GetCode();
        } catch (uint32_t code) {
            return int32_t(code);
        }
    }

    wxAppConsole* m_app = nullptr;
    std::unique_ptr<ProbePlugin<RunType>> m_plugin;
};

} // namespace kalidortest
