#include "libs/utilities/gui/DrawerPixels.h"

#include <gtest/gtest.h>

using drawer_pixels::BlendStraight;

TEST(DrawerPixels, BlendStraightSourceOver)
{
    struct Case
    {
        uint32_t source, destination, expected;
    };
    const Case cases[] = {
        {0xFF102030, 0xFFFFFFFF, 0xFF102030}, // opaque source replaces
        {0x00102030, 0x80405060, 0x80405060}, // transparent source leaves
        {0x80FF0000, 0x00000000, 0x80FF0000}, // over nothing: the source as it is
        {0x80FF0000, 0x00123456, 0x80FF0000}, // colour of a transparent pixel does not show
        {0x80FF0000, 0xFF0000FF, 0xFF80007F}, // over opaque: mixed by alpha
        {0x80FF0000, 0x800000FF, 0xC0AA0055}, // both translucent: alpha 0.5 + 0.25
    };
    for (const Case& k : cases)
        EXPECT_EQ(BlendStraight(k.source, k.destination), k.expected)
            << std::hex << k.source << " over " << k.destination;
}

TEST(DrawerPixels, StraightRegionRestoresUntouchedPixelsExactly)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 1);
    cairo_surface_flush(surface);
    uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // Translucent values whose premultiplied form loses precision.
    px[0] = 0x03FF7F01;
    px[1] = 0x00ABCDEF;
    px[2] = 0x80010203;
    px[3] = 0xFF445566;
    const uint32_t original[4] = {px[0], px[1], px[2], px[3]};
    cairo_surface_mark_dirty(surface);
    {
        drawer_pixels::StraightRegion region(surface, 0, 0, 4, 1);
        cairo_surface_flush(surface);
        EXPECT_EQ(px[1], 0u); // premultiplied while the region lasts
        // Something is drawn over pixel 2 only.
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_rectangle(cr, 2, 0, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(surface);
    EXPECT_EQ(px[0], original[0]);
    EXPECT_EQ(px[1], original[1]);
    EXPECT_EQ(px[2], 0xFF0000FFu);
    EXPECT_EQ(px[3], original[3]);
    cairo_surface_destroy(surface);
}
