#pragma once
// NDrawer: the drawing surface of the painters and the dialog manager. A small
// state object over a cairo context (the "device context"): lines,
// rectangles, ovals, polygons, bitmaps, offscreens and UTF-8 text in one fore
// colour and one font, with a clip rectangle, an origin and a 2-D transform.
//
// Rectangles are (top, left, bottom, right) and points (v, h). Shapes and
// text are drawn in device coordinates shifted by the origin; only the
// offscreen drawing follows the transform. Shapes are drawn without
// antialiasing, so a pixel is either painted in the fore colour or left alone.
//
// A drawer on an offscreen is made by NOffscreen::GetDrawer. A drawer on any
// other cairo context (a window's paint context) is made directly; it saves
// the context's state when made and restores it when destroyed.

#include "libs/utilities/gui/NDrawerState.h"

#include <cstdint>

class NOffscreen;

class NDrawer
{
public:
    // A drawer on a window's context with the default state; bounds and clip
    // (0, 0, width, height).
    NDrawer(cairo_t* deviceContext, int16_t width, int16_t height);
    // A drawer on an offscreen with a prepared state (NOffscreen::GetDrawer).
    NDrawer(NOffscreen* offscreen, const NDrawerState& state);
    virtual ~NDrawer();
    NDrawer(const NDrawer&) = delete;
    NDrawer& operator=(const NDrawer&) = delete;

    // Offscreen drawer: every pixel byte set to 0. Window drawer: the clip
    // area painted white.
    void Erase();
    // Fills the rect with the background colour (white).
    void EraseRect(const NDrawerRect& rect);
    // A one-pixel line in the fore colour; the last point is not drawn. The
    // width is not used.
    void DrawLine(const NDrawerPoint& from, const NDrawerPoint& to, int32_t width);
    // One-pixel outlines: the right and bottom edges lie one pixel inside.
    void FrameRect(const NDrawerRect& rect);
    void FrameOval(const NDrawerRect& rect);
    void PaintRect(const NDrawerRect& rect);
    void PaintOval(const NDrawerRect& rect);
    // Fills and outlines the polygon through the points (even-odd rule).
    void FillPolygon(const NDrawerPoint* points, int32_t count);
    // Does nothing.
    void FramePolygon(const NDrawerPoint* points, int32_t count);

    // The whole bitmap blended over the surface (per-pixel alpha).
    void DrawBitmap(NNativeBitmap bitmap, const NDrawerPoint& at);
    void DrawBitmapInRect(NNativeBitmap bitmap, const NDrawerRect& rect);
    // The offscreen through the transform, nearest neighbour, blended over
    // the surface by its alpha.
    void DrawOffscreen(NOffscreen* source, const NDrawerPoint& at);
    void DrawOffscreenInRect(NOffscreen* source, const NDrawerRect& rect);

    // UTF-8 text with its first character cell's top-left corner at the point
    // (taken as 16-bit values); transparent background.
    void DrawString(const char* text, const NDrawerPoint& at);
    // UTF-8 text wrapped at words inside the rect; justification 0 and -2
    // left, 1 centred, -1 right (others left).
    void DrawStringInRect(const char* text, const NDrawerRect& rect, int32_t justification);
    // The width of the text as DrawString draws it.
    int16_t GetStringWidth(const char* text);
    void GetFontMetrics(NDrawerFontMetrics& metrics);

    // The name is copied (at most 255 bytes); style 0 plain, 1 bold, 2 italic,
    // 4 underline.
    void SetFont(const char* name, int32_t style);
    // fontSize = size x m22 + 0.5, truncated: the size follows the vertical scale.
    void SetFontSize(int32_t size);
    // Does nothing.
    void SetFontSizeStyle(int32_t size, int32_t style);
    void SetForeColor(const NRGBColor& color);
    void GetForeColor(NRGBColor& color) const;

    // Clips to (left + originH, top + originV, right + originH, bottom +
    // originV) in device coordinates; the rect itself is stored.
    void SetClipRect(const NDrawerRect& rect);
    void GetClipRect(NDrawerRect& rect) const;
    // (0, 0, height, width).
    void GetBounds(NDrawerRect& rect) const;
    // Moves the context's viewport origin to (h, v).
    void SetOrigin(const NDrawerPoint& origin);
    // The negated viewport origin.
    void GetOrigin(NDrawerPoint& origin) const;

    // m11, m12, m21, m22, dx, dy.
    void SetTransform(const float matrix[6]);
    void GetTransform(float matrix[6]) const;
    // Stored origin (0, 0) and the identity; the viewport is not moved.
    void ResetTransform();
    void SetScale(double sx, double sy);

    cairo_t* GetHDC() const { return m_state.deviceContext; }
    uint32_t* GetFlagsPtr() const { return m_flags; }
    void SetFlagsPtr(uint32_t* flags) { m_flags = flags; }

    NOffscreen* GetOffscreen() const { return m_offscreen; }
    const NDrawerState& GetState() const { return m_state; }

private:
    struct DeviceBox
    {
        int32_t left, top, right, bottom;
    };
    void Init();
    void ApplyViewport();
    void SetSourceForeColor() const;
    DeviceBox DeviceClip() const;
    void DrawOffscreenMapped(NOffscreen* source, double x0, double y0, double x1, double y1);
    void DrawSurfaceThroughCairo(cairo_surface_t* premultiplied, int32_t width, int32_t height,
                                 const cairo_matrix_t& toDevice);

    NOffscreen* m_offscreen = nullptr;
    NDrawerState m_state;
    uint32_t* m_flags = nullptr;
    cairo_matrix_t m_baseMatrix{};
    int32_t m_viewportH = 0;
    int32_t m_viewportV = 0;
    bool m_hasClip = false;
    DeviceBox m_deviceClip{0, 0, 0, 0};
};
