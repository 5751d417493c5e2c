/*
 * Converts small pixel patterns through the cmx C interface and requires the bytes to equal those
 * of a LittleCMS transform built directly from the same profiles. Input comes from a repeatable
 * byte pattern, and Direct works out the expected output. The fixture gives a test its own folder,
 * where it writes the configurations, variables and profiles that the cmx calls then read. A
 * transform is made from two profile names or from a configuration with optional variables, asked
 * for its depths and channels, used, and closed through the address of its handle. Refused
 * requests must give a null handle, and the configuration cases also check the reason in
 * cmxGetLastError.
 */
#include "platform/colorengine/chromuxCMM.h"

#include "platform/cmm/tests/LcmsProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A temporary folder for the files of one test, with the colour-management library's
// profile folders pointed into it.
class CmxTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/cmx-test-XXXXXX";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty m_dir.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The last argument 1 overwrites the value an earlier test set, which names a folder that
        // has been removed since.
        setenv("TVRK_ICC_PATH", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string m_dir;
};

using cmmtest::LcmsProfile;

// What LittleCMS makes of the same pixels directly.
std::vector<unsigned char> Direct(const char* from, cmsUInt32Number inFormat, const char* to,
                                  cmsUInt32Number outFormat, const void* in, size_t count, size_t outBytes)
{
    // A null from means that to names a device link. A link holds both ends of the conversion, so
    // it goes in as the sole profile with a null output profile.
    cmsHPROFILE a = from ? LcmsProfile(from) : nullptr;
    cmsHPROFILE b = LcmsProfile(to);
    cmsHTRANSFORM t = from ? cmsCreateTransform(a, inFormat, b, outFormat, INTENT_PERCEPTUAL, 0)
                           : cmsCreateTransform(b, inFormat, nullptr, outFormat, INTENT_PERCEPTUAL, 0);
    std::vector<unsigned char> out(outBytes);
    // LittleCMS counts pixels here, not bytes; outBytes must therefore cover count pixels of
    // outFormat.
    cmsDoTransform(t, in, out.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(t);
    if (a)
        cmsCloseProfile(a);
    cmsCloseProfile(b);
    return out;
}

// Byte i is (i * 37 + 11) mod 256: 11, 48, 85, and 270 - 256 = 14 at i = 7. As 37 is odd, 256
// bytes in a row are all different, so swapped or shifted samples show.
std::vector<unsigned char> SomeRgb8(size_t pixels)
{
    std::vector<unsigned char> v(pixels * 3);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    return v;
}

TEST_F(CmxTransformTest, ProfileToProfileEqualsLittleCms)
{
    // A file whose name needs more than ASCII on one side, a built-in on the other.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const std::string file = m_dir + "/pr\xC3\xBC"
                                     "f.icc";
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, file.c_str()));
    cmsCloseProfile(srgb);

    // The joined path is a temporary that lives until the end of this full expression, which
    // covers the call that reads it.
    cmxTransform t = cmxCreateTransformW((u"" + fs::path(m_dir).u16string() + u"/pr\u00FCf.icc").c_str(),
                                         u"@EuroscaleCoated");
    ASSERT_NE(t, nullptr) << cmxGetLastError();
    EXPECT_EQ(cmxGetInBPC(t), 8);
    EXPECT_EQ(cmxGetInChannels(t), 3);
    EXPECT_EQ(cmxGetOutBPC(t), 8);
    EXPECT_EQ(cmxGetOutChannels(t), 4);

    const auto in = SomeRgb8(64);
    std::vector<unsigned char> out(64 * 4);
    ASSERT_EQ(cmxConvertColors(t, in.data(), out.data(), 64, 1, 0, 0), kCmxNoErr);
    EXPECT_EQ(out,
              Direct(file.c_str(), TYPE_RGB_8, "@EuroscaleCoated", TYPE_CMYK_8, in.data(), 64, out.size()));
    // Closing takes the address of the handle so that it can set the caller's variable to null.
    cmxCloseTransform(&t);
    EXPECT_EQ(t, nullptr);

    // White carries no ink: output values are ink amounts.
    t = cmxCreateTransformW(u"@sRGB", u"@EuroscaleCoated");
    ASSERT_NE(t, nullptr);
    const unsigned char white[3] = {255, 255, 255};
    // The starting value 9 lies above the limit of 1 checked below, so a call that reports success
    // without writing fails the test.
    unsigned char ink[4] = {9, 9, 9, 9};
    ASSERT_EQ(cmxConvertColors(t, white, ink, 1, 1, 0, 0), kCmxNoErr);
    for (unsigned char v : ink)
        EXPECT_LE(v, 1);
    cmxCloseTransform(&t);
}

