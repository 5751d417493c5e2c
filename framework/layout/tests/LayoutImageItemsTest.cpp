// IMAGE and shared-image items: colon paths under a base folder, pictures loaded
// through a test reader over cairo's PNG loader and read back from offscreens, the
// resized copy, RATE, and the shared controller's scale, centring and cache key.
#include "framework/cms/CStRWGWorldPtr.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutImageItem.h"
#include "framework/layout/CLayoutSharedImageItem.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NString.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads PNG files into offscreens at a resolution the test sets.
class PngReader : public CStRWGWorldPtr
{
public:
    // On success this fills one offscreen, the resolution as 16.16 fixed point and a second value,
    // and returns 0. On a decoding error it returns -39 and leaves the outputs untouched.
    int16_t Read(NPath path, NOffscreen** offscreens, int32_t* resolution, int32_t* second) override
    {
        ++reads;
        // Recorded before decoding, so a test can check the path asked for even when the load
        // fails.
        lastPath = path.GetUtf8();
        cairo_surface_t* png = cairo_image_surface_create_from_png(lastPath.c_str());
        if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
            // Cairo returns a surface object even on error, so it is released on this path too.
            cairo_surface_destroy(png);
            return -39;
        }
        const int32_t w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        auto* picture = new NOffscreen(w, h);
        // Cairo must finish pending work before its pixel memory is read directly.
        cairo_surface_flush(png);
        uint8_t* to = picture->LockPixels();
        // Rows are copied one at a time because the two buffers may pad their rows differently;
        // only w * 4 bytes of each row are pixels.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(to + y * picture->GetRowBytes(),
                        cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png),
                        static_cast<size_t>(w) * 4);
        picture->UnlockPixels();
        cairo_surface_destroy(png);
        // The offscreen is handed to the caller, and the reader keeps no pointer to it.
        offscreens[0] = picture;
        *resolution = ppi << 16;
        *second = 7;
        return 0;
    }

    // Read at each load, so a change takes effect only when a picture is loaded again. 72 is
    // passed on as 72 << 16 = 4718592.
    int32_t ppi = 72;
    int reads = 0;
    std::string lastPath;
};

// A PNG of one opaque colour (blue, green, red bytes).
void WritePng(const fs::path& file, int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    uint8_t* p = cairo_image_surface_get_data(s);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // ARGB32 is a native-endian 32-bit value, so on a little-endian machine the bytes lie
            // blue, green, red, alpha.
            uint8_t* q = p + y * cairo_image_surface_get_stride(s) + x * 4;
            q[0] = b;
            q[1] = g;
            q[2] = r;
            // Cairo stores colours premultiplied by alpha; at 255 the colour bytes stay as given.
            q[3] = 255;
        }
    // Tells cairo that the pixels were changed behind its back; without it the write might use
    // stale contents.
    cairo_surface_mark_dirty(s);
    ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

class LayoutImageItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("tvrk-image-items-" + std::to_string(::getpid()));
        fs::create_directories(folder / "pics");
        WritePng(folder / "pics" / "logo.png", 8, 6, 0, 0, 255);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Parses a single IMAGE tag with the temporary folder as base. The local string keeps the
    // characters behind c_str() alive for the whole call.
    CLayoutImageItem* ParseImage(const std::string& attributes)
    {
        const std::string base = folder.string();
        return static_cast<CLayoutImageItem*>(
            ParseOneChild(&controller, layout, "<IMAGE " + attributes + ">", base.c_str()));
    }

    fs::path folder;
    // Declared before the layout, so it is destroyed after it; the layout is built with a pointer
    // to it.
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
};

