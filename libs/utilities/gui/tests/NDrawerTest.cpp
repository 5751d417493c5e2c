#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NDrawerFont.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "libs/utilities/gui/tests/OffscreenPixels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer
// would report it after the text tests.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The box of pixels whose alpha is not 0, as (left, top, right, bottom); all
// -1 when there are none.
std::vector<int32_t> PaintedBox(NOffscreen& offscreen)
{
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x)
            if (PixelAt(offscreen, x, y) >> 24) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (right < 0)
        return {-1, -1, -1, -1};
    return {left, top, right, bottom};
}

// An offscreen with its drawer, released at the end of the test.
struct Canvas
{
    explicit Canvas(int32_t w, int32_t h) : offscreen(w, h), drawer(offscreen.GetDrawer()) {}
    ~Canvas() { offscreen.ReleaseDrawer(drawer); }
    NOffscreen offscreen;
    NDrawer* drawer;
};

const NRGBColor kRed{0xFF00, 0, 0};

} // namespace

TEST(NDrawer, EraseClearsEveryByte)
{
    Canvas c(7, 5);
    c.drawer->SetForeColor(kRed);
    c.drawer->PaintRect(NDrawerRect{0, 0, 5, 7});
    c.drawer->SetClipRect(NDrawerRect{0, 0, 1, 1}); // the clip does not limit Erase
    c.drawer->Erase();
    const uint8_t* pixels = c.offscreen.LockPixels();
    for (int32_t i = 0; i < c.offscreen.GetRowBytes() * 5; ++i)
        ASSERT_EQ(pixels[i], 0) << i;
    c.offscreen.UnlockPixels();
}

TEST(NDrawer, PaintRectFillsWithTheHighBytesOpaque)
{
    Canvas c(5, 4);
    c.drawer->SetForeColor(kRed);
    c.drawer->PaintRect(NDrawerRect{0, 0, 2, 3});
    const uint8_t* pixels = c.offscreen.LockPixels();
    const int32_t rowBytes = c.offscreen.GetRowBytes();
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* p = pixels + y * rowBytes + 4 * x;
            EXPECT_EQ(p[0], 0x00);
            EXPECT_EQ(p[1], 0x00);
            EXPECT_EQ(p[2], 0xFF);
            EXPECT_EQ(p[3], 0xFF);
        }
    c.offscreen.UnlockPixels();
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{0, 0, 3, 2}));

    // 0x80FF draws as 0x80; 0xFFFF as 0xFF.
    c.drawer->SetForeColor(NRGBColor{0x80FF, 0xFFFF, 0x0001});
    c.drawer->PaintRect(NDrawerRect{3, 3, 4, 4});
    EXPECT_EQ(PixelAt(c.offscreen, 3, 3), 0xFF80FF00u);
}

TEST(NDrawer, FrameRectKeepsRightAndBottomInside)
{
    Canvas c(20, 20);
    c.drawer->SetForeColor(kRed);
    c.drawer->FrameRect(NDrawerRect{0, 0, 10, 10});
    EXPECT_EQ(PixelAt(c.offscreen, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 9, 9), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 9, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 0, 9), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 10, 10), 0u);
    EXPECT_EQ(PixelAt(c.offscreen, 5, 5), 0u); // an outline only
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{0, 0, 10, 10}));
}

