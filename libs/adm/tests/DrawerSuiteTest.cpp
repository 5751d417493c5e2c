/*
 * Checks the drawer and image suites by painting into small offscreens and reading the result
 * back. The fixture creates a 40 by 30 image, begins a drawer on it and clears it, so its tests
 * start from zero bytes. They then set state or draw through the drawer suite and look at pixels,
 * a byte sum or the drawer's own state. The image tests create offscreens of their own, and the
 * window test takes its port from a shown frame. Drawers are ended or destroyed before the image
 * or port they draw on.
 */
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"

#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

// An offscreen with its drawer, erased to transparent black.
class DrawerSuiteTest : public ::testing::Test
{
protected:
    // A failed assertion here makes the framework skip the test body but still run TearDown. The
    // clear comes last because it needs the drawer, and ByteSum relies on it: without it, leftover
    // memory could pass for drawing.
    void SetUp() override
    {
        image = images.Create(40, 30, 0);
        ASSERT_NE(image, nullptr);
        drawer = images.BeginADMDrawer(image);
        ASSERT_NE(drawer, nullptr);
        drawers.Clear(drawer);
    }
    // Balances the single begin in SetUp before the image goes away. A test that began the drawer
    // again would need its own matching end.
    void TearDown() override
    {
        images.EndADMDrawer(image);
        images.Destroy(image);
    }

    _t_ADMRGBColor Pixel(int32_t h, int32_t v)
    {
        // Starts from a colour that is not black, so a GetPixel that wrote nothing could not be
        // mistaken for an untouched, black pixel.
        _t_ADMRGBColor color{1, 1, 1};
        const _t_ADMPoint point{h, v};
        EXPECT_EQ(images.GetPixel(image, &point, &color), 0);
        return color;
    }
    // Channels are 16 bits wide, but a pixel gives back just the high byte: 0xFFFF is read as
    // 0xFF00. Tests that compare pixels with this colour therefore use 0xFF00.
    void SetColor(uint16_t red, uint16_t green, uint16_t blue)
    {
        const _t_ADMRGBColor color{red, green, blue};
        drawers.SetRGBColor(drawer, &color);
    }
    // Sum of all bytes of the offscreen: zero when nothing was drawn.
    uint64_t ByteSum()
    {
        const uint8_t* base = images.BeginBaseAddressAccess(image);
        uint64_t sum = 0;
        // Byte width times height covers whole rows: at 4 bytes a pixel, 160 x 30 = 4800 bytes.
        // Their sum is at most 4800 x 255, far below the limit of the 64-bit total.
        for (int32_t i = 0; i < images.GetByteWidth(image) * images.GetHeight(image); ++i)
            sum += base[i];
        images.EndBaseAddressAccess(image);
        return sum;
    }

    jovADMDrawerSuite5 drawers;
    jovADMImageSuite2 images;
    NOffscreen* image = nullptr;
    // Obtained from the image and given back through EndADMDrawer, so the fixture does not destroy
    // it separately.
    NDrawer* drawer = nullptr;
};

bool SameColor(const _t_ADMRGBColor& a, const _t_ADMRGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST_F(DrawerSuiteTest, RectsAndPointsReachTheDrawerSwapped)
{
    // Given as left, top, right, bottom, while the drawer stores top, left, bottom, right, so 10,
    // 20, 110, 70 becomes 20, 10, 70, 110. The rectangle reaches past the 40 by 30 image and is
    // still kept whole.
    const _t_ADMRect rect{10, 20, 110, 70};
    drawers.SetClipRect(drawer, &rect);
    NDrawerRect stored;
    drawer->GetClipRect(stored);
    EXPECT_EQ(stored, (NDrawerRect{20, 10, 70, 110}));
    _t_ADMRect back{};
    drawers.GetClipRect(drawer, &back);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.right, 110);
    EXPECT_EQ(back.bottom, 70);

    // The bounds come from the image size and are not narrowed by the clip rectangle set above.
    _t_ADMRect bounds{};
    drawers.GetBoundsRect(drawer, &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.bottom, 30);

    // The sign flips between setting and getting: 10, 5 is reported as -10, -5. Code that saves
    // and restores an origin has to negate it.
    const _t_ADMPoint origin{10, 5};
    drawers.SetOrigin(drawer, &origin);
    _t_ADMPoint reported{};
    drawers.GetOrigin(drawer, &reported);
    EXPECT_EQ(reported.h, -10);
    EXPECT_EQ(reported.v, -5);
}

