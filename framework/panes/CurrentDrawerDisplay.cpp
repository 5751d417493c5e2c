#include "framework/panes/CurrentDrawerDisplay.h"

#include "framework/cms/ColorDrawing.h"

#include <cairo.h>

CurrentDrawerDisplay& CurrentDrawerDisplay::Shared()
{
    static CurrentDrawerDisplay display;
    return display;
}

void CurrentDrawerDisplay::DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left,
                                         int32_t top, void* platformContext, void*)
{
    // The drawer takes the block as its own record type but only reads it.
    StDrawImageRect(const_cast<TImageRect*>(&image), int16_t(displayMode), left, top,
                    static_cast<cairo_t*>(platformContext), nullptr);
}
