// The file-backed layer port against the host's channel-ports suite: both mapping tables,
// the resolution conversion, image files read into ports and ports written back to files,
// profiles and resource blobs, packed Lab and the refusals.

#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/CVipsLayerPort.h"
#include "framework/extensions/tests/vips/VipsFilesFixture.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/cmm/jovCMM.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer would
// report it after the text test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;

// A memory image with a pattern that differs in every sample (low byte), its own block.
JovVImage Pattern(int width, int height, int bands, int format, int type)
{
    const size_t sample = format == 2 ? 2 : 1;
    const size_t bytes = size_t(width) * height * bands * sample;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        block[i] = static_cast<unsigned char>((i * 37 + i / 251) & 0xFF);
    JovVImage image(block, width, height, bands, format, 1);
    image.SetType(type);
    return image;
}

ChannelSelection Colour(uint64_t mask)
{
    ChannelSelection selection{};
    selection.mode = -1;
    selection.mask[kChannelListComposite] = mask;
    return selection;
}

class VipsLayerPortTest : public tvrk::test::VipsFilesFixture
{
protected:
    CPILayerPort MakePort() { return CPILayerPort(m_suite, 3, "file", 8); }

    CVipsLayerPort files_;
};

TEST(VipsLayerPortTables, ImagesMapToHostModes)
{
    struct Row
    {
        int32_t type, bits, mode = 0, depth = 0;
    };
    const Row rows[] = {{0, 8, 7, 8},  {0, 16, 14, 16},  {1, 1, 0, 1},     {1, 8, 1, 8},     {1, 16, 10, 16},
                        {26, 1, 0, 1}, {26, 8, 1, 8},    {26, 16, 10, 16}, {13, 8, 9, 8},    {13, 16, 12, 16},
                        {15, 8, 4, 8}, {15, 16, 13, 16}, {17, 8, 3, 8},    {17, 16, 11, 16}, {17, 32, 16, 32},
                        {22, 8, 3, 8}, {25, 16, 11, 16}, {25, 32, 16, 32}};
    for (const Row& r : rows) {
        int32_t mode = -5, depth = -5;
        EXPECT_TRUE(CVipsLayerPort::HostModeOf(r.type, r.bits, &mode, &depth)) << r.type << "/" << r.bits;
        EXPECT_EQ(mode, r.mode) << r.type << "/" << r.bits;
        EXPECT_EQ(depth, r.depth) << r.type << "/" << r.bits;
    }
    int32_t mode = 0, depth = 0;
    for (const Row& r : {Row{0, 1}, Row{0, 32}, Row{1, 32}, Row{13, 1}, Row{15, 32}, Row{17, 1}, Row{16, 8},
                         Row{21, 16}, Row{17, 4}})
        EXPECT_FALSE(CVipsLayerPort::HostModeOf(r.type, r.bits, &mode, &depth)) << r.type << "/" << r.bits;
}

TEST(VipsLayerPortTables, HostModesMapToFileForms)
{
    struct Row
    {
        int32_t mode, depth, format = 0, type = 0;
    };
    const Row rows[] = {{0, 1, 0, 1},    {1, 8, 0, 1},    {10, 16, 2, 26}, {1, 1, 0, 1},    {3, 8, 0, 17},
                        {11, 16, 2, 25}, {16, 16, 2, 25}, {4, 8, 0, 15},   {13, 16, 2, 15}, {7, 8, 0, 0},
                        {14, 16, 2, 0},  {9, 8, 0, 13},   {12, 16, 2, 21}};
    for (const Row& r : rows) {
        int32_t format = -5, type = -5;
        EXPECT_TRUE(CVipsLayerPort::FileFormOf(r.mode, r.depth, &format, &type)) << r.mode << "/" << r.depth;
        EXPECT_EQ(format, r.format) << r.mode << "/" << r.depth;
        EXPECT_EQ(type, r.type) << r.mode << "/" << r.depth;
    }
    int32_t format = 0, type = 0;
    for (const Row& r : {Row{16, 32}, Row{3, 32}, Row{3, 1}, Row{4, 1}, Row{2, 8}, Row{8, 8}, Row{1, 4}})
        EXPECT_FALSE(CVipsLayerPort::FileFormOf(r.mode, r.depth, &format, &type)) << r.mode << "/" << r.depth;
}