TEST(NDrawer, ShapesStayInsideTheirBoxes)
{
    struct Case
    {
        const char* name;
        void (*draw)(NDrawer*);
        std::vector<int32_t> box;
    };
    const Case cases[] = {
        {"PaintOval",
         [](NDrawer* d) {
             d->PaintOval(NDrawerRect{2, 3, 12, 23});
         },
         {3, 2, 23, 12}},
        {"FrameOval",
         [](NDrawer* d) {
             d->FrameOval(NDrawerRect{2, 3, 12, 23});
         },
         {3, 2, 23, 12}},
        {"FillPolygon",
         [](NDrawer* d) {
             const NDrawerPoint quad[4] = {{1, 1}, {1, 10}, {8, 10}, {8, 1}};
             d->FillPolygon(quad, 4);
         },
         {1, 1, 11, 9}},
        {"FramePolygon",
         [](NDrawer* d) {
             const NDrawerPoint quad[4] = {{1, 1}, {1, 10}, {8, 10}, {8, 1}};
             d->FramePolygon(quad, 4);
         },
         {-1, -1, -1, -1}},
        {"DrawLine",
         [](NDrawer* d) {
             d->DrawLine(NDrawerPoint{4, 2}, NDrawerPoint{4, 9}, 3);
         },
         {2, 4, 9, 5}},
        {"EraseRect",
         [](NDrawer* d) {
             d->EraseRect(NDrawerRect{1, 2, 3, 4});
         },
         {2, 1, 4, 3}},
    };
    for (const Case& k : cases) {
        Canvas c(30, 20);
        c.drawer->SetForeColor(kRed);
        k.draw(c.drawer);
        EXPECT_EQ(PaintedBox(c.offscreen), k.box) << k.name;
    }
    // The polygon is filled, not only outlined.
    Canvas c(30, 20);
    c.drawer->SetForeColor(kRed);
    const NDrawerPoint quad[4] = {{1, 1}, {1, 10}, {8, 10}, {8, 1}};
    c.drawer->FillPolygon(quad, 4);
    EXPECT_EQ(PixelAt(c.offscreen, 5, 5), 0xFFFF0000u);
}

TEST(NDrawer, LinesKeepTheirFirstPixelAndLeaveTheLastInEveryDirection)
{
    struct Case
    {
        NDrawerPoint from, to;
        std::vector<int32_t> box;
    };
    // Points are (v, h); boxes (left, top, right, bottom).
    const Case cases[] = {
        {{10, 10}, {10, 11}, {10, 10, 11, 11}}, // one pixel right
        {{10, 10}, {10, 9}, {10, 10, 11, 11}},  // one pixel left
        {{10, 10}, {11, 10}, {10, 10, 11, 11}}, // one pixel down
        {{10, 10}, {9, 10}, {10, 10, 11, 11}},  // one pixel up
        {{10, 10}, {9, 9}, {10, 10, 11, 11}},   // one pixel up and left
        {{10, 10}, {4, 10}, {10, 5, 11, 11}},   // up: rows 10 .. 5
        {{10, 10}, {10, 3}, {4, 10, 11, 11}},   // left: columns 10 .. 4
        {{10, 10}, {10, 16}, {10, 10, 16, 11}}, // right: columns 10 .. 15
        {{10, 10}, {10, 10}, {-1, -1, -1, -1}}, // no length: nothing
    };
    for (const Case& k : cases) {
        Canvas c(30, 20);
        c.drawer->SetForeColor(kRed);
        c.drawer->DrawLine(k.from, k.to, 1);
        EXPECT_EQ(PaintedBox(c.offscreen), k.box)
            << "(" << k.from.h << ", " << k.from.v << ") to (" << k.to.h << ", " << k.to.v << ")";
    }
}

TEST(NDrawer, FontSizeFollowsTheVerticalScale)
{
    Canvas c(4, 4);
    c.drawer->SetFontSize(12);
    EXPECT_EQ(c.drawer->GetState().fontSize, 12);
    c.drawer->SetScale(1, 1.5);
    c.drawer->SetFontSize(12);
    EXPECT_EQ(c.drawer->GetState().fontSize, 18);
    c.drawer->SetScale(1.25, 1.25);
    c.drawer->SetFontSize(10);
    EXPECT_EQ(c.drawer->GetState().fontSize, 13);
    c.drawer->SetFontSizeStyle(40, 1); // does nothing
    EXPECT_EQ(c.drawer->GetState().fontSize, 13);

    float m[6];
    c.drawer->GetTransform(m);
    EXPECT_EQ(m[0], 1.25f);
    EXPECT_EQ(m[3], 1.25f);
    c.drawer->ResetTransform();
    c.drawer->GetTransform(m);
    EXPECT_EQ(std::vector<float>(m, m + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

TEST(NDrawer, OriginIsReportedNegatedAndOffsetsTheClip)
{
    Canvas c(40, 40);
    c.drawer->SetOrigin(NDrawerPoint{5, 10});
    NDrawerPoint origin;
    c.drawer->GetOrigin(origin);
    EXPECT_EQ(origin, (NDrawerPoint{-5, -10}));

    c.drawer->SetClipRect(NDrawerRect{0, 0, 20, 20});
    NDrawerRect clip;
    c.drawer->GetClipRect(clip);
    EXPECT_EQ(clip, (NDrawerRect{0, 0, 20, 20}));
    EXPECT_EQ(c.drawer->GetState().clip[0], 0);

    c.drawer->SetForeColor(kRed);
    c.drawer->PaintRect(NDrawerRect{-100, -100, 100, 100});
    // Device rectangle (10, 5, 30, 25) as left, top, right, bottom.
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{10, 5, 30, 25}));

    // Drawing follows the origin: (0, 0) lands on device (10, 5).
    c.drawer->Erase();
    c.drawer->PaintRect(NDrawerRect{0, 0, 1, 1});
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{10, 5, 11, 6}));

    // ResetTransform clears the stored origin but leaves the viewport.
    c.drawer->ResetTransform();
    c.drawer->GetOrigin(origin);
    EXPECT_EQ(origin, (NDrawerPoint{-5, -10}));
    EXPECT_EQ(c.drawer->GetState().originH, 0);

    NDrawerRect bounds;
    c.drawer->GetBounds(bounds);
    EXPECT_EQ(bounds, (NDrawerRect{0, 0, 40, 40}));
}

