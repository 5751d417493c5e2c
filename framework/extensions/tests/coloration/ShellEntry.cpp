// This test program stands in for the calling plug-in; it makes no plug-in object.
#include "framework/host/AutoPluginMain.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}