TEST_F(DrawerSuiteTest, FillRectPaintsInTheCurrentColour)
{
    SetColor(0xFF00, 0, 0);
    const _t_ADMRect rect{3, 2, 6, 4}; // columns 3..5, rows 2..3
    drawers.FillRect(drawer, &rect);
    // Two opposite corners inside, then one step past the right and the bottom edge: right and
    // bottom are exclusive, so 3 to 6 paints three columns.
    EXPECT_TRUE(SameColor(Pixel(3, 2), {0xFF00, 0, 0}));
    EXPECT_TRUE(SameColor(Pixel(5, 3), {0xFF00, 0, 0}));
    EXPECT_TRUE(SameColor(Pixel(6, 3), {0, 0, 0}));
    EXPECT_TRUE(SameColor(Pixel(5, 4), {0, 0, 0}));
}

TEST_F(DrawerSuiteTest, ADMColorTable)
{
    struct Case
    {
        int32_t color;
        _t_ADMRGBColor expected;
    };
    const _t_ADMRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    const _t_ADMRGBColor previous{0x1200, 0x3400, 0x5600};
    // The cases sit on the edges of the accepted numbers: 0 gives black, 1, 19, 254 and -1 give
    // white, while 20, 253 and -2 leave the colour as it was.
    const Case cases[] = {{0, {0, 0, 0}}, {1, white},     {5, white},     {-1, white},    {19, white},
                          {254, white},   {20, previous}, {-2, previous}, {253, previous}};
    for (const Case& c : cases) {
        // Setting a known colour before each case makes an ignored number visible as that colour
        // instead of the result of the case before.
        SetColor(previous.red, previous.green, previous.blue);
        drawers.SetADMColor(drawer, static_cast<ADMColor>(c.color));
        _t_ADMRGBColor got{};
        drawers.GetRGBColor(drawer, &got);
        EXPECT_TRUE(SameColor(got, c.expected)) << c.color;
        // The answer is 254 even after black or an ignored number, so it cannot serve to save and
        // restore a colour.
        EXPECT_EQ(drawers.GetADMColor(drawer), 254) << c.color;
    }
}

TEST_F(DrawerSuiteTest, DrawerFontTable)
{
    struct Case
    {
        int32_t font, size, style;
    };
    const Case cases[] = {{-1, 12, 0}, {0, 12, 0}, {2, 9, 0},   {3, 12, 2},  {4, 9, 2},  {5, 12, 1},
                          {6, 9, 1},   {8, 9, 0},  {10, 12, 2}, {12, 12, 1}, {13, 12, 0}};
    for (const Case& c : cases) {
        // A different name and size first, so a SetFont that did nothing would fail the checks
        // below.
        drawers.SetFontName(drawer, "Liberation Serif", 30);
        drawers.SetFont(drawer, static_cast<ADMFont>(c.font));
        EXPECT_STREQ(drawer->GetState().fontName, "Arial Narrow") << c.font;
        EXPECT_EQ(drawer->GetState().fontSize, c.size) << c.font;
        EXPECT_EQ(drawer->GetState().fontStyle, c.style) << c.font;
    }
    drawers.SetFontName(drawer, "Liberation Serif", 30);
    // The numbers just outside the accepted range of -1 to 13 must leave both name and size alone.
    for (int32_t font : {14, -2}) {
        drawers.SetFont(drawer, static_cast<ADMFont>(font));
        EXPECT_STREQ(drawer->GetState().fontName, "Liberation Serif");
        EXPECT_EQ(drawer->GetState().fontSize, 30);
    }
}

TEST_F(DrawerSuiteTest, TransformRoundTripsAndResets)
{
    // Six different values, so two swapped fields would be noticed. Each is exact in a float,
    // which allows the comparison byte by byte.
    const _t_ADMRealMatrix matrix{2, 0.5f, 0.25f, 3, 4, 5};
    drawers.SetTransform(drawer, &matrix);
    _t_ADMRealMatrix back{};
    drawers.GetTransform(drawer, &back);
    EXPECT_EQ(std::memcmp(&back, &matrix, sizeof matrix), 0);
    drawers.ResetTransform(drawer);
    drawers.GetTransform(drawer, &back);
    const _t_ADMRealMatrix identity{1, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(&back, &identity, sizeof identity), 0);
    EXPECT_EQ(drawers.GetPortRef(drawer), drawer->GetHDC());
}

