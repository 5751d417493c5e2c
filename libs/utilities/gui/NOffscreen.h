#pragma once
// NOffscreen: an in-memory 32-bit picture, width x height pixels, four bytes
// per pixel in the memory order blue, green, red, alpha (pixel layout 1).
// Stored pixels are straight: colour channels are not multiplied by alpha.
//
// The pixels live in a cairo image surface (CAIRO_FORMAT_ARGB32). cairo itself
// works on premultiplied pixels; the drawer converts around every operation
// that can leave partly transparent results, so what LockPixels shows is
// always straight.
//
// Pixel locks and the drawer are counted: the first LockPixels / GetDrawer
// opens, the matching last UnlockPixels / ReleaseDrawer closes. A drawer must
// be released before its offscreen is destroyed.

#include <cairo.h>
#include <cstdint>
#include <memory>

class NDrawer;

class NOffscreen
{
public:
    static constexpr int32_t kPixelLayoutBGRA = 1;

    // An offscreen of the given size, every byte 0. The resolution is not used
    // (an offscreen always reports 72). Throws JovInvalidArgumentException for a
    // negative size and JovOutOfMemoryException when the pixels cannot be had.
    NOffscreen(int32_t width, int32_t height, float resolution = 72.0f);
    // A copy: the source drawn at (0, 0) into a new offscreen of its size.
    NOffscreen(const NOffscreen& source);
    // The source drawn stretched (nearest neighbour) into a new offscreen of the given size.
    NOffscreen(const NOffscreen& source, int32_t width, int32_t height);
    NOffscreen& operator=(const NOffscreen&) = delete;
    // Ends a drawer's device context if one is still out; the drawer itself
    // is not deleted.
    ~NOffscreen();

    uint8_t* LockPixels();
    void UnlockPixels();
    int32_t GetPixelLockCount() const;

    NDrawer* GetDrawer();
    void ReleaseDrawer(NDrawer* drawer);
    NDrawer* GetCurrentDrawer() const;
    int32_t GetDrawerCount() const;

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetRowBytes() const;
    int32_t GetBitsPerPixel() const { return 32; }
    float GetResolution() const { return 72.0f; }
    int32_t GetPixelLayout() const { return kPixelLayoutBGRA; }

    // The cairo surface that holds the pixels (straight pixels; see above).
    cairo_surface_t* GetSurface() const;

private:
    struct Private;
    std::unique_ptr<Private> m;
};
