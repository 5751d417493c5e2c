/*
 * Runs the trapping command for the host: DoIt resets and reads the dialog flag, then has
 * SaltrixRun executed inside a history state. The history procedure is a static callback, so it
 * turns every exception into a code and hands the result back through a file-wide variable.
 * InitLocale brings up the suites, the dialog resource and the shared services, and Unload takes
 * the run, the services and the suites down before the base class.
 */
#include "plugins/saltrix/SaltrixPlugin.h"

#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/HostSuites.h"
#include "libs/utilities/StatusCheck.h"
#include "plugins/saltrix/SaltrixRun.h"

#include <new>

namespace {

constexpr const char* kDialogResource = "SaltrixUI";
constexpr int32_t kDialogResourceID = 16000;

// The result the history procedure leaves for DoIt.
int32_t g_historyResult = 0;

} // namespace

PluginServiceSet SaltrixPlugin::ServiceSet()
{
    return {.product = "Cv Saltrix", .scanProfiles = true};
}

SaltrixPlugin* CreateSaltrixPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) SaltrixPlugin(plugin);
}

SaltrixPlugin::SaltrixPlugin(SPPlugin* plugin)
    : AutomationWXPlugin(plugin), m_run(std::make_unique<SaltrixRun>(*this))
{
}

SaltrixPlugin::~SaltrixPlugin() = default;

void SaltrixPlugin::GetProductNameText(std::string& out)
{
    out = "\xEF\xBB\xBF"
          "Cv Saltrix";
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
    // The flag goes back to its default first, since ReadScriptParams changes it only when the
    // message carries parameters.
    InitData();
    ReadScriptParams(message);

    g_historyResult = 0;
    // An error from the history wrapper is returned at once, ahead of the result the procedure
    // left.
    if (const SPErr err =
            RunInTargetHistoryState(message ? message->d.self : PluginRef(), DoItHistoryProc, this))
        return m_result = err;
    m_result = g_historyResult;
    g_historyResult = 0;
    if (m_result == 0)
        WriteScriptParams(message);
    return m_result;
}

SPErr SaltrixPlugin::DoItHistoryProc(void* data)
{
    // The host calls this, so no exception may leave it; the null check throws inside the try for
    // the same reason.
    try {
        if (!data)
            tvrk::ThrowStatus(kSaltrixResultParameter, "the history step has no plug-in");
        g_historyResult = static_cast<SaltrixPlugin*>(data)->m_run->Execute();
    } catch (SaltrixPlugin* raised) {
        g_historyResult = raised ? raised->m_result : kSaltrixResultParameter;
    } catch (uint32_t code) {
        // A host suite that is missing: its code is the answer.
        g_historyResult = static_cast<int32_t>(code);
    } catch (int16_t code) {
        g_historyResult = code;
    } catch (...) {
        g_historyResult = tvrk::StatusOfCurrentFailure("trapping command", kSaltrixResultUnknownError,
                                                       kSaltrixResultCancelled);
    }
    return g_historyResult;
}

SPErr SaltrixPlugin::InitLocale(PSActionsPlugInMessage* message)
{
    SPErr result = AutomationWXPlugin::InitLocale(message);
    AcquireHostSuites();
    // A failed base call skips the resource but not the services, which are started either way; a
    // repeated call starts them only if they are not running yet.
    if (result == 0)
        result = LoadXrcResource(kDialogResource, "xrc", kDialogResourceID);
    if (!m_services)
        m_services.reset(new (std::nothrow) PluginServices(ServiceSet()));
    if (m_services && !m_services->Started())
        m_services->Start();
    return result;
}

SPErr SaltrixPlugin::Unload(PSActionsPlugInMessage* message)
{
    // The run goes first, because its stages and its set may use the data controller that belongs
    // to the services.
    m_run->Release();
    if (m_services)
        m_services->Stop();
    m_services.reset();
    ReleaseHostSuites();
    return AutomationWXPlugin::Unload(message);
}

SPErr SaltrixPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
