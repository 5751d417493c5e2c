/*
 * Checks the C functions and the image class of the library, from its exported symbols and counted
 * start to pixels, metadata, regions and band operations. Most tests use a fixture that opens one
 * start of the world and a folder of their own. Input is built in memory or written with libtiff,
 * passed through an image object or its raw handle, and read back as plain bytes for comparison
 * with values worked out by hand. Refusals are checked by the status in the thrown exception or by
 * the C return value. The symbol and start-count tests stand outside the fixture, as the latter
 * stops the world completely.
 */
#include "platform/vips/jovVips.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/tests/VipsTestSupport.h"
#include "tests/support/ExportedSymbols.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class JovVipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Limits libvips' operation cache to 64 MiB and 100 operations, so these tests run with a
        // working cache, which the rewritten-file check below depends on.
        ASSERT_EQ(jov_vips_init_world(64u << 20, 100), 0);
        // Process id and test name together keep parallel runs and the tests of one run in
        // separate folders.
        folder_ =
            fs::temp_directory_path() / ("jovvips-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        jov_vips_terminate();
        fs::remove_all(folder_);
    }
    // Returns a temporary string, so a c_str() taken from it directly is valid until the end of
    // that statement and must not be stored.
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// A small TIFF written with libtiff, so that the tags libvips must hand on are ours.
void WriteTiff(const std::string& path, int width, int height, int bands, int bits, int photometric,
               const std::vector<unsigned char>& pixels, const std::vector<unsigned char>& resources,
               const std::vector<unsigned char>& profile)
{
    // A failed open ends this helper but not the calling test, which goes on and then fails when
    // it reads the file.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bands);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole image in a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // An empty vector leaves the tag out altogether, which is how the tests get a file without
    // that blob.
    if (!resources.empty())
        TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.data());
    if (!profile.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    // Rows are padded to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes, and 4 RGB
    // pixels of 8 bits take 12. The caller's pixels must hold height rows of this size.
    const size_t row = (size_t(width) * bands * bits + 7) / 8;
    // libtiff takes a non-const buffer, hence the cast.
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(pixels.data() + y * row), uint32_t(y), 0);
    TIFFClose(tif);
}

// A large image that costs nothing to make: libvips computes its pixels on demand.
vips::VImage Pattern4000x3000()
{
    return vips::VImage::black(4000, 3000, vips::VImage::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR);
}

