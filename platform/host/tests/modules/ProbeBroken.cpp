// A module whose property list is broken: the host reports it and loads the others.
#include "platform/psapi/PSEntry.h"

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char*, const char*, void*)
{
    return 0;
}
