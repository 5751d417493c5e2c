/*
 * Converts 32-bit pixels between straight and premultiplied alpha and blends straight pixels
 * directly. CreatePremultipliedCopy gives cairo a converted picture to read, while StraightRegion
 * converts a box of a surface in place for as long as cairo draws into it and keeps the original
 * words so that untouched pixels come back without loss. BlendNearest does not involve cairo: it
 * applies Blend with straight pixels on both sides, following index maps that its caller has
 * already clipped.
 */
#include "libs/utilities/gui/DrawerPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "offscreen pixels are read as blue, green, red, alpha bytes of a native 32-bit ARGB word");

namespace drawer_pixels {
namespace {

// Divides by 255, rounding to nearest without a division, for products of two bytes (at most
// 65025): 200 * 128 = 25600 gives 100.
inline uint32_t Div255(uint32_t v)
{
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

inline uint32_t Premultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    const uint32_t r = Div255(((p >> 16) & 0xFF) * a);
    const uint32_t g = Div255(((p >> 8) & 0xFF) * a);
    const uint32_t b = Div255((p & 0xFF) * a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounding makes this inexact: 200 at alpha 128 is stored as 100, and (100 * 255 + 64) / 128 gives
// 199. StraightRegion therefore does not rely on it for untouched pixels.
inline uint32_t Unpremultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : p;
    // A channel above its alpha would come out over 255 and spill into the neighbouring channel's
    // bits, hence the cap.
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) |
           channel(p & 0xFF);
}

} // namespace

cairo_surface_t* CreatePremultipliedCopy(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t rowBytes)
{
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure through an error surface, not a null pointer, and that surface has to
    // be released too.
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_surface_flush(copy);
    uint8_t* out = cairo_image_surface_get_data(copy);
    const int32_t outStride = cairo_image_surface_get_stride(copy);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
        uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
        for (int32_t x = 0; x < width; ++x)
            dst[x] = Premultiply(src[x]);
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

StraightRegion::StraightRegion(cairo_surface_t* surface, int32_t left, int32_t top, int32_t right,
                               int32_t bottom)
    : m_surface(surface)
{
    // The early returns leave m_original empty, which tells the destructor that nothing was
    // converted.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, cairo_image_surface_get_width(surface));
    bottom = std::min(bottom, cairo_image_surface_get_height(surface));
    if (left >= right || top >= bottom)
        return;
    m_left = left;
    m_top = top;
    m_width = right - left;
    m_height = bottom - top;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    m_original.resize(static_cast<size_t>(m_width) * m_height);
    for (int32_t y = 0; y < m_height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(m_top + y) * stride) + m_left;
        uint32_t* keep = m_original.data() + static_cast<size_t>(y) * m_width;
        // The copy has to come before the conversion, which discards the colour of fully
        // transparent pixels.
        std::memcpy(keep, row, static_cast<size_t>(m_width) * 4);
        for (int32_t x = 0; x < m_width; ++x)
            row[x] = Premultiply(row[x]);
    }
    cairo_surface_mark_dirty(surface);
}

StraightRegion::~StraightRegion()
{
    if (m_original.empty())
        return;
    cairo_surface_flush(m_surface);
    uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int32_t stride = cairo_image_surface_get_stride(m_surface);
    for (int32_t y = 0; y < m_height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(m_top + y) * stride) + m_left;
        const uint32_t* keep = m_original.data() + static_cast<size_t>(y) * m_width;
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t now = row[x];
            // Below alpha 255, equality with the original does not mean untouched: if 0x80404040
            // was premultiplied to 0x80202020 and drawing then left 0x80404040, the straight
            // result is 0x80808080.
            if (now == keep[x] && (now >> 24) == 255)
                continue;
            row[x] = now == Premultiply(keep[x]) ? keep[x] : Unpremultiply(now);
        }
    }
    cairo_surface_mark_dirty(m_surface);
}

namespace {

[[gnu::always_inline]] inline uint32_t Blend(uint32_t s, uint32_t d)
{
    const uint32_t sa = s >> 24;
    if (sa == 255)
        return s;
    if (sa == 0)
        return d;
    const uint32_t da = d >> 24;
    const uint32_t inv = 255 - sa;
    // An opaque destination stays opaque, and the two weights add up to 255, so each sum stays
    // within Div255's range.
    if (da == 255) {
        auto mix = [&](int shift) {
            return Div255(((s >> shift) & 0xFF) * sa + ((d >> shift) & 0xFF) * inv) << shift;
        };
        return 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
    // Weights in 255 x 255 units: the source's own alpha, and what shows of
    // the destination behind it.
    const uint32_t ws = sa * 255;
    const uint32_t wd = da * inv;
    const uint32_t w = ws + wd;
    if (w == 0)
        return 0;
    // With alpha 128 on both sides, ws = 32640, wd = 16256 and w = 48896: colour 200 over 100
    // gives 167, and the alpha becomes 192. The sums stay below 2^24, so 32 bits are enough.
    auto mix = [&](int shift) {
        return ((((s >> shift) & 0xFF) * ws + ((d >> shift) & 0xFF) * wd + w / 2) / w) << shift;
    };
    const uint32_t oa = Div255(w);
    return (oa << 24) | mix(16) | mix(8) | mix(0);
}

} // namespace

uint32_t BlendStraight(uint32_t s, uint32_t d)
{
    return Blend(s, d);
}

void BlendNearest(const uint8_t* source, int32_t sourceRowBytes, uint8_t* destination,
                  int32_t destinationRowBytes, int32_t dstLeft, int32_t dstTop, int32_t dstRight,
                  int32_t dstBottom, const int32_t* columnMap, const int32_t* rowMap)
{
    const int32_t width = dstRight - dstLeft;
    for (int32_t y = dstTop; y < dstBottom; ++y) {
        // The maps are indexed from the box corner, while destination rows count from the top of
        // the buffer. Neither the map entries nor the box are range-checked here.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            source + static_cast<size_t>(rowMap[y - dstTop]) * sourceRowBytes);
        uint32_t* dst =
            reinterpret_cast<uint32_t*>(destination + static_cast<size_t>(y) * destinationRowBytes) + dstLeft;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t s = src[columnMap[x]];
            const uint32_t sa = s >> 24;
            if (sa == 255)
                dst[x] = s;
            else if (sa != 0)
                dst[x] = Blend(s, dst[x]);
        }
    }
}

} // namespace drawer_pixels
