// A multichannel document rendered through its preview coloration tile by tile: inks
// over white, where both inks are full their product, no ink white.
#include "plugins/ondavel/PreviewRender.h"
#include "plugins/ondavel/PreviewColoration.h"

#include "platform/psapi/PSTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Renders small pictures built in memory and probes single pixels of the result. The first test
// creates a coloration and its filter itself and calls the renderer directly; the later ones go
// through the whole pipeline with settings from the PreviewPipelineTest fixture. Spot and Color
// build the channel records that say what each band means. The library is started before any image
// or coloration is made and ended after the test's work. Colours are compared with a tolerance of
// a few levels, since they need not come out exact.
PSChannelInfo Spot(const char* name, int16_t r, int16_t g, int16_t b)
{
    PSChannelInfo c{};
    // The record was zeroed above, so copying at most one byte less than the field leaves a
    // terminating zero even for a name that fills it.
    std::strncpy(c.name, name, sizeof c.name - 1);
    c.visible = 1;
    // The alpha flag together with the 'Spot' code makes this an ink channel; Color below clears
    // both for an ordinary colour channel.
    c.isAlpha = 1;
    c.opacity = 100;
    c.colorIndicates = static_cast<int32_t>(FourCC("Spot"));
    c.colorKind = 0;
    c.color[0] = r;
    c.color[1] = g;
    c.color[2] = b;
    return c;
}

TEST(PreviewRenderTest, AMultichannelDocumentIsRenderedThroughItsColoration)
{
    // The library has to be running before the coloration is created, and Terminate comes last,
    // after filter and coloration are deleted.
    ASSERT_EQ(InitWorld(0, 0, 0), 0);
    NColoration* coloration = nullptr;
    NColorationFilter* filter = nullptr;
    // The two channels stand in the order of the picture's bands: band 0 is the red ink, band 1
    // the blue. Both objects come back through the pointers and belong to this test, which deletes
    // them at its end.
    ASSERT_EQ(CreatePreviewColoration({Spot("Red", 255, 0, 0), Spot("Blue", 0, 0, 255)}, "sRGB IEC61966-2.1",
                                      FourCC("Mlth"), false, false, &coloration, &filter),
              0);
    // 300 x 20 pixels (two of jovVips' tiles): the first band full ink (0) in the left
    // half, the second band full ink in the top half.
    constexpr int kWidth = 300, kHeight = 20;
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(kWidth) * kHeight * 2));
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The bands are interleaved, so band b of a pixel is at (y * width + x) * 2 + b. Ink
            // values run backwards: 0 is full ink and 255 is none.
            block[(size_t(y) * kWidth + x) * 2] = x < kWidth / 2 ? 0 : 255;
            block[(size_t(y) * kWidth + x) * 2 + 1] = y < kHeight / 2 ? 0 : 255;
        }
    const JovVImage image(block, kWidth, kHeight, 2, JovVImage::kFormatUChar, 1);
    JovVImage rendered;
    ASSERT_EQ(RenderPreviewThroughColoration(image, rendered, filter, nullptr, 0), 0);
    ASSERT_EQ(rendered.Bands(), 3);
    ASSERT_EQ(rendered.Xsize(), kWidth);
    struct Probe
    {
        int x, y;
        int r, g, b;
    };
    // One probe for each quarter: neither ink at the lower right, red alone at the lower left,
    // blue alone at the upper right, both at the upper left. There the product of (255, 0, 0) and
    // (0, 0, 255) is 0 in each band, hence black.
    for (const Probe& p : {Probe{250, 15, 255, 255, 255}, Probe{10, 15, 255, 0, 0}, Probe{250, 2, 0, 0, 255},
                           Probe{10, 2, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::vector<double> pixel = rendered.Vips().getpoint(p.x, p.y);
        // A fatal check, because the lines below index three values.
        ASSERT_EQ(pixel.size(), 3u);
        EXPECT_NEAR(pixel[0], p.r, 3);
        EXPECT_NEAR(pixel[1], p.g, 3);
        EXPECT_NEAR(pixel[2], p.b, 3);
    }
    // A missing filter is answered with a code and not with an exception or a plain copy of the
    // picture.
    EXPECT_EQ(RenderPreviewThroughColoration(image, rendered, nullptr, nullptr, 0), -5);
    jovColor_DeleteFilter(&filter);
    jovColor_DeleteColoration(&coloration);
    Terminate();
}

} // namespace

