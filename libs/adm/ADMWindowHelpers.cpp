/*
 * Thin helpers that carry window geometry, visibility and input state between the toolkit and the
 * dialog manager's own records. Most take a window, test it for null and make a few toolkit calls;
 * the rect getters leave the output as it was when there is no window. The modifier functions form
 * a pair: GetModifiersFromMouseState samples the keyboard and passes it to ADMModifiersFromState,
 * which depends on its arguments alone.
 */
#include "libs/adm/ADMWindowHelpers.h"

#include "libs/adm/ADMConversions.h"
#include "libs/adm/jovCustomCtrl.h"
#include "libs/adm/jovTabCtrl.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/mousestate.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/window.h>

void GetWindowBoundsRect(wxWindow* window, _t_ADMRect& out)
{
    if (window)
        out = WxRectToADMRect(window->GetRect());
}

void GetClientLocalRect(wxWindow* window, _t_ADMRect& out)
{
    if (!window)
        return;
    // The client size leaves out borders and other decorations, unlike the whole size used by
    // GetWindowLocalRect.
    const wxSize size = window->GetClientSize();
    out = _t_ADMRect{0, 0, size.x, size.y};
}

void GetWindowLocalRect(wxWindow* window, _t_ADMRect& out)
{
    if (!window)
        return;
    const wxSize size = window->GetSize();
    out = _t_ADMRect{0, 0, size.x, size.y};
}

void ClientToScreenRect(wxWindow* window, _t_ADMRect& rect)
{
    if (!window)
        return;
    const wxPoint topLeft = window->ClientToScreen(wxPoint(rect.left, rect.top));
    const wxPoint bottomRight = window->ClientToScreen(wxPoint(rect.right, rect.bottom));
    rect = _t_ADMRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void ScreenToClientRect(wxWindow* window, _t_ADMRect& rect)
{
    if (!window)
        return;
    const wxPoint topLeft = window->ScreenToClient(wxPoint(rect.left, rect.top));
    const wxPoint bottomRight = window->ScreenToClient(wxPoint(rect.right, rect.bottom));
    rect = _t_ADMRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Left 10 and right 20 repaint 11 columns, one more than the exclusive right edge of _t_ADMRect
// would mean elsewhere.
void InvalidateWindowRect(wxWindow* window, const _t_ADMRect& rect)
{
    if (!window)
        return;
    // The two-corner rectangle includes both corners.
    window->RefreshRect(wxRect(wxPoint(rect.left, rect.top), wxPoint(rect.right, rect.bottom)), true);
}

void SetWindowBoundsRect(wxWindow* window, const _t_ADMRect& rect)
{
    if (window)
        window->SetSize(ADMRectToWxRect(rect));
}

void SetWindowPosition(wxWindow* window, int32_t h, int32_t v)
{
    // -1 is a place like any other (the toolkit's Move reads it as "unchanged").
    if (window) {
        // SetSize takes place and size together, so the current size is read and handed back
        // unchanged.
        const wxSize size = window->GetSize();
        window->SetSize(h, v, size.GetWidth(), size.GetHeight(), wxSIZE_ALLOW_MINUS_ONE);
    }
}

void ResizeWindow(wxWindow* window, int32_t width, int32_t height)
{
    if (!window)
        return;
    const wxPoint position = window->GetPosition();
    // wxSIZE_FORCE asks for a resize even when the size is already the same; without it such a
    // call could do nothing.
    window->SetSize(position.x, position.y, width, height, wxSIZE_FORCE);
}

void GetBestSizeAsPoint(wxWindow* window, _t_ADMPoint& out)
{
    if (!window)
        return;
    // The best size is what the toolkit computes for the window; asking for it does not resize
    // anything.
    const wxSize size = window->GetBestSize();
    out = _t_ADMPoint{size.x, size.y};
}

void ShowWindowAndRefresh(wxWindow* window, int32_t show)
{
    if (!window)
        return;
    window->Show(show != 0);
    // Runs whether or not the visibility changed, so a repeated call still requests a repaint.
    window->Refresh(true);
}

void EnableWindowAndRefresh(wxWindow* window, int32_t enable)
{
    if (!window)
        return;
    window->Enable(enable != 0);
    window->Refresh(true);
}

void UpdateWindowAndYield(wxWindow* window, int32_t yield)
{
    if (!window)
        return;
    // Paints pending areas before any events are run. Only the low byte of the flag counts
    // afterwards: 0x100 repaints without yielding.
    window->Update();
    // Pending events run once; no window is disabled for it, and a yield
    // already in progress is not entered again.
    if ((yield & 0xFF) != 0 && wxTheApp)
        wxTheApp->Yield(true);
}

int32_t IsWindowShown(wxWindow* window)
{
    // Asks about the window's own flag, not its parents': a shown child of a hidden dialog still
    // gives 1.
    return window && window->IsShown() ? 1 : 0;
}

bool IsUserItem(wxWindow* window)
{
    // The casts also match derived classes, and a null window fails all three and gives false.
    return dynamic_cast<jovCustomCtrl*>(window) || dynamic_cast<jovTabCtrl*>(window) ||
           dynamic_cast<wxStaticText*>(window);
}

// A double click with the left button and Shift gives 0x4 + 0x20 + 0x800 = 0x824.
ADMModifiers ADMModifiersFromState(const wxMouseState& state, int clickCount, const ADMKeyStates& keys)
{
    uint32_t bits = 0;
    if (state.LeftIsDown())
        bits |= 0x4;
    if (state.MiddleIsDown())
        bits |= 0x8;
    if (state.RightIsDown())
        bits |= 0x10;
    if (state.ShiftDown())
        bits |= 0x20;
    if (state.ControlDown())
        bits |= 0x40;
    if (state.AltDown())
        bits |= 0x80;
    if (keys.space)
        bits |= 0x200;
    if (keys.tab)
        bits |= 0x400;
    if (keys.capsLock)
        bits |= 0x1000;
    // The two click bits exclude each other, and any other count, such as 1, sets neither.
    if (clickCount == 2)
        bits |= 0x800;
    else if (clickCount == 3)
        bits |= 0x2000;
    return static_cast<ADMModifiers>(bits);
}

ADMModifiers GetModifiersFromMouseState(const wxMouseEvent& event)
{
    ADMKeyStates keys;
    // These keys are read at call time, not when the event arose, while buttons, Shift, Control
    // and Alt come from the event. For Caps Lock the toolkit tells whether the lock is on, not
    // whether the key is held.
    keys.space = wxGetKeyState(WXK_SPACE);
    keys.tab = wxGetKeyState(WXK_TAB);
    keys.capsLock = wxGetKeyState(WXK_CAPITAL);
    return ADMModifiersFromState(event, event.GetClickCount(), keys);
}
