// The operations the plug-ins call on images: step and repeat against a tile worked out
// by hand, depth and profile attachment, profile conversion against LittleCMS on the same
// pixels and profiles, drawing and blending, and the working profiles.
#include "platform/cmm/jovCMM.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer would
// report it after the text test.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its C name and drops the leaks whose stack matches a
    // returned line, here a frame in libfontconfig.
    return "leak:libfontconfig.so\n";
}

namespace {

// Each test runs inside one counted start of the image world. Images are locals of the test body,
// so they are destroyed before TearDown gives the start back.
class JovOperationsTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, but TearDown still runs; that is harmless
    // because a terminate without an open start does nothing.
    void SetUp() override { ASSERT_EQ(jov_vips_init_world(0, 0), 0); }
    void TearDown() override { jov_vips_terminate(); }

    // A memory image of 8-bit samples in row order.
    static JovVImage Image(const std::vector<unsigned char>& samples, int width, int height, int bands)
    {
        // Nothing here frees the block: in these tests a last constructor argument of 1 goes with
        // a malloc'd block, and 0 with a vector that frees itself.
        auto* block = static_cast<unsigned char*>(std::malloc(samples.size()));
        std::memcpy(block, samples.data(), samples.size());
        return JovVImage(block, width, height, bands, JovVImage::kFormatUChar, 1);
    }

    // The ICC bytes of a built-in profile.
    static std::vector<unsigned char> ProfileBytes(const char* alias)
    {
        // Answers an empty vector when the profile does not load or either query fails, so a
        // caller that needs the bytes checks for emptiness.
        jovCMMProfile profile = jovCMM_LoadProfileFromFile(alias);
        uint32_t size = 0;
        const void* data = nullptr;
        std::vector<unsigned char> bytes;
        // The size and the pointer come from two separate queries, and the bytes are copied before
        // the profile is closed, so the result does not depend on the handle.
        if (profile && jovCMM_GetProfileInformation(profile, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
            jovCMM_GetProfileInformation(profile, kJovCMMInfoDataPointer, &data, sizeof data) == 0)
            bytes.assign(static_cast<const unsigned char*>(data),
                         static_cast<const unsigned char*>(data) + size);
        jovCMM_CloseProfile(&profile);
        return bytes;
    }
};

TEST_F(JovOperationsTest, StepAndRepeatLaysTheTileWithDropOrBrick)
{
    // A 3 x 2 tile whose samples tell their place: 10 * row + column + 1.
    const JovVImage tile = Image({1, 2, 3, 11, 12, 13}, 3, 2, 1);
    struct Case
    {
        // Orientation 0 shifts columns of tiles (drop) and 1 shifts rows of tiles (brick). The
        // shift is offset / denominator of the tile's side, and left, top, width and height cut
        // the result out of the endless plane.
        int orientation, offset, denominator, left, top, width, height;
        std::vector<unsigned char> expected; // row by row
    };
    // Trace of the third case: the drop is 2 * 1/2 = 1 row. Plane pixel (2, 1) is in the first
    // column of tiles and reads tile row 1, column 2, which is 13. Pixel (3, 1) is in the second
    // column, one row down, so it reads row 1 - 1 = 0, which is 1. In the fourth case (-1, -1)
    // wraps round to the tile's last sample, 13.
    const Case cases[] = {
        // Drop by half the tile's height: every second column of tiles one row down.
        {0, 1, 2, 0, 0, 6, 4, {1, 2, 3, 11, 12, 13, 11, 12, 13, 1, 2, 3,
                               1, 2, 3, 11, 12, 13, 11, 12, 13, 1, 2, 3}},
        // Brick by a third of the tile's width: every second row of tiles one column on.
        {1, 1, 3, 0, 0, 6, 4, {1, 2, 3, 1, 2, 3, 11, 12, 13, 11, 12, 13,
                               3, 1, 2, 3, 1, 2, 13, 11, 12, 13, 11, 12}},
        // A final area that starts inside the plane and before its origin.
        {0, 1, 2, 2, 1, 3, 2, {13, 1, 2, 3, 11, 12}},
        {0, 0, 0, -1, -1, 2, 2, {13, 11, 3, 1}},
        // Offsets in pixels when the denominator is 0.
        {0, 1, 0, 3, 0, 1, 2, {11, 1}},
    };
    for (const Case& c : cases) {
        // Names the failing case in each message, as the assertions below are shared by all of
        // them.
        SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.offset << "/" << c.denominator
                                          << " at " << c.left << "," << c.top);
        JovVImage out;
        ASSERT_EQ(jovRapport(tile, out, c.orientation, c.offset, c.denominator, 0, 0, c.left, c.top, c.width,
                             c.height, 0, 0, 0),
                  0);
        ASSERT_EQ(out.Xsize(), c.width);
        ASSERT_EQ(out.Ysize(), c.height);
        EXPECT_EQ(out.Bands(), 1);
        EXPECT_EQ(tvrk::test::VipsSamples(out), c.expected);
    }
    JovVImage untouched;
    // An empty final area and an empty tile are both parameter errors, and the output image must
    // stay null after them.
    EXPECT_EQ(jovRapport(tile, untouched, 0, 1, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0), -50);
    EXPECT_EQ(jovRapport(JovVImage(), untouched, 0, 1, 2, 0, 0, 0, 0, 4, 4, 0, 0, 0), -50);
    EXPECT_TRUE(untouched.IsNull());
}