namespace {

PSChannelInfo Color(const char* name, int16_t r, int16_t g, int16_t b)
{
    // Starts from the ink record and takes back what makes it an ink, so name, visibility, opacity
    // and colour are filled in one place.
    PSChannelInfo c = Spot(name, r, g, b);
    c.isAlpha = 0;
    c.colorIndicates = 0;
    return c;
}

// An RGB document with an alpha band: transparent in its left half, opaque red in its right.
JovVImage RedWithTransparency(int width, int height)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(width) * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = block + (size_t(y) * width + x) * 4;
            // The colour is red in the transparent half as well, so a renderer that ignored the
            // alpha band would show red there and fail the checkerboard probes.
            p[0] = 255;
            p[1] = p[2] = 0;
            p[3] = x < width / 2 ? 0 : 255;
        }
    JovVImage image(block, width, height, 4, JovVImage::kFormatUChar, 1);
    // PreviewColorBands gives three colour bands for interpretation 22, which leaves the fourth
    // band of this picture as its alpha.
    image.SetType(22);
    return image;
}

VRapport Plain(int width, int height, int finalWidth, int finalHeight)
{
    // The start of the final area, the origins and the other fields stay zero, so the area begins
    // at the top left. The 1/1 offset shifts nothing by a visible amount, as it is a whole tile.
    VRapport r{};
    r.tileType = 1;
    r.offsetNum = 1;
    r.offsetDen = 1;
    r.tileBottom = height;
    r.tileRight = width;
    r.extentV = finalHeight;
    r.extentH = finalWidth;
    return r;
}

std::vector<double> At(const JovVImage& image, int x, int y)
{
    return image.Vips().getpoint(x, y);
}

// Starts and ends the library around each test. The tests keep their images as locals of the body,
// so these are gone before TearDown calls Terminate.
class PreviewPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(InitWorld(0, 0, 0), 0); }
    void TearDown() override { Terminate(); }

    PreviewPipeline Pipeline(uint32_t mode, const VRapport& repeat)
    {
        PreviewPipeline p;
        p.mode = mode;
        // Only a pointer is kept. The member lives as long as the test, so the settings may be
        // passed on freely, but a later change of m_channels shows through them.
        p.channels = &m_channels;
        p.rgbProfileName = "sRGB IEC61966-2.1";
        p.cmykProfileName = "@EuroscaleCoated";
        p.scaledRepeat = repeat;
        // A tile type of 0 gives false, which the half-drop test uses to have its columns shifted.
        p.orientation = repeat.tileType != 0;
        p.toMonitor = false;
        return p;
    }

    // The channels of an RGB document, for tests that don't put in their own.
    std::vector<PSChannelInfo> m_channels = {Color("Red", 255, 0, 0), Color("Green", 0, 255, 0),
                                             Color("Blue", 0, 0, 255)};
};

TEST_F(PreviewPipelineTest, TransparentAreasShowTheCheckerboardAndOpaqueOnesTheDesign)
{
    PreviewPipeline p = Pipeline(FourCC("RGBC"), Plain(40, 32, 40, 32));
    // Pipeline leaves this field alone, so a test whose picture has an alpha band sets it itself.
    p.transparency = true;
    JovVImage out;
    ASSERT_EQ(RenderRepeatPreviewImage(RedWithTransparency(40, 32), p, out), 0);
    ASSERT_EQ(out.Bands(), 3);
    ASSERT_EQ(out.Xsize(), 40);
    ASSERT_EQ(out.Ysize(), 32);
    struct Probe
    {
        int x, y, r, g, b;
    };
    // The alpha changes at x = 20, so the first four probes lie on the checkerboard and the last
    // in the design. Squares are 8 pixels wide and grey where x / 8 + y / 8 is even: (8, 8) gives
    // 2 and is grey, (3, 12) gives 1 and is white.
    for (const Probe& q : {Probe{0, 0, 204, 204, 204}, Probe{8, 0, 255, 255, 255}, Probe{8, 8, 204, 204, 204},
                           Probe{3, 12, 255, 255, 255}, Probe{30, 5, 255, 0, 0}}) {
        SCOPED_TRACE(std::to_string(q.x) + "," + std::to_string(q.y));
        const std::vector<double> pixel = At(out, q.x, q.y);
        ASSERT_EQ(pixel.size(), 3u);
        EXPECT_NEAR(pixel[0], q.r, 2);
        EXPECT_NEAR(pixel[1], q.g, 2);
        EXPECT_NEAR(pixel[2], q.b, 2);
    }
}

