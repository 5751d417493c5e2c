/*
 * Resets a tracker record to its defaults before its builder fills it in.
 */
#include "libs/adm/jovADMTracker.h"

void InitTracker(jovADMTracker* tracker, wxEvtHandler* handler, const wxMouseState* pointSource)
{
    if (!tracker)
        return;
    *tracker = jovADMTracker{};
    // Set after the reset, which would otherwise clear both pointers.
    tracker->handler = handler;
    tracker->pointSource = pointSource;
}
