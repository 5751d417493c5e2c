#pragma once
// One scripted tracker event for the preview components' tests: the mouse at a point of
// the pane (item coordinates) with an action and modifiers, as the dialog manager's
// event routing builds it.

#include "libs/adm/jovADMTracker.h"

#include <wx/mousestate.h>

#include <cstdint>

namespace tvrk::previewtest {

struct TrackerEvent
{
    TrackerEvent(int32_t h, int32_t v, int32_t action, uint32_t modifiers = 0)
    {
        state.SetX(h);
        state.SetY(v);
        tracker.pointSource = &state;
        tracker.action = action;
        tracker.modifiers = modifiers;
    }
    TrackerEvent(const TrackerEvent&) = delete;
    TrackerEvent& operator=(const TrackerEvent&) = delete;
    wxMouseState state;
    jovADMTracker tracker;
};

} // namespace tvrk::previewtest
