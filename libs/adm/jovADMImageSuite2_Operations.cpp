// The image suite: offscreens for plug-ins. Every offscreen is 32-bit with
// the memory order blue, green, red, alpha, whatever options and resolution
// are asked for, and reports 72 pixels per inch.
#include "libs/adm/jovADMImageSuite2.h"

#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

namespace {

// Shared by the five creating operations. An exception thrown while constructing the image ends
// here as a null result, so callers must test the pointer and no C++ exception crosses into a
// plug-in.
NOffscreen* NewOffscreen(int32_t width, int32_t height, float resolution, int32_t options)
{
    // Option 1 would be passed on as 0, but no option chooses anything on
    // this surface: every offscreen is the same 32-bit picture.
    (void)options;
    try {
        return new NOffscreen(width, height, resolution);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

NOffscreen* jovADMImageSuite2::Create(int32_t width, int32_t height, int32_t options)
{
    return NewOffscreen(width, height, 72.0f, options);
}

NOffscreen* jovADMImageSuite2::Create(int32_t width, int32_t height, float resolution, int32_t options)
{
    return NewOffscreen(width, height, resolution, options);
}

NOffscreen* jovADMImageSuite2::CreateBitmap(int32_t width, int32_t height, int32_t options)
{
    return NewOffscreen(width, height, 72.0f, options);
}

NOffscreen* jovADMImageSuite2::CreateOffscreen(int32_t width, int32_t height, int32_t options)
{
    return NewOffscreen(width, height, 72.0f, options);
}

NOffscreen* jovADMImageSuite2::CreateOffscreen(int32_t width, int32_t height, float resolution,
                                               int32_t options)
{
    return NewOffscreen(width, height, resolution, options);
}

void jovADMImageSuite2::Destroy(NOffscreen* image)
{
    // Deleting null does nothing, so the result of a failed creation may be passed here.
    delete image;
}

NDrawer* jovADMImageSuite2::BeginADMDrawer(NOffscreen* image)
{
    // The image must not be null here, unlike in Destroy.
    return image->GetDrawer();
}

void jovADMImageSuite2::EndADMDrawer(NOffscreen* image)
{
    // The caller hands back no drawer, so the image is asked for its current one. With none open
    // the call does nothing.
    if (NDrawer* drawer = image->GetCurrentDrawer())
        image->ReleaseDrawer(drawer);
}

uint8_t* jovADMImageSuite2::BeginBaseAddressAccess(NOffscreen* image)
{
    // The lock is held until EndBaseAddressAccess, so the two calls must be paired.
    return image->LockPixels();
}

void jovADMImageSuite2::EndBaseAddressAccess(NOffscreen* image)
{
    image->UnlockPixels();
}

int32_t jovADMImageSuite2::GetWidth(NOffscreen* image)
{
    return image->GetWidth();
}

int32_t jovADMImageSuite2::GetHeight(NOffscreen* image)
{
    return image->GetHeight();
}

int32_t jovADMImageSuite2::GetBitsPerPixel(NOffscreen* image)
{
    return image->GetBitsPerPixel();
}

int32_t jovADMImageSuite2::GetByteWidth(NOffscreen* image)
{
    return image->GetRowBytes();
}

float jovADMImageSuite2::GetResolution(NOffscreen*)
{
    return 72.0f;
}

int32_t jovADMImageSuite2::GetPixel(NOffscreen* image, const _t_ADMPoint* point, _t_ADMRGBColor* color)
{
    // The upper bounds are exclusive: a width of 100 accepts h from 0 to 99. Testing before the
    // lock means this return has nothing to unlock.
    if (point->h < 0 || point->h >= image->GetWidth() || point->v < 0 || point->v >= image->GetHeight())
        return -1;
    const uint8_t* const base = image->LockPixels();
    // The offsets are widened before multiplying, so a tall image cannot overflow 32 bits. With
    // 400 bytes per row and 4 per pixel, the point h 3, v 2 lies at 2 * 400 + 3 * 4 = 812.
    const uint8_t* const pixel = base + static_cast<ptrdiff_t>(point->v) * image->GetRowBytes() +
                                 static_cast<ptrdiff_t>(point->h) * (image->GetBitsPerPixel() / 8);
    // Each 8-bit channel becomes the high byte of a 16-bit one: 128 gives 32768 and 255 gives
    // 65280. Blue comes first in memory, so red is at index 2.
    color->red = static_cast<uint16_t>(pixel[2] * 256);
    color->green = static_cast<uint16_t>(pixel[1] * 256);
    color->blue = static_cast<uint16_t>(pixel[0] * 256);
    image->UnlockPixels();
    return 0;
}

int32_t jovADMImageSuite2::SetPixel(NOffscreen*, const _t_ADMPoint*, const _t_ADMRGBColor*)
{
    return -1;
}

_t_ADMAGMImageRecord* jovADMImageSuite2::BeginAGMImageAccess(NOffscreen*)
{
    return nullptr;
}

void jovADMImageSuite2::EndAGMImageAccess(NOffscreen*) {}
