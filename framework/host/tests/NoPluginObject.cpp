// This test program plays no plug-in: the shell it links asks for no object of its own.
#include "framework/host/AutoPluginMain.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}
