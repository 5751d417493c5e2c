#include "framework/host/AutoPluginMain.h"

#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/HostErrors.h"
#include "framework/host/module/ModuleFailureReport.h"
#include "framework/host/module/ShellToolkitScope.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/psapi/PSCodes.h"

#include <wx/app.h>

#include <clocale>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

uint8_t gToolkitStopped = 1;

wxAppConsole* CreateAutomationWXPlugin()
{
    wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "automation plug-in");
    return new AutomationWXPlugin(nullptr);
}

namespace {

// Known to the toolkit before any call; another module's (or the host's) stays.
const bool g_initializer = [] {
    if (!wxApp::GetInitializerFunction())
        wxApp::SetInitializerFunction(CreateAutomationWXPlugin);
    return true;
}();

bool Is(const char* a, const char* b)
{
    return sSPBasic ? sSPBasic->IsEqual(a, b) != 0 : std::string_view(a) == b;
}

// Making a wxApp installs it: the caller's application object is put back at once, the
// plug-in's is installed only for its calls.
AutomationWXPlugin* MakeObject(SPPlugin* plugin)
{
    wxAppConsole* caller = wxApp::GetInstance();
    const tvrk::base::ScopeGuard restore([caller] { wxApp::SetInstance(caller); });
    return CreatePluginObject(plugin);
}

// OnExit under the plug-in's objects, then the object goes once the caller's objects
// are back; its locale puts back the C runtime locale of its own start, so the
// caller's is set again. The toolkit keeps running for the others.
void TearDown(PSActionsPlugInMessage* m)
{
    auto* plugin = static_cast<AutomationWXPlugin*>(m->d.globals);
    if (plugin) {
        {
            ShellToolkitScope scope(plugin, plugin->Resources(), plugin->Translations(), plugin->CLocale());
            plugin->OnExit();
        }
        // Destroying an application object also uninstalls whatever one is installed.
        wxAppConsole* callerApp = wxApp::GetInstance();
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string callerLocale = current ? current : "";
        delete plugin;
        wxApp::SetInstance(callerApp);
        if (!callerLocale.empty())
            std::setlocale(LC_ALL, callerLocale.c_str());
    }
    m->d.globals = nullptr;
    gToolkitStopped = 1;
}

// A failure of the plug-in's own dispatch is answered in `dispatched`, so that the entry
// still tears down after a failed "Unload" or "Reload".
SPErr Run(const char* caller, const char* selector, PSActionsPlugInMessage* m, SPErr& dispatched)
{
    AutomationWXPlugin* plugin = nullptr;
    if (!m->d.globals) {
        std::unique_ptr<AutomationWXPlugin> created(MakeObject(m->d.self));
        if (!created)
            return psapi::kErrNoMemory;
        {
            ShellToolkitScope scope(created.get(), created->Resources(), created->Translations(), "");
            wxTheApp->CallOnInit();
        }
        plugin = created.release();
        m->d.globals = plugin;
        gToolkitStopped = 0;
    } else if (gToolkitStopped) {
        return psapi::kErrPARM;
    } else {
        plugin = static_cast<AutomationWXPlugin*>(m->d.globals);
    }
    {
        ShellToolkitScope scope(plugin, plugin->Resources(), plugin->Translations(), plugin->CLocale());
        dispatched = plugin->Dispatch(caller, selector, m);
        if (dispatched != psapi::kNoErr)
            return psapi::kNoErr;
    }
    if (Is(caller, kSPAccessCaller) && Is(selector, kSPAccessUnloadSelector))
        TearDown(m);
    return psapi::kNoErr;
}

SPErr FromNumber(int32_t number)
{
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max() ||
        number == 0)
        return psapi::kErrPARM;
    return HostCodeFromErrorNumber(static_cast<int16_t>(number));
}

} // namespace

SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    if (!m || !caller || !selector)
        return psapi::kErrPARM;
    sSPBasic = m->d.basic;
    const ModuleFailureReport report(sSPBasic);
    SPErr result = psapi::kNoErr;
    bool tearDown = false;
    try {
        SPErr dispatched = psapi::kNoErr;
        const SPErr entered = Run(caller, selector, m, dispatched);
        if (dispatched == psapi::kNoErr)
            return entered;
        result = dispatched;
    } catch (AutomationWXPlugin* raised) {
        result = raised ? raised->LastError() : psapi::kErrPARM;
        tearDown = true;
    } catch (uint32_t code) {
        result = static_cast<SPErr>(code);
    } catch (int32_t code) {
        result = code;
    } catch (int16_t number) {
        result = HostCodeFromErrorNumber(number);
    } catch (const tvrk::HostStatusError& e) {
        tvrk::TellCurrentFailure("plug-in entry");
        result = e.GetCode();
    } catch (const NException& e) {
        tvrk::TellCurrentFailure("plug-in entry");
        result = FromNumber(e.GetCode());
    } catch (...) {
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "plug-in entry"));
        result = psapi::kErrPARM;
    }
    if (!tearDown && m->d.globals)
        tearDown = Is(caller, kSPAccessCaller) &&
                   (Is(selector, kSPAccessUnloadSelector) || Is(selector, kSPAccessReloadSelector));
    if (tearDown && m->d.globals) {
        try {
            TearDown(m);
        } catch (...) {
            tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "plug-in tear-down"));
            m->d.globals = nullptr;
            gToolkitStopped = 1;
        }
    }
    return result;
}
