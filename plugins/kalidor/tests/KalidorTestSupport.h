#pragma once
// The host of the plug-in's tests: a host with the real helpers and the plug-in module
// from build/plugins, per-user files in a fresh folder (the configuration folder and a
// home whose "Documents" takes the autosaves), and alerts written to a stream instead
// of waiting for a user.
#include "framework/host/tests/TestConfigHome.h"
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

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

} // namespace kalidortest