TEST_F(CmxTransformTest, ConfigurationDepthsOrderAndRowStrides)
{
    struct Case
    {
        const char* name;
        // Bits per sample, 8 or 16; the byte sizes below come from dividing them by 8.
        int inBits, outBits;
        const char* order; // "" for the profile's own
    };
    // An order may move channels, leave some out or repeat one: "3,3" gives two output channels
    // that both hold profile channel 3, so the transform must report 2 channels and not 4.
    const Case cases[] = {{"8 to 8", 8, 8, ""},
                          {"8 to 16", 8, 16, ""},
                          {"16 to 8", 16, 8, ""},
                          {"16 to 16, black first", 16, 16, "3,0,1,2"},
                          {"8 to 8, two channels", 8, 8, "3,3"}};
    // The odd gap of 7 bytes also makes 16-bit rows start at odd offsets: an input row is 5 * 3 *
    // 2 + 7 = 37 bytes, so the second row begins at byte 37.
    constexpr int kWidth = 5, kHeight = 3, kPad = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No input profile is named. The expected bytes below are made from @sRGB, so this also
        // checks which profile stands for a plain RGB input.
        std::string text = "version = 1\ninput.space = RGB\ninput.bits = " + std::to_string(c.inBits) +
                           "\noutput.profile = @EuroscaleCoated\noutput.bits = " + std::to_string(c.outBits) +
                           "\n";
        if (*c.order)
            text += std::string("output.order = ") + c.order + "\n";
        // The same file name serves all cases; opening it for output truncates the text of the
        // case before.
        const std::string cfg = Write("engine.cfg", text);
        cmxTransform t = cmxCreateTransform(cfg.c_str(), nullptr);
        ASSERT_NE(t, nullptr) << cmxGetLastError();
        EXPECT_EQ(cmxGetInBPC(t), c.inBits);
        EXPECT_EQ(cmxGetOutBPC(t), c.outBits);
        EXPECT_EQ(cmxGetInChannels(t), 3);
        std::vector<int> order;
        // Takes one digit per channel, which is enough for the four CMYK channels: "3,0,1,2"
        // becomes {3, 0, 1, 2}.
        for (const char* p = c.order; *p; ++p)
            if (*p != ',')
                order.push_back(*p - '0');
        if (order.empty())
            order = {0, 1, 2, 3};
        ASSERT_EQ(cmxGetOutChannels(t), static_cast<int>(order.size()));

        const size_t inSample = static_cast<size_t>(c.inBits / 8),
                     outSample = static_cast<size_t>(c.outBits / 8);
        // Strides are in bytes and include the gap. For 8 to 8 with two channels an input row is 5
        // * 3 + 7 = 22 bytes and an output row 5 * 2 + 7 = 17.
        const size_t inRow = kWidth * 3 * inSample + kPad, outRow = kWidth * order.size() * outSample + kPad;
        std::vector<unsigned char> in(inRow * kHeight);
        // The gaps of the input get pattern bytes too, so a stride that is ignored takes them for
        // pixels and changes the result.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<unsigned char>((i * 53 + 5) & 0xFF);
        // 0xAB marks bytes nobody has written; the gap check below looks for it.
        std::vector<unsigned char> out(outRow * kHeight, 0xAB);
        ASSERT_EQ(cmxConvertColors(t, in.data(), out.data(), kWidth, kHeight, static_cast<int32_t>(inRow),
                                   static_cast<int32_t>(outRow)),
                  kCmxNoErr);
        for (int y = 0; y < kHeight; ++y) {
            // Direct knows neither strides nor channel orders, so it converts one row at a time
            // into all four profile channels, and the comparison below picks the channels.
            const auto expect = Direct("@sRGB", c.inBits == 8 ? TYPE_RGB_8 : TYPE_RGB_16, "@EuroscaleCoated",
                                       c.outBits == 8 ? TYPE_CMYK_8 : TYPE_CMYK_16, in.data() + y * inRow,
                                       kWidth, kWidth * 4 * outSample);
            const unsigned char* row = out.data() + y * outRow;
            // Output channel k must equal profile channel order[k]. With "3,0,1,2" at 16 bits,
            // pixel 1, k = 0, b = 1 compares row[(4 + 0) * 2 + 1] = row[9] with expect[(4 + 3) * 2
            // + 1] = expect[15]. Going byte by byte avoids reading 16-bit values at odd addresses.
            for (int x = 0; x < kWidth; ++x)
                for (size_t k = 0; k < order.size(); ++k)
                    for (size_t b = 0; b < outSample; ++b)
                        EXPECT_EQ(row[(x * order.size() + k) * outSample + b],
                                  expect[(x * 4 + static_cast<size_t>(order[k])) * outSample + b])
                            << "row " << y << ", pixel " << x << ", channel " << k;
            for (int p = 0; p < kPad; ++p)
                EXPECT_EQ(row[outRow - kPad + p], 0xAB) << "the gap after a row is not written";
        }
        cmxCloseTransform(&t);
    }
}

