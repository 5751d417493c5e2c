// The shell's entry is never called in the in-process tests: the plug-in object is the
// test's. (Programs with the pane tests' support get theirs from it.)
#include "framework/host/AutoPluginMain.h"

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}
