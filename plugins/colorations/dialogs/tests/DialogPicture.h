#pragma once
// A dialog as it shows on the display, for the tests that read back what a window shows:
// the colour at a point or at the centre of one of its items, and the picture kept as
// "$TVRK_SCREENSHOT_DIR/<name>.png" when that variable names a folder (nothing is written
// otherwise, so a test run leaves no file behind). The pixels are read from the dialog's
// window on the display after the toolkit painted it, so what the items draw on their own
// is in the picture too.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <array>
#include <cstdlib>
#include <string>

namespace channeltest {

class DialogPicture
{
public:
    explicit DialogPicture(wxDialog* dialog) : m_dialog(dialog)
    {
        dialog->Show();
        dialog->Raise();
        dialog->Refresh();
        // A few rounds of the toolkit's loop: the widgets get their sizes and paint.
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        dialog->Update();
        gdk_display_sync(gdk_display_get_default());
        auto* widget = static_cast<GtkWidget*>(static_cast<void*>(dialog->GetHandle()));
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        const wxSize size = dialog->GetSize();
        if (window && size.x > 0 && size.y > 0)
            m_pixels = gdk_pixbuf_get_from_window(window, 0, 0, size.x, size.y);
        m_origin = dialog->GetClientAreaOrigin();
    }
    ~DialogPicture()
    {
        if (m_pixels)
            g_object_unref(m_pixels);
    }
    DialogPicture(const DialogPicture&) = delete;
    DialogPicture& operator=(const DialogPicture&) = delete;

    bool Valid() const { return m_pixels != nullptr; }
    // Red, green and blue at a point of the dialog's client area; all -1 outside it.
    std::array<int, 3> PixelAt(int x, int y) const
    {
        x += m_origin.x;
        y += m_origin.y;
        if (!m_pixels || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(m_pixels) ||
            y >= gdk_pixbuf_get_height(m_pixels))
            return {-1, -1, -1};
        const guchar* p = gdk_pixbuf_get_pixels(m_pixels) + y * gdk_pixbuf_get_rowstride(m_pixels) +
                          x * gdk_pixbuf_get_n_channels(m_pixels);
        return {p[0], p[1], p[2]};
    }
    // The same at the centre of an item.
    std::array<int, 3> CentreOf(wxControl* item) const
    {
        if (!item)
            return {-1, -1, -1};
        const wxPoint at = m_dialog->ScreenToClient(item->GetScreenPosition());
        const wxSize size = item->GetSize();
        return PixelAt(at.x + size.x / 2, at.y + size.y / 2);
    }
    void Keep(const std::string& name) const
    {
        const char* folder = std::getenv("TVRK_SCREENSHOT_DIR");
        if (m_pixels && folder && *folder)
            gdk_pixbuf_save(m_pixels, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr,
                            nullptr);
    }

private:
    wxDialog* m_dialog;
    GdkPixbuf* m_pixels = nullptr;
    wxPoint m_origin;
};

} // namespace channeltest
