/*
 * Computes one row of colours from the start to the end colour, copies it to the rows below and
 * hands the image to DrawSpectrumPixels, which the two-dimensional field uses as well. The scratch
 * buffer belongs to the object and is reused by later renders.
 */
#include "framework/layout/CPIColorSliderSpectrumGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/CPIColorSpectrumGW.h"
#include "framework/layout/PainterParams.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cstring>

CPIColorSliderSpectrumGW::CPIColorSliderSpectrumGW() : m_pixels(std::make_unique<CDummyBuffer>()) {}

CPIColorSliderSpectrumGW::~CPIColorSliderSpectrumGW() = default;

int16_t CPIColorSliderSpectrumGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    cairo_t* context = jovADMDrawerSuite5().GetPortRef(drawer);
    SetCurrentPort(context);
    if (!params)
        return -50;
    const auto& p = *static_cast<const SliderPainterParams*>(params);
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return 0;
    // The size is computed in 64 bits because Reserve takes 32: an image of 40000 by 40000 needs
    // 6400000000 bytes and ends here with -108 instead of a wrapped, too small buffer.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (bytes > UINT32_MAX || m_pixels->Reserve(static_cast<uint32_t>(bytes)) != 0)
        return -108;
    const uint8_t start[4] = {p.startColour[0], p.startColour[1], p.startColour[2], 0};
    const uint8_t end[4] = {p.endColour[0], p.endColour[1], p.endColour[2], 0};
    uint8_t* pixels = m_pixels->GetData();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < width; ++x)
        SpectrumStep(start, end, x, width, pixels + static_cast<size_t>(x) * 4);
    // Starts at row 1 because row 0 is the source. The copies must be made before the drawing
    // call, which converts HSB pixels in place.
    for (int32_t y = 1; y < height; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * rowBytes, pixels, rowBytes);
    DrawSpectrumPixels(pixels, width, height, p.mode, SpectrumProfile(p.profileName), context);
    return 0;
}