TEST_F(DrawerSuiteTest, FixedOperationsDrawNothing)
{
    // White on zeroed bytes: a single painted pixel would raise the sum above zero.
    SetColor(0xFFFF, 0xFFFF, 0xFFFF);
    const _t_ADMPoint points[] = {{1, 1}, {30, 2}, {20, 25}};
    drawers.DrawPolygon(drawer, points, 3, 1, 0);
    drawers.DrawCurve(drawer, points, 3, 1, 0);
    const _t_ADMRect rect{0, 0, 40, 30};
    drawers.DrawUpArrow(drawer, &rect);
    drawers.DrawRaisedRect(drawer, &rect);
    drawers.InvertRect(drawer, &rect);
    drawers.DrawTextW(drawer, u"abc", &points[0]);
    EXPECT_EQ(ByteSum(), 0u);

    // Four different numbers show that GetUpdateRect leaves its argument untouched rather than
    // filling it with zeros.
    _t_ADMRect untouched{1, 2, 3, 4};
    drawers.GetUpdateRect(drawer, &untouched);
    EXPECT_EQ(untouched.left, 1);
    EXPECT_EQ(untouched.bottom, 4);
    EXPECT_EQ(drawers.GetAGMPort(drawer), nullptr);
    EXPECT_EQ(drawers.GetDrawMode(drawer), 0);
    EXPECT_EQ(drawers.GetFont(drawer), 0);
    EXPECT_EQ(drawers.GetTextRectHeight(drawer, 100, "abc"), 0);
    EXPECT_EQ(drawers.GetTextWidthW(drawer, u"abc"), 0);

    // The counter-check: the same points and colour do paint when filled, so the zero sum above
    // was not due to a clip or an invisible colour.
    drawers.FillPolygon(drawer, points, 3);
    EXPECT_NE(ByteSum(), 0u);
}

TEST_F(DrawerSuiteTest, ResPictureCenteredDrawsAtTheTopLeft)
{
    namespace fs = std::filesystem;
    // The process number keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("admitem-pictures-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Filter.pkg" / "images");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(3, 2);
    picture.SetRGB(wxRect(0, 0, 3, 2), 0, 0xFF, 0);
    ASSERT_TRUE(picture.SaveFile(wxString((folder / "Filter.pkg" / "images" / "120.png").string()),
                                 wxBITMAP_TYPE_PNG));

    // An invented address that serves as a key in m_pluginFileSpec. Nothing may read through it.
    SPPlugin* const plugin = reinterpret_cast<SPPlugin*>(0x1234);
    SPPlatformFileSpecification spec{};
    // Pictures are looked up from this path: Filter.8li leads to Filter.pkg/images/120.png. The
    // copy stops one byte short of the zeroed array, so the path stays terminated.
    std::strncpy(spec.path, (folder / "Filter.8li").string().c_str(), sizeof spec.path - 1);
    jovADMBasicSuite4::m_pluginFileSpec[plugin] = spec;

    // The rectangle is 95 by 94, so real centring would put the 3 by 2 picture near column 51. It
    // is expected at the corner 5, 6 instead, covering columns 5 to 7 and rows 6 to 7.
    const _t_ADMRect rect{5, 6, 100, 100};
    drawers.DrawResPictureCentered(drawer, plugin, 120, &rect);
    EXPECT_TRUE(SameColor(Pixel(5, 6), {0, 0xFF00, 0}));
    EXPECT_TRUE(SameColor(Pixel(7, 7), {0, 0xFF00, 0}));
    EXPECT_TRUE(SameColor(Pixel(8, 7), {0, 0, 0}));
    EXPECT_TRUE(SameColor(Pixel(4, 6), {0, 0, 0}));

    // A missing picture draws nothing.
    const uint64_t before = ByteSum();
    drawers.DrawResPictureCentered(drawer, plugin, 121, &rect);
    EXPECT_EQ(ByteSum(), before);
    fs::remove_all(folder);
}

