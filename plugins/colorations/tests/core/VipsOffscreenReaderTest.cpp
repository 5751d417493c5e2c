// The layouts' image-file reader over small files written with libvips here: colours
// and alpha in the offscreen's byte order, conversion to sRGB, the channel-map rule, the
// resolution rule, and a code for every file that cannot be shown.

#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/PrivateTemp.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "plugins/colorations/core/CVipsRWNOffscreenPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A width x height image of one pixel value repeated, of the given interpretation.
vips::VImage Solid(int width, int height, const std::vector<uint8_t>& pixel,
                   VipsInterpretation interpretation)
{
    // The size_t cast comes first so that the product is computed in size_t. The buffer is handed
    // to the JovVImage below and not freed in this function. The length of pixel sets the number
    // of bands.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(width) * height * pixel.size()));
    for (size_t i = 0; i < size_t(width) * height; ++i)
        std::memcpy(bytes + i * pixel.size(), pixel.data(), pixel.size());
    const JovVImage image(bytes, width, height, static_cast<int>(pixel.size()), JovVImage::kFormatUChar, 1);
    // The copy only relabels the image: the band values stay as given and no colour conversion
    // takes place.
    return image.Vips().copy(vips::VImage::option()->set("interpretation", interpretation));
}

// Attaches a map of zeros with valueAt16 in bytes 16 to 23. A map shorter than 24 bytes has no
// room for the value and stays all zero. The blob is copied into the image, so the local vector
// may go.
void SetChannelMap(vips::VImage& image, size_t size, uint64_t valueAt16)
{
    std::vector<uint8_t> blob(size, 0);
    if (size >= 24)
        std::memcpy(blob.data() + 16, &valueAt16, sizeof valueAt16);
    vips_image_set_blob_copy(image.get_image(), "photoshop-channel-map", blob.data(), blob.size());
}

// Rows are stepped by GetRowBytes, since a row may be longer than four bytes per pixel. The four
// bytes are copied out before the unlock, after which the pointer must not be used.
std::array<uint8_t, 4> PixelAt(NOffscreen& offscreen, int x, int y)
{
    const uint8_t* pixels = offscreen.LockPixels();
    std::array<uint8_t, 4> bgra{};
    std::memcpy(bgra.data(), pixels + size_t(y) * offscreen.GetRowBytes() + size_t(x) * 4, 4);
    offscreen.UnlockPixels();
    return bgra;
}

class VipsOffscreenReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitWorld(0, 0, 0); }
    static void TearDownTestSuite() { Terminate(); }
    void SetUp() override { m_dir = tvrk::base::PrivateTemp::MakeUniqueFolder("colorations-reader-"); }
    void TearDown() override
    {
        // The error code overload keeps a folder that cannot be removed from throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string Save(const vips::VImage& image, const std::string& name) const
    {
        // libvips accepts save options in brackets after the name, and then the returned path
        // contains them too. A test that uses options has to build the plain path itself for
        // reading.
        const std::string path = m_dir + "/" + name;
        image.write_to_file(path.c_str());
        return path;
    }
    // Read's code; the offscreen when it answered 0.
    int16_t Read(const std::string& path, std::unique_ptr<NOffscreen>& out, int32_t& h, int32_t& v)
    {
        // The reader fills an array of 32 slots, of which only the first may be used. The caller
        // owns what is put there, so out takes it over at once, even if a check below fails.
        NOffscreen* offscreens[32] = {};
        const int16_t code = reader.Read(NPath(path), offscreens, &h, &v);
        out.reset(offscreens[0]);
        for (int i = 1; i < 32; ++i) {
            EXPECT_EQ(offscreens[i], nullptr);
        }
        if (code != 0) {
            EXPECT_EQ(offscreens[0], nullptr) << "a failed read hands out nothing";
        }
        return code;
    }

    std::string m_dir;
    CVipsRWNOffscreenPtr reader;
};

