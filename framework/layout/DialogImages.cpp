/*
 * Copies, clears, creates and resamples dialog images through one shared suite object. Functions
 * that fill a slot go through EnsureADMImage, which keeps a matching image or destroys it and has
 * CreateADMImage make another. Pixel addresses are used only between the Begin and End calls of an
 * image, or between LockPixels and UnlockPixels of an offscreen.
 */
#include "framework/layout/DialogImages.h"

#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/PixelRects.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cstring>

namespace {

jovADMImageSuite2 sImages;

// A 32-bit image as an 8-bit, four-plane rectangle for the pixel functions.
TImageRect DescribeImage(NOffscreen* image, uint8_t* base)
{
    TImageRect r{};
    const int32_t bytesPerPixel = sImages.GetBitsPerPixel(image) / 8;
    r.Kind = 2;
    r.Bounds = VRect{0, 0, sImages.GetHeight(image), sImages.GetWidth(image)};
    r.FirstChannel = 0;
    // Four bytes per pixel give channels 0 to 3, one byte apart, with the next pixel 4 bytes on.
    r.LastChannel = static_cast<int16_t>(bytesPerPixel - 1);
    r.ColumnStep = bytesPerPixel;
    r.RowStep = sImages.GetByteWidth(image);
    r.PlaneStep = 1;
    // Channel i is simply byte i of the pixel, so a copy between two such descriptions keeps the
    // byte order.
    for (int i = 0; i < kImageRectChannels; ++i)
        r.ChannelTable[i] = static_cast<int16_t>(i);
    r.Data = base;
    return r;
}

} // namespace

int16_t CopyToADMImage(NOffscreen* offscreen, const VRect& rect, NOffscreen* image, int32_t h, int32_t v)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // An empty or inverted rectangle counts as done, and returning here comes before anything is
    // locked.
    if (width <= 0 || height <= 0)
        return 0;
    const uint8_t* source = offscreen->LockPixels();
    const int32_t sourceRow = offscreen->GetRowBytes();
    uint8_t* target = sImages.BeginBaseAddressAccess(image);
    const int32_t targetRow = sImages.GetByteWidth(image);
    const int32_t targetStep = sImages.GetBitsPerPixel(image) / 8;
    for (int32_t y = 0; y < height; ++y) {
        // The rectangle's corner picks the source address, while (h, v) alone picks the target
        // one; each side steps by its own row length, which may differ.
        const uint8_t* from = source + (rect.top + y) * sourceRow + rect.left * 4;
        uint8_t* to = target + (v + y) * targetRow + h * targetStep;
        if (targetStep == 4) {
            std::memcpy(to, from, static_cast<size_t>(width) * 4);
        } else {
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(to + x * targetStep, from + x * 4, 4);
        }
    }
    sImages.EndBaseAddressAccess(image);
    offscreen->UnlockPixels();
    return 0;
}

int16_t ClearADMImage(NOffscreen* image)
{
    jovADMDrawerSuite5 drawers;
    NDrawer* drawer = sImages.BeginADMDrawer(image);
    drawers.Clear(drawer);
    sImages.EndADMDrawer(image);
    return 0;
}

int16_t CreateADMImage(NOffscreen** slot, int32_t width, int32_t height)
{
    *slot = sImages.Create(width, height, 0);
    return *slot ? 0 : -108;
}

int16_t EnsureADMImage(NOffscreen** slot, int32_t width, int32_t height, float resolution)
{
    if (*slot && sImages.GetWidth(*slot) == width && sImages.GetHeight(*slot) == height &&
        sImages.GetResolution(*slot) == resolution)
        return 0;
    if (*slot) {
        // The old image goes before the new one is made, so after a -108 the slot is null and the
        // former pixels are lost.
        sImages.Destroy(*slot);
        *slot = nullptr;
    }
    return CreateADMImage(slot, width, height);
}

int16_t ResizeADMImage(NOffscreen** slot, int32_t width, int32_t height)
{
    // The resolution has to be read first, because EnsureADMImage may destroy the image it comes
    // from.
    const float resolution = *slot ? sImages.GetResolution(*slot) : 72.0f;
    return EnsureADMImage(slot, width, height, resolution);
}

int16_t MakeADMImageFromOffscreen(NOffscreen** slot, NOffscreen* offscreen)
{
    const int32_t width = offscreen->GetWidth();
    const int32_t height = offscreen->GetHeight();
    const int16_t made = EnsureADMImage(slot, width, height, offscreen->GetResolution());
    if (made != 0)
        return made;
    return CopyToADMImage(offscreen, VRect{0, 0, height, width}, *slot, 0, 0);
}

int16_t ScaleADMImage(NOffscreen** slot, NOffscreen* source, int32_t width, int32_t height)
{
    if (!source)
        return -108;
    // The slot is not touched on this path, so a result of 0 does not mean that it holds a scaled
    // image.
    if (sImages.GetWidth(source) == width && sImages.GetHeight(source) == height)
        return 0;
    // The source must not be the slot's own image, since a change of size destroys that image
    // here.
    const int16_t made = EnsureADMImage(slot, width, height, 72.0f);
    if (made != 0)
        return made;
    const TImageRect from = DescribeImage(source, sImages.BeginBaseAddressAccess(source));
    const TImageRect to = DescribeImage(*slot, sImages.BeginBaseAddressAccess(*slot));
    const int16_t result = CopyPixelRect(from, to, from.Bounds, to.Bounds);
    sImages.EndBaseAddressAccess(*slot);
    sImages.EndBaseAddressAccess(source);
    return result;
}
