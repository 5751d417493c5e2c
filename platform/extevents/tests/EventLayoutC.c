/* The header as a C caller sees it (included twice: the guard holds), and the event's
 * layout as C lays it out, for the test to set beside C++'s. */
#include "platform/extevents/PlugPlugEvent.h"

void EventLayoutInC(size_t layout[6]);

void EventLayoutInC(size_t layout[6])
{
    layout[0] = offsetof(PlugPlugEvent, type);
    layout[1] = offsetof(PlugPlugEvent, scope);
    layout[2] = offsetof(PlugPlugEvent, appId);
    layout[3] = offsetof(PlugPlugEvent, extensionId);
    layout[4] = offsetof(PlugPlugEvent, data);
    layout[5] = sizeof(PlugPlugEvent);
}
