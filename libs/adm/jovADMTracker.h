// The record a track proc receives: a mouse or key action in progress. It is
// built on the stack by the event routing for one call of a track proc; the
// plug-in reads it through jovADMTrackerSuite.
#pragma once

#include "adm/jovADMExport.h"

#include <cstdint>

class wxEvtHandler;
class wxMouseState;

// The action a tracker reports.
enum ADMAction : int32_t {
    kADMMouseMoveAction = 0,          // moved with no button down
    kADMMouseMovedDownAction = 1,     // moved with a button down; scrollbar steps and thumb tracking
    kADMButtonDownAction = 2,
    kADMButtonUpAction = -2,          // also a left double click, with the double-click modifier
    kADMMiddleButtonDownAction = 3,
    kADMMiddleButtonUpAction = -3,
    kADMRightButtonDownAction = 4,
    kADMRightButtonUpAction = -4,
    kADMEnterAction = 11,
    kADMLeaveAction = -11,
    kADMKeyDownAction = -15,
    kADMDummyAction = 0x7FFFFFFF,     // none of the above
};

// What happened to the mouse capture.
enum ADMMouseState : int32_t {
    kADMMouseNormal = 0,
    kADMMouseCaptured = 1,
    kADMMouseUncaptured = 2,
};

// Modifier bits of a tracker.
enum ADMModifiers : uint32_t {
    kADMNullModifier = 0,
    kADMButtonDownModifier = 0x0004,
    kADMMiddleButtonDownModifier = 0x0008,
    kADMRightButtonDownModifier = 0x0010,
    kADMShiftKeyModifier = 0x0020,
    kADMControlKeyModifier = 0x0040,
    kADMAltKeyModifier = 0x0080,
    kADMSpaceKeyModifier = 0x0200,
    kADMTabKeyModifier = 0x0400,
    kADMDoubleClickModifier = 0x0800,
    kADMCapsLockOnModifier = 0x1000,
    kADMTripleClickModifier = 0x2000,
};

struct jovADMTracker {
    wxEvtHandler* handler = nullptr;           // the window the action belongs to; opaque to plug-ins
    const wxMouseState* pointSource = nullptr; // buttons, keys and the position GetPoint reads
    uint32_t time = 0;
    int32_t action = kADMDummyAction;
    int32_t mouseState = kADMMouseNormal;
    uint32_t modifiers = 0;
    uint16_t virtualKey = 0;
    uint16_t character = 0;
};

// Sets the handler and the point source and gives every other field its
// initial value (time 0, action 0x7FFFFFFF, the rest 0). Every builder calls
// it first and then fills in what it knows.
JOVADM_API void InitTracker(jovADMTracker* tracker, wxEvtHandler* handler, const wxMouseState* pointSource);