TEST_F(CmxTransformTest, VariablesOverrideTheConfigurationAndDeviceLinksWork)
{
    const std::string cfg =
        Write("c.cfg", "version = 1\ninput.space = RGB\ninput.bits = 8\noutput.profile = @EuroscaleCoated\n"
                       "output.bits = 8\n");
    // Sets a key the configuration also sets; the variables must win, so the transform reports 16
    // bits and not 8.
    const std::string vars = Write("v.txt", "output.bits = 16\n");
    cmxTransform t = cmxCreateTransform(cfg.c_str(), vars.c_str());
    ASSERT_NE(t, nullptr) << cmxGetLastError();
    EXPECT_EQ(cmxGetOutBPC(t), 16);
    cmxCloseTransform(&t);

    // A device link from sRGB to the CMYK stand-in, named relative to the configuration.
    cmsHPROFILE a = LcmsProfile("@sRGB");
    cmsHPROFILE b = LcmsProfile("@EuroscaleCoated");
    cmsHTRANSFORM x = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE link = cmsTransform2DeviceLink(x, 4.3, 0);
    ASSERT_TRUE(cmsSaveProfileToFile(link, (m_dir + "/link.icc").c_str()));
    cmsCloseProfile(link);
    cmsDeleteTransform(x);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    const std::string linkCfg = Write(
        "l.cfg", "version = 1\ninput.space = RGB\ninput.bits = 8\noutput.link = link.icc\noutput.bits = 8\n");
    // An empty variables path counts as no variables, like the null pointer in the depth test.
    t = cmxCreateTransform(linkCfg.c_str(), "");
    ASSERT_NE(t, nullptr) << cmxGetLastError();
    EXPECT_EQ(cmxGetOutChannels(t), 4);
    const auto in = SomeRgb8(16);
    std::vector<unsigned char> out(16 * 4);
    // Four rows of four pixels with strides of 0 must give the same bytes as 16 packed pixels, so
    // 0 stands for rows without a gap: 12 bytes in and 16 bytes out.
    ASSERT_EQ(cmxConvertColors(t, in.data(), out.data(), 4, 4, 0, 0), kCmxNoErr);
    EXPECT_EQ(out, Direct(nullptr, TYPE_RGB_8, (m_dir + "/link.icc").c_str(), TYPE_CMYK_8, in.data(), 16,
                          out.size()));
    cmxCloseTransform(&t);

    // A link whose input is not the configured space is refused.
    const std::string wrong =
        Write("w.cfg",
              "version = 1\ninput.space = CMYK\ninput.bits = 8\noutput.link = link.icc\noutput.bits = 8\n");
    EXPECT_EQ(cmxCreateTransform(wrong.c_str(), ""), nullptr);
}