TEST_F(JovOperationsTest, DepthAndAttachedProfile)
{
    auto* block = static_cast<uint16_t*>(std::malloc(4 * sizeof(uint16_t)));
    const uint16_t values[4] = {0x0000, 0x12FF, 0xAB00, 0xFFFF};
    std::memcpy(block, values, sizeof values);
    const JovVImage deep(block, 2, 2, 1, JovVImage::kFormatUShort, 1);
    JovVImage eight;
    ASSERT_EQ(jovBpc(deep, eight, 8), 0);
    EXPECT_EQ(eight.BandFmt(), 0);
    // The depth is reduced by keeping the high byte, not by scaling: 0x12FF gives 0x12, where
    // rounding 4863 / 257 = 18.9 would give 0x13, and 0xAB00 gives 0xAB, where scaling would give
    // 0xAA.
    EXPECT_EQ(tvrk::test::VipsSamples(eight), (std::vector<unsigned char>{0x00, 0x12, 0xAB, 0xFF}));
    EXPECT_EQ(jovBpc(deep, eight, 7), -50);

    const std::vector<unsigned char> icc = ProfileBytes("@sRGB");
    ASSERT_FALSE(icc.empty());
    JovVImage tagged;
    // The profile goes on the new image alone and must come back byte for byte; the checks below
    // also look at the input, which must not have gained the blob.
    ASSERT_EQ(jovAssignCMM(eight, tagged, icc.data(), icc.size()), 0);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(jov_meta_get_blob(tagged.image(), "icc-profile-data", &data, &size), 0);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<const unsigned char*>(data),
                                         static_cast<const unsigned char*>(data) + size),
              icc);
    EXPECT_NE(jov_meta_get_blob(eight.image(), "icc-profile-data", &data, &size), 0)
        << "the input is unchanged";
}

