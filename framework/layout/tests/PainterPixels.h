#pragma once
// Reading the painters' pictures back: one pixel of an offscreen.

#include "libs/adm/ADMRecords.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <array>
#include <cstdint>

// 8-bit (r, g, b, a) of a pixel of an offscreen.
inline std::array<int, 4> Pixel(NOffscreen* image, int32_t h, int32_t v)
{
    const uint8_t* p = image->LockPixels() + v * image->GetRowBytes() + h * 4;
    std::array<int, 4> rgba{p[2], p[1], p[0], p[3]};
    image->UnlockPixels();
    return rgba;
}

// Opaque and of the colour's 8-bit channels.
inline bool Is(NOffscreen* image, int32_t h, int32_t v, const _t_ADMRGBColor& c)
{
    const auto px = Pixel(image, h, v);
    return px[0] == c.red >> 8 && px[1] == c.green >> 8 && px[2] == c.blue >> 8 && px[3] == 255;
}
