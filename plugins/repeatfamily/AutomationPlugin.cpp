/*
 * Carries a host call to the module's plug-in object and turns what a handler throws into a result
 * code. RunAutomationPlugin finds or makes the object in the message's globals slot, and Dispatch
 * picks the handler by comparing caller and selector; a derived DoIt can run its command through
 * RunCommand. The slot and g_noObject describe the same object and have to change together, or the
 * next call is refused or uses a stale pointer.
 */
#include "plugins/repeatfamily/AutomationPlugin.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/module/HostErrors.h"
#include "framework/host/module/ModuleFailureReport.h"
#include "framework/host/module/SampleUtilities.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

#include <string_view>

namespace {

constexpr SPErr kFailureBar = SPErr(FourCC("fbar"));

// Set when the module loads and after the object is deleted; cleared once it exists.
bool g_noObject = true;

// Falls back to comparing the text while no basic suite is set. Neither string may be null;
// RunAutomationPlugin checks its caller and selector before they get here.
bool Is(const char* a, const char* b)
{
    return sSPBasic ? sSPBasic->IsEqual(a, b) != 0 : std::string_view(a) == b;
}

// The slot was filled from an AutomationPlugin pointer, so the cast back has to name that same
// type; the virtual destructor then reaches the derived object.
void DeleteObject(PSActionsPlugInMessage* m)
{
    delete static_cast<AutomationPlugin*>(m->d.globals);
    m->d.globals = nullptr;
    g_noObject = true;
}

} // namespace

SPErr AutomationPlugin::DoIt(PSActionsPlugInMessage*)
{
    return 0;
}

SPErr AutomationPlugin::Startup(PSActionsPlugInMessage*)
{
    return 0;
}

SPErr AutomationPlugin::Shutdown(PSActionsPlugInMessage*)
{
    return 0;
}

SPErr AutomationPlugin::Unload(PSActionsPlugInMessage*)
{
    ReleaseHostSuites();
    ReleaseShellSuites();
    return 0;
}

// The object that handled "Unload" has been deleted by now, so this runs on a newly made one and
// can rely on nothing kept in members.
SPErr AutomationPlugin::Reload(PSActionsPlugInMessage*)
{
    AcquireHostSuites();
    return 0;
}

SPErr AutomationPlugin::ReadHostVersion(int32_t& version)
{
    version = 0x80000;
    int32_t read = 0;
    const SPErr err = PSGetHostVersion(&read);
    if (err == 0 && read > 0)
        version = read;
    return err;
}

void AutomationPlugin::WriteScriptParameters(PIActionParameters* parameters)
{
    if (!parameters)
        return;
    parameters->recordInfo = 0;
    parameters->descriptor = nullptr;
}

// Only RunMain is guarded here. What InitData or ReadScriptParameters throws passes on to
// RunAutomationPlugin, where a thrown object is also deleted; an object caught here gives its
// status and lives on.
SPErr AutomationPlugin::RunCommand(PSActionsPlugInMessage* message)
{
    InitData();
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    ReadScriptParameters(parameters);
    SPErr result = 0;
    try {
        result = RunMain();
    } catch (AutomationPlugin* raised) {
        result = raised ? raised->Status() : kFailureBar;
    } catch (int32_t code) {
        result = code;
    } catch (...) {
        result = tvrk::StatusOfFailure(std::current_exception(), __func__, kFailureBar);
    }
    if (result != 0)
        return result;
    WriteScriptParameters(parameters);
    return 0;
}

SPErr AutomationPlugin::About(PSActionsPlugInMessage* message)
{
    ShowGenericAbout(message ? message->d.self : m_plugin, AboutDescription());
    return 0;
}

SPErr AutomationPlugin::Dispatch(const char* caller, const char* selector, PSActionsPlugInMessage* message)
{
    if (Is(caller, kSPAccessCaller)) {
        if (Is(selector, kSPAccessUnloadSelector))
            return Unload(message);
        if (Is(selector, kSPAccessReloadSelector))
            return Reload(message);
    } else if (Is(caller, kSPInterfaceCaller)) {
        if (Is(selector, kSPInterfaceAboutSelector))
            return About(message);
        if (Is(selector, kSPInterfaceStartupSelector))
            return Startup(message);
        if (Is(selector, kSPInterfaceShutdownSelector))
            return Shutdown(message);
    } else if (Is(caller, kPSPhotoshopCaller) && Is(selector, kPSDoIt)) {
        return DoIt(message);
    }
    // A known caller with an unknown selector also ends here, since the inner tests fall through.
    return psapi::kErrBadMessage;
}

bool AutomationPluginAbsent()
{
    return g_noObject;
}

SPErr RunAutomationPlugin(const char* caller, const char* selector, void* message,
                          AutomationPlugin* (*create)(SPPlugin* plugin))
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    if (!m || !caller || !selector || !create)
        return psapi::kErrPARM;
    sSPBasic = m->d.basic;
    if (m->d.globals && g_noObject)
        return psapi::kErrPARM; // not ours: never looked at
    const ModuleFailureReport report(sSPBasic);
    SPErr result = 0;
    bool thrownObject = false;
    try {
        if (!m->d.globals) {
            // If create throws or gives null, the slot stays empty and g_noObject stays true, so
            // the next call tries again.
            AutomationPlugin* made = create(m->d.self);
            if (!made)
                return psapi::kErrNoMemory;
            m->d.globals = made;
            g_noObject = false;
        }
        result = static_cast<AutomationPlugin*>(m->d.globals)->Dispatch(caller, selector, m);
    } catch (AutomationPlugin* raised) {
        result = raised ? raised->Status() : psapi::kErrPARM;
        thrownObject = true;
    } catch (uint32_t code) {
        // A handler for an integer matches that exact type without conversion, so each width and
        // sign needs its own.
        result = SPErr(code);
    } catch (const tvrk::HostStatusError& e) {
        tvrk::TellCurrentFailure("plug-in entry");
        result = e.GetCode();
    } catch (int32_t code) {
        result = code;
    } catch (int16_t number) {
        result = HostCodeFromErrorNumber(number);
    } catch (...) {
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "plug-in entry"));
        result = psapi::kErrPARM;
    }
    // Deletion waits until the status has been read from the thrown object. "Unload" deletes the
    // object whatever its handler answered, and the slot is tested because a failed creation
    // leaves nothing to delete.
    if (m->d.globals &&
        (thrownObject || (Is(caller, kSPAccessCaller) && Is(selector, kSPAccessUnloadSelector))))
        DeleteObject(m);
    return result;
}