TEST_F(JovOperationsTest, ProfileConversionMatchesLittleCMSOnTheSamePixels)
{
    std::vector<unsigned char> rgb;
    // 37 is odd, so the 64 pixels give each channel 64 different values. Pixel 1, for example, is
    // (37, 128, 219).
    for (int i = 0; i < 64; ++i)
        for (int k = 0; k < 3; ++k)
            rgb.push_back(static_cast<unsigned char>((i * 37 + k * 91) & 0xFF));
    JovVImage image = Image(rgb, 8, 8, 3);
    image.SetType(22);
    const std::vector<unsigned char> source = ProfileBytes("@sRGB");
    const std::vector<unsigned char> destination = ProfileBytes("@EuroscaleCoated");
    ASSERT_FALSE(destination.empty());

    // LittleCMS alone, relative colorimetric without black-point compensation.
    cmsHPROFILE in = cmsOpenProfileFromMem(source.data(), cmsUInt32Number(source.size()));
    cmsHPROFILE out = cmsOpenProfileFromMem(destination.data(), cmsUInt32Number(destination.size()));
    // At 16 bits, as the library's engine works, rounded to 8.
    cmsHTRANSFORM transform =
        cmsCreateTransform(in, TYPE_RGB_16, out, TYPE_CMYK_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    // The bytes are first copied as they are into 16-bit samples; multiplying by 257 then maps 255
    // to 65535 exactly, so full scale stays full scale.
    std::vector<uint16_t> wide(rgb.begin(), rgb.end()), inks(64 * 4);
    for (uint16_t& v : wide)
        v = uint16_t(v * 257);
    cmsDoTransform(transform, wide.data(), inks.data(), 64);
    std::vector<unsigned char> expected(64 * 4);
    // Rounds to the nearest 8-bit value: adding 32767, half the divisor, before dividing turns
    // 65535 into 255 and 32896 into 128. The products fit an int.
    for (size_t i = 0; i < inks.size(); ++i)
        expected[i] = static_cast<unsigned char>((inks[i] * 255 + 32767) / 65535);
    cmsDeleteTransform(transform);
    cmsCloseProfile(in);
    cmsCloseProfile(out);

    // Shared check for both ways of naming the destination. A fatal assertion in here leaves the
    // lambda and not the test, so the second conversion is still tried when the first one fails.
    const auto near = [&](const JovVImage& converted) {
        ASSERT_EQ(converted.Bands(), 4);
        EXPECT_EQ(converted.Type(), 15);
        const std::vector<unsigned char> got = tvrk::test::VipsSamples(converted);
        ASSERT_EQ(got.size(), expected.size());
        // One step of tolerance leaves room for a different last rounding on the two paths.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1) << i;
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(jov_meta_get_blob(converted.image(), "icc-profile-data", &data, &size), 0);
        EXPECT_EQ(size, destination.size());
    };
    // By name, with the destination's space checked, and by bytes.
    const char* names[] = {"@EuroscaleCoated"};
    // The third array holds the colour space expected of each profile: 4 accepts the Euroscale
    // profile, 1 is refused for it below, and 0 asks for no check.
    const int values[] = {2}, spaces[] = {4}, none[] = {0};
    JovVImage byName;
    ASSERT_EQ(jovProfileCMM(image, byName, names, values, spaces, 1, 1, 0.0, 0), 0);
    near(byName);
    const void* data[] = {destination.data()};
    const size_t sizes[] = {destination.size()};
    JovVImage byBytes;
    // Takes the same destination as raw bytes with their sizes, so the expected samples worked out
    // above serve again.
    ASSERT_EQ(jovProfilesCMM(image, byBytes, data, sizes, values, none, 1, 1, 0.0, 0), 0);
    near(byBytes);

    // A profile that does not load, or not of the space asked for, leaves the result alone.
    const char* missing[] = {"No such profile anywhere"};
    const int gray[] = {1};
    JovVImage untouched;
    // A profile that is missing or of the wrong space answers -1, while a count of 0 profiles is a
    // parameter error, -50. None of the three calls may touch the output.
    EXPECT_EQ(jovProfileCMM(image, untouched, missing, values, none, 1, 1, 0.0, 0), -1);
    EXPECT_EQ(jovProfileCMM(image, untouched, names, values, gray, 1, 1, 0.0, 0), -1);
    EXPECT_EQ(jovProfileCMM(image, untouched, names, values, spaces, 0, 1, 0.0, 0), -50);
    EXPECT_TRUE(untouched.IsNull());
}

TEST_F(JovOperationsTest, ConversionKeepsTheExtraBands)
{
    std::vector<unsigned char> rgba;
    // The colour is the same in all four pixels, so the fourth band (0, 60, 120, 180) is what
    // tells them apart.
    for (int i = 0; i < 4; ++i)
        rgba.insert(rgba.end(), {200, 100, 50, static_cast<unsigned char>(i * 60)});
    JovVImage image = Image(rgba, 2, 2, 4);
    image.SetType(22);
    const char* names[] = {"@GRAY"};
    const int values[] = {2}, spaces[] = {1};
    JovVImage gray;
    ASSERT_EQ(jovProfileCMM(image, gray, names, values, spaces, 1, 1, 0.0, 0), 0);
    // Three colour bands become one gray band, and the fourth is carried over behind it: 1 + 1 =
    // 2. It must not pass through the profile, so its values are compared exactly at the odd
    // positions.
    ASSERT_EQ(gray.Bands(), 2);
    const std::vector<unsigned char> samples = tvrk::test::VipsSamples(gray);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(samples[size_t(i) * 2 + 1], i * 60);
}

TEST_F(JovOperationsTest, DrawingAndBlending)
{
    // Two bands with different ink values show that each band takes its own ink byte.
    JovVImage canvas = Image(std::vector<unsigned char>(4 * 3 * 2, 0), 4, 3, 2);
    const unsigned char ink[] = {9, 7};
    // The rectangle asks for rows 1 to 5 of an image with rows 0 to 2, so rows 1 and 2 are filled.
    // The drawing changes the canvas itself, which is read back afterwards.
    ASSERT_EQ(jov_draw_rect(canvas.image(), 1, 1, 2, 5, 1, ink), 0) << "clipped to the image";
    const std::vector<unsigned char> drawn = tvrk::test::VipsSamples(canvas);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1;
            EXPECT_EQ(drawn[size_t(y * 4 + x) * 2], inside ? 9 : 0) << x << "," << y;
            EXPECT_EQ(drawn[size_t(y * 4 + x) * 2 + 1], inside ? 7 : 0);
        }
    // Column 4 is the first one past a 4-pixel-wide image, so the rectangle misses it entirely;
    // that is refused, not clipped to nothing.
    EXPECT_EQ(jov_draw_rect(canvas.image(), 4, 0, 2, 2, 1, ink), -1);
    EXPECT_EQ(jov_draw_rect(canvas.image(), 0, 0, 2, 2, 1, nullptr), -1);
    EXPECT_EQ(jov_draw_rect(nullptr, 0, 0, 2, 2, 1, ink), -1);

    // The condition weighs the first image against the second: 255 takes the first, 0 the second,
    // and 128 gives 100 * 128 / 255, about 50.
    const JovVImage condition = Image({255, 0, 128}, 3, 1, 1);
    const JovVImage first = Image({100, 100, 100}, 3, 1, 1);
    const JovVImage second = Image({0, 0, 0}, 3, 1, 1);
    const std::vector<unsigned char> mixed = tvrk::test::VipsSamples(condition.blend(first, second));
    EXPECT_EQ(mixed[0], 100);
    EXPECT_EQ(mixed[1], 0);
    EXPECT_NEAR(mixed[2], 50, 1);
    EXPECT_THROW(condition.blend(first, JovVImage()), JovVipsError);
}

