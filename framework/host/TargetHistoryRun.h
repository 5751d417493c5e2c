#pragma once
// The "Do It" of an automation plug-in whose command changes the target document as one
// step of its history: the procedure runs inside the host's suspended history, in a
// state named after the plug-in (the name the host's UI hooks give for self).

#include "platform/psapi/PSTypes.h"

#include <functional>

struct SPPlugin;

// The host's code when the target reference, the UI hooks, the plug-in's name or the
// history state cannot be had (nothing ran then); otherwise what the host's suspended
// history answers, the procedure's own result. A missing suite raises the host's code
// as a 32-bit host code (uint32_t), 'Parm' without a basic suite.
SPErr RunInTargetHistoryState(SPPlugin* self, SPErr (*procedure)(void*), void* data);

// A command's body inside that history state: the body's answer, what it throws turned
// into its code as RunCommandWork does (the reason logged under where), or the host's
// code of a failing name, reference or history call (a missing suite is thrown as above).
SPErr RunCommandInTargetHistory(SPPlugin* self, const std::function<int32_t()>& body,
                                const char* where = "command");
// The same inside a history state of the target document named name.
SPErr RunCommandInHistoryNamed(ASZString name, const std::function<int32_t()>& body,
                               const char* where = "command");
