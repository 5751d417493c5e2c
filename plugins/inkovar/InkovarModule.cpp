// The module's side of the shell's entry: its application object.
#include "framework/host/AutoPluginMain.h"
#include "plugins/inkovar/InkovarPlugin.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return CreateInkovarPlugin(plugin);
}
