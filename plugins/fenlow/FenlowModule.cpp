// The module's exports: the automation entry over the listener base, and the settings
// dialog.

#include "plugins/fenlow/FenlowPlugin.h"

#include "platform/psapi/PSEntry.h"

#include <new>

namespace {

AutomationPlugin* CreateFenlow(SPPlugin* plugin)
{
    return new (std::nothrow) FenlowPlugin(plugin);
}

} // namespace

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    return RunAutomationPlugin(caller, selector, message, CreateFenlow);
}

// The settings dialog over the given parent window (null: none) for the switch *on: 1
// with *on the choice for "Done", 2 for "Cancel".
TVRK_PLUGIN_EXPORT int32_t FenlowUIProc(void* parent, bool* on)
{
    if (!on)
        return 2;
    return ShowFenlowSettings(parent, *on, FenlowStoredLanguage());
}
