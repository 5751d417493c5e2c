// The snapshot of a drag: GTK draws a realized widget tree into any cairo context,
// so the dialog renders itself into an image surface of its client size.
#include "framework/panes/DragAndDropADMPane.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>

cairo_surface_t* CaptureWindowBitmap(wxDialog* window)
{
    if (!window || !window->IsShownOnScreen())
        return nullptr;
    auto* widget = static_cast<GtkWidget*>(static_cast<void*>(window->GetHandle()));
    if (!widget || !gtk_widget_get_realized(widget))
        return nullptr;
    // Sizes changed since the last frame are laid out first: GTK draws only an
    // allocated tree.
    gtk_container_check_resize(GTK_CONTAINER(widget));
    const wxSize size = window->GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.GetWidth(), size.GetHeight());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    const wxPoint origin = window->GetClientAreaOrigin();
    cairo_translate(cr, -origin.x, -origin.y);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
