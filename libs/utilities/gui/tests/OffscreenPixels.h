// Reading and writing single pixels of an offscreen in tests: the 32-bit value
// 0xAARRGGBB of the pixel at (x, y), stored blue, green, red, alpha in memory.
#pragma once

#include "libs/utilities/gui/NOffscreen.h"

#include <cstddef>
#include <cstdint>

inline uint32_t PixelAt(NOffscreen& offscreen, int32_t x, int32_t y)
{
    const uint8_t* p = offscreen.LockPixels() + static_cast<size_t>(y) * offscreen.GetRowBytes() + 4 * x;
    const uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    offscreen.UnlockPixels();
    return value;
}

inline void SetPixel(NOffscreen& offscreen, int32_t x, int32_t y, uint32_t argb)
{
    uint8_t* p = offscreen.LockPixels() + static_cast<size_t>(y) * offscreen.GetRowBytes() + 4 * x;
    p[0] = argb & 0xFF;
    p[1] = (argb >> 8) & 0xFF;
    p[2] = (argb >> 16) & 0xFF;
    p[3] = argb >> 24;
    offscreen.UnlockPixels();
}