// A render that writes, per pixel, 255 minus the first band and its tile's left and top
// in units of 128.
int InvertFirstBand(const JovTile* in, JovTile* out, void* context)
{
    // The context is the test's call counter. It is a plain int without a lock, so the count holds
    // as long as the callbacks run one at a time.
    ++*static_cast<int*>(context);
    for (int y = 0; y < in->height; ++y)
        for (int x = 0; x < in->width; ++x) {
            // Input and output tiles have their own line length and band count, so each address is
            // built from its own tile's fields. Rows may be padded, so width * bands does not
            // stand in for bytesPerLine.
            const unsigned char v = in->data[size_t(y) * in->bytesPerLine + size_t(x) * size_t(in->bands)];
            unsigned char* o = out->data + size_t(y) * out->bytesPerLine + size_t(x) * size_t(out->bands);
            o[0] = static_cast<unsigned char>(255 - v);
            // Dividing by 128 makes a tile start fit a byte: 0 stays 0 and 256 becomes 2, so the
            // output records which tile wrote each pixel.
            o[1] = static_cast<unsigned char>(in->left / 128);
            o[2] = static_cast<unsigned char>(in->top / 128);
        }
    return 0;
}

// Reads none of its arguments, so the test can pass a null context. Its nonzero status must stop
// the rendering and come back to the caller unchanged.
int Refuse(const JovTile*, JovTile*, void*)
{
    return -128;
}

