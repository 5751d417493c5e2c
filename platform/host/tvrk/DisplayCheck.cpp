#include "platform/host/tvrk/DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace tvrk::host::cli {

std::string DisplayProblem()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "set DISPLAY or run under xvfb-run";
    // A display that answered stays open for the rest of the process: a server started to
    // end with its last client (Xvfb -terminate, as test runners start it) would otherwise
    // be gone before the toolkit connects.
    static std::mutex lock;
    static auto* opened = new std::map<std::string, ::Display*>;
    std::lock_guard<std::mutex> hold(lock);
    if (opened->count(name))
        return "";
    ::Display* display = ::XOpenDisplay(name);
    if (!display)
        return std::string("cannot open display ") + name;
    opened->emplace(name, display);
    return "";
}

} // namespace tvrk::host::cli
