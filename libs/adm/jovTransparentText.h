// A static text without a background: it draws only its label, so the parent's
// background shows through. It starts empty; the item suite gives it its text.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/stattext.h>

class wxDC;

class JOVADM_API jovTransparentText : public wxStaticText
{
public:
    jovTransparentText() = default;

    // Where the label is drawn: (0, 0), or with the right-alignment style so
    // that the text ends one pixel before the right edge of the client area.
    wxPoint LabelOrigin(const wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(jovTransparentText);
    wxDECLARE_EVENT_TABLE();
};
