#pragma once
// The base of the painters: one dialog-manager image per painter, made at the
// size of the last rendered rectangle, into which Render draws on demand; the
// pane's draw callback only copies it out (DrawToPort).

#include "libs/adm/ADMRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class NDrawer;
class NOffscreen;

class CPIDrawerGW
{
public:
    CPIDrawerGW() = default;
    CPIDrawerGW(const CPIDrawerGW&) = delete;
    CPIDrawerGW& operator=(const CPIDrawerGW&) = delete;
    virtual ~CPIDrawerGW();

    // Clears the image (made anew when the size changed), fills the background when
    // given and calls DrawContent; its code, or -108 when anything fails.
    virtual int16_t Render(const VRect& rect, const void* params, const _t_ADMRGBColor* background);
    // Copies the image to (h, v) of the target; nothing before the first render.
    virtual int16_t DrawToPort(int16_t h, int16_t v, NDrawer* target);
    virtual NOffscreen* GetOffscreen() const { return m_image; }

protected:
    // Records the drawer's context as the current port first.
    virtual int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) = 0;

    NOffscreen* m_image = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Helpers of the painters: the core rectangle in the dialog manager's order, and
// the origin and clip of a drawer kept for the life of a scope.
_t_ADMRect PainterADMRect(int32_t top, int32_t left, int32_t bottom, int32_t right);
void PainterLine(NDrawer* drawer, int32_t h0, int32_t v0, int32_t h1, int32_t v1);
void PainterFill(NDrawer* drawer, const _t_ADMRGBColor& colour, int32_t top, int32_t left, int32_t bottom,
                 int32_t right);
// Copies an image to (h, v) of the target; nothing without an image or target. 0.
int16_t PainterDrawImage(NOffscreen* image, int16_t h, int16_t v, NDrawer* target);

class PainterOriginScope
{
public:
    // Sets the origin so that (left, top) of rect lands on the first pixel; with clip,
    // clips to rect as well.
    PainterOriginScope(NDrawer* drawer, const VRect& rect, bool clip);
    PainterOriginScope(const PainterOriginScope&) = delete;
    PainterOriginScope& operator=(const PainterOriginScope&) = delete;
    ~PainterOriginScope();

private:
    NDrawer* m_drawer;
    _t_ADMPoint m_origin;
    _t_ADMRect m_clip;
    bool m_clipped;
};
