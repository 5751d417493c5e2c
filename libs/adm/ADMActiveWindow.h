// The host's window as a parent for dialogs and alerts. On this toolkit the
// host's window is the application's top window; a process without one has
// no host window and the functions answer null.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/defs.h>

class wxTopLevelWindow;

// The native handle of the host's window, found on the first call that finds
// one and answered unchanged afterwards while that window lives; null when
// there is none or it has been destroyed. Safe to call from several threads.
JOVADM_API WXWidget GetCachedActiveWindow();

// A new window object that stands for the host's window: it has no native
// window of its own, reports itself shown and carries the host window's native
// handle, so dialogs made with it as parent stay in front of the host's
// window. Deleting it leaves the host's window alone. The caller owns it.
// Null when there is no host window.
JOVADM_API wxTopLevelWindow* NewActiveWindowProxy();
