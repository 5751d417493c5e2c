// The module's side of the shell's entry: its application object.
#include "framework/host/AutoPluginMain.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return CreateKalidorAutoPlugin(plugin);
}