TEST(JovVipsExports, TheLibraryExportsItsCFunctionsAndOnlyItsOwnClasses)
{
    const std::set<std::string> names = tvrk::test::DefinedDynamicSymbols(JOVVIPS_LIBRARY);
    // Each of these C names must be exported unmangled, as callers link to them by exactly these
    // names.
    for (const char* name :
         {"jov_vips_init_world", "jov_vips_terminate", "jov_vips_world_count", "jov_meta_get_blob",
          "jov_image_get_int", "jov_RsrcCtrl_Init", "jov_RsrcCtrl_GetRsrcData", "jov_RsrcCtrl_Dispose",
          "jov_region_create", "jov_region_prepare", "jov_region_free", "jov_format_sizeof", "jov_draw_rect"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const std::string& name : names) {
        // C++ symbols are mangled, with the name somewhere inside, so most are searched for and
        // not compared from the start. The two global functions are matched whole: _Z9InitWorldimi
        // is InitWorld(int, unsigned long, int), and _Z9Terminatev is Terminate().
        const bool own = name.rfind("jov_", 0) == 0 || name.find("JovVImage") != std::string::npos ||
                         name.find("jov") != std::string::npos ||
                         name.find("InitWorkingProfiles") != std::string::npos || name == "_Z9InitWorldimi" ||
                         name == "_Z9Terminatev" || name.find("JovVipsError") != std::string::npos;
        EXPECT_TRUE(own) << "exported by accident: " << name;
    }
}

TEST(JovVipsWorld, StartsAndStopsAreCounted)
{
    // Counts are compared with this value because an earlier test in the process may have left
    // starts open.
    const int before = jov_vips_world_count();
    ASSERT_EQ(jov_vips_init_world(0, 0), 0);
    ASSERT_EQ(jov_vips_init_world(0, 0), 0);
    EXPECT_EQ(jov_vips_world_count(), before + 2);
    jov_vips_terminate();
    EXPECT_EQ(jov_vips_world_count(), before + 1);
    jov_vips_terminate();
    EXPECT_EQ(jov_vips_world_count(), before);
    // Runs before + 1 times, once more than there are open starts, so the last call also shows
    // that an extra terminate does not push the count below 0.
    for (int i = 0; i <= before; ++i)
        jov_vips_terminate();
    EXPECT_EQ(jov_vips_world_count(), 0);
    // The plug-ins' names for the same start and stop.
    ASSERT_EQ(InitWorld(1024, 734003200, 0), 0);
    // InitWorld and Terminate work on the same counter as the C functions, so the two pairs can be
    // mixed.
    EXPECT_EQ(jov_vips_world_count(), 1);
    Terminate();
    EXPECT_EQ(jov_vips_world_count(), 0);
    // After a full stop the world starts again.
    ASSERT_EQ(jov_vips_init_world(0, 0), 0);
    JovVImage image(std::malloc(4), 2, 2, 1, 0, 1);
    EXPECT_EQ(image.Xsize(), 2);
    jov_vips_terminate();
}

TEST_F(JovVipsTest, MemoryImagesSaveAndReadBackInBothDepths)
{
    struct Case
    {
        int bands, format, type;
        const char* file;
    };
    for (const Case c :
         {Case{3, 0, 17, "rgb8.tif"}, Case{4, 2, 15, "cmyk16.tif"}, Case{1, 0, 1, "grey8.png"}}) {
        SCOPED_TRACE(c.file);
        const int width = 5, height = 3;
        // Format 2 has two bytes per sample: the CMYK case needs 5 * 3 * 4 * 2 = 120 bytes, the
        // RGB one 5 * 3 * 3 = 45.
        const size_t bytes = size_t(width) * height * c.bands * (c.format == 2 ? 2 : 1);
        auto* block = static_cast<unsigned char*>(std::malloc(bytes));
        for (size_t i = 0; i < bytes; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);
        // Copied before the block goes to the image, which is given charge of it by the last
        // argument 1.
        const std::vector<unsigned char> expected(block, block + bytes);
        JovVImage memory(block, width, height, c.bands, c.format, 1);
        memory.SetType(c.type);
        memory.SetXres(11.811);
        memory.SetYres(5.0);
        // Saving takes three steps in this order: an image opened for writing under the file's
        // name, the source assigned to it, then write. The file extension decides the format.
        JovVImage file(Path(c.file).c_str(), "w");
        file.Assign(memory);
        file.write();

        JovVImage back(Path(c.file).c_str(), "r");
        EXPECT_EQ(back.Xsize(), width);
        EXPECT_EQ(back.Ysize(), height);
        EXPECT_EQ(back.Bands(), c.bands);
        EXPECT_EQ(back.BandFmt(), c.format);
        EXPECT_EQ(back.Bbits(), c.format == 2 ? 16 : 8);
        // The tolerance allows for what a file can store; PNG, for one, keeps whole pixels per
        // metre.
        EXPECT_NEAR(back.Xres(), 11.811, 0.01);
        EXPECT_NEAR(back.Yres(), 5.0, 0.01);
        // Compares raw bytes, so in the 16-bit case swapped bytes within a sample would be noticed
        // as well.
        EXPECT_EQ(tvrk::test::VipsSamples(back), expected);
        // A file rewritten since is read again, not answered from libvips' cache.
        JovVImage other(std::calloc(bytes / width * (width + 1), 1), width + 1, height, c.bands, c.format, 1);
        // The second image is one column wider, so the width alone, 6 instead of 5, tells a fresh
        // read from a cached one.
        other.SetType(c.type);
        JovVImage rewrite(Path(c.file).c_str(), "w");
        rewrite.Assign(other);
        rewrite.write();
        EXPECT_EQ(JovVImage(Path(c.file).c_str(), "r").Xsize(), width + 1);
        // Copies share one image.
        JovVImage copy = back;
        EXPECT_EQ(copy.image(), back.image());
    }
}

TEST_F(JovVipsTest, RefusesWhatItCannotOpenOrHold)
{
    // Turns a thrown JovVipsError into its status, and gives 0 when nothing is thrown. Another
    // kind of exception passes through and fails the test.
    auto status = [](auto make) -> int {
        try {
            make();
        } catch (const JovVipsError& e) {
            return e.Status();
        }
        return 0;
    };
    const std::string missing = Path("missing.tif");
    const std::string noFormat = Path("file.unknownformat");
    std::vector<unsigned char> block(16);
    // A missing file has its own status, -43; an unknown extension or open mode gives the general
    // -1.
    EXPECT_EQ(status([&] { JovVImage(missing.c_str(), "r"); }), -43);
    EXPECT_EQ(status([&] { JovVImage(noFormat.c_str(), "w"); }), -1);
    EXPECT_EQ(status([&] { JovVImage(missing.c_str(), "x"); }), -1);
    // Sixteen bytes are enough for 2 x 2 float samples, so it is the format that is refused here,
    // not the size.
    EXPECT_EQ(status([&] { JovVImage(block.data(), 2, 2, 1, 6, 0); }), -1);
    EXPECT_EQ(status([&] { JovVImage(block.data(), 0, 2, 1, 0, 0); }), -1);
    // 2^20 * 2^20 pixels of 64 two-byte bands come to 2^47 bytes. The refusal must come from the
    // arithmetic alone, since the block behind the pointer has 16 bytes.
    EXPECT_EQ(status([&] { JovVImage(block.data(), 1 << 20, 1 << 20, 64, 2, 0); }), -108);
    EXPECT_EQ(status([&] { JovVImage().Xsize(); }), -1);
    // An image made from memory has no file to write to.
    EXPECT_EQ(status([&] { JovVImage(block.data(), 2, 2, 1, 0, 0).write(); }), -1);
    // A file that is no image is refused, not read.
    {
        FILE* f = std::fopen(Path("junk.tif").c_str(), "wb");
        std::fputs("II*\0junk", f);
        std::fclose(f);
    }
    // libvips can put off decoding until pixels are asked for, so the samples are read inside the
    // same call: the refusal may come at either step.
    EXPECT_NE(status([&] {
                  JovVImage image(Path("junk.tif").c_str(), "r");
                  tvrk::test::VipsSamples(image);
              }),
              0);
}

TEST_F(JovVipsTest, BlobsIntegersAndTheResourceBytesOfATiff)
{
    const std::vector<unsigned char> resources = {'8', 'B', 'I', 'M', 0x04, 0x04, 0,
                                                  0,   0,   0,   0,   2,    0xab, 0xcd};
    // Filler and not a real profile, so the test shows that the blob comes back without being
    // parsed.
    std::vector<unsigned char> profile(200, 0x11);
    const std::vector<unsigned char> pixels(4 * 2 * 3, 9);
    WriteTiff(Path("with.tif"), 4, 2, 3, 8, PHOTOMETRIC_RGB, pixels, resources, profile);
    WriteTiff(Path("without.tif"), 4, 2, 3, 8, PHOTOMETRIC_RGB, pixels, {}, {});

    JovVImage with(Path("with.tif").c_str(), "r");
    // The blob's bytes belong to the image, so the image must outlive each use of this pointer.
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(jov_meta_get_blob(with.image(), "icc-profile-data", &data, &size), 0);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<const unsigned char*>(data),
                                         static_cast<const unsigned char*>(data) + size),
              profile);
    JovRsrcCtrl* handle = jov_RsrcCtrl_Init(with.image());
    ASSERT_NE(handle, nullptr);
    // Size comes before data here, the other way round from jov_meta_get_blob. These bytes are the
    // handle's, so they are compared before Dispose.
    ASSERT_EQ(jov_RsrcCtrl_GetRsrcData(handle, &size, &data), 0);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<const unsigned char*>(data),
                                         static_cast<const unsigned char*>(data) + size),
              resources);
    jov_RsrcCtrl_Dispose(handle);

    JovVImage without(Path("without.tif").c_str(), "r");
    // A missing blob is an ordinary answer, -1 or a null handle, and a null handle may be passed
    // on to the other two calls.
    EXPECT_EQ(jov_meta_get_blob(without.image(), "icc-profile-data", &data, &size), -1);
    EXPECT_EQ(jov_RsrcCtrl_Init(without.image()), nullptr);
    EXPECT_EQ(jov_RsrcCtrl_GetRsrcData(nullptr, &size, &data), -1);
    jov_RsrcCtrl_Dispose(nullptr);

    int value = 0;
    EXPECT_EQ(jov_image_get_int(without.image(), "jov-icc-checksum", &value), -1);
    // Set through libvips' own function, which shows that both sides use the same named fields of
    // the image.
    vips_image_set_int(without.image(), "jov-icc-checksum", 12345);
    ASSERT_EQ(jov_image_get_int(without.image(), "jov-icc-checksum", &value), 0);
    EXPECT_EQ(value, 12345);
    // A blob is no integer, and an integer no blob.
    EXPECT_EQ(jov_image_get_int(with.image(), "icc-profile-data", &value), -1);
    // A field that exists with another type counts as missing, and so does any field of a null
    // image.
    EXPECT_EQ(jov_meta_get_blob(without.image(), "jov-icc-checksum", &data, &size), -1);
    EXPECT_EQ(jov_meta_get_blob(nullptr, "icc-profile-data", &data, &size), -1);
}

