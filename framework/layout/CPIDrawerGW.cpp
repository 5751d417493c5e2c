/*
 * Keeps one off-screen image per painter and repaints it on request. Render sizes the image, opens
 * a drawer on it, clears it, fills the optional background and lets the subclass paint through
 * DrawContent; DrawToPort later copies the finished image without painting again. The free
 * functions and PainterOriginScope let a DrawContent work in the coordinates of its own rectangle.
 */
#include "framework/layout/CPIDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/utilities/Boundary.h"

CPIDrawerGW::~CPIDrawerGW()
{
    if (m_image)
        jovADMImageSuite2().Destroy(m_image);
}

int16_t CPIDrawerGW::Render(const VRect& rect, const void* params, const _t_ADMRGBColor* background)
{
    try {
        jovADMImageSuite2 images;
        jovADMDrawerSuite5 drawers;
        const int32_t width = rect.right - rect.left;
        const int32_t height = rect.bottom - rect.top;
        if (m_image && (width != m_width || height != m_height)) {
            images.Destroy(m_image);
            m_image = nullptr;
        }
        // After a failed Create the image stays null, so the old size is not compared and the next
        // Render tries again.
        if (!m_image) {
            m_image = images.Create(width, height, 0);
            if (!m_image)
                return -108;
            m_width = width;
            m_height = height;
        }
        NDrawer* drawer = images.BeginADMDrawer(m_image);
        if (!drawer)
            return -108;
        int16_t result = 0;
        try {
            // The painter's context is the current port only while the drawer lives.
            CurrentPortScope port;
            drawers.Clear(drawer);
            if (background)
                PainterFill(drawer, *background, 0, 0, height, width);
            result = DrawContent(rect, drawer, params);
        } catch (...) {
            // The port scope has already been unwound here; the drawer is closed before the
            // exception goes on to the outer handler, which answers -108. The image stays for the
            // next Render.
            images.EndADMDrawer(m_image);
            throw;
        }
        images.EndADMDrawer(m_image);
        return result;
    } catch (...) {
        tvrk::TellCurrentFailure("CPIDrawerGW::Render");
        return -108;
    }
}

int16_t CPIDrawerGW::DrawToPort(int16_t h, int16_t v, NDrawer* target)
{
    return PainterDrawImage(m_image, h, v, target);
}

int16_t PainterDrawImage(NOffscreen* image, int16_t h, int16_t v, NDrawer* target)
{
    if (!image || !target)
        return 0;
    const _t_ADMPoint at{h, v};
    jovADMDrawerSuite5().DrawADMImage(target, image, &at);
    return 0;
}

_t_ADMRect PainterADMRect(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    // The record's order is left, top, right, bottom, unlike that of the parameters.
    return _t_ADMRect{left, top, right, bottom};
}

void PainterLine(NDrawer* drawer, int32_t h0, int32_t v0, int32_t h1, int32_t v1)
{
    const _t_ADMPoint from{h0, v0}, to{h1, v1};
    jovADMDrawerSuite5().DrawLine(drawer, &from, &to, 1.0f, 0);
}

void PainterFill(NDrawer* drawer, const _t_ADMRGBColor& colour, int32_t top, int32_t left, int32_t bottom,
                 int32_t right)
{
    jovADMDrawerSuite5 drawers;
    drawers.SetRGBColor(drawer, &colour);
    const _t_ADMRect r = PainterADMRect(top, left, bottom, right);
    drawers.FillRect(drawer, &r);
}

PainterOriginScope::PainterOriginScope(NDrawer* drawer, const VRect& rect, bool clip)
    : m_drawer(drawer), m_origin{}, m_clip{}, m_clipped(clip)
{
    jovADMDrawerSuite5 drawers;
    drawers.GetOrigin(drawer, &m_origin);
    drawers.GetClipRect(drawer, &m_clip);
    // With rect.left 30 and rect.top 10 the origin becomes (-30, -10), so a point drawn at (30,
    // 10) lands on pixel (0, 0).
    const _t_ADMPoint origin{-rect.left, -rect.top};
    drawers.SetOrigin(drawer, &origin);
    if (clip) {
        const _t_ADMRect r = PainterADMRect(rect.top, rect.left, rect.bottom, rect.right);
        drawers.SetClipRect(drawer, &r);
    }
}

PainterOriginScope::~PainterOriginScope()
{
    jovADMDrawerSuite5 drawers;
    // GetOrigin answers the negated viewport origin; SetOrigin takes the viewport.
    const _t_ADMPoint origin{-m_origin.h, -m_origin.v};
    drawers.SetOrigin(m_drawer, &origin);
    // The clip was read under the old origin, so it goes back only after that origin is restored.
    if (m_clipped)
        drawers.SetClipRect(m_drawer, &m_clip);
}
