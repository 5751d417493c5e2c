// The module's side of the shell's entry: its application object.
#include "framework/host/AutoPluginMain.h"
#include "plugins/colorations/ColorationsPlugin.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return CreateColorationsPlugin(plugin);
}