TEST_F(JovVipsTest, OneBitImagesReportOneBit)
{
    // 10 x 2 pixels, one bit each: rows 1010101010, 0000011111.
    const std::vector<unsigned char> pixels = {0xaa, 0x80, 0x07, 0xc0};
    // Each row takes two bytes, with the last six bits as padding: 0xaa 0x80 starts with
    // 1010101010, and 0x07 0xc0 with 0000011111.
    WriteTiff(Path("bw.tif"), 10, 2, 1, 1, PHOTOMETRIC_MINISBLACK, pixels, {}, {});
    JovVImage image(Path("bw.tif").c_str(), "r");
    EXPECT_EQ(image.Bbits(), 1);
    EXPECT_EQ(image.Type(), 1); // B_W
    EXPECT_EQ(image.Bands(), 1);
    const std::vector<unsigned char> samples = tvrk::test::VipsSamples(image);
    // The file has one bit per pixel, but samples are read as whole bytes, so 10 * 2 pixels give
    // 20, with a set bit as 255. Samples 14 and 15 are columns 4 and 5 of the second row, where
    // the bits change from 0 to 1.
    ASSERT_EQ(samples.size(), 20u);
    EXPECT_EQ(samples[0], 255);
    EXPECT_EQ(samples[1], 0);
    EXPECT_EQ(samples[14], 0);
    EXPECT_EQ(samples[15], 255);
}

