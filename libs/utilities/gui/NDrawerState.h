#pragma once
// The records of the drawing surface: the drawer's rectangle and point (in the
// framework's order), its font metrics, the native bitmap type, and the
// drawing state that a drawer carries.

#include "libs/utilities/NRGBColor.h"

#include <cairo.h>
#include <cstdint>

// A rectangle in the framework's order: top, left, bottom, right; bottom and
// right exclusive.
struct NDrawerRect
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    friend bool operator==(const NDrawerRect&, const NDrawerRect&) = default;
};

// A point in the framework's order: vertical, then horizontal.
struct NDrawerPoint
{
    int32_t v = 0;
    int32_t h = 0;
    friend bool operator==(const NDrawerPoint&, const NDrawerPoint&) = default;
};

// Metrics of the drawer's current font, in device units.
struct NDrawerFontMetrics
{
    double height = 0; // ascent + descent
    double ascent = 0;
    double descent = 0;
    double externalLeading = 0; // recommended extra space between lines
    double maxCharWidth = 0;    // advance of the widest character
    double baseline = 0;        // the ascent again
};

// The native bitmap handed between the drawer, the dialog manager and the
// panes: a cairo ARGB32 image surface (blue, green, red, alpha in memory),
// premultiplied as cairo keeps every image surface. The caller owns it.
using NNativeBitmap = cairo_surface_t*;

// The state of a drawer. Rectangles here are left, top, right, bottom.
struct NDrawerState
{
    cairo_t* deviceContext = nullptr;
    int32_t bounds[4] = {0, 0, 0, 0};
    int32_t clip[4] = {0, 0, 0, 0}; // as last set, not offset by the origin
    NRGBColor foreColor{0xFF00, 0xFF00, 0xFF00};
    char fontName[256] = "Arial";
    int32_t fontStyle = 0; // 0 plain, 1 bold, 2 italic, 4 underline
    int32_t fontSize = 12; // device units
    int32_t originH = 0;
    int32_t originV = 0;
    float transform[6] = {1, 0, 0, 1, 0, 0}; // m11, m12, m21, m22, dx, dy

    // Defaults for a surface of the given size on the given context.
    static NDrawerState ForSurface(cairo_t* context, int32_t width, int32_t height);
};
