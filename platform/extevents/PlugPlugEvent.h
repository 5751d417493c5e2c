/* The host's extension event library: what native plug-ins call to load and unload the
 * host's HTML extension panels, to listen to their events and to send them events.
 *
 * The library is looked for beside the running program under two names, chosen by the
 * host version: libPlugPlugOwl.so for newer hosts, libPlugPlug.so for older ones. Both
 * files export exactly the five functions below; callers resolve them at run time with
 * dlsym and use the pointer types declared here.
 *
 * Results: 0 is success. PlugPlugDispatchEvent answers 1 for a null event.
 *
 * On Linux there are no extension panels: every call is appended as one JSON line to the
 * file named by the environment variable TVRK_EXTENSION_LOG (nothing is written when it
 * is unset or empty), and listeners are never called. */
#ifndef PLATFORM_EXTEVENTS_PLUGPLUGEVENT_H
#define PLATFORM_EXTEVENTS_PLUGPLUGEVENT_H

#include <stddef.h>
#include <stdint.h>

#if defined(PLUGPLUG_BUILDING)
#define PLUGPLUG_API __attribute__((visibility("default")))
#else
#define PLUGPLUG_API
#endif

#ifdef __cplusplus
#define PLUGPLUG_STATIC_ASSERT(condition, message) static_assert(condition, message)
extern "C" {
#else
#define PLUGPLUG_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* Scope of an event: 1 is the whole application. */
enum { PlugPlugScopeApplication = 1 };

/* An event as the panels receive it. Texts are zero-terminated UTF-8; any text may be
 * null. The layout is fixed: callers build it field by field. */
typedef struct PlugPlugEvent
{
    const char* type;        /* the event's name, such as "cvEvent_PanelStopListening" */
    int32_t scope;           /* PlugPlugScopeApplication */
    const char* appId;       /* the sending application's identifier */
    const char* extensionId; /* the receiving extension, or null for all of them */
    const char* data;        /* free text carried to the listener */
} PlugPlugEvent;

PLUGPLUG_STATIC_ASSERT(offsetof(PlugPlugEvent, type) == 0, "type opens the event");
PLUGPLUG_STATIC_ASSERT(offsetof(PlugPlugEvent, scope) == 8, "scope follows type");
PLUGPLUG_STATIC_ASSERT(offsetof(PlugPlugEvent, appId) == 16, "appId is pointer-aligned after scope");
PLUGPLUG_STATIC_ASSERT(offsetof(PlugPlugEvent, extensionId) == 24, "extensionId follows appId");
PLUGPLUG_STATIC_ASSERT(offsetof(PlugPlugEvent, data) == 32, "data closes the event");
PLUGPLUG_STATIC_ASSERT(sizeof(PlugPlugEvent) == 40, "an event is 40 bytes");

/* A listener gets the event and the data pointer it was added with. */
typedef void (*PlugPlugListener)(const PlugPlugEvent* event, void* data);

typedef int32_t (*PlugPlugLoadExtensionProc)(const char* extensionId);
typedef int32_t (*PlugPlugUnloadExtensionProc)(const char* extensionId);
typedef int32_t (*PlugPlugAddEventListenerProc)(const char* type, PlugPlugListener listener, void* data);
typedef int32_t (*PlugPlugRemoveEventListenerProc)(const char* type, PlugPlugListener listener, void* data);
typedef int32_t (*PlugPlugDispatchEventProc)(const PlugPlugEvent* event);

PLUGPLUG_API int32_t PlugPlugLoadExtension(const char* extensionId);
PLUGPLUG_API int32_t PlugPlugUnloadExtension(const char* extensionId);
PLUGPLUG_API int32_t PlugPlugAddEventListener(const char* type, PlugPlugListener listener, void* data);
PLUGPLUG_API int32_t PlugPlugRemoveEventListener(const char* type, PlugPlugListener listener, void* data);
PLUGPLUG_API int32_t PlugPlugDispatchEvent(const PlugPlugEvent* event);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_EXTEVENTS_PLUGPLUGEVENT_H */
