// Window helpers shared by the suites (the record conversions themselves are
// in ADMConversions.h): rects of windows, show/enable/refresh helpers and the
// modifier bits of trackers. Every function taking a window does nothing for
// null.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

#include <cstdint>
#include <wx/gdicmn.h>

class wxWindow;
class wxMouseEvent;
class wxMouseState;

// Position and whole size; in the parent's client coordinates for a child,
// in screen coordinates for a top-level window.
JOVADM_API void GetWindowBoundsRect(wxWindow* window, _t_ADMRect& out);
JOVADM_API void GetClientLocalRect(wxWindow* window, _t_ADMRect& out);
JOVADM_API void GetWindowLocalRect(wxWindow* window, _t_ADMRect& out);
// Both corners are converted.
JOVADM_API void ClientToScreenRect(wxWindow* window, _t_ADMRect& rect);
JOVADM_API void ScreenToClientRect(wxWindow* window, _t_ADMRect& rect);
// Repaints the area whose corners (left, top) and (right, bottom) are both
// included, background erased.
JOVADM_API void InvalidateWindowRect(wxWindow* window, const _t_ADMRect& rect);
JOVADM_API void SetWindowBoundsRect(wxWindow* window, const _t_ADMRect& rect);
JOVADM_API void SetWindowPosition(wxWindow* window, int32_t h, int32_t v);
JOVADM_API void ResizeWindow(wxWindow* window, int32_t width, int32_t height);
JOVADM_API void GetBestSizeAsPoint(wxWindow* window, _t_ADMPoint& out);
JOVADM_API void ShowWindowAndRefresh(wxWindow* window, int32_t show);
JOVADM_API void EnableWindowAndRefresh(wxWindow* window, int32_t enable);
// Repaints what is invalid now; a non-zero low byte of the flag then lets
// pending events run once.
JOVADM_API void UpdateWindowAndYield(wxWindow* window, int32_t yield);
JOVADM_API int32_t IsWindowShown(wxWindow* window);
// True for a jovCustomCtrl, a jovTabCtrl and any wxStaticText.
JOVADM_API bool IsUserItem(wxWindow* window);

// The keys that the modifier bits read from the live keyboard.
struct ADMKeyStates
{
    bool space = false;
    bool tab = false;
    bool capsLock = false;
};

// The modifier bits of a mouse state, its click count and the key states:
// buttons 0x4/0x8/0x10, Shift 0x20, Control 0x40, Alt 0x80, space 0x200,
// Tab 0x400, click count 2 0x800, Caps Lock 0x1000, click count 3 0x2000.
JOVADM_API ADMModifiers ADMModifiersFromState(const wxMouseState& state, int clickCount,
                                              const ADMKeyStates& keys);
// The same with the keys asked of the keyboard now.
JOVADM_API ADMModifiers GetModifiersFromMouseState(const wxMouseEvent& event);