TEST_F(PreviewPipelineTest, ThePictureIsWrittenAsPNGAndReadsBackByItsPixels)
{
    // The final area is twice as wide as the tile, so the file holds two tiles side by side.
    PreviewPipeline p = Pipeline(FourCC("RGBC"), Plain(40, 32, 80, 32));
    p.transparency = true;
    JovVImage out;
    ASSERT_EQ(RenderRepeatPreviewImage(RedWithTransparency(40, 32), p, out), 0);
    std::string folder = (std::filesystem::temp_directory_path() / "preview-png-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so folder holds the real path
    // from here on.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/preview.png";
    WriteRepeatPreviewPNG(out, path);
    const JovVImage back(path.c_str(), "r");
    EXPECT_EQ(back.Xsize(), 80);
    EXPECT_EQ(back.Ysize(), 32);
    EXPECT_NEAR(At(back, 0, 0)[0], 204, 2);
    // x = 70 is column 30 of the second tile, in its opaque half, where red has no green.
    EXPECT_NEAR(At(back, 70, 3)[1], 0, 2);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(PreviewPipelineTest, TheScaledRepeatLaysOutAHalfDropOverTheFinalArea)
{
    // A 20 x 10 tile, white but for a black marker pixel at its top left.
    auto* block = static_cast<unsigned char*>(std::malloc(20 * 10 * 3));
    std::memset(block, 255, 20 * 10 * 3);
    block[0] = block[1] = block[2] = 0;
    JovVImage tile(block, 20, 10, 3, JovVImage::kFormatUChar, 1);
    tile.SetType(22);
    // Half of the tile's height of 10 is 5, so the marker of the second column, which starts at x
    // = 20, is expected at y = 5 and no longer at y = 0.
    VRapport drop = Plain(20, 10, 40, 20);
    drop.tileType = 0;
    drop.offsetNum = 1;
    drop.offsetDen = 2;
    JovVImage out;
    ASSERT_EQ(RenderRepeatPreviewImage(tile, Pipeline(FourCC("RGBC"), drop), out), 0);
    EXPECT_EQ(out.Xsize(), 40);
    EXPECT_EQ(out.Ysize(), 20);
    EXPECT_LT(At(out, 0, 0)[0], 10);
    EXPECT_LT(At(out, 20, 5)[0], 10); // the second column dropped by half a tile
    EXPECT_GT(At(out, 20, 0)[0], 245);
}

TEST_F(PreviewPipelineTest, MultichannelDocumentsGoThroughTheColorationAndIndexedOnesAreRefused)
{
    // Replaced before Pipeline is called; the two records match the two bands of the picture
    // below.
    m_channels = {Spot("Red", 255, 0, 0), Spot("Blue", 0, 0, 255)};
    auto* block = static_cast<unsigned char*>(std::malloc(16 * 8 * 2));
    std::memset(block, 255, 16 * 8 * 2);
    block[0] = 0; // full red ink at the top left
    const JovVImage inks(block, 16, 8, 2, JovVImage::kFormatUChar, 1);
    JovVImage out;
    ASSERT_EQ(RenderRepeatPreviewImage(inks, Pipeline(FourCC("Mlth"), Plain(16, 8, 16, 8)), out), 0);
    ASSERT_EQ(out.Bands(), 3);
    const std::vector<double> red = At(out, 0, 0);
    EXPECT_NEAR(red[0], 255, 3);
    EXPECT_NEAR(red[1], 0, 3);
    // Green tells white from red here: 255 where no ink lies, 0 under the full red ink.
    EXPECT_NEAR(At(out, 5, 5)[1], 255, 3);

    // An indexed document has no profile rule for its bands.
    m_channels = {Color("Index", 0, 0, 0)};
    auto* one = static_cast<unsigned char*>(std::malloc(16 * 8));
    std::memset(one, 0, 16 * 8);
    JovVImage indexed(one, 16, 8, 1, JovVImage::kFormatUChar, 1);
    indexed.SetType(1);
    // Only the code is checked. The picture in out is still that of the rendering before and is
    // not looked at again.
    EXPECT_EQ(RenderRepeatPreviewImage(indexed, Pipeline(FourCC("Indl"), Plain(16, 8, 16, 8)), out),
              0x5061726d);
}

} // namespace