TEST_F(JovOperationsTest, RenderingThroughATileCallback)
{
    // 300 x 260 two-band pixels: tiles of 256 at most, so four of them.
    std::vector<unsigned char> samples(size_t(300) * 260 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(i * 7);
    const JovVImage image = Image(samples, 300, 260, 2);
    const std::vector<unsigned char> icc = ProfileBytes("@sRGB");
    int calls = 0;
    JovVImage out;
    // The callback sees two bands and fills three, as the last argument asks. The profile bytes
    // are attached to the result, not to the input.
    ASSERT_EQ(jovColoration(image, out, InvertFirstBand, &calls, icc.data(), icc.size(), 3), 0);
    // 300 splits into 256 + 44 columns and 260 into 256 + 4 rows, so there are 2 * 2 calls; one
    // more would mean that a tile was rendered twice.
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(out.Bands(), 3);
    EXPECT_EQ(out.Type(), 22);
    const std::vector<unsigned char> got = tvrk::test::VipsSamples(out);
    // One point from each of the four tiles: first, last, top right and bottom left.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{299, 259}, std::pair{256, 3}, std::pair{10, 256}}) {
        const size_t at = (size_t(y) * 300 + size_t(x)) * 3;
        // The same pixel is at three bytes per pixel in the result and at two in the source.
        EXPECT_EQ(got[at], 255 - samples[(size_t(y) * 300 + size_t(x)) * 2]) << x << "," << y;
        EXPECT_EQ(got[at + 1], x >= 256 ? 2 : 0) << "its tile's left";
        EXPECT_EQ(got[at + 2], y >= 256 ? 2 : 0) << "its tile's top";
    }
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(jov_meta_get_blob(out.image(), "icc-profile-data", &data, &size), 0);

    JovVImage untouched;
    EXPECT_EQ(jovColoration(image, untouched, Refuse, nullptr, nullptr, 0, 3), -128);
    // A null callback and a band count of 0 are refused as parameters, -50, unlike the callback's
    // own status above.
    EXPECT_EQ(jovColoration(image, untouched, nullptr, nullptr, nullptr, 0, 3), -50);
    EXPECT_EQ(jovColoration(image, untouched, InvertFirstBand, &calls, nullptr, 0, 0), -50);
    EXPECT_TRUE(untouched.IsNull());
}

TEST_F(JovOperationsTest, WorkingProfilesAreSetByName)
{
    // The first name sets working profile 0. A null name is accepted and skips its profile, so the
    // calls below can test one name at a time.
    ASSERT_EQ(InitWorkingProfiles("@ProPhotoRGB", 0, nullptr, 0, nullptr, 0), 0);
    jovCMMProfile working = jovCMM_GetWorkingProfile(0);
    char name[128] = {};
    // The path of a built-in profile is its alias, which proves that the named profile was set.
    // The handle from GetWorkingProfile is the caller's to close.
    ASSERT_EQ(jovCMM_GetProfileInformation(working, kJovCMMInfoPath, name, sizeof name), 0);
    EXPECT_STREQ(name, "@ProPhotoRGB");
    jovCMM_CloseProfile(&working);
    EXPECT_EQ(InitWorkingProfiles(nullptr, 0, "No such profile anywhere", 0, nullptr, 0), -1);
    EXPECT_EQ(InitWorkingProfiles("@GRAY", 0, nullptr, 0, nullptr, 0), -1) << "not an RGB profile";
    // Back to the default for the other tests of this process.
    jovCMM_SetWorkingProfile(0, nullptr);
}

} // namespace

