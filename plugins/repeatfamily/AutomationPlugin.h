#pragma once
// The base of the listener plug-ins (the automatic repeat monitor and the panel event
// center), which start no toolkit of their own. One object per module lives in the
// globals slot of the host's message between calls: RunAutomationPlugin makes it on the
// first call, routes each call to it and deletes it after "Unload" or when the object
// itself is thrown. A pointer in the slot that this module did not make answers 'PARM'
// and is never used.

#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class AutomationPlugin
{
public:
    explicit AutomationPlugin(SPPlugin* plugin) : m_plugin(plugin) {}
    virtual ~AutomationPlugin() = default;
    AutomationPlugin(const AutomationPlugin&) = delete;
    AutomationPlugin& operator=(const AutomationPlugin&) = delete;

    // The handlers: 0 or a host result code.
    virtual SPErr DoIt(PSActionsPlugInMessage* message);
    virtual SPErr Startup(PSActionsPlugInMessage* message);
    virtual SPErr Shutdown(PSActionsPlugInMessage* message);
    // Gives back the host suites and what else the module acquired of the host.
    virtual SPErr Unload(PSActionsPlugInMessage* message);
    // Acquires the host suites (a suite the host lacks leaves its holder empty).
    virtual SPErr Reload(PSActionsPlugInMessage* message);
    // The name and version of the module, with the description.
    virtual SPErr About(PSActionsPlugInMessage* message);
    // "SP Access" Unload and Reload, "SP Interface" About, Startup and Shutdown, "PS
    // Photoshop" "Do It"; '!MSG' for anything else.
    virtual SPErr Dispatch(const char* caller, const char* selector, PSActionsPlugInMessage* message);

    SPPlugin* PluginRef() const { return m_plugin; }
    int32_t Status() const { return m_status; }
    // A handler stores its code here before it throws the object itself.
    void SetStatus(int32_t status) { m_status = status; }

protected:
    virtual const char* AboutDescription() const { return ""; }
    // "Do It" of a listener plug-in: InitData, ReadScriptParameters, RunMain (what it
    // throws becomes its answer: the object its status, an integer the integer, anything
    // else 'fbar'), and on success WriteScriptParameters.
    SPErr RunCommand(PSActionsPlugInMessage* message);
    virtual void InitData() {}
    virtual SPErr ReadScriptParameters(PIActionParameters*) { return 0; }
    virtual SPErr RunMain() { return 0; }
    // Records nothing: no option and no descriptor.
    virtual void WriteScriptParameters(PIActionParameters* parameters);
    // The host version (major x 65536 + minor x 256 + fix) into version, 0x80000 until it
    // is read; the read's code.
    static SPErr ReadHostVersion(int32_t& version);

private:
    SPPlugin* m_plugin;
    int32_t m_status = 0;
};

// The body of the module's AutoPluginMain. create makes the module's object (null when
// it cannot: '!MEM'). What a handler throws becomes the answer: the object its status
// (and the object is deleted), an unsigned or signed 32-bit code that code, a 16-bit
// host error number the host code of the shell's error table ('PARM' when it has none),
// anything else 'PARM'.
SPErr RunAutomationPlugin(const char* caller, const char* selector, void* message,
                          AutomationPlugin* (*create)(SPPlugin* plugin));

// Whether the module holds no object (set when it loads and after each deletion).
bool AutomationPluginAbsent();
