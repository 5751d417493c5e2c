/*
 * Answers questions about the screens through wxWidgets and falls back to fixed answers when no wx
 * application runs. The monitor list is gathered apart from the rule that picks the secondary one,
 * so the rule can be tested on made-up lists. The drawing context is an in-memory cairo image with
 * the size of display 0, so drawing on it does not reach the screen.
 */
#include "libs/geometric/display/DisplayQueries.h"

#include <wx/app.h>
#include <wx/display.h>

namespace {
// The toolkit's displays can be asked only while a wx application runs.
bool ToolkitRunning()
{
    return wxTheApp != nullptr;
}
} // namespace

bool SelectSecondaryMonitor(const std::vector<MonitorBounds>& monitors, Rect16& out)
{
    out = {0, 0, 0, 0};
    if (monitors.size() < 2)
        return false;
    for (const MonitorBounds& monitor : monitors) {
        if (monitor.primary)
            continue;
        out = {static_cast<int16_t>(monitor.bounds.top), static_cast<int16_t>(monitor.bounds.left),
               static_cast<int16_t>(monitor.bounds.bottom), static_cast<int16_t>(monitor.bounds.right)};
        return true;
    }
    return false;
}

std::vector<MonitorBounds> ListMonitors()
{
    std::vector<MonitorBounds> monitors;
    if (!ToolkitRunning())
        return monitors;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const wxDisplay display(i);
        const wxRect r = display.GetGeometry();
        // wxRect's bottom and right are the last pixels inside, while these bounds end one past
        // them: a screen 1080 high at 0 has GetBottom() 1079 and is stored as 1080.
        monitors.push_back(
            {{r.GetTop(), r.GetLeft(), r.GetBottom() + 1, r.GetRight() + 1}, display.IsPrimary()});
    }
    return monitors;
}

bool GetSecondaryMonitorBounds(Rect16& out)
{
    return SelectSecondaryMonitor(ListMonitors(), out);
}

cairo_t* CreateDisplayDC()
{
    int width = 1;
    int height = 1;
    if (ToolkitRunning() && wxDisplay::GetCount() > 0) {
        const wxRect r = wxDisplay(0u).GetGeometry();
        // An empty geometry still gives a one-pixel image.
        width = r.GetWidth() > 0 ? r.GetWidth() : 1;
        height = r.GetHeight() > 0 ? r.GetHeight() : 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface); // the context keeps its own reference
    return context;
}

void ReleaseDisplayDC(cairo_t* context)
{
    if (context)
        cairo_destroy(context);
}

double GetScreenDPI()
{
    if (!ToolkitRunning() || wxDisplay::GetCount() == 0)
        return 96;
    const wxSize ppi = wxDisplay(0u).GetPPI();
    const double dpi = (ppi.GetWidth() + ppi.GetHeight()) / 2.0;
    return dpi > 0 ? dpi : 96;
}
