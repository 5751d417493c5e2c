// The image slots of the dialog images: kept, replaced and filled from offscreens.
#include "framework/layout/DialogImages.h"

#include "libs/adm/jovADMImageSuite2.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the image-slot functions on NOffscreen pointers that Slot owns, then reads the outcome back
// through this one suite object. Sources are filled with known bytes, a function creates, replaces
// or fills the image behind the slot's address, and PixelOf or the size getters show what is
// there. The helpers and Slot's destructor share the suite, so it has to outlive every Slot.
jovADMImageSuite2 sImages;

// Every pixel (x, y) of the offscreen gets the bytes x, y, x + y, 255 (B, G, R, A).
void FillPattern(NOffscreen& offscreen)
{
    uint8_t* p = offscreen.LockPixels();
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x) {
            // Rows are stepped by GetRowBytes, not width * 4, so padding at a row's end does no
            // harm. Pixel (3, 2) gets 3, 2, 5, 255.
            uint8_t* px = p + y * offscreen.GetRowBytes() + x * 4;
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = uint8_t(x + y);
            px[3] = 255;
        }
    offscreen.UnlockPixels();
}

uint32_t PixelOf(NOffscreen* image, int32_t x, int32_t y)
{
    const uint8_t* p = sImages.BeginBaseAddressAccess(image) + y * sImages.GetByteWidth(image) + x * 4;
    // Copied before access ends. The first byte lands in the lowest bits on a little-endian
    // machine, which the expected values rely on: bytes 3, 2, 5, 255 read as 0xFF050203.
    uint32_t value;
    std::memcpy(&value, p, 4);
    sImages.EndBaseAddressAccess(image);
    return value;
}

struct Slot
{
    NOffscreen* image = nullptr;
    // Frees whatever image the slot holds at the end, also when an ASSERT leaves the test early; a
    // slot that was never filled stays null and is skipped.
    ~Slot()
    {
        if (image)
            sImages.Destroy(image);
    }
};

} // namespace

TEST(DialogImages, EnsureKeepsAnImageOfTheSameSizeAndResolution)
{
    Slot slot;
    ASSERT_EQ(EnsureADMImage(&slot.image, 8, 6, 72.0f), 0);
    NOffscreen* first = slot.image;
    EXPECT_EQ(EnsureADMImage(&slot.image, 8, 6, 72.0f), 0);
    // The same pointer shows that the image was kept, not made again at equal size.
    EXPECT_EQ(slot.image, first);
    EXPECT_EQ(ResizeADMImage(&slot.image, 8, 6), 0);
    EXPECT_EQ(slot.image, first);
    EXPECT_EQ(ResizeADMImage(&slot.image, 9, 6), 0);
    EXPECT_EQ(sImages.GetWidth(slot.image), 9);
    EXPECT_EQ(EnsureADMImage(&slot.image, 9, 6, 300.0f), 0) << "another resolution makes a new image";
    EXPECT_EQ(sImages.GetWidth(slot.image), 9);
}

TEST(DialogImages, MakeFromOffscreenReplacesAnImageOfAnotherSizeAndCopiesAllOfIt)
{
    NOffscreen offscreen(7, 5);
    FillPattern(offscreen);
    Slot slot;
    // Starts at 3 x 3 so that the 7 x 5 offscreen cannot fit and the slot's image has to be
    // replaced.
    ASSERT_EQ(CreateADMImage(&slot.image, 3, 3), 0);
    ASSERT_EQ(MakeADMImageFromOffscreen(&slot.image, &offscreen), 0);
    ASSERT_EQ(sImages.GetWidth(slot.image), 7);
    ASSERT_EQ(sImages.GetHeight(slot.image), 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(PixelOf(slot.image, x, y), uint32_t(x | y << 8 | (x + y) << 16 | 0xFF000000u))
                << x << "," << y;
}

TEST(DialogImages, CopyPlacesARectangleAtAPointAndClearZeroesTheImage)
{
    NOffscreen offscreen(6, 6);
    FillPattern(offscreen);
    Slot slot;
    ASSERT_EQ(CreateADMImage(&slot.image, 5, 5), 0);
    ASSERT_EQ(ClearADMImage(slot.image), 0);
    // The rectangle is top, left, bottom, right: rows 2 and 3, columns 3 and 4. Source pixel (3,
    // 2) lands at (1, 2) and (4, 3) at (2, 3).
    ASSERT_EQ(CopyToADMImage(&offscreen, VRect{2, 3, 4, 5}, slot.image, 1, 2), 0);
    EXPECT_EQ(PixelOf(slot.image, 1, 2), uint32_t(3 | 2 << 8 | 5 << 16 | 0xFF000000u));
    EXPECT_EQ(PixelOf(slot.image, 2, 3), uint32_t(4 | 3 << 8 | 7 << 16 | 0xFF000000u));
    EXPECT_EQ(PixelOf(slot.image, 0, 2), 0u) << "left of the copy";
    EXPECT_EQ(PixelOf(slot.image, 3, 2), 0u) << "right of the copy";
    EXPECT_EQ(PixelOf(slot.image, 1, 4), 0u) << "below the copy";
    ClearADMImage(slot.image);
    EXPECT_EQ(PixelOf(slot.image, 1, 2), 0u);
}

TEST(DialogImages, ScaleNeedsASourceAndResamplesOnlyToAnotherSize)
{
    Slot slot;
    EXPECT_EQ(ScaleADMImage(&slot.image, nullptr, 4, 4), -108);
    EXPECT_EQ(slot.image, nullptr);

    Slot source;
    ASSERT_EQ(CreateADMImage(&source.image, 4, 2), 0);
    uint8_t* p = sImages.BeginBaseAddressAccess(source.image);
    // The left two columns are 0x40 and the right two 0xC0 in all four bytes. Halving makes each
    // target pixel from a block of one value, so the result does not depend on how samples are
    // weighted.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            std::memset(p + y * sImages.GetByteWidth(source.image) + x * 4, x < 2 ? 0x40 : 0xC0, 4);
    sImages.EndBaseAddressAccess(source.image);

    EXPECT_EQ(ScaleADMImage(&slot.image, source.image, 4, 2), 0);
    // Success does not imply an image: at equal size the slot stays null, and a caller has to go
    // on using the source.
    EXPECT_EQ(slot.image, nullptr) << "same size: nothing to do";
    ASSERT_EQ(ScaleADMImage(&slot.image, source.image, 2, 1), 0);
    ASSERT_NE(slot.image, nullptr);
    EXPECT_EQ(sImages.GetWidth(slot.image), 2);
    EXPECT_EQ(PixelOf(slot.image, 0, 0), 0x40404040u);
    EXPECT_EQ(PixelOf(slot.image, 1, 0), 0xC0C0C0C0u);
}
