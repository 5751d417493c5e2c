#include "plugins/saltrix/SaltrixPlugin.h"

#include "plugins/saltrix/SaltrixRun.h"

#include <new>

PluginServiceSet SaltrixPlugin::ServiceSet()
{
    return {.product = kProductName, .scanProfiles = true};
}

SaltrixPlugin* CreateSaltrixPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) SaltrixPlugin(plugin);
}

SaltrixPlugin::SaltrixPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, ServiceSet(), {.name = "SaltrixUI"}),
      m_run(std::make_unique<SaltrixRun>(*this))
{
}

SaltrixPlugin::~SaltrixPlugin() = default;

void SaltrixPlugin::GetProductNameText(std::string& out)
{
    out = std::string("\xEF\xBB\xBF") + kProductName;
}

int32_t SaltrixPlugin::InitData()
{
    m_showDialog = kShowDialog;
    return 0;
}

int32_t SaltrixPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    // No key is read: the command works on the current document with the set it stores.
    if (PIActionParameters* parameters = message ? message->actionParameters : nullptr)
        m_showDialog = parameters->playInfo;
    return 0;
}

int32_t SaltrixPlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    // Nothing is recorded.
    if (PIActionParameters* parameters = message ? message->actionParameters : nullptr) {
        parameters->recordInfo = 0;
        parameters->descriptor = nullptr;
    }
    return 0;
}

SPErr SaltrixPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    ReadScriptParams(message);

    m_result = RunInHistoryAndRecord(
        message, [this] { return m_run->Execute(); }, [this, message] { return WriteScriptParams(message); },
        "the trapping command");
    return m_result;
}

void SaltrixPlugin::ReleaseBeforeUnload()
{
    m_run->Release();
}

SPErr SaltrixPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
