// The five entry points of the extension event library. Each copy of the library (one
// per file name) has its own log counter and lock; PLUGPLUG_LIBRARY_NAME says which copy
// this is, so the log shows which file the caller chose.
#include "platform/extevents/PlugPlugEvent.h"

#include "platform/extevents/ExtensionLog.h"

namespace {

using tvrk::extevents::ExtensionLog;

ExtensionLog& Log()
{
    static ExtensionLog log(PLUGPLUG_LIBRARY_NAME);
    return log;
}

} // namespace

extern "C" {

int32_t PlugPlugLoadExtension(const char* extensionId)
{
    Log().Append("PlugPlugLoadExtension", {{"extensionId", extensionId}});
    return 0;
}

int32_t PlugPlugUnloadExtension(const char* extensionId)
{
    Log().Append("PlugPlugUnloadExtension", {{"extensionId", extensionId}});
    return 0;
}

// There are no panels whose events could reach a listener: listeners are noted, never
// called.
int32_t PlugPlugAddEventListener(const char* type, PlugPlugListener, void*)
{
    Log().Append("PlugPlugAddEventListener", {{"type", type}});
    return 0;
}

int32_t PlugPlugRemoveEventListener(const char* type, PlugPlugListener, void*)
{
    Log().Append("PlugPlugRemoveEventListener", {{"type", type}});
    return 0;
}

int32_t PlugPlugDispatchEvent(const PlugPlugEvent* event)
{
    if (!event)
        return 1;
    Log().Append("PlugPlugDispatchEvent", {{"type", event->type},
                                           {"scope", nullptr, event->scope},
                                           {"appId", event->appId},
                                           {"extensionId", event->extensionId},
                                           {"data", event->data}});
    return 0;
}

} // extern "C"
