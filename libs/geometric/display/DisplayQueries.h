#pragma once
// The screen queries of the pixel geometry, over wxWidgets: the secondary
// monitor, a drawing context for the display and the display's logical DPI.
// Without a running GUI toolkit (no wx application, no X server) they report
// no monitors, a DPI of 96 and a context on a one-pixel image, without aborting.
// A device context is a cairo_t* here.

#include "libs/geometric/GridRecords.h"

#include <cairo.h>

#include <vector>

struct MonitorBounds
{
    VRect bounds;
    bool primary;
};

// The rule of GetSecondaryMonitorBounds over a list of monitors: out zero; with
// fewer than two monitors false; else the first monitor that is not the primary
// one, its coordinates cut to 16 bits, and true (false when all are primary).
bool SelectSecondaryMonitor(const std::vector<MonitorBounds>& monitors, Rect16& out);
// The monitors the system reports (none without a GUI toolkit).
std::vector<MonitorBounds> ListMonitors();
bool GetSecondaryMonitorBounds(Rect16& out);
// A drawing context of the display's size; release it with ReleaseDisplayDC.
cairo_t* CreateDisplayDC();
void ReleaseDisplayDC(cairo_t* context);
// The mean of the display's horizontal and vertical logical pixels per inch; 96
// when it cannot be read.
double GetScreenDPI();
