#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/panes/CommandProgress.h"
#include "plugins/repeatfamily/HistoryRun.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <new>

namespace {

constexpr const char* kDialogResource = "OndavelUI";
constexpr int32_t kDialogResourceID = 16000;

} // namespace

PluginServiceSet OndavelPlugin::ServiceSet()
{
    return {.product = kProductName, .formerProduct = kFormerProductName};
}

bool OndavelPlugin::ReadAutoRapportEnabled()
{
    return PluginServices::ReadOtherPreferenceBool(kRapportProductName, "Listener.Active", true);
}

OndavelPlugin* CreateOndavelPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) OndavelPlugin(plugin);
}

OndavelPlugin::OndavelPlugin(SPPlugin* plugin) : AutomationWXPlugin(plugin)
{
    m_tickCount.Reset();
}

OndavelPlugin::~OndavelPlugin() = default;

std::string OndavelPlugin::WriteResultObject(int32_t result)
{
    return WriteRepeatResultObject(result);
}

int32_t OndavelPlugin::InitData()
{
    m_playInfo = kPlayWithDialog;
    return 0;
}

int32_t OndavelPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    m_state.command = kCommandClassic;
    m_state.parameters = OndavelParameters{};
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    int32_t err = 0;
    if (suite && parameters && parameters->descriptor)
        err = ReadOndavelDescriptor(*suite, parameters->descriptor, m_state);
    if (parameters)
        m_playInfo = parameters->playInfo;
    return err;
}

int32_t OndavelPlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (!parameters || !suite)
        return 0;
    PIActionDescriptor descriptor = nullptr;
    if (const SPErr err = suite->Make(&descriptor))
        return err;
    if (const int32_t err = WriteOndavelDescriptor(*suite, descriptor, m_state)) {
        // No partial descriptor is stored.
        suite->Free(descriptor);
        return err;
    }
    parameters->descriptor = descriptor;
    parameters->recordInfo = 0;
    return 0;
}

SPErr OndavelPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    // Each run answers for itself: an unknown command of an earlier run does not stay.
    m_state.result = kResultOK;
    m_state.resultObject.clear();
    if (const int32_t err = ReadScriptParams(message))
        return err;

    const int32_t result =
        RunInHistoryState(message ? message->d.self : PluginRef(), [this] { return RunMainFunction(); });
    if (result != 0)
        return result;
    return WriteScriptParams(message);
}

int32_t OndavelPlugin::RunMainFunction()
{
    return RunMain();
}

SPErr OndavelPlugin::InitLocale(PSActionsPlugInMessage* message)
{
    SPErr result = AutomationWXPlugin::InitLocale(message);
    AcquireHostSuites();
    if (result == 0)
        result = LoadXrcResource(kDialogResource, "xrc", kDialogResourceID);
    if (!m_services)
        m_services.reset(new (std::nothrow) PluginServices(ServiceSet()));
    if (m_services && !m_services->Started()) {
        // The rapport plug-in's file is read before this plug-in's own preferences open:
        // the preferences are one process-wide file at a time.
        m_autoRapportEnabled = ReadAutoRapportEnabled();
        m_services->Start();
    }
    return result;
}

SPErr OndavelPlugin::Unload(PSActionsPlugInMessage* message)
{
    if (m_services)
        m_services->Stop();
    m_services.reset();
    ReleaseHostSuites();
    return AutomationWXPlugin::Unload(message);
}

SPErr OndavelPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
