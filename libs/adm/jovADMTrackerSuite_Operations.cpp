// jovADMTrackerSuite: reading a tracker.
#include "libs/adm/jovADMTrackerSuite.h"

#include "libs/adm/ADMRecords.h"
#include "libs/adm/jovADMTracker.h"

#include <wx/event.h>
#include <wx/window.h>

void jovADMTrackerSuite::GetPoint(jovADMTracker* tracker, _t_ADMPoint* point)
{
    if (!point)
        return;
    // A null tracker still gives a position, that of the mouse in screen coordinates.
    if (!tracker) {
        const wxPoint screen = wxGetMousePosition();
        point->h = screen.x;
        point->v = screen.y;
        return;
    }
    // The coordinates are those of the point source, whereas the branch above gives screen
    // coordinates. A tracker without a source reports (0, 0).
    point->h = tracker->pointSource ? tracker->pointSource->GetX() : 0;
    point->v = tracker->pointSource ? tracker->pointSource->GetY() : 0;
}

ADMAction jovADMTrackerSuite::GetAction(jovADMTracker* tracker)
{
    return tracker ? static_cast<ADMAction>(tracker->action) : kADMDummyAction;
}

int32_t jovADMTrackerSuite::TestAction(jovADMTracker* tracker, ADMAction action)
{
    // A null tracker matches no action, not even kADMDummyAction, although GetAction returns that
    // value for it.
    return tracker && tracker->action == action ? 1 : 0;
}

uint32_t jovADMTrackerSuite::GetModifiers(jovADMTracker* tracker)
{
    return tracker ? tracker->modifiers : 0;
}

int32_t jovADMTrackerSuite::TestModifier(jovADMTracker* tracker, uint32_t modifiers)
{
    // One common bit is enough: tracker modifiers 0x6 tested with 0x3 share 0x2 and give 1. A mask
    // of 0 gives 0 for every tracker.
    return tracker && (tracker->modifiers & modifiers) != 0 ? 1 : 0;
}

uint32_t jovADMTrackerSuite::GetTime(jovADMTracker* tracker)
{
    return tracker ? tracker->time : 0;
}

void jovADMTrackerSuite::Abort(jovADMTracker*) {}

ADMMouseState jovADMTrackerSuite::GetMouseState(jovADMTracker* tracker)
{
    return tracker ? static_cast<ADMMouseState>(tracker->mouseState) : kADMMouseNormal;
}

uint16_t jovADMTrackerSuite::GetVirtualKey(jovADMTracker* tracker)
{
    return tracker ? tracker->virtualKey : 0;
}

uint16_t jovADMTrackerSuite::GetCharacter(jovADMTracker* tracker)
{
    return tracker ? tracker->character : 0;
}