TEST(LayoutPaths, ColonsBecomeSeparators)
{
    // A leading colon is dropped and the others become slashes. One character before the first
    // colon is kept as a drive: "C:" stays, while "ab:" becomes "ab/". The accented letter is two
    // bytes but still one character, so its colon stays as well. A leading UTF-8 mark is removed
    // before these rules apply.
    const struct
    {
        const char* given;
        const char* converted;
    } cases[] = {
        {":pics:logo.png", "pics/logo.png"},
        {"C:pics:logo.png", "C:pics/logo.png"},
        {"/abs/logo.png", "/abs/logo.png"},
        {"\xEF\xBB\xBF:a:b", "a/b"},
        {"\xC3\xA9:x", "\xC3\xA9:x"},
        {"ab:c", "ab/c"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertLayoutPath(c.given), c.converted) << c.given;
    // A relative path is joined to the base, while an absolute one ignores it.
    EXPECT_EQ(ResolveLayoutPath("pics/logo.png", NPath("/cards")).GetUtf8(), "/cards/pics/logo.png");
    EXPECT_EQ(ResolveLayoutPath("/abs/logo.png", NPath("/cards")).GetUtf8(), "/abs/logo.png");
}

TEST_F(LayoutImageItems, ColonPathLoadsUnderTheBaseFolder)
{
    // Constructing the reader is enough to make the item use it, so it must exist before the tag
    // is parsed: PATH= loads the picture during the parse.
    PngReader reader;
    CLayoutImageItem* item = ParseImage("PATH=\":pics:logo.png\"");
    EXPECT_EQ(reader.lastPath, (folder / "pics" / "logo.png").string());
    ASSERT_NE(item->GetPicture(), nullptr);
    EXPECT_EQ(item->GetPicture()->GetWidth(), 8);
    EXPECT_TRUE(item->IsPathRelative());
    NPath resolved;
    // The relative path is resolved against the folder passed here, not the one the picture was
    // loaded from.
    EXPECT_TRUE(item->ResolvePath(NPath("/elsewhere"), resolved));
    EXPECT_EQ(resolved.GetUtf8(), "/elsewhere/pics/logo.png");
}

TEST_F(LayoutImageItems, UnreadablePicturesLeaveTheItemEmpty)
{
    CLayoutImageItem* item = ParseImage("");
    // The file exists, so -43 comes from the lack of a reader and not from the path.
    EXPECT_EQ(item->SetPath(":pics:logo.png"), -43) << "no reader installed";
    EXPECT_EQ(item->GetPicture(), nullptr);
    PngReader reader;
    EXPECT_EQ(item->SetPath(":pics:logo.png"), 0);
    ASSERT_NE(item->GetPicture(), nullptr);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next load.
    std::ofstream(folder / "pics" / "broken.png") << "not a picture";
    // The reader's own code comes back through SetPath, and the picture loaded before is dropped
    // instead of staying on show.
    EXPECT_EQ(item->SetPath(":pics:broken.png"), -39);
    EXPECT_EQ(item->GetPicture(), nullptr);
    EXPECT_EQ(item->SetPath(":pics:missing.png"), -39);
    TestCanvas canvas(40, 20);
    // Nothing is compared here; the point is that drawing an item without a picture returns
    // normally.
    item->Draw(canvas.Drawer(), 1.0);
}

TEST_F(LayoutImageItems, ResolutionSetsTheDrawnSizeAndTheResizedCopyIsReused)
{
    WritePng(folder / "pics" / "big.png", 20, 10, 0, 255, 0);
    PngReader reader;
    // Must be set before the parse, which already loads the picture and takes its resolution.
    reader.ppi = 144;
    CLayoutImageItem* item = ParseImage("PATH=\":pics:big.png\"");
    TestCanvas canvas(40, 20);
    item->Draw(canvas.Drawer(), 1.0);
    NOffscreen* resized = item->GetResizedPicture();
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetWidth(), 10) << "144 ppi on a 72 ppi drawer: half the pixels";
    EXPECT_EQ(resized->GetHeight(), 5);
    // The resized picture covers columns 0 to 9 and rows 0 to 4. The + 1 picks the green byte, so
    // (9, 4) is its last pixel while (10, 4) and (2, 5) lie just outside.
    const uint8_t* p = canvas.Offscreen()->LockPixels();
    const int32_t row = canvas.Offscreen()->GetRowBytes();
    EXPECT_EQ(p[4 * row + 9 * 4 + 1], 255) << "inside the drawn picture";
    EXPECT_EQ(p[4 * row + 10 * 4 + 1], 0) << "beyond it";
    EXPECT_EQ(p[5 * row + 2 * 4 + 1], 0);
    canvas.Offscreen()->UnlockPixels();

    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_EQ(item->GetResizedPicture(), resized) << "same size: the copy is reused";
    item->Draw(canvas.Drawer(), 0.5);
    ASSERT_NE(item->GetResizedPicture(), nullptr);
    EXPECT_EQ(item->GetResizedPicture()->GetWidth(), 5) << "another size replaces it";

    reader.ppi = 72;
    // The same path is set again to force a new load at 72 ppi. At scale 1 the 20 x 10 picture
    // needs no resizing, and the earlier copy is gone too.
    item->SetPath(":pics:big.png");
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_EQ(item->GetResizedPicture(), nullptr) << "drawn at its own size";

    std::unique_ptr<CLayoutElement> copy(item->Clone(nullptr));
    auto* c = static_cast<CLayoutImageItem*>(copy.get());
    ASSERT_NE(c->GetPicture(), nullptr);
    // Each item needs a picture of its own, so that destroying or reloading one leaves the other
    // usable.
    EXPECT_NE(c->GetPicture(), item->GetPicture()) << "a copy of the picture, not a share";
    EXPECT_EQ(c->GetFullPath().GetUtf8(), item->GetFullPath().GetUtf8());
}

