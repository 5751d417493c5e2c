#pragma once
// The entry point of every automation plug-in. The host calls AutoPluginMain with a
// caller, a selector and the message record; the first call with an empty globals slot
// makes the plug-in's application object (CreatePluginObject), runs its OnInit and
// keeps it in the slot; every call is dispatched to it; a successful "Unload" tears it
// down. Errors raised inside a handler become host result codes:
//   the application object itself      its last host error; always torn down
//   a 32-bit host code (uint32_t, SPErr) that code
//   a 16-bit error number (int16_t)     the host error table (ShellFunctions.h)
//   an NException with a 16-bit code    as a 16-bit number; any other error 'PARM'
// and, but for the first kind, torn down only when the call was "Unload" or "Reload".
//
// The toolkit belongs to the whole process: the plug-in never starts or stops it, and
// each call installs the plug-in's own toolkit objects (ShellToolkitScope.h).

#include "platform/psapi/PSEntry.h"

#include <cstdint>

class AutomationWXPlugin;
class wxAppConsole;

// Provided by each plug-in: a new object of its subclass, or null.
AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin);

// The application object the toolkit makes when it starts with no application
// installed: a plain AutomationWXPlugin without a plug-in reference.
wxAppConsole* CreateAutomationWXPlugin();

// Set when the module loads and after every tear-down; cleared once an object exists.
extern uint8_t gToolkitStopped;

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message);
