/*
 * Forwards drawing requests to the drawer that is current when the call comes in. A swap and its
 * restore belong in pairs: there is one place for a kept drawer, so swaps do not nest.
 */
#include "framework/cms/ColorDrawing.h"

void StDrawColorPair(const uint8_t color1[4], int16_t type1, const uint8_t color2[4], int16_t type2,
                     const Rect16& rect, int32_t unused, cairo_t* context, const char* profile1,
                     const char* profile2)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawColorPair(color1, type1, color2, type2, rect, unused, context, profile1, profile2);
}

void StDrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                 const char* profile)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawColor(color, type, rect, context, profile);
}

void StDrawRGBColor(const NRGBColor& color, const Rect16& rect, cairo_t* context, const char* profile)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawRGBColor(color, rect, context, profile);
}

void StDrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row, cairo_t* context,
                     const char* profile)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawImageRect(pixels, imageMode, column, row, context, profile);
}

void StDrawColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                       const char* profile)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawColorMasked(color, type, rect, context, profile);
}

void StDrawRGBColorMasked(const NRGBColor& color, const Rect16& rect, cairo_t* context, const char* profile)
{
    if (CStDraw* d = CStDraw::GetCurrent())
        d->DrawRGBColorMasked(color, rect, context, profile);
}

void StSwapDrawer(CStDraw* drawer)
{
    // Must come before SetCurrent, which replaces the drawer being kept. With A current, swapping
    // in B and then C keeps B, and a restore no longer reaches A.
    CStDraw::SetSaved(CStDraw::GetCurrent());
    CStDraw::SetCurrent(drawer);
}

void StRestoreDrawer()
{
    CStDraw::SetCurrent(CStDraw::GetSaved());
    // A second restore without a swap between them therefore leaves no current drawer, and drawing
    // stops.
    CStDraw::SetSaved(nullptr);
}
