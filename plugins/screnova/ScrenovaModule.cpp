// The module's side of the shell's entry: its application object.
#include "framework/host/AutoPluginMain.h"
#include "plugins/screnova/ScrenovaPlugin.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return CreateScrenovaPlugin(plugin);
}
