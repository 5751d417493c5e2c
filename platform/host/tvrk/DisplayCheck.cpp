#include "platform/host/tvrk/DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace tvrk::host::cli {

std::string DisplayProblem()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "set DISPLAY or run under xvfb-run";
    ::Display* display = ::XOpenDisplay(name);
    if (!display)
        return std::string("cannot open display ") + name;
    ::XCloseDisplay(display);
    return "";
}

} // namespace tvrk::host::cli
