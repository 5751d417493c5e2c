/*
 * Runs NOffscreen through its public calls: construction, pixel locks, the shared drawer, copying
 * and scaling. Drawers and pixel locks are both counted, so each successful GetDrawer or
 * LockPixels is paired with a ReleaseDrawer or UnlockPixels, and the tests check that surplus
 * releases leave the counts at zero. The pixel tests go through SetPixel and PixelAt, which take
 * and drop their own lock on each call.
 */
#include "libs/utilities/gui/NOffscreen.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/_GDIPlatformID.h"
#include "libs/utilities/gui/tests/OffscreenPixels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(NOffscreen, MetricsOfANewOffscreen)
{
    // The 300 passed here does not come back from GetResolution, which is expected to report 72.
    NOffscreen offscreen(100, 50, 300.0f);
    EXPECT_EQ(offscreen.GetWidth(), 100);
    EXPECT_EQ(offscreen.GetHeight(), 50);
    EXPECT_EQ(offscreen.GetBitsPerPixel(), 32);
    EXPECT_EQ(offscreen.GetResolution(), 72.0f);
    // 100 pixels of 4 bytes each make 400 bytes, so the rows carry no padding at this width.
    EXPECT_EQ(offscreen.GetRowBytes(), 400);
    EXPECT_EQ(offscreen.GetPixelLayout(), 1);
    EXPECT_EQ(offscreen.GetCurrentDrawer(), nullptr);
    const uint8_t* pixels = offscreen.LockPixels();
    ASSERT_NE(pixels, nullptr);
    for (int32_t i = 0; i < 400 * 50; ++i)
        ASSERT_EQ(pixels[i], 0) << i;
    offscreen.UnlockPixels();
}

TEST(NOffscreen, PlatformObjectIsBuiltAtLoad)
{
    const _GDIPlatformID& platform = _GDIPlatformID::Get();
    EXPECT_TRUE(platform.IsStarted());
    EXPECT_EQ(platform.GetPlatformID(), _GDIPlatformID::kPlatformNT);
    EXPECT_FALSE(platform.IsNotNT());
    EXPECT_TRUE(platform.IsXPOrLater());
}

TEST(NOffscreen, DrawerIsCountedAndDeletedByTheLastRelease)
{
    NOffscreen offscreen(10, 10);
    NDrawer* first = offscreen.GetDrawer();
    ASSERT_NE(first, nullptr);
    NDrawer* second = offscreen.GetDrawer();
    // While a drawer is out, GetDrawer hands back the same object and only raises the count.
    EXPECT_EQ(first, second);
    EXPECT_EQ(offscreen.GetCurrentDrawer(), first);
    EXPECT_EQ(offscreen.GetDrawerCount(), 2);
    EXPECT_NE(first->GetHDC(), nullptr);
    EXPECT_EQ(first->GetOffscreen(), &offscreen);

    offscreen.ReleaseDrawer(second);
    EXPECT_EQ(offscreen.GetCurrentDrawer(), first); // still out
    first->PaintRect(NDrawerRect{0, 0, 1, 1});      // and usable
    offscreen.ReleaseDrawer(first);
    EXPECT_EQ(offscreen.GetCurrentDrawer(), nullptr);
    EXPECT_EQ(offscreen.GetDrawerCount(), 0);
    offscreen.ReleaseDrawer(nullptr); // one release too many changes nothing
    EXPECT_EQ(offscreen.GetDrawerCount(), 0);

    NDrawer* again = offscreen.GetDrawer(); // a fresh drawer with the defaults
    NRGBColor color;
    again->GetForeColor(color);
    EXPECT_EQ(color, (NRGBColor{0xFF00, 0xFF00, 0xFF00}));
    EXPECT_STREQ(again->GetState().fontName, "Arial");
    EXPECT_EQ(again->GetState().fontSize, 12);
    EXPECT_EQ(again->GetFlagsPtr(), nullptr);
    offscreen.ReleaseDrawer(again);
}

TEST(NOffscreen, PixelLocksNest)
{
    NOffscreen offscreen(4, 4);
    uint8_t* a = offscreen.LockPixels();
    uint8_t* b = offscreen.LockPixels();
    EXPECT_EQ(a, b);
    EXPECT_EQ(offscreen.GetPixelLockCount(), 2);
    // The count runs 2, 1, 0 and then stays at 0 for the surplus unlock.
    offscreen.UnlockPixels();
    EXPECT_EQ(offscreen.GetPixelLockCount(), 1);
    offscreen.UnlockPixels();
    offscreen.UnlockPixels(); // unbalanced unlock is ignored
    EXPECT_EQ(offscreen.GetPixelLockCount(), 0);
}

TEST(NOffscreen, CopiesKeepStraightPixels)
{
    NOffscreen source(3, 2);
    SetPixel(source, 0, 0, 0xFFFF0000); // opaque red
    // Multiplying colour by alpha would turn this green 0xFF into about 0x80, so the exact
    // comparisons below catch a copy that does so.
    SetPixel(source, 1, 0, 0x8000FF00); // half-transparent pure green, straight
    SetPixel(source, 2, 1, 0x400000FF);
    NOffscreen copy(source);
    ASSERT_EQ(copy.GetWidth(), 3);
    ASSERT_EQ(copy.GetHeight(), 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(copy, x, y), PixelAt(source, x, y)) << x << "," << y;

    // Doubling both sides makes target (x, y) come from source (x / 2, y / 2): (3, 1) reads (1, 0)
    // and (5, 3) reads (2, 1). The values must match exactly, with no blending between neighbours.
    NOffscreen scaled(source, 6, 4);
    EXPECT_EQ(scaled.GetWidth(), 6);
    EXPECT_EQ(scaled.GetHeight(), 4);
    EXPECT_EQ(PixelAt(scaled, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(scaled, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(scaled, 2, 0), 0x8000FF00u);
    EXPECT_EQ(PixelAt(scaled, 3, 1), 0x8000FF00u);
    EXPECT_EQ(PixelAt(scaled, 5, 3), 0x400000FFu);
}

TEST(NOffscreen, SizesThatCannotBeMadeAreRefused)
{
    EXPECT_THROW(NOffscreen(-1, 10), JovInvalidArgumentException);
    EXPECT_THROW(NOffscreen(10, -1), JovInvalidArgumentException);
    // At 4 bytes a pixel this would need 40,000,000,000 bytes, far beyond a 32-bit size.
    EXPECT_THROW(NOffscreen(100000, 100000), JovInvalidArgumentException);
    NOffscreen empty(0, 0);
    EXPECT_EQ(empty.GetWidth(), 0);
    NDrawer* drawer = empty.GetDrawer();
    // An empty offscreen may give no drawer; if it gives one, erasing and painting outside its
    // bounds must be harmless.
    if (drawer) {
        drawer->Erase();
        drawer->PaintRect(NDrawerRect{0, 0, 5, 5});
        empty.ReleaseDrawer(drawer);
    }
}
