/*
 * Carries one run from the host's call to the recorded answer. DoIt resets the run's fields, fills
 * m_state from the message's descriptor, then hands RunMain and WriteScriptParams to
 * RunInHistoryAndRecord; both work on the same m_state, so the write sees what the processing left
 * there. CallFenlow passes a result object to the automatic repeat monitor. The preferences are
 * not part of a run: they are read when the services start and stay until then.
 */
#include "plugins/tesmaro/TesmaroPlugin.h"

#include "framework/panes/CommandProgress.h"
#include "plugins/tesmaro/TesmaroPreview.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/helpers/AutoRapport.h"
#include "framework/host/helpers/HelperCallGuard.h"
#include "framework/host/helpers/HelperRequest.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/SampleUtilities.h"
#include "libs/utilities/NLog.h"

#include <new>

namespace {

// Set while a call to the automatic repeat monitor runs.
bool g_monitorCallRunning = false;

} // namespace

int32_t FenlowCaller::CallFenlow(uint32_t command, const char* uniqueString, const std::string& text)
{
    HelperCallGuard guard(g_monitorCallRunning);
    // The flag is shared by all callers in this file's process, so a call that arrives while an
    // earlier one is still playing ends here and does not reach the monitor.
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutString(FourCC("XRap"), text.c_str());
    std::string message;
    const int32_t status =
        request.Play(uniqueString, "Fenlow", HelperAlert::Never, HelperAnswer::ResultOnly, &message);
    if (status == 0)
        return 0;
    // A monitor that is not there, or refuses, is no failure of the run that called it;
    // the log keeps what it said (or, when it said nothing, the status).
    if (message.empty())
        message = "the automatic repeat monitor did not take the rapport (" + std::to_string(status) + ")";
    NLog::Warning(message + "\r" + uniqueString);
    return -1;
}

TesmaroPlugin* CreateTesmaroPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) TesmaroPlugin(plugin);
}

// No dialog resource at "Reload": every run loads "TesmaroUI" itself.
TesmaroPlugin::TesmaroPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin,
                               {.product = kProductName,
                                .formerProduct = kFormerProductName,
                                .colorSettings = true,
                                .scanProfiles = false,
                                .extensions = true,
                                .ripSettings = true},
                               {})
{
}

TesmaroPlugin::~TesmaroPlugin()
{
    // Stopped in this body because the members of this class still exist here; they are destroyed
    // right after it, before the base class's destructor runs.
    StopServices();
}

int32_t TesmaroPlugin::InitData()
{
    m_playInfo = kPlayWithDialog;
    // RunMain returns at once when the result is anything but kTesmaroOK, so a code left by an
    // earlier run must not survive into this one.
    m_state.result = kTesmaroOK;
    return 0;
}

int32_t TesmaroPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    int32_t err = 0;
    // Without a descriptor the whole state goes back to its defaults, so no parameter or result
    // object of an earlier run is used again.
    if (suite && parameters && parameters->descriptor)
        err = ReadTesmaroDescriptor(*suite, parameters->descriptor, m_state);
    else
        m_state = TesmaroRunState{};
    // Without parameters the kPlayWithDialog set by InitData stands.
    if (parameters)
        m_playInfo = parameters->playInfo;
    return err;
}

int32_t TesmaroPlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (!parameters || !suite)
        return 0;
    PIActionDescriptor descriptor = nullptr;
    if (const SPErr err = suite->Make(&descriptor))
        return err;
    if (const int32_t err = WriteTesmaroDescriptor(*suite, descriptor, m_state)) {
        // No partial descriptor is stored.
        suite->Free(descriptor);
        return err;
    }
    // From here the message holds the descriptor; this method frees it only on the failure path
    // above.
    parameters->descriptor = descriptor;
    parameters->recordInfo = 0;
    // The returned code is not looked at: a monitor that is busy or missing does not turn a
    // finished run into a failed one.
    if (IsTesmaroCommandForm(m_state.command) && m_preferences.autoRapportEnabled)
        FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, m_state.resultObject);
    return 0;
}

SPErr TesmaroPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    // An error here ends the run before RunInHistoryAndRecord is reached, so nothing is processed
    // or written back.
    if (const int32_t err = ReadScriptParams(message))
        return err;
    // Another plug-in's call is answered from its parameters: no dialog inside it.
    if (IsTesmaroCommandForm(m_state.command))
        m_playInfo = 0;

    return RunInHistoryAndRecord(
        message, [this] { return RunMain(); }, [this, message] { return WriteScriptParams(message); });
}

void TesmaroPlugin::ServicesStarted()
{
    // Read from the file the services opened; without it the defaults stand.
    m_preferences = Services()->Preferences() ? ReadTesmaroPreferences() : TesmaroPreferences{};
}

SPErr TesmaroPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    ShowGenericAbout(message ? message->d.self : PluginRef(), kAboutDescription);
    return 0;
}