TEST_F(CmxTransformTest, BadConfigurationsAndProfilesGiveNoTransform)
{
    // Complete except for an output profile or link. Alone it is the missing key case; the other
    // cases add lines to it so that one thing is wrong at a time.
    const std::string good = "version = 1\ninput.space = RGB\ninput.bits = 8\noutput.bits = 8\n";
    struct Case
    {
        const char* name;
        std::string config;
        std::string variables;
        // A part of the expected message, searched for as a substring so that the rest of the
        // wording may change.
        const char* reason;
    };
    // The Write calls run while the array is built, so the files of all cases are there before the
    // loop starts; hence the different file names.
    const Case cases[] = {
        {"missing key", Write("a.cfg", good), "", "exactly one"},
        {"missing profile", Write("b.cfg", good + "output.profile = nothing.icc\n"), "", "nothing.icc"},
        {"input profile of another space",
         Write("c.cfg", good + "input.profile = @GRAY\noutput.profile = @sRGB\n"), "", "not a RGB profile"},
        {"order past the profile's channels",
         Write("d.cfg", good + "output.profile = @sRGB\noutput.order = 3\n"), "", "names channel 3"},
        {"unreadable configuration", m_dir + "/none.cfg", "", "cannot open"},
        {"unreadable variables", Write("e.cfg", good + "output.profile = @sRGB\n"), m_dir + "/none.txt",
         "cannot open"},
        {"broken variables", Write("f.cfg", good + "output.profile = @sRGB\n"), Write("f.txt", "bits\n"),
         "no \"=\""},
        {"empty path", "", "", "no configuration"},
    };
    for (const Case& c : cases) {
        cmxTransform t = cmxCreateTransform(c.config.c_str(), c.variables.c_str());
        EXPECT_EQ(t, nullptr) << c.name;
        EXPECT_NE(std::string(cmxGetLastError()).find(c.reason), std::string::npos)
            << c.name << ": " << cmxGetLastError();
        // The handle is null here, so this also checks that closing a null handle through its
        // address does no harm.
        cmxCloseTransform(&t);
    }
    EXPECT_EQ(cmxCreateTransform(nullptr, nullptr), nullptr);
    EXPECT_EQ(cmxCreateTransformW(nullptr, u"@sRGB"), nullptr);
    EXPECT_EQ(cmxCreateTransformW(u"@sRGB", u"/no/such.icc"), nullptr);
    Write("broken.icc", "not a profile at all");
    EXPECT_EQ(cmxCreateTransformW(u"@sRGB", (fs::path(m_dir).u16string() + u"/broken.icc").c_str()), nullptr);
}

TEST_F(CmxTransformTest, NullHandlesBuffersAndSizesAreRefused)
{
    cmxTransform t = cmxCreateTransformW(u"@sRGB", u"@sRGB");
    ASSERT_NE(t, nullptr);
    // Six bytes are two RGB pixels of 8 bits, the most that the calls below ask for.
    unsigned char in[6] = {}, out[6] = {};
    EXPECT_NE(cmxConvertColors(nullptr, in, out, 1, 1, 0, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, nullptr, out, 1, 1, 0, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, nullptr, 1, 1, 0, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, out, 0, 1, 0, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, out, 1, 0, 0, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, out, -1, 1, 0, 0), kCmxNoErr);
    // Strides: a row of two pixels needs 6 bytes.
    EXPECT_NE(cmxConvertColors(t, in, out, 2, 1, 5, 0), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, out, 2, 1, 0, 5), kCmxNoErr);
    EXPECT_NE(cmxConvertColors(t, in, out, 2, 1, -6, 0), kCmxNoErr);
    // The counterpart to the refusals above: a stride of exactly the 6 bytes of a row is accepted,
    // where 5 is one too few.
    EXPECT_EQ(cmxConvertColors(t, in, out, 2, 1, 6, 6), kCmxNoErr);
    EXPECT_EQ(cmxGetInBPC(nullptr), 0);
    EXPECT_EQ(cmxGetInChannels(nullptr), 0);
    EXPECT_EQ(cmxGetOutBPC(nullptr), 0);
    EXPECT_EQ(cmxGetOutChannels(nullptr), 0);
    cmxCloseTransform(&t);
    // The first close has set t to null, so this one gets a null handle and the next a null
    // address.
    cmxCloseTransform(&t);
    cmxCloseTransform(nullptr);
}

} // namespace
