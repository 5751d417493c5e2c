#pragma once
// What puts a filled block of layer pixels on screen: the layer drawer hands each block it
// reads to one of these. The preview drawer of the layout engine implements it; framework/host
// only declares it, because the drawing side lies above this layer.
//
// Display modes: 1 grey (the first plane), 3 RGB (planes 0 to 2), 4 CMYK (planes 0 to 3); 2
// (indexed) and 9 (Lab) pass the image mode on for a display that knows it. The image record
// is version 2 (8-bit samples) and valid only during the call.

#include "libs/geometric/TImageRect.h"

#include <cstdint>

class CPIPixelDisplay
{
public:
    virtual ~CPIPixelDisplay() = default;

    // Shows image at (left, top) of the destination; platformContext is the drawing context
    // (a cairo_t* here) and extra whatever the drawer's caller passed along.
    virtual void DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left, int32_t top,
                               void* platformContext, void* extra) = 0;
};
