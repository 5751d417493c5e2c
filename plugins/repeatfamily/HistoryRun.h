#pragma once
// The road of one repeat-family command: a reference to the target document and the
// plug-in's name from the host, then the command's work inside one history state of that
// document named after the plug-in, so that everything the command changes is one undo
// step (framework/host/TargetHistoryRun.h runs the work).

#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSHeld.h"

// A host string, released when it goes.
class HostZString : public PSHeldZString
{
public:
    HostZString() : PSHeldZString(RequireZStringSuite()) {}
};