TEST_F(VipsOffscreenReader, FilesBecomeOpaqueBgraOffscreens)
{
    // The alpha of 0 in the second image must be dropped, as the result is expected to be opaque.
    // No ink in the CMYK image means white; its tolerance of 12, like that of the Lab image,
    // leaves room for the colour conversion.
    vips::VImage rgb = Solid(300, 2, {200, 100, 50}, VIPS_INTERPRETATION_sRGB);
    vips::VImage rgba = Solid(3, 2, {10, 20, 30, 0}, VIPS_INTERPRETATION_sRGB);
    SetChannelMap(rgba, 24, 1); // an RGB file ignores it
    vips::VImage cmyk = Solid(2, 2, {0, 0, 0, 0}, VIPS_INTERPRETATION_CMYK);
    vips::VImage lab = Solid(2, 2, {0, 0, 0}, VIPS_INTERPRETATION_sRGB).colourspace(VIPS_INTERPRETATION_LAB);
    // Widens 8 bits to 16 by 257, so 255 becomes 65535 and 128 becomes 32896. linear answers
    // floating point, hence the second cast, and the relabelling makes the reader treat the values
    // as 16-bit RGB.
    vips::VImage deep = Solid(2, 2, {255, 0, 128}, VIPS_INTERPRETATION_sRGB)
                            .cast(VIPS_FORMAT_USHORT)
                            .linear(257.0, 0.0)
                            .cast(VIPS_FORMAT_USHORT)
                            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const struct
    {
        std::string path;
        std::array<uint8_t, 4> bgra; // pixel (1, 1)
        int tolerance;
    } files[] = {
        {Save(rgb, "rgb.tif"), {50, 100, 200, 255}, 0}, {Save(rgb, "rgb.png"), {50, 100, 200, 255}, 0},
        {Save(rgba, "rgba.tif"), {30, 20, 10, 255}, 0}, {Save(cmyk, "cmyk.tif"), {255, 255, 255, 255}, 12},
        {Save(lab, "lab.tif"), {0, 0, 0, 255}, 12},     {Save(deep, "deep.tif"), {128, 0, 255, 255}, 1},
    };
    for (const auto& f : files) {
        std::unique_ptr<NOffscreen> offscreen;
        int32_t h = 0, v = 0;
        ASSERT_EQ(Read(f.path, offscreen, h, v), 0) << f.path;
        const std::array<uint8_t, 4> pixel = PixelAt(*offscreen, 1, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(pixel[k], f.bgra[k], f.tolerance) << f.path << " byte " << k;
    }
    // The strips reach the last row and column of a picture wider than one strip is high.
    std::unique_ptr<NOffscreen> wide;
    int32_t h = 0, v = 0;
    ASSERT_EQ(Read(files[0].path, wide, h, v), 0);
    EXPECT_EQ(wide->GetWidth(), 300);
    // (299, 1) is the last pixel of the picture; a copy that stopped a column or a row early would
    // miss it.
    EXPECT_EQ(PixelAt(*wide, 299, 1), (std::array<uint8_t, 4>{50, 100, 200, 255}));
}

TEST_F(VipsOffscreenReader, ChannelMapDecidesAlphaFirst)
{
    // Filling with ones makes bytes 16 to 23 nonzero. Alpha comes first only with four bands and a
    // map of at least 24 bytes; 23 bytes end inside the value.
    EXPECT_TRUE(CVipsRWNOffscreenPtr::IsAlphaFirst(4, std::vector<uint8_t>(24, 1)));
    EXPECT_FALSE(CVipsRWNOffscreenPtr::IsAlphaFirst(3, std::vector<uint8_t>(24, 1)));
    EXPECT_FALSE(CVipsRWNOffscreenPtr::IsAlphaFirst(4, std::vector<uint8_t>(23, 1))) << "short: as none";
    EXPECT_FALSE(CVipsRWNOffscreenPtr::IsAlphaFirst(4, {}));

    // With alpha first, the bands 10, 20, 30, 40 are alpha, red, green and blue, stored as 40, 30,
    // 20, 10. The value 1 << 40 has its only set bit above the low 32, so the whole 64-bit value
    // must be tested. The 20-byte map drops its 7 and counts as none.
    const struct
    {
        size_t blob;
        uint64_t value;
        int16_t code;
        std::array<uint8_t, 4> bgra;
    } cases[] = {
        {24, 7, 0, {40, 30, 20, 10}}, // bands alpha, red, green, blue
        {32, 1ull << 40, 0, {40, 30, 20, 10}},
        {24, 0, 30005, {0, 0, 0, 255}}, // four bands into three colour bytes
        {20, 7, 30005, {0, 0, 0, 255}},
        {0, 0, 30005, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        vips::VImage image = Solid(2, 2, {10, 20, 30, 40}, VIPS_INTERPRETATION_MULTIBAND);
        if (c.blob)
            SetChannelMap(image, c.blob, c.value);
        const void* blob = nullptr;
        size_t size = 0;
        std::vector<uint8_t> map;
        if (jov_meta_get_blob(image.get_image(), "photoshop-channel-map", &blob, &size) == 0)
            map.assign(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + size);
        NOffscreen offscreen(2, 2);
        // Prepares a known picture: all zero, then 255 in the alpha byte of column 1 (offset 4 +
        // 3) in both rows. A refused copy must leave (1, 1) at exactly 0, 0, 0, 255.
        std::memset(offscreen.LockPixels(), 0, size_t(offscreen.GetRowBytes()) * 2);
        for (int y = 0; y < 2; ++y)
            offscreen.LockPixels()[size_t(y) * offscreen.GetRowBytes() + 7] = 255;
        // Three unlocks match three locks: one for the memset and one in each of the two loop
        // passes.
        offscreen.UnlockPixels();
        offscreen.UnlockPixels();
        offscreen.UnlockPixels();
        EXPECT_EQ(reader.CopyPixels(offscreen, JovVImage(image), map), c.code) << c.blob << " " << c.value;
        EXPECT_EQ(PixelAt(offscreen, 1, 1), c.bgra) << c.blob << " " << c.value;
        // CopyPixels has to release its own locks when it answers an error as well.
        EXPECT_EQ(offscreen.GetPixelLockCount(), 0);
    }

    // A converted image with four bands and no map: the conversion's own answer.
    NOffscreen* made = nullptr;
    int32_t h = 0, v = 0;
    // Five bands are CMYK with alpha, which convert to four bands without a map, so the copy is
    // refused with 30005. Unlike Read, this method still hands out the offscreen on failure, and
    // the caller must delete it.
    const int16_t code = reader.ImageToOffscreen(
        JovVImage(Solid(2, 2, {0, 0, 0, 0, 255}, VIPS_INTERPRETATION_CMYK)), made, h, v);
    std::unique_ptr<NOffscreen> owned(made);
    EXPECT_EQ(code, 30005);
    ASSERT_NE(made, nullptr) << "the caller owns the offscreen once it is made";
    EXPECT_EQ(PixelAt(*made, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));

    NOffscreen two(2, 2);
    // Two bands fit neither layout, and the answer is -1 instead of 30005.
    EXPECT_EQ(reader.CopyPixels(two, JovVImage(Solid(2, 2, {1, 2}, VIPS_INTERPRETATION_MULTIBAND)), {}), -1);
}

TEST_F(VipsOffscreenReader, ResolutionInSinglePrecisionSteps)
{
    // The argument is in pixels per millimetre, the result in pixels per inch times 65536.
    // 11.811023622 is 300 per inch, exactly 19660800, but the single-precision steps end one
    // lower; computing in double throughout would change the expected numbers. Results outside 32
    // bits stop at the ends of the range.
    EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(11.811023622), 19660799);
    EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(2.834645669), 4718591);
    EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(0.0), 0);
    EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(1e12), INT32_MAX);
    EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(-1e12), INT32_MIN);

    const struct
    {
        double dpi;
        int32_t fixed;
    } files[] = {{300.0, 19660799}, {150.0, 9830399}};
    for (const auto& f : files) {
        vips::VImage image =
            Solid(2, 2, {1, 2, 3}, VIPS_INTERPRETATION_sRGB)
                .copy(vips::VImage::option()->set("xres", f.dpi / 25.4)->set("yres", f.dpi / 25.4));
        std::unique_ptr<NOffscreen> offscreen;
        int32_t h = 0, v = 0;
        // Inches, so that the file holds the resolution as it was given.
        Save(image, "res.tif[resunit=inch]");
        // Opens the file directly first, which separates a resolution lost in saving from one that
        // Read gets wrong.
        EXPECT_EQ(CVipsRWNOffscreenPtr::ResolutionOf(JovVImage((m_dir + "/res.tif").c_str(), "r").Xres()),
                  f.fixed);
        ASSERT_EQ(Read(m_dir + "/res.tif", offscreen, h, v), 0);
        EXPECT_EQ(h, f.fixed) << f.dpi;
        EXPECT_EQ(v, f.fixed) << f.dpi;
    }
}