TEST_F(JovVipsTest, RegionsAddressTheRectangleAndRefuseOutside)
{
    std::vector<unsigned char> block(6 * 4 * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i);
    // The 0 at the end leaves the block with the vector, which is declared first and so outlives
    // the image.
    JovVImage image(block.data(), 6, 4, 2, 0, 0);
    _VipsRegion* region = jov_region_create(image.image());
    ASSERT_NE(region, nullptr);
    JovRegionView view{};
    // Pixel (3, 2), band 1, checked below, is byte (2 * 6 + 3) * 2 + 1 = 31 of the block. In the
    // view it is one line down and one pixel in, at bytesPerLine + 3.
    const JovRect inside{2, 1, 3, 2};
    ASSERT_EQ(jov_region_prepare(region, &inside, &view), 0);
    EXPECT_EQ(view.left, 2);
    EXPECT_EQ(view.top, 1);
    EXPECT_EQ(view.bytesPerPixel, 2u);
    // Pixel (3, 2), band 1.
    EXPECT_EQ(view.data[(2 - view.top) * view.bytesPerLine + (3 - view.left) * 2 + 1],
              block[(2 * 6 + 3) * 2 + 1]);
    // One rectangle for each way out: left of the image, past the right side (5 + 2 > 6), past the
    // bottom (3 + 2 > 4), and empty. In the last, left + width does not fit an int, so a bounds
    // check that adds them as ints could wrap round and accept it.
    for (const JovRect bad : {JovRect{-1, 0, 2, 2}, JovRect{5, 0, 2, 1}, JovRect{0, 3, 1, 2},
                              JovRect{0, 0, 0, 1}, JovRect{0x7fffffff, 0, 0x7fffffff, 1}})
        EXPECT_EQ(jov_region_prepare(region, &bad, &view), -1);
    jov_region_free(region);
    EXPECT_EQ(jov_region_create(nullptr), nullptr);
    EXPECT_EQ(jov_format_sizeof(0), 1u);
    EXPECT_EQ(jov_format_sizeof(2), 2u);
    EXPECT_EQ(jov_format_sizeof(6), 4u);
    // Numbers outside the range of formats, on either side, give 0 and not an error code.
    EXPECT_EQ(jov_format_sizeof(99), 0u);
    EXPECT_EQ(jov_format_sizeof(-1), 0u);
}

