/*
 * Holds the current and the saved drawer and gives the drawing methods empty bodies, so a derived
 * drawer overrides just what it can paint. Neither pointer is owned: setting one does not delete
 * the drawer it replaces.
 */
#include "framework/cms/CStDraw.h"

namespace {

CStDraw* g_current = nullptr;
CStDraw* g_saved = nullptr;

} // namespace

CStDraw::CStDraw(bool makeCurrent)
{
    if (makeCurrent)
        g_current = this;
}

CStDraw::~CStDraw()
{
    // Both pointers are tested because one drawer can be current and saved at the same time.
    if (g_current == this)
        g_current = nullptr;
    if (g_saved == this)
        g_saved = nullptr;
}

uint32_t CStDraw::GetDrawerType() const
{
    return FourCC("dStd");
}

void CStDraw::DrawColorPair(const uint8_t*, int16_t, const uint8_t*, int16_t, const Rect16&, int32_t,
                            cairo_t*, const char*, const char*)
{
}

void CStDraw::DrawColor(const uint8_t*, int16_t, const Rect16&, cairo_t*, const char*) {}

void CStDraw::DrawRGBColor(const NRGBColor&, const Rect16&, cairo_t*, const char*) {}

void CStDraw::DrawImageRect(TImageRect*, int16_t, int32_t, int32_t, cairo_t*, const char*) {}

void CStDraw::DrawColorMasked(const uint8_t*, int16_t, const Rect16&, cairo_t*, const char*) {}

void CStDraw::DrawRGBColorMasked(const NRGBColor&, const Rect16&, cairo_t*, const char*) {}

CStDraw* CStDraw::GetCurrent()
{
    return g_current;
}

void CStDraw::SetCurrent(CStDraw* drawer)
{
    g_current = drawer;
}

CStDraw* CStDraw::GetSaved()
{
    return g_saved;
}

void CStDraw::SetSaved(CStDraw* drawer)
{
    g_saved = drawer;
}