TEST(VipsLayerPortTables, ResolutionIsSixteenSixteenPixelsPerInch)
{
    // 300 dpi is 11.811... px/mm; 25.4 is held in single precision.
    const double perMillimetre = 300.0 / double(25.4f);
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(perMillimetre), 300 * 65536);
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(1.0), 1664614); // trunc(25.399999618530273 * 65536)
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(0.0), 0);
    EXPECT_DOUBLE_EQ(CVipsLayerPort::FromFixedInch(72 * 65536), 72.0 / double(25.4f));
    // Resolutions a file cannot hold in 16.16 give none rather than a wrapped value.
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(1e12), 0);
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(-3.0), 0);
    EXPECT_EQ(CVipsLayerPort::ToFixedInch(std::nan("")), 0);
}

TEST_F(VipsLayerPortTest, FilesReadIntoPortsAndWriteBackUnchanged)
{
    struct Case
    {
        const char* what;
        int bands, format, type;
        int32_t mode, depth;
        uint64_t colour, transparency;
    };
    const Case cases[] = {
        {"rgb8", 3, 0, 17, 3, 8, 7, 0},     {"rgba8", 4, 0, 17, 3, 8, 7, 1},
        {"grey16", 1, 2, 26, 10, 16, 1, 0}, {"cmyk8", 4, 0, 15, 4, 8, 15, 0},
        {"rgb16", 3, 2, 25, 11, 16, 7, 0},  {"cmyk16", 4, 2, 15, 13, 16, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // More than one tile of the host's grid in both directions.
        JovVImage source = Pattern(150, 300, c.bands, c.format, c.type);
        source.SetXres(300.0 / double(25.4f));
        source.SetYres(150.0 / double(25.4f));
        const std::string in = Path(std::string(c.what) + ".tif");
        source.write(in.c_str());

        CPILayerPort port = MakePort();
        int32_t h = 0, v = 0;
        void* profile = nullptr;
        size_t profileSize = 0;
        ASSERT_EQ(files_.ReadFile(in.c_str(), &port, &h, &v, &profile, &profileSize, nullptr), 0);
        EXPECT_EQ(port.GetMode(), c.mode);
        EXPECT_EQ(port.GetDepth(), c.depth);
        ChannelSelection selection{};
        port.GetChannels(&selection);
        EXPECT_EQ(selection.mask[kChannelListComposite], c.colour);
        EXPECT_EQ(selection.mask[kChannelListTransparency], c.transparency);
        const VRect rect = port.GetRect();
        EXPECT_EQ(rect.bottom, 300);
        EXPECT_EQ(rect.right, 150);
        EXPECT_NEAR(h, 300 * 65536, 1); // the file keeps the resolution in single precision
        EXPECT_NEAR(v, 150 * 65536, 1);
        EXPECT_EQ(profile, nullptr);

        const std::string out = Path(std::string(c.what) + "-out.tif");
        ASSERT_EQ(files_.WriteFile(out.c_str(), &port, h, v, 0), 0);
        JovVImage back(out.c_str(), "r");
        EXPECT_EQ(back.Bands(), c.bands);
        EXPECT_EQ(back.BandFmt(), c.format);
        EXPECT_NEAR(back.Xres(), 300.0 / 25.4, 1e-3);
        EXPECT_EQ(tvrk::test::VipsSamples(back), tvrk::test::VipsSamples(source));
    }
}

TEST_F(VipsLayerPortTest, ProfilesAndResourcesComeWithThePixels)
{
    const std::vector<unsigned char> resources = {'8', 'B', 'I', 'M', 0x04, 0x04, 0,
                                                  0,   0,   0,   0,   2,    0xab, 0xcd};
    JovVImage source = Pattern(20, 10, 3, 0, 17);
    // The port hands the profile bytes on as they stand, whatever they hold.
    std::vector<unsigned char> icc(300);
    for (size_t i = 0; i < icc.size(); ++i)
        icc[i] = static_cast<unsigned char>(i * 3);
    vips_image_set_blob_copy(source.image(), "icc-profile-data", icc.data(), icc.size());
    vips_image_set_blob_copy(source.image(), "photoshop-data", resources.data(), resources.size());
    const std::string path = Path("tagged.tif");
    source.write(path.c_str());

    CPILayerPort port = MakePort();
    CNewDataController memory;
    CPSRsrcController controller(&memory);
    void* profile = nullptr;
    size_t profileSize = 0;
    ASSERT_EQ(files_.ReadFile(path.c_str(), &port, nullptr, nullptr, &profile, &profileSize, &controller), 0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(profile),
                                         static_cast<unsigned char*>(profile) + profileSize),
              icc);
    std::free(profile);
    EXPECT_EQ(controller.CountResources(0x3842494D), 1); // '8BIM'

    // No blob, and a checksum the cache does not know: no profile, pixels still read.
    JovVImage plain = Pattern(20, 10, 3, 0, 17);
    vips_image_set_int(plain.image(), "jov-icc-checksum", 0x1234567);
    CPILayerPort second = MakePort();
    profile = nullptr;
    profileSize = 0;
    ASSERT_EQ(files_.Read(plain, &second, nullptr, nullptr, &profile, &profileSize, nullptr), 0);
    EXPECT_EQ(profile, nullptr);
    JovVImage copy(path.c_str(), "w");
    ASSERT_EQ(files_.Write(copy, &second, 0, 0), 0);
    EXPECT_EQ(tvrk::test::VipsSamples(copy), tvrk::test::VipsSamples(plain));
}

