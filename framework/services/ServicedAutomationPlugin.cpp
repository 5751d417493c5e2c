/*
 * Ties the life of the services to the shell's "Reload" and "Unload" and runs command bodies in
 * the target's history. The host suites are acquired before the services start and released after
 * they stop, because the services draw on them.
 */
#include "framework/services/ServicedAutomationPlugin.h"

#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/HostSuites.h"

#include <new>
#include <utility>

ServicedAutomationPlugin::ServicedAutomationPlugin(SPPlugin* plugin, PluginServiceSet services,
                                                   PluginDialogResource dialogs)
    : AutomationWXPlugin(plugin), m_serviceSet(std::move(services)), m_dialogs(dialogs)
{
}

ServicedAutomationPlugin::~ServicedAutomationPlugin() = default;

SPErr ServicedAutomationPlugin::InitLocale(PSActionsPlugInMessage* message)
{
    SPErr result = AutomationWXPlugin::InitLocale(message);
    AcquireHostSuites();
    // A shell error skips the dialog resource and stays the answer: if the shell returns 5,
    // nothing is loaded, the services still start and 5 is returned.
    if (result == 0 && m_dialogs.name)
        result = LoadXrcResource(m_dialogs.name, "xrc", m_dialogs.id);
    StartServices();
    return result;
}

SPErr ServicedAutomationPlugin::Unload(PSActionsPlugInMessage* message)
{
    // This hook runs while the services are still up, so what it releases may still use them.
    ReleaseBeforeUnload();
    StopServices();
    ReleaseHostSuites();
    return AutomationWXPlugin::Unload(message);
}

void ServicedAutomationPlugin::StartServices()
{
    // A missing service is told by AbsentServices; the commands that need it fail then.
    if (!m_services)
        m_services.reset(new (std::nothrow) PluginServices(m_serviceSet));
    if (m_services && m_services->Started())
        return;
    // The services object exists here but has not opened its preferences, so the hook may call
    // ReadOtherPreferenceBool.
    BeforeServicesStart();
    if (!m_services)
        return;
    m_services->Start();
    ServicesStarted();
}

void ServicedAutomationPlugin::StopServices()
{
    // Stopped while m_services still points to it, since reset empties the pointer before the
    // destructor runs.
    if (m_services)
        m_services->Stop();
    m_services.reset();
}

SPErr ServicedAutomationPlugin::RunInHistory(PSActionsPlugInMessage* message,
                                             const std::function<int32_t()>& body, const char* where)
{
    return RunCommandInTargetHistory(message ? message->d.self : PluginRef(), body, where);
}

SPErr ServicedAutomationPlugin::RunInHistoryAndRecord(PSActionsPlugInMessage* message,
                                                      const std::function<int32_t()>& body,
                                                      const std::function<int32_t()>& record,
                                                      const char* where)
{
    // A non-zero answer ends the command here, so parameters of a failed body are not recorded.
    if (const SPErr result = RunInHistory(message, body, where))
        return result;
    return record();
}
