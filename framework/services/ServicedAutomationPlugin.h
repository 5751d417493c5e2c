#pragma once
// The application object of an automation plug-in that runs the shared services
// (PluginServices) and loads one XML dialog resource. "Reload" does the shell's start-up,
// acquires the host suites, loads the dialog resource and starts the services; "Unload"
// lets go of what the plug-in holds past a command, stops and deletes the services,
// releases the host suites and ends with the shell's own "Unload". A plug-in gives the
// service set and the dialog resource to the constructor and keeps only what differs:
// the hooks below, its "Do It" and its commands.

#include "framework/host/AutomationWXPlugin.h"
#include "framework/services/PluginServices.h"

#include <cstdint>
#include <functional>
#include <memory>

// The module's XML dialog resource a plug-in loads at "Reload"; a null name loads none.
struct PluginDialogResource
{
    const char* name = nullptr;
    int32_t id = 16000;
};

class ServicedAutomationPlugin : public AutomationWXPlugin
{
public:
    ServicedAutomationPlugin(SPPlugin* plugin, PluginServiceSet services, PluginDialogResource dialogs);
    ~ServicedAutomationPlugin() override;

    // The shell's result, else the dialog resource's; the services start either way.
    SPErr InitLocale(PSActionsPlugInMessage* message) override;
    SPErr Unload(PSActionsPlugInMessage* message) override;

    // Makes the services when there are none (an allocation that fails leaves none) and
    // starts them unless they run; StopServices stops and deletes them.
    void StartServices();
    void StopServices();
    // Null before "Reload", after "Unload" or when they could not be made.
    PluginServices* Services() const { return m_services.get(); }

protected:
    // Before the services start, unless they already run (also when they could not be
    // made): what must be read before the plug-in's own preferences file opens.
    virtual void BeforeServicesStart() {}
    // Just after they started.
    virtual void ServicesStarted() {}
    // First thing at "Unload": what the plug-in keeps between commands.
    virtual void ReleaseBeforeUnload() {}

    // A command's body inside one history state of the target document named after the
    // plug-in (self from the message, the plug-in's own reference without one): the
    // body's answer or the code of what it threw (the reason logged under where), or the
    // host's code when the state could not be had.
    SPErr RunInHistory(PSActionsPlugInMessage* message, const std::function<int32_t()>& body,
                       const char* where = "command");
    // RunInHistory, then, when the body answered 0, record (writing the command's
    // parameters back for the host), whose answer is then the command's.
    SPErr RunInHistoryAndRecord(PSActionsPlugInMessage* message, const std::function<int32_t()>& body,
                                const std::function<int32_t()>& record, const char* where = "command");

private:
    PluginServiceSet m_serviceSet;
    PluginDialogResource m_dialogs;
    std::unique_ptr<PluginServices> m_services;
};
