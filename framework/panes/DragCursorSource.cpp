/*
 * Answers the drag code's questions about pointer and windows from wxWidgets, unless a replacement
 * is installed, which GetDragCursorSource then returns instead.
 */
#include "framework/panes/DragCursorSource.h"

#include <wx/utils.h>
#include <wx/window.h>

namespace {

DragCursorSource* sSource = nullptr;

} // namespace

DragCursorSource::~DragCursorSource() = default;

wxPoint DragCursorSource::GetCursorPosition()
{
    return wxGetMousePosition();
}

wxPoint DragCursorSource::ClientToScreen(wxWindow* window, const wxPoint& point)
{
    // Without a window the point comes back unchanged.
    return window ? window->ClientToScreen(point) : point;
}

wxWindow* DragCursorSource::GetActiveWindow()
{
    return wxGetActiveWindow();
}

wxWindow* DragCursorSource::GetParent(wxWindow* window)
{
    return window ? window->GetParent() : nullptr;
}

DragCursorSource* GetDragCursorSource()
{
    // Built on the first call and reused, so putting null back needs no new object.
    static DragCursorSource toolkit;
    return sSource ? sSource : &toolkit;
}

void SetDragCursorSource(DragCursorSource* source)
{
    sSource = source;
}
