#pragma once
// The drawer over the host's display procedure: swatches and image rectangles become a
// pixel map (version 2, four bytes a pixel in the colour's own order: row bytes width x 4,
// column bytes 4, plane bytes 1) that the host paints at the swatch's top-left corner on
// the given cairo context, or on the drawer's default context when none is given. It
// converts nothing (CPSCMMDraw does); its Draw... operations are the base's.
//
// Swatch pixels live in one scratch buffer that only grows, so a masked swatch of a size
// drawn before still shows the earlier pixels outside its mask. An empty or inverted
// swatch (bottom <= top or right <= left) draws nothing; its size is computed in 64 bits.
// A colour type without a host image mode (XYZ, anything above 6) is not displayed.
//
// The swatch mask of a w x h swatch: the byte of pixel (x, y), counted from the swatch's
// top-left corner, is cleared when
//     (x + 1)(h + 1) + (y + 1)(w + 1) > (w + 1)(h + 1)
// and 255 otherwise: the lower-right half is cut off by the line through (-1, h) and
// (w, -1). For a square of side n that clears x + y >= n, so the diagonal pixels
// x + y = n - 1 belong to the upper-left (set) half. The mask is rebuilt only when the
// size changes.

#include "framework/cms/CStDraw.h"
#include "libs/geometric/CDummyBuffer.h"
#include "platform/psapi/PSRecords.h"

class CMemoryController;

class CPSDraw : public CStDraw
{
public:
    // The data controller is kept for the caller and not used: the buffers allocate
    // themselves.
    CPSDraw(DisplayPixelsProc display, CMemoryController* controller, cairo_t* defaultContext,
            bool makeCurrent);
    ~CPSDraw() override;

    uint32_t GetDrawerType() const override; // 'dPSh'

    // Pixels whose mask byte is set take colour 1, the others colour 2.
    virtual void DisplayColorPair(const uint8_t color1[4], const uint8_t color2[4], int16_t type,
                                  const Rect16& rect, int32_t unused, uint32_t options, cairo_t* context);
    virtual void DisplayColor(const uint8_t color[4], int16_t type, const Rect16& rect, uint32_t options,
                              cairo_t* context);
    // The rectangle's own bounds, steps, base address and mask (when it has one), drawn at
    // (row, column).
    virtual void DisplayImageRect(const TImageRect& pixels, int16_t imageMode, int32_t column, int32_t row,
                                  uint32_t options, cairo_t* context);
    // Only the pixels whose mask byte is set take the colour.
    virtual void DisplayColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect,
                                    uint32_t options, cairo_t* context);
    // The mask for the rectangle's size (see above); false when the rectangle is empty or
    // the mask cannot be had.
    virtual bool BuildSwatchMask(const Rect16& rect);

    // The host image mode of a colour type: RGB 3, HSB 6, CMYK 4, Lab 9, Gray 1, HSL 5;
    // -1 for XYZ and anything else. ColorTypeOfImageMode is its inverse (-1 elsewhere).
    static int16_t ImageModeOfColorType(int16_t type);
    static int16_t ColorTypeOfImageMode(int16_t mode);

    DisplayPixelsProc GetDisplayProc() const { return m_display; }
    CMemoryController* GetController() const { return m_controller; }
    cairo_t* GetDefaultContext() const { return m_defaultContext; }

protected:
    CDummyBuffer& PixelBuffer() { return m_pixels; }
    CDummyBuffer& MaskBuffer() { return m_mask; }

private:
    enum class Fill { kAll, kPair, kMasked };
    void DisplaySwatch(Fill fill, const uint8_t color1[4], const uint8_t color2[4], int16_t type,
                       const Rect16& rect, uint32_t options, cairo_t* context);
    void Display(const PSPixelMap& map, int32_t row, int32_t column, cairo_t* context) const;

    DisplayPixelsProc m_display;
    CMemoryController* m_controller;
    cairo_t* m_defaultContext;
    CDummyBuffer m_pixels;
    CDummyBuffer m_mask;
    int32_t m_maskHeight = 0;
    int32_t m_maskWidth = 0;
};
