#pragma once
// The colour picker's slider ramp: one component running from a start colour at the
// left to an end colour at the right, every row alike, computed in the picker's colour
// space and handed to the global colour drawer like the colour field.

#include "framework/layout/CPIDrawerGW.h"
#include "libs/geometric/CDummyBuffer.h"

#include <memory>

class CPIColorSliderSpectrumGW : public CPIDrawerGW
{
public:
    CPIColorSliderSpectrumGW();
    ~CPIColorSliderSpectrumGW() override;

    const CDummyBuffer& GetPixels() const { return *m_pixels; }

protected:
    // params: a SliderPainterParams; -50 when null, -108 when the scratch image cannot
    // be had, else 0.
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    std::unique_ptr<CDummyBuffer> m_pixels;
};