TEST(NDrawer, DrawOffscreenInRectPlacesAndScalesNearestNeighbour)
{
    // A 2 x 1 source, red then blue, drawn into (10, 10, 20, 30): 20 wide, 10 high.
    NOffscreen source(2, 1);
    SetPixel(source, 0, 0, 0xFFFF0000);
    SetPixel(source, 1, 0, 0xFF0000FF);
    Canvas c(40, 30);
    c.drawer->DrawOffscreenInRect(&source, NDrawerRect{10, 10, 20, 30});
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{10, 10, 30, 20}));
    EXPECT_EQ(PixelAt(c.offscreen, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 19, 19), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 20, 10), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(c.offscreen, 29, 19), 0xFF0000FFu);

    // DrawOffscreen follows the transform and the origin.
    c.drawer->Erase();
    c.drawer->SetOrigin(NDrawerPoint{1, 2});
    const float scale[6] = {2, 0, 0, 3, 4, 0};
    c.drawer->SetTransform(scale);
    c.drawer->DrawOffscreen(&source, NDrawerPoint{0, 0});
    // x: 2 * 0 + 4 + 2 = 6 to 2 * 2 + 4 + 2 = 10; y: 0 + 1 = 1 to 3 + 1 = 4.
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{6, 1, 10, 4}));
    EXPECT_EQ(PixelAt(c.offscreen, 7, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 8, 1), 0xFF0000FFu);

    // A rotation goes through cairo and lands in the same straight form.
    c.drawer->Erase();
    c.drawer->SetOrigin(NDrawerPoint{0, 0});
    const float quarterTurn[6] = {0, 1, -1, 0, 5, 5}; // (x, y) -> (5 - y, 5 + x)
    c.drawer->SetTransform(quarterTurn);
    c.drawer->DrawOffscreen(&source, NDrawerPoint{0, 0});
    EXPECT_EQ(PaintedBox(c.offscreen), (std::vector<int32_t>{4, 5, 5, 7}));
    EXPECT_EQ(PixelAt(c.offscreen, 4, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c.offscreen, 4, 6), 0xFF0000FFu);
}

