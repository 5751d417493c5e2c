#pragma once
// The colour picker's two-dimensional colour field: one channel fixed, one running
// across and one down, computed pixel by pixel in the picker's colour space and handed
// to the global colour drawer, which brings them from the picker's profile to the
// display. The scratch image is kept between renders and only grows.

#include "framework/layout/CPIDrawerGW.h"
#include "libs/geometric/CDummyBuffer.h"

#include <memory>

typedef struct _cairo cairo_t;

class CPIColorSpectrumGW : public CPIDrawerGW
{
public:
    CPIColorSpectrumGW();
    ~CPIColorSpectrumGW() override;

    // The scratch image, for callers that look at what was drawn.
    const CDummyBuffer& GetPixels() const { return *m_pixels; }

protected:
    // params: a SpectrumPainterParams. -50 when no channel is fixed (nothing drawn),
    // -108 when the scratch image cannot be had; else 0, whatever the drawer did.
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    std::unique_ptr<CDummyBuffer> m_pixels;
};

// What the two spectrum painters share once their pixels are computed: HSB pixels
// (mode 1) become RGB with the fourth byte 255, and the width x height image of four
// bytes a pixel goes to the global drawer on the context in the display mode of the
// colour space (RGB and HSB 3, CMYK 4, Lab 9, any other mode as it is).
void DrawSpectrumPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t mode, const char* profile,
                        cairo_t* context);
// A colour between start (step 0) and end (step n - 1); a one-step run is its start.
void SpectrumStep(const uint8_t start[4], const uint8_t end[4], int32_t step, int32_t n, uint8_t out[4]);
// The profile of a spectrum record: empty when the name fills the record unterminated.
const char* SpectrumProfile(const char* name);
