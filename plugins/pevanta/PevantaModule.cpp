// The module's exports: the automation entry over the listener base, and the
// information dialog.

#include "plugins/pevanta/PevantaPlugin.h"

#include "platform/psapi/PSEntry.h"

#include <new>

namespace {

AutomationPlugin* CreatePevanta(SPPlugin* plugin)
{
    return new (std::nothrow) PevantaPlugin(plugin);
}

} // namespace

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    return RunAutomationPlugin(caller, selector, message, CreatePevanta);
}

// The information dialog over the given parent window (null: none); its answer.
TVRK_PLUGIN_EXPORT int32_t PevantaUIProc(void* parent)
{
    return ShowPevantaInformation(parent);
}
