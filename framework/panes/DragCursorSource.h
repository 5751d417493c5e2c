#pragma once
// Where a drag reads the pointer and the window state from while the button is
// held: the cursor on the screen, a window's client origin on the screen, the
// active window and a window's parent. The default asks the toolkit; tests put a
// scripted source in its place to run whole drags without a pointer.

#include <wx/gdicmn.h>

class wxWindow;

class DragCursorSource
{
public:
    virtual ~DragCursorSource();
    virtual wxPoint GetCursorPosition();
    virtual wxPoint ClientToScreen(wxWindow* window, const wxPoint& point);
    virtual wxWindow* GetActiveWindow();
    virtual wxWindow* GetParent(wxWindow* window);
};

// The source in use; never null.
DragCursorSource* GetDragCursorSource();
// Not owned; null puts the toolkit's source back.
void SetDragCursorSource(DragCursorSource* source);