TEST_F(VipsLayerPortTest, PackedLabIsUnpackedTileByTile)
{
    const int width = 70, height = 3;
    const size_t bytes = size_t(width) * height * 4;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        block[i] = static_cast<unsigned char>(i * 11 + 3);
    const std::vector<unsigned char> packed(block, block + bytes);
    JovVImage labq(block, width, height, 4, 0, 1);
    labq.SetType(13);
    labq.SetCoding(2);

    CPILayerPort port = MakePort();
    ASSERT_EQ(files_.Read(labq, &port, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(port.GetMode(), 9);
    ChannelSelection selection{};
    port.GetChannels(&selection);
    EXPECT_EQ(selection.mask[kChannelListComposite], 7u);
    EXPECT_EQ(selection.mask[kChannelListTransparency], 0u);
    // The image itself stays packed.
    EXPECT_EQ(tvrk::test::VipsSamples(labq), packed);

    // What the port holds is each pixel converted on its own.
    JovVImage written(Path("lab.tif").c_str(), "w");
    ASSERT_EQ(files_.Write(written, &port, 0, 0), 0);
    const std::vector<unsigned char> lab = tvrk::test::VipsSamples(written);
    ASSERT_EQ(lab.size(), size_t(width) * height * 3);
    for (size_t p = 0; p < size_t(width) * height; ++p) {
        unsigned char one[3];
        ASSERT_EQ(jovCMM_ConvertLab2Lab(packed.data() + p * 4, 28, one, 26, 1), 0);
        ASSERT_EQ(std::memcmp(one, lab.data() + p * 3, 3), 0) << p;
    }
}

TEST_F(VipsLayerPortTest, OneBitAndWideImages)
{
    // A bilevel TIFF maps to mode 0, depth 1. This host's channel ports hold no 1-bit
    // storage, so the port refuses the bounds: a status, mode and depth kept, no crash.
    JovVImage bw = Pattern(9, 4, 1, 0, 1);
    const std::string path = Path("bw.tif");
    vips::VImage((bw.Vips() > 127).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR))
        .tiffsave(path.c_str(), vips::VImage::option()->set("bitdepth", 1));
    CPILayerPort port = MakePort();
    EXPECT_EQ(files_.ReadFile(path.c_str(), &port, nullptr, nullptr, nullptr, nullptr, nullptr), -50);
    EXPECT_EQ(port.GetMode(), 0);
    EXPECT_EQ(port.GetDepth(), 1);
    ChannelSelection selection{};
    port.GetChannels(&selection);
    EXPECT_EQ(selection.mask[kChannelListComposite], 1u);

    // 32-bit RGB maps to mode 16 and cannot be written.
    JovVImage wide(Pattern(4, 4, 3, 0, 17).Vips().cast(VIPS_FORMAT_FLOAT));
    int32_t mode = 0, depth = 0;
    ASSERT_TRUE(CVipsLayerPort::HostModeOf(wide.Type(), wide.Bbits(), &mode, &depth));
    EXPECT_EQ(mode, 16);
    EXPECT_EQ(depth, 32);
    CPILayerPort deep(m_suite, 16, "deep", 32);
    ASSERT_EQ(deep.SetChannels(Colour(7)), 0);
    ASSERT_EQ(deep.SetRect(VRect{0, 0, 4, 4}), 0);
    JovVImage target;
    EXPECT_EQ(files_.Write(target, &deep, 0, 0), -1);
}

TEST_F(VipsLayerPortTest, RefusalsAndFailures)
{
    JovVImage* image = nullptr;
    EXPECT_EQ(files_.OpenImage(Path("missing.tif").c_str(), &image, "r"), -43);
    EXPECT_EQ(files_.OpenImage(Path("no-folder/new.tif").c_str(), &image, "w"), -43);
    EXPECT_EQ(files_.OpenImage(folder_.c_str(), &image, "r"), -43);
    EXPECT_EQ(files_.OpenImage(folder_.c_str(), &image, "w"), -43);
    EXPECT_EQ(image, nullptr);
    // A new file in an existing folder can be written.
    ASSERT_EQ(files_.OpenImage(Path("new.tif").c_str(), &image, "w"), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(files_.CloseImage(&image), 0);
    EXPECT_EQ(image, nullptr);

    // A file that is no image: a status, an untouched profile, no crash.
    {
        FILE* f = std::fopen(Path("junk.tif").c_str(), "wb");
        std::fputs("II*\0not an image", f);
        std::fclose(f);
    }
    CPILayerPort port = MakePort();
    void* profile = nullptr;
    size_t size = 0;
    EXPECT_NE(files_.ReadFile(Path("junk.tif").c_str(), &port, nullptr, nullptr, &profile, &size, nullptr),
              0);
    EXPECT_EQ(profile, nullptr);
    int32_t values[8] = {};
    EXPECT_EQ(files_.ProbeFile(Path("junk.tif").c_str(), values), -43);

    // A file that opens but has no host mode (32-bit grey): the read's failure is answered,
    // not the successful close.
    Pattern(3, 3, 1, 0, 1).Vips().cast(VIPS_FORMAT_FLOAT).write_to_file(Path("float.tif").c_str());
    EXPECT_EQ(files_.ReadFile(Path("float.tif").c_str(), &port, nullptr, nullptr, nullptr, nullptr, nullptr),
              -1);

    // A write whose save fails answers the failure.
    CPILayerPort rgb = MakePort();
    ASSERT_EQ(rgb.SetChannels(Colour(7)), 0);
    ASSERT_EQ(rgb.SetRect(VRect{0, 0, 4, 4}), 0);
    EXPECT_EQ(files_.WriteFile(Path("out.unknownformat").c_str(), &rgb, 0, 0, 0), -1);
    EXPECT_EQ(files_.WriteFile(Path("out.tif").c_str(), &rgb, 0, 0, 0), 0);
    EXPECT_TRUE(fs::exists(Path("out.tif")));

    JovVImage empty;
    EXPECT_EQ(files_.CopyImageToPort(nullptr, &empty, 0), -29998);
    EXPECT_EQ(files_.CopyImageToPort(&port, &empty, 0), -29997);
    EXPECT_EQ(files_.CopyPortToImage(&empty, &port, 0), -29997);
    CFileFormatLayerPort base;
    EXPECT_EQ(base.ReadFile(Path("new.tif").c_str(), &port, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(base.Write(empty, &port, 0, 0), -1);
}

TEST_F(VipsLayerPortTest, TextIsRenderedDarkOnWhiteAtTheResolution)
{
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    CVipsLayerPort files;
    JovVImage small, large;
    const int32_t ppi72 = 72 << 16, ppi150 = int32_t(149.6 * 65536);
    ASSERT_EQ(files.RenderText(small, "Repeat", 12, 0, ppi72, ppi72), 0);
    ASSERT_EQ(files.RenderText(large, "Repeat", 24, 0, ppi150, ppi72), 0);
    if (restore.empty())
        unsetenv("XDG_CACHE_HOME");
    else
        setenv("XDG_CACHE_HOME", restore.c_str(), 1);
    EXPECT_EQ(small.Bands(), 1);
    // Twice the size at about twice the resolution: about four times as wide.
    EXPECT_NEAR(double(large.Xsize()) / small.Xsize(), 4.0, 0.6);
    // The unrounded resolution, in single precision.
    EXPECT_FLOAT_EQ(float(large.Xres()), float(149.6 * 65536 / 65536.0) / 25.4f);
    EXPECT_FLOAT_EQ(float(large.Yres()), 72.0f / 25.4f);
    // Dark glyphs on white paper after the inversion: most samples are white, some dark.
    const std::vector<unsigned char> samples = tvrk::test::VipsSamples(small);
    ASSERT_FALSE(samples.empty());
    const auto white = std::count(samples.begin(), samples.end(), 255);
    EXPECT_GT(white, std::ptrdiff_t(samples.size() / 2));
    EXPECT_LT(*std::min_element(samples.begin(), samples.end()), 64);
}

} // namespace
