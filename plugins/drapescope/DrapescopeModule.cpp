// The module's side of the shell's entry: its application object.
#include "framework/host/AutoPluginMain.h"
#include "plugins/drapescope/DrapescopePlugin.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return CreateDrapescopePlugin(plugin);
}
