#pragma once
// Pixel kernels of the drawing surface. Pixels are 32-bit, memory order blue,
// green, red, alpha. "Straight" pixels keep their colour unscaled by alpha
// (the offscreen's form); "premultiplied" pixels are cairo's form.

#include <cairo.h>
#include <cstdint>
#include <vector>

namespace drawer_pixels {

// A new cairo ARGB32 surface holding the straight pixels premultiplied; the
// caller destroys it. Null when the surface cannot be made.
cairo_surface_t* CreatePremultipliedCopy(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t rowBytes);

// Keeps the straight pixels of a box of a surface intact while cairo draws
// over that box: the box is premultiplied when the guard is made and turned
// back into straight pixels when it ends. Pixels that the drawing did not
// change get their original bytes back exactly.
class StraightRegion
{
public:
    StraightRegion(cairo_surface_t* surface, int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~StraightRegion();
    StraightRegion(const StraightRegion&) = delete;
    StraightRegion& operator=(const StraightRegion&) = delete;

private:
    cairo_surface_t* m_surface;
    int32_t m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    std::vector<uint32_t> m_original;
};

// Draws a straight source over a straight destination, nearest neighbour:
// destination pixel (x, y) of the box [dstLeft, dstRight) x [dstTop, dstBottom)
// takes source column columnMap[x - dstLeft] and row rowMap[y - dstTop]. Source
// over destination with the source's alpha; a fully opaque source pixel is
// copied, a fully transparent one leaves the destination.
void BlendNearest(const uint8_t* source, int32_t sourceRowBytes, uint8_t* destination,
                  int32_t destinationRowBytes, int32_t dstLeft, int32_t dstTop, int32_t dstRight,
                  int32_t dstBottom, const int32_t* columnMap, const int32_t* rowMap);

// Source over destination for one pair of straight pixels.
uint32_t BlendStraight(uint32_t source, uint32_t destination);

} // namespace drawer_pixels
