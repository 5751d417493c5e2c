#pragma once
// The drawer interface: list rows, colour chips and painters draw a colour of any colour
// type and profile, or an image rectangle, through the current drawer without knowing how
// the screen is reached. This base draws nothing; CPSCMMDraw is the drawer plug-ins build.
//
// One drawer is current per plug-in module (modules are loaded RTLD_LOCAL, so each keeps
// its own current and saved drawer); the St... functions of ColorDrawing.h forward to it.
// Destroying the current or the saved drawer forgets it.
//
// Colours are four bytes of a framework colour type (ColorType.h); 16-bit RGB colours
// (NRGBColor) are drawn by the high byte of each component. Swatch rectangles are 16-bit
// (top, left, bottom, right; bottom and right exclusive). The platform context is the
// cairo context the host's display procedure paints into; null takes the drawer's own.

#include "libs/geometric/GridRecords.h"
#include "libs/utilities/NRGBColor.h"

#include <cstdint>

struct TImageRect;
typedef struct _cairo cairo_t;

class CStDraw
{
public:
    // With makeCurrent set the new drawer becomes the current one.
    explicit CStDraw(bool makeCurrent);
    virtual ~CStDraw();
    CStDraw(const CStDraw&) = delete;
    CStDraw& operator=(const CStDraw&) = delete;

    // A four-character code, first character in the most significant byte: 'dStd' here.
    virtual uint32_t GetDrawerType() const;
    // A swatch split along its diagonal from the bottom-left to the top-right corner:
    // colour 1 above, colour 2 below. `unused` is accepted for callers and not read.
    virtual void DrawColorPair(const uint8_t color1[4], int16_t type1, const uint8_t color2[4], int16_t type2,
                               const Rect16& rect, int32_t unused, cairo_t* context, const char* profile1,
                               const char* profile2);
    virtual void DrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                           const char* profile);
    virtual void DrawRGBColor(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                              const char* profile);
    // The rectangle's pixels (of the host image mode given) drawn at (row, column).
    virtual void DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row,
                               cairo_t* context, const char* profile);
    // The colour over the upper-left half of the swatch only (the half DrawColorPair gives
    // colour 1); the other half shows what the drawer's pixel buffer held.
    virtual void DrawColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                                 const char* profile);
    virtual void DrawRGBColorMasked(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                                    const char* profile);

    // The current drawer, or null.
    static CStDraw* GetCurrent();
    static void SetCurrent(CStDraw* drawer);
    // The drawer StSwapDrawer put aside, or null.
    static CStDraw* GetSaved();
    static void SetSaved(CStDraw* drawer);
};