TEST(NDrawer, TranslucentOffscreenBlendsInStraightForm)
{
    NOffscreen source(1, 1);
    SetPixel(source, 0, 0, 0x80FF0000); // half-transparent red
    Canvas c(3, 1);
    SetPixel(c.offscreen, 0, 0, 0xFF0000FF); // opaque blue below
    c.drawer->DrawOffscreen(&source, NDrawerPoint{0, 0});
    c.drawer->DrawOffscreen(&source, NDrawerPoint{0, 1}); // over transparent black
    const uint32_t overBlue = PixelAt(c.offscreen, 0, 0);
    EXPECT_EQ(overBlue >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((overBlue >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(overBlue & 0xFF), 127, 1);
    EXPECT_EQ(PixelAt(c.offscreen, 1, 0), 0x80FF0000u); // straight, not darkened
    EXPECT_EQ(PixelAt(c.offscreen, 2, 0), 0u);
}

TEST(NDrawer, TextLeavesStraightPixelsOfTheForeColor)
{
    // Never the glyph pixels themselves: only that text reaches the surface,
    // stays near its point, and every touched pixel keeps the pure fore
    // colour in straight form (antialiasing only lowers alpha).
    Canvas c(120, 40);
    c.drawer->SetForeColor(NRGBColor{0xFF00, 0x8000, 0});
    c.drawer->SetFont("Geneva", 1);
    c.drawer->SetFontSize(16);
    c.drawer->DrawString("Tvrk 42", NDrawerPoint{5, 10});
    const std::vector<int32_t> box = PaintedBox(c.offscreen);
    ASSERT_NE(box[0], -1);
    EXPECT_GE(box[0], 10);
    EXPECT_GE(box[1], 5);
    EXPECT_LE(box[3], 5 + 30);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const uint32_t p = PixelAt(c.offscreen, x, y);
            if (p >> 24) {
                // Straight colour within the rounding of a premultiplied round trip.
                ASSERT_EQ((p >> 16) & 0xFF, 0xFFu) << x << "," << y;
                // (a faint pixel keeps fewer bits of its colour)
                const int tolerance = 1 + 255 / static_cast<int>(p >> 24);
                ASSERT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, tolerance)
                    << x << "," << y << " alpha " << (p >> 24);
                ASSERT_EQ(p & 0xFF, 0u) << x << "," << y;
            }
        }

    // Text in a rect stays inside the rect.
    c.drawer->Erase();
    c.drawer->DrawStringInRect("several words that wrap inside a narrow rect", NDrawerRect{2, 20, 38, 70}, 1);
    const std::vector<int32_t> inRect = PaintedBox(c.offscreen);
    ASSERT_NE(inRect[0], -1);
    EXPECT_GE(inRect[0], 20);
    EXPECT_GE(inRect[1], 2);
    EXPECT_LE(inRect[2], 70);
    EXPECT_LE(inRect[3], 38);
}

TEST(NDrawer, StringWidthMeasuresUtf8AsDrawn)
{
    Canvas c(10, 10);
    c.drawer->SetFontSize(20);
    EXPECT_EQ(c.drawer->GetStringWidth(""), 0);
    EXPECT_EQ(c.drawer->GetStringWidth(nullptr), 0);
    const int16_t abc = c.drawer->GetStringWidth("abc");
    EXPECT_GT(abc, 0);
    EXPECT_GT(c.drawer->GetStringWidth("abcabc"), abc);
    // "é" is one character, not the two that its bytes would be in Latin-1 ("Ã©").
    EXPECT_LT(c.drawer->GetStringWidth("\xC3\xA9"), c.drawer->GetStringWidth("\xC3\x83\xC2\xA9"));
    // Invalid UTF-8 is measured, not refused.
    EXPECT_GT(c.drawer->GetStringWidth("a\xFF"), 0);

    NDrawerFontMetrics metrics;
    c.drawer->GetFontMetrics(metrics);
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_GT(metrics.descent, 0);
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
    EXPECT_EQ(metrics.baseline, metrics.ascent);
    EXPECT_GT(metrics.maxCharWidth, 0);
    EXPECT_GE(metrics.externalLeading, 0);
}

TEST(NDrawer, FontSelectionMapsFacesAndStyles)
{
    struct Case
    {
        const char* name;
        int32_t style;
        int32_t size;
        const char* face;
        int32_t weight;
        bool italic, underline;
        int32_t pixels;
    };
    const Case cases[] = {
        {"Geneva", 0, 12, "Arial", 400, false, false, 12},
        {"Charcoal", 1, 10, "Garamont", 700, false, false, 10},
        {"Arial Narrow", 2, 9, "Arial Narrow", 400, true, false, 9},
        {"Arial", 4, 0, "Arial", 400, false, true, 1},
        {"Arial", 3, 11, "Arial", 400, false, false, 11}, // combined bits are not a style
        {nullptr, 0, 7, "", 400, false, false, 7},
    };
    for (const Case& k : cases) {
        const NDrawerFont font = NDrawerFont::Select(k.name, k.style, k.size);
        EXPECT_EQ(font.face, k.face);
        EXPECT_EQ(font.weight, k.weight);
        EXPECT_EQ(font.italic, k.italic);
        EXPECT_EQ(font.underline, k.underline);
        EXPECT_EQ(font.pixelSize, k.pixels);
    }

    Canvas c(4, 4);
    const std::string longName(300, 'x');
    c.drawer->SetFont(longName.c_str(), 2);
    EXPECT_EQ(std::string(c.drawer->GetState().fontName), std::string(255, 'x'));
    EXPECT_EQ(c.drawer->GetState().fontStyle, 2);
}

