// The windows the alerts of the basic suite stand over when they are given no parent of
// their own: one list per process, so that an alert of any plug-in or library finds the
// window the running command shows (its progress window covering the screen).
#pragma once

#include "libs/adm/ADMExport.h"

class wxWindow;

// The window becomes the last owner (again, if it was one already).
JOVADM_API void AddAlertOwner(wxWindow* window);
// The window is no owner any more; a destroyed owner leaves the list by itself.
JOVADM_API void RemoveAlertOwner(wxWindow* window);
// The window an alert asked with this parent is shown over, centred on it and above it:
// the parent itself, else the last added owner that is shown, else null (the toolkit's
// choice, the active window).
JOVADM_API wxWindow* AlertParentFor(wxWindow* parent);
