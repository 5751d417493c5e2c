#pragma once
// The drawer every plug-in builds at start-up on the host's display procedure: colours and
// image rectangles are converted to RGB in the monitor's profile through the current
// colour converter (ColorConversion.h) and handed to the host by CPSDraw.
//
// - A colour or rectangle without a profile name is displayed in its own type, unconverted,
//   with options 0; a Lab one stays Lab (the host shows Lab itself), options 0.
// - Any other is converted from its type and profile to RGB in the monitor profile,
//   relative colorimetric with black-point compensation, no proofing, every other flag
//   from the colour settings; it is then displayed as RGB with options 3. A refused
//   conversion leaves it in its own type with options 0.
// - The monitor profile name is the description of jovCMM's monitor profile, cut to 255
//   bytes at a UTF-8 character boundary, or "Generic sRGB Profile" when there is none
//   (on Linux there is one only when $TVRK_MONITOR_PROFILE names it).
// - The two options are kept and answered only; no drawing reads them.

#include "framework/cms/CPSDraw.h"

#include <string>

struct NDrawerPoint;

class CPSCMMDraw : public CPSDraw
{
public:
    static constexpr uint32_t kMonitorOptions = 3;

    CPSCMMDraw(DisplayPixelsProc display, CMemoryController* controller, cairo_t* defaultContext,
               bool makeCurrent);
    ~CPSCMMDraw() override;

    uint32_t GetDrawerType() const override; // 'dCmm'

    // 1. Profile names longer than 256 bytes count as empty. 2. With at least one name:
    //    a Lab colour among the two turns the other to Lab (its profile to the Lab working
    //    profile) and both names are dropped; otherwise one name alone converts both colours
    //    to the monitor profile (the nameless one from its type's working profile) and the
    //    names are dropped; two names convert nothing yet. Without names, colours of
    //    different types are both converted to the monitor profile. Any refused
    //    conversion here draws nothing. 3. Each colour then goes to the monitor as in
    //    DrawColor; colour 2's options and colour 1's type are displayed.
    void DrawColorPair(const uint8_t color1[4], int16_t type1, const uint8_t color2[4], int16_t type2,
                       const Rect16& rect, int32_t unused, cairo_t* context, const char* profile1,
                       const char* profile2) override;
    void DrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                   const char* profile) override;
    // DrawColor of (red, green, blue high bytes, 255) as RGB.
    void DrawRGBColor(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                      const char* profile) override;
    // Converts the rectangle's pixels in place, then displays them.
    void DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row, cairo_t* context,
                       const char* profile) override;
    void DrawColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                         const char* profile) override;
    void DrawRGBColorMasked(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                            const char* profile) override;

    // The colour (in place) and its type to the monitor profile; the options to display
    // with: 3 converted, 0 left as it was.
    virtual uint32_t ColorToMonitor(uint8_t color[4], int16_t* type, const char* profile);
    // The rectangle's pixels (in place) and its image mode to the monitor profile; 3 or 0.
    virtual uint32_t ImageRectToMonitor(TImageRect& pixels, int16_t* imageMode, const char* profile);
    virtual int16_t ColorTypeToImageMode(int16_t type) const;
    virtual int16_t ImageModeToColorType(int16_t mode) const;
    virtual bool GetFirstOption() const;
    virtual void SetFirstOption(bool on);
    // Fills the polygon with the colour and outlines it with a one-pixel line (even-odd
    // rule, no antialiasing) on the cairo context, whose state is left as it was.
    virtual void FillPolygon(const NDrawerPoint* points, int32_t count, const NRGBColor& color,
                             cairo_t* context);
    virtual bool GetSecondOption() const;
    virtual void SetSecondOption(bool on);

    const std::string& GetMonitorProfileName() const { return m_monitorProfile; }

private:
    using DisplayFunction = void (CPSDraw::*)(const uint8_t color[4], int16_t type, const Rect16& rect,
                                              uint32_t options, cairo_t* context);
    // A copy of the colour to the monitor, then to display (plain or masked) with the
    // options the conversion gave; nothing for a null colour.
    void DrawOnMonitor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                       const char* profile, DisplayFunction display);

    bool m_firstOption = false;
    bool m_secondOption = false;
    std::string m_monitorProfile;
};
