// The record a track proc receives: a mouse or key action in progress. It is
// built on the stack by the event routing for one call of a track proc; the
// plug-in reads it through jovADMTrackerSuite.
#pragma once

#include "libs/adm/ADMTypes.h"

#include <cstdint>

class wxEvtHandler;
class wxMouseState;

// Actions.
constexpr ADMAction kADMMouseMoveAction = ADMAction(0);      // moved with no button down
constexpr ADMAction kADMMouseMovedDownAction = ADMAction(1); // moved with a button down; scrollbar steps
constexpr ADMAction kADMButtonDownAction = ADMAction(2);
constexpr ADMAction kADMButtonUpAction = ADMAction(-2); // also a left double click
constexpr ADMAction kADMMiddleButtonDownAction = ADMAction(3);
constexpr ADMAction kADMMiddleButtonUpAction = ADMAction(-3);
constexpr ADMAction kADMRightButtonDownAction = ADMAction(4);
constexpr ADMAction kADMRightButtonUpAction = ADMAction(-4);
constexpr ADMAction kADMEnterAction = ADMAction(11);
constexpr ADMAction kADMLeaveAction = ADMAction(-11);
constexpr ADMAction kADMKeyDownAction = ADMAction(-15);
constexpr ADMAction kADMDummyAction = ADMAction(0x7FFFFFFF); // none of the above

// What happened to the mouse capture.
constexpr ADMMouseState kADMMouseNormal = ADMMouseState(0);
constexpr ADMMouseState kADMMouseCaptured = ADMMouseState(1);
constexpr ADMMouseState kADMMouseUncaptured = ADMMouseState(2);

// Modifier bits.
constexpr uint32_t kADMButtonDownModifier = 0x0004;
constexpr uint32_t kADMMiddleButtonDownModifier = 0x0008;
constexpr uint32_t kADMRightButtonDownModifier = 0x0010;
constexpr uint32_t kADMShiftKeyModifier = 0x0020;
constexpr uint32_t kADMControlKeyModifier = 0x0040;
constexpr uint32_t kADMAltKeyModifier = 0x0080;
constexpr uint32_t kADMSpaceKeyModifier = 0x0200;
constexpr uint32_t kADMTabKeyModifier = 0x0400;
constexpr uint32_t kADMDoubleClickModifier = 0x0800;
constexpr uint32_t kADMCapsLockOnModifier = 0x1000;
constexpr uint32_t kADMTripleClickModifier = 0x2000;

class jovADMTracker
{
public:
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
void InitTracker(jovADMTracker* tracker, wxEvtHandler* handler, const wxMouseState* pointSource);