TEST_F(JovVipsTest, BandAndAreaOperations)
{
    // 2 x 1, three bands: (10, 20, 30), (40, 50, 60).
    std::vector<unsigned char> block = {10, 20, 30, 40, 50, 60};
    JovVImage image(block.data(), 2, 1, 3, 0, 0);
    EXPECT_EQ(tvrk::test::VipsSamples(image.extract_bands(1, 2)),
              (std::vector<unsigned char>{20, 30, 50, 60}));
    // Joined bands keep the order of the call: band 2 first, then band 0, so the first pixel
    // becomes (30, 10).
    EXPECT_EQ(tvrk::test::VipsSamples(image.extract_bands(2, 1).bandjoin(image.extract_bands(0, 1))),
              (std::vector<unsigned char>{30, 10, 60, 40}));
    EXPECT_EQ(tvrk::test::VipsSamples(image.extract_area(1, 0, 1, 1)),
              (std::vector<unsigned char>{40, 50, 60}));
    EXPECT_EQ(tvrk::test::VipsSamples(image.extract_area(1, 0, 1, 1).replicate(2, 2)),
              (std::vector<unsigned char>{40, 50, 60, 40, 50, 60, 40, 50, 60, 40, 50, 60}));
    // Inverting takes each sample from 255: 10, 20, 30 become 245, 235, 225.
    EXPECT_EQ(tvrk::test::VipsSamples(image.extract_area(0, 0, 1, 1).invert()),
              (std::vector<unsigned char>{245, 235, 225}));
    // Column 1 plus a width of 2 ends at 3 in an image 2 pixels wide; the area is refused, not
    // clipped.
    EXPECT_THROW(image.extract_area(1, 0, 2, 1), JovVipsError);
    // A third of 4000 x 3000 is 1333 x 1000 (sides rounded); one-pixel images stay one pixel.
    JovVImage large(Pattern4000x3000());
    const JovVImage third = large.affine(1.0 / 3.0, 1.0 / 3.0, 3);
    EXPECT_EQ(third.Xsize(), 1333);
    EXPECT_EQ(third.Ysize(), 1000);
    // A side of 1 * 0.01 would round to 0, so the result is held at one pixel.
    EXPECT_EQ(image.extract_area(0, 0, 1, 1).affine(0.01, 0.01, 0).Xsize(), 1);
    // The third argument picks the resampling; 0 and 3 are accepted above, 2 is refused. A scale
    // of 0 is refused too, as are bands 2 and 3 of an image whose last band is 2.
    EXPECT_THROW(image.affine(0.5, 0.5, 2), JovVipsError);
    EXPECT_THROW(image.affine(0.0, 0.5, 3), JovVipsError);
    EXPECT_THROW(image.extract_bands(2, 2), JovVipsError);
}

} // namespace
