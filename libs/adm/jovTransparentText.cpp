/*
 * Paints the label itself with a transparent text background and ignores erase requests.
 */
#include "libs/adm/jovTransparentText.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(jovTransparentText, wxStaticText);

wxBEGIN_EVENT_TABLE(jovTransparentText, wxStaticText) EVT_PAINT(jovTransparentText::OnPaint)
    EVT_ERASE_BACKGROUND(jovTransparentText::OnEraseBackground) wxEND_EVENT_TABLE()

        wxPoint jovTransparentText::LabelOrigin(const wxDC& dc) const
{
    if (GetWindowStyleFlag() & wxALIGN_RIGHT) {
        const wxRect client = GetClientRect();
        const wxSize label = dc.GetTextExtent(GetLabel());
        // With a client width of 100 and a label of 40, x is 59. A label wider than the client
        // area gets a negative x and loses its beginning.
        return wxPoint(client.x + client.width - label.x - 1, 0);
    }
    return wxPoint(0, 0);
}

void jovTransparentText::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The font must be set before LabelOrigin, which measures the label with this device context.
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(GetLabel(), LabelOrigin(dc));
}

void jovTransparentText::OnEraseBackground(wxEraseEvent&)
{
    // Nothing is erased: the parent's background stays visible.
}
