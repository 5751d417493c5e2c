#pragma once
// The host of the plug-in's tests: a host with the plug-in module from the build, per-user
// files in a fresh folder (the configuration folder, and a home whose "Documents" takes
// the auto-saves), and alerts written to a stream instead of waiting for a user.
#include "framework/host/module/tests/TestConfigHome.h"
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "plugins/colorations/ColorationsPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace colorationstest {

const std::string& ConfigHome();
const std::string& HomeFolder();
// <config>/Tavorin Software.
std::string MakerFolder();
std::string ReadFile(const std::string& path);

struct PlayResult
{
    SPErr result = 0;
    std::unique_ptr<psapi::ActionDescriptor> answer;
};

class ColorationsHost
{
public:
    void Start(const char* module = COLORATIONS_MODULE, const char* unique = "Tvrk Cv Rodovarerov",
               bool dialogs = false);
    void Stop();
    tvrk::host::Host& Host() { return *m_host; }
    tvrk::host::PluginModule* Module() const { return m_module; }
    PlayResult Play(int32_t option);
    std::string TakeAlerts();

private:
    std::unique_ptr<tvrk::host::Host> m_host;
    tvrk::host::PluginModule* m_module = nullptr;
    std::ostringstream m_alerts;
};

// This program is the plug-in: the module is loaded in the host for its reference (its
// file, its resources and its package texts), and the plug-in object is the test's.
class InProcess : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A document of the host made the target, read into the run as the command reads it.
    void MakeTargetDocument(int16_t mode, const std::string& title,
                            const std::vector<std::string>& spots = {});

    ColorationsHost m_host;
    // Whether the host's toolkit runs dialogs (the main window's tests) or answers them.
    bool m_dialogs = false;
    SPPlugin* m_ref = nullptr;
    wxAppConsole* m_app = nullptr;
    std::unique_ptr<ColorationsPlugin> m_plugin;
};

} // namespace colorationstest