TEST(NDrawer, WindowDrawerDrawsOnAnyContextAndRestoresIt)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 1, 0);
    cairo_matrix_t before;
    cairo_get_matrix(cr, &before);
    {
        NDrawer drawer(cr, 20, 10);
        NDrawerRect bounds;
        drawer.GetBounds(bounds);
        EXPECT_EQ(bounds, (NDrawerRect{0, 0, 10, 20}));
        EXPECT_EQ(drawer.GetHDC(), cr);
        EXPECT_EQ(drawer.GetOffscreen(), nullptr);
        drawer.Erase(); // white
        drawer.SetOrigin(NDrawerPoint{0, 2});
        drawer.SetForeColor(kRed);
        drawer.PaintRect(NDrawerRect{0, 0, 1, 1}); // lands at 1 + 2 = 3
        uint32_t flags = 0;
        drawer.SetFlagsPtr(&flags);
        EXPECT_EQ(drawer.GetFlagsPtr(), &flags);
    }
    cairo_matrix_t after;
    cairo_get_matrix(cr, &after);
    EXPECT_EQ(after.x0, before.x0);
    cairo_surface_flush(surface);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    EXPECT_EQ(row[3], 0xFFFF0000u);
    EXPECT_EQ(row[4], 0xFFFFFFFFu);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(NDrawer, DrawBitmapBlendsTheNativeBitmap)
{
    // The native bitmap is premultiplied: 0x80800000 is half-transparent red.
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(bitmap);
    uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(bitmap));
    const int32_t stride = cairo_image_surface_get_stride(bitmap) / 4;
    px[0] = 0xFF00FF00;
    px[1] = 0x80800000;
    px[stride] = 0;
    px[stride + 1] = 0xFF0000FF;
    cairo_surface_mark_dirty(bitmap);

    Canvas c(6, 6);
    SetPixel(c.offscreen, 5, 5, 0x40112233); // a translucent pixel nobody draws over
    c.drawer->DrawBitmap(bitmap, NDrawerPoint{1, 2});
    EXPECT_EQ(PixelAt(c.offscreen, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(c.offscreen, 3, 1), 0x80FF0000u); // straight again in the offscreen
    EXPECT_EQ(PixelAt(c.offscreen, 2, 2), 0u);
    EXPECT_EQ(PixelAt(c.offscreen, 3, 2), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(c.offscreen, 5, 5), 0x40112233u);

    c.drawer->Erase();
    c.drawer->DrawBitmapInRect(bitmap, NDrawerRect{0, 0, 4, 4});
    EXPECT_EQ(PixelAt(c.offscreen, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(c.offscreen, 3, 3), 0xFF0000FFu);
    c.drawer->DrawBitmap(nullptr, NDrawerPoint{0, 0}); // nothing
    cairo_surface_destroy(bitmap);
}

TEST(NDrawer, WindowDrawerClipStaysInsideTheContextsOwnClip)
{
    // A paint context arrives clipped to the area being repainted; the
    // drawer's clip narrows it further but never widens it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, 2, 0, 5, 1); // x 2..6
    cairo_clip(cr);
    {
        NDrawer drawer(cr, 10, 1);
        drawer.SetClipRect(NDrawerRect{0, 4, 1, 10}); // x 4..9
        drawer.SetForeColor(kRed);
        drawer.PaintRect(NDrawerRect{0, 0, 1, 10});
    }
    cairo_surface_flush(surface);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(row[x], (x >= 4 && x <= 6) ? 0xFFFF0000u : 0u) << x;
    // The context's own clip is back after the drawer.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(x2, 7);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