TEST_F(VipsOffscreenReader, FilesThatCannotBeShownAnswerACode)
{
    const std::string good = Save(Solid(64, 64, {1, 2, 3}, VIPS_INTERPRETATION_sRGB), "good.tif");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A third of a valid file keeps the start of a TIFF but not all of its data, so the failure
    // may come only while pixels are being read, after the file has opened.
    std::ofstream(m_dir + "/cut.tif", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::ofstream(m_dir + "/text.tif", std::ios::binary) << "not a picture";
    std::filesystem::create_directory(m_dir + "/folder.tif");
    Save(Solid(2, 2, {1, 2}, VIPS_INTERPRETATION_sRGB), "two.png");

    // A path that names no regular file must answer exactly -43, and that includes a folder and an
    // empty path. For files that exist but cannot be used, only a nonzero code is required.
    const struct
    {
        std::string name;
        bool exact;
        int16_t code;
    } cases[] = {{"missing.tif", true, -43}, {"folder.tif", true, -43}, {"", true, -43},
                 {"cut.tif", false, 0},      {"text.tif", false, 0},    {"two.png", false, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<NOffscreen> offscreen;
        int32_t h = 0, v = 0;
        // The empty name is passed on as an empty path; joined to the folder it would name the
        // folder instead.
        const int16_t code = Read(c.name.empty() ? std::string() : m_dir + "/" + c.name, offscreen, h, v);
        if (c.exact) {
            EXPECT_EQ(code, c.code) << c.name;
        } else {
            EXPECT_NE(code, 0) << c.name;
        }
    }
    int32_t h = 0, v = 0;
    // The file is a good one, so the -1 comes from the missing array of offscreens alone.
    EXPECT_EQ(reader.Read(NPath(good), nullptr, &h, &v), -1);
}

// No line here registers the reader: constructing the fixture's member is enough to make it the
// current one. StReadGWorld, which is given no reader, then has to deliver the same BGRA result,
// 9, 8, 7 becoming 7, 8, 9, 255.
TEST_F(VipsOffscreenReader, IsTheProcessWideReader)
{
    EXPECT_EQ(CStRWGWorldPtr::GetCurrent(), &reader);
    const std::string path = Save(Solid(2, 2, {9, 8, 7}, VIPS_INTERPRETATION_sRGB), "one.tif");
    NOffscreen* offscreens[32] = {};
    int32_t h = 0, v = 0;
    ASSERT_EQ(StReadGWorld(NPath(path), offscreens, &h, &v), 0);
    std::unique_ptr<NOffscreen> owned(offscreens[0]);
    EXPECT_EQ(PixelAt(*owned, 0, 0), (std::array<uint8_t, 4>{7, 8, 9, 255}));
}

} // namespace