TEST(ImageSuite, PixelsAndFixedAnswers)
{
    jovADMImageSuite2 images;
    jovADMDrawerSuite5 drawers;
    // The requested resolution of 300 has no effect: 72 is reported below.
    NOffscreen* image = images.Create(8, 4, 300.0f, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(images.GetWidth(image), 8);
    EXPECT_EQ(images.GetHeight(image), 4);
    EXPECT_EQ(images.GetBitsPerPixel(image), 32);
    EXPECT_EQ(images.GetByteWidth(image), 32);
    EXPECT_FLOAT_EQ(images.GetResolution(image), 72.0f);

    NDrawer* drawer = images.BeginADMDrawer(image);
    // A second begin returns the same drawer and counts as another use, so the drawer stays
    // current until the second end.
    EXPECT_EQ(images.BeginADMDrawer(image), drawer);
    const _t_ADMRGBColor red{0xFFFF, 0, 0};
    drawers.SetRGBColor(drawer, &red);
    const _t_ADMRect corner{7, 3, 8, 4};
    drawers.FillRect(drawer, &corner);
    images.EndADMDrawer(image);
    EXPECT_EQ(image->GetCurrentDrawer(), drawer);
    images.EndADMDrawer(image);
    EXPECT_EQ(image->GetCurrentDrawer(), nullptr);

    _t_ADMRGBColor color{1, 2, 3};
    const _t_ADMPoint last{7, 3};
    EXPECT_EQ(images.GetPixel(image, &last, &color), 0);
    EXPECT_TRUE(SameColor(color, {0xFF00, 0, 0}));
    const _t_ADMPoint first{0, 0};
    EXPECT_EQ(images.GetPixel(image, &first, &color), 0);
    EXPECT_TRUE(SameColor(color, {0, 0, 0}));
    // One step outside each of the four edges of the 8 by 4 image. The call answers -1 and must
    // leave the caller's colour unchanged.
    for (const _t_ADMPoint outside :
         {_t_ADMPoint{8, 0}, _t_ADMPoint{0, 4}, _t_ADMPoint{-1, 0}, _t_ADMPoint{0, -1}}) {
        color = {1, 2, 3};
        EXPECT_EQ(images.GetPixel(image, &outside, &color), -1);
        EXPECT_TRUE(SameColor(color, {1, 2, 3}));
    }
    // Refused even for a point inside the image, and the pixel stays black. Pixels are changed
    // through a drawer.
    EXPECT_EQ(images.SetPixel(image, &first, &red), -1);
    EXPECT_EQ(images.GetPixel(image, &first, &color), 0);
    EXPECT_TRUE(SameColor(color, {0, 0, 0}));
    EXPECT_EQ(images.BeginAGMImageAccess(image), nullptr);
    images.Destroy(image);
    images.Destroy(nullptr);
}

TEST(ImageSuite, OptionsOneAndZeroGiveTheSameOffscreen)
{
    jovADMImageSuite2 images;
    NOffscreen* one = images.Create(16, 9, 1);
    NOffscreen* zero = images.CreateOffscreen(16, 9, 0);
    NOffscreen* bitmap = images.CreateBitmap(16, 9, 1);
    for (NOffscreen* image : {one, zero, bitmap}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(images.GetWidth(image), 16);
        EXPECT_EQ(images.GetHeight(image), 9);
        EXPECT_EQ(images.GetByteWidth(image), 64);
        EXPECT_EQ(images.GetBitsPerPixel(image), 32);
        EXPECT_FLOAT_EQ(images.GetResolution(image), 72.0f);
        images.Destroy(image);
    }
    EXPECT_EQ(images.Create(-1, 5, 0), nullptr);
}

TEST(DrawerSuiteWindowPort, DrawsIntoAShownWindow)
{
    jovADMDrawerSuite5 drawers;
    EXPECT_EQ(drawers.GetADMWindowPort(nullptr), nullptr);
    drawers.ReleaseADMWindowPort(nullptr, nullptr);

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "port", wxDefaultPosition, wxSize(120, 80));
    frame->Show();
    // Lets the toolkit process the show request, so the window exists on screen before its port is
    // asked for.
    wxTheApp->Yield(true);
    cairo_t* port = drawers.GetADMWindowPort(frame->GetHandle());
    ASSERT_NE(port, nullptr);
    const _t_ADMRect rect{0, 0, 50, 40};
    // The bounds follow the rectangle passed here, 50 by 40, not the 120 by 80 frame.
    NDrawer* drawer = drawers.Create(port, &rect, static_cast<ADMFont>(0), 0);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawers.GetPortRef(drawer), port);
    _t_ADMRect bounds{};
    drawers.GetBoundsRect(drawer, &bounds);
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(bounds.bottom, 40);
    drawers.FillRect(drawer, &rect);
    // Drawer, port, window: each is given up before the one it depends on.
    drawers.Destroy(drawer);
    drawers.Destroy(nullptr);
    drawers.ReleaseADMWindowPort(frame->GetHandle(), port);
    delete frame;
}