namespace {

// Text rendering is tested by size and resolution, not by pixels: the glyphs are the
// font's and the rasteriser's.
TEST(JovText, RendersAtTheResolutionWithTheFontAddedFromTheCacheFolder)
{
    // This test has no fixture, so it starts and ends the world by hand.
    ASSERT_EQ(jov_vips_init_world(0, 0), 0);
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("jovtext-" + std::to_string(getpid()));
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // The value is copied because setenv may make the pointer from getenv invalid. A variable that
    // was unset and one that was empty both end up unset at the end.
    const std::string restore = saved ? saved : "";
    // Has to come before the first jov_text_fontfile, which picks its folder from this variable;
    // otherwise the test would write into the user's own cache.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    char path[512] = {};
    ASSERT_EQ(jov_text_fontfile(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), (cache / "tvrk" / "Corvana.ttf").string());
    struct stat info
    {
    };
    ASSERT_EQ(stat((cache / "tvrk").c_str(), &info), 0);
    // The mask leaves the permission bits; st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_GT(info.st_size, 1000);
    // Written once: a second call finds it.
    const auto written = std::filesystem::last_write_time(path);
    char again[512] = {};
    ASSERT_EQ(jov_text_fontfile(again, sizeof again), 0);
    EXPECT_STREQ(again, path);
    // An unchanged modification time shows that the second call did not write the copy again.
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    // Eight bytes cannot hold the path, so the call must refuse instead of cutting it short.
    char tiny[8];
    EXPECT_EQ(jov_text_fontfile(tiny, sizeof tiny), -50);

    JovFontMap* map = jov_text_newfmap();
    ASSERT_NE(map, nullptr);
    void* configuration = jov_text_fcConfigGetCurrent();
    // The font is added before the first jovText, which draws with the fonts that the
    // configuration holds at that time.
    ASSERT_EQ(jov_text_addfontfile(configuration, path), 0);
    EXPECT_EQ(jov_text_addfontfile(configuration, (cache / "missing.ttf").c_str()), -1);
    EXPECT_EQ(jov_text_addfontfile(nullptr, path), -1);
    JovVImage at72, at144;
    ASSERT_EQ(jovText(at72, "Repeat", "Arial Normal 12", 0, 0, 72, 72, map), 0);
    ASSERT_EQ(jovText(at144, "Repeat", "Arial Normal 12", 0, 0, 144, 100, map), 0);
    EXPECT_EQ(at72.Bands(), 1);
    EXPECT_GT(at72.Xsize(), 20);
    EXPECT_GT(at72.Ysize(), 5);
    // Twice the resolution, about twice the size.
    EXPECT_NEAR(double(at144.Xsize()) / at72.Xsize(), 2.0, 0.25);
    // The height doubles too, although the second resolution went from 72 to 100: a ratio of 100 /
    // 72 = 1.39 would fail here. Glyph size follows the first resolution, and the second shows up
    // in Yres.
    EXPECT_NEAR(double(at144.Ysize()) / at72.Ysize(), 2.0, 0.35);
    // Image resolutions are in pixels per millimetre, so 144 per inch is stored as 144 / 25.4,
    // about 5.67.
    EXPECT_NEAR(at144.Xres(), 144 / 25.4, 1e-9);
    EXPECT_NEAR(at144.Yres(), 100 / 25.4, 1e-9);
    // Wrapped at a width, lines stack.
    JovVImage narrow;
    // The width holds one "Repeat" and 4 pixels more, so the three words must go on three lines,
    // and the height must pass twice that of one line.
    ASSERT_EQ(jovText(narrow, "Repeat Repeat Repeat", "Arial Normal 12", at72.Xsize() + 4, 0, 72, 72, map),
              0);
    EXPECT_LE(narrow.Xsize(), at72.Xsize() + 4);
    EXPECT_GT(narrow.Ysize(), at72.Ysize() * 2);
    JovVImage untouched;
    // Null text and a resolution of 0 are parameter errors that leave the image null.
    EXPECT_EQ(jovText(untouched, nullptr, "Arial Normal 12", 0, 0, 72, 72, map), -50);
    EXPECT_EQ(jovText(untouched, "x", "Arial Normal 12", 0, 0, 0, 72, map), -50);
    EXPECT_TRUE(untouched.IsNull());
    // Drops the added font while its file still exists; the cache folder is removed further down.
    jov_text_fcConfigFontClear(configuration);
    jov_text_deletefmap(&map);
    EXPECT_EQ(map, nullptr);

    if (restore.empty())
        unsetenv("XDG_CACHE_HOME");
    else
        setenv("XDG_CACHE_HOME", restore.c_str(), 1);
    std::filesystem::remove_all(cache);
    jov_vips_terminate();
}

} // namespace
