/*
 * Carries a host call through one run of the plug-in. DoIt clears the previous result, reads the
 * host's descriptor into m_state and m_playInfo, then gives RunInHistoryAndRecord two callbacks:
 * the main function and the writing of m_state into a new descriptor. The parameters must be read
 * first, because the main function chooses its road from those two members.
 */
#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/panes/CommandProgress.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <new>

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
    // The nothrow form turns a failed allocation into null, the factory's promised answer, instead
    // of an exception.
    return new (std::nothrow) OndavelPlugin(plugin);
}

OndavelPlugin::OndavelPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, ServiceSet(), {.name = "OndavelUI"})
{
    m_tickCount.Reset();
}

// Defined here, where CommandProgress is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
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
    // Defaults come first, so a call without a descriptor runs as the classic command with default
    // parameters.
    m_state.command = kCommandClassic;
    m_state.parameters = OndavelParameters{};
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    int32_t err = 0;
    if (suite && parameters && parameters->descriptor)
        err = ReadOndavelDescriptor(*suite, parameters->descriptor, m_state);
    // Without parameters, the play mode InitData set stays: with the dialog.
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
    // From here the descriptor belongs to the message, so it is not freed on success.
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
    // A descriptor that cannot be read ends the call before the main function starts.
    if (const int32_t err = ReadScriptParams(message))
        return err;

    return RunInHistoryAndRecord(
        message, [this] { return RunMainFunction(); },
        [this, message] { return WriteScriptParams(message); });
}

int32_t OndavelPlugin::RunMainFunction()
{
    return RunMain();
}

void OndavelPlugin::BeforeServicesStart()
{
    m_autoRapportEnabled = ReadAutoRapportEnabled();
}

SPErr OndavelPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