TEST(LayoutSharedImage, RateAndFactor)
{
    CNewDataController controller;
    CLayoutSharedImageItem item(&controller, nullptr);
    EXPECT_EQ(item.GetRateMode(), 3);
    // The third argument is the length of the value in bytes: 2 for "40", 14 for ":pics:logo.png".
    item.SetAttribute("WIDTH=", "40", 2, nullptr);
    item.SetAttribute("RATE=", "50", 2, nullptr);
    EXPECT_EQ(item.GetRateMode(), 0);
    EXPECT_DOUBLE_EQ(item.GetScale(), 0.5);
    EXPECT_DOUBLE_EQ(item.GetController()->GetFactor(), 0.5);
    // The scale applies to the item's own width as well: 40 x 0.5 = 20.
    EXPECT_DOUBLE_EQ(item.GetWidth(1.0), 20.0);
    // A letter changes the mode only; the scale from the earlier number stays.
    item.SetAttribute("RATE=", "z", 1, nullptr);
    EXPECT_EQ(item.GetRateMode(), 4);
    EXPECT_DOUBLE_EQ(item.GetScale(), 0.5);
    // The mode goes back to 0 as for any number, but the scale keeps its last usable value, so
    // nothing is multiplied by zero.
    item.SetAttribute("RATE=", "0", 1, nullptr);
    EXPECT_EQ(item.GetRateMode(), 0);
    EXPECT_DOUBLE_EQ(item.GetScale(), 0.5) << "a rate of 0 is no scale";
    EXPECT_DOUBLE_EQ(item.GetController()->GetFactor(), 0.5);

    const NPath base("/cards");
    CLayoutSharedImageItem based(&controller, nullptr, &base);
    based.SetAttribute("PATH=", ":pics:logo.png", 14, nullptr);
    // The path is already absolute once the attribute is set, and the clone below carries both
    // this path and the base folder.
    EXPECT_EQ(based.GetImagePath().GetUtf8(), "/cards/pics/logo.png");
    std::unique_ptr<CLayoutElement> copy(based.Clone(nullptr));
    auto* c = static_cast<CLayoutSharedImageItem*>(copy.get());
    EXPECT_EQ(c->GetImagePath().GetUtf8(), "/cards/pics/logo.png");
    EXPECT_EQ(c->GetBaseFolder().GetUtf8(), "/cards");
}

TEST(LayoutSharedImage, WithoutTheCacheOnlyBackgroundAndBorderAreDrawn)
{
    CNewDataController controller;
    CLayoutSharedImageItem item(&controller, nullptr);
    item.SetAttribute("WIDTH=", "10", 2, nullptr);
    item.SetAttribute("HEIGHT=", "10", 2, nullptr);
    item.SetAttribute("BACKGROUND=", "#00FF00", 7, nullptr);
    item.SetImagePath("/no/cache/here.png");
    TestCanvas canvas(10, 10);
    item.Draw(canvas.Drawer(), 1.0);
    const uint8_t* p = canvas.Offscreen()->LockPixels();
    // Green byte of the pixel at (5, 5), well inside the 10 x 10 item, so a border could not
    // account for it.
    EXPECT_EQ(p[5 * canvas.Offscreen()->GetRowBytes() + 5 * 4 + 1], 255);
    canvas.Offscreen()->UnlockPixels();
}

TEST(LayoutSharedImage, ScaleCentringAndKey)
{
    // Fit: the whole 400 x 200 picture in 100 x 100 -> 0.25; cover -> 0.5; a small
    // picture is never enlarged; other modes take the drawing scale.
    const struct
    {
        int32_t mode;
        double factor, scale;
        int32_t fw, fh;
        double expected;
    } cases[] = {
        {3, 1.0, 1.0, 400, 200, 0.25},  {4, 1.0, 1.0, 400, 200, 0.5}, {3, 1.0, 1.0, 50, 20, 1.0},
        {4, 1.0, 1.0, 50, 20, 1.0},     {0, 0.5, 0.8, 400, 200, 0.4}, {1, 1.0, 3.0, 400, 200, 1.0},
        {3, 0.5, 1.0, 400, 200, 0.125},
    };
    // The factor multiplies the fitted scale too: 0.25 x 0.5 = 0.125. In mode 0 the result is 0.5
    // x 0.8 = 0.4, and in mode 1 a scale of 3 is held to 1.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(
            CLayoutSharedImageController::PictureScale(c.mode, c.factor, c.scale, 100, 100, c.fw, c.fh),
            c.expected)
            << c.mode << " " << c.fw;

    // The rectangle is given as top, left, bottom, right, so it is 101 wide and 100 high. Halves
    // are dropped by whole division: 101 / 2 = 50 and 25 / 2 = 12 give h = 58, and 49 / 2 = 24
    // gives v = 36.
    const Point32 corner = CLayoutSharedImageController::CenteredCorner(Rect16{10, 20, 110, 121}, 25, 49);
    EXPECT_EQ(corner.h, 20 + 50 - 12);
    EXPECT_EQ(corner.v, 10 + 50 - 24);

    NChecksum crc(NChecksum::kCRC32);
    // The key is the CRC of the path with the UTF-8 mark in front. Leaving out those three bytes
    // would change it, and pictures stored under the old key would no longer match.
    crc.Update(std::string("\xEF\xBB\xBF/cards/pics/logo.png"));
    EXPECT_EQ(CLayoutSharedImageController::PictureKey(NPath("/cards/pics/logo.png")), crc.GetValue());
}

} // namespace
