#include "framework/cms/CurrentPort.h"

namespace {
// One per module: tvrk_cms is linked statically into each plug-in.
cairo_t* g_currentPort = nullptr;
} // namespace

cairo_t* GetCurrentPort()
{
    return g_currentPort;
}

void SetCurrentPort(cairo_t* port)
{
    g_currentPort = port;
}
