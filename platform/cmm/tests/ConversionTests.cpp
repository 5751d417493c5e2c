/*
 * Exercises the colour conversion library through its C interface with Google Test and compares
 * results with LittleCMS, with values worked out by hand, or with the library's own output from
 * another route. A typical test loads profiles, joins two of them into a transform, converts a few
 * pixels between numbered formats and closes the handles. Other tests use a direct transform,
 * which needs no profiles, or call conversions that take no transform at all. A format code fixes
 * both the colour space and the sample encoding, so a buffer must always agree with the code
 * passed beside it. Refused calls are checked by their result and, in several tests, by a marker
 * pattern left in the output.
 */
#include "platform/cmm/jovCMM.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Holds the three profiles for the length of one test. Loading is not checked here, so a test that
// depends on a profile asserts on the handle or on the transform made from it.
struct Profiles
{
    jovCMMProfile srgb = jovCMM_LoadProfileFromFile("@sRGB");
    jovCMMProfile lab = jovCMM_LoadProfileFromFile("@CIELAB");
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    // A failed ASSERT returns from the test at once; the destructor still runs then, so the
    // profiles are closed on that way out too. Transforms are not covered and must be closed by
    // the test.
    ~Profiles()
    {
        jovCMM_CloseProfile(&srgb);
        jovCMM_CloseProfile(&lab);
        jovCMM_CloseProfile(&cmyk);
    }
};

// Joins two profiles into a transform from the first to the second. The caller owns the returned
// handle and ends it with jovCMM_CloseTransform. The intent arrives by value so that its address
// can be handed on as the intent argument.
jovCMMTransform Make(jovCMMProfile from, jovCMMProfile to, int intent = 2, int flags = 0)
{
    const jovCMMProfile chain[2] = {from, to};
    return jovCMM_CreateProfileColorTrans(chain, &intent, 2, flags, 0, nullptr);
}

// sRGB bytes to Lab doubles as LittleCMS computes them on its own profiles.
std::array<double, 3> LcmsLab(const unsigned char rgb[3])
{
    // Everything opened here is closed here, so the function can be called once per test colour.
    // The double output keeps the reference free of the rounding an integer Lab encoding would
    // add.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t =
        cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCIELab out{};
    cmsDoTransform(t, rgb, &out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return {out.L, out.a, out.b};
}

TEST(ConvertColors, SRGBWhiteAndPrimariesMatchLittleCMSBothWays)
{
    Profiles p;
    ASSERT_TRUE(p.srgb && p.lab);
    jovCMMTransform toLab = Make(p.srgb, p.lab);
    // A second transform with the profiles swapped, so that each colour can be sent to Lab and
    // back.
    jovCMMTransform toRgb = Make(p.lab, p.srgb);
    ASSERT_TRUE(toLab && toRgb);
    const unsigned char cases[][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0},
                                      {0, 0, 255},     {0, 0, 0},   {128, 64, 32}};
    for (const auto& rgb : cases) {
        SCOPED_TRACE(testing::Message() << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]));
        float lab[3];
        // Format 8 is RGB in bytes and 25 is Lab in floats; the 1 is the pixel count, and the null
        // last argument means that no gamut colour is given.
        ASSERT_EQ(0, jovCMM_ConvertColors(toLab, rgb, 8, lab, 25, 1, nullptr));
        const auto expected = LcmsLab(rgb);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], lab[c], 0.02);
        // The way back starts from the library's own Lab, not the LittleCMS value, and may miss by
        // one step because it ends in whole bytes.
        unsigned char back[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(toRgb, lab, 25, back, 8, 1, nullptr));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], back[c], 1);
    }
    // The loop allows 0.02 against LittleCMS; this pins white to L = 100 itself, with half that
    // tolerance.
    const unsigned char white[3] = {255, 255, 255};
    float lab[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(toLab, white, 8, lab, 25, 1, nullptr));
    EXPECT_NEAR(100.0, lab[0], 0.01);
    jovCMM_CloseTransform(&toLab, nullptr);
    jovCMM_CloseTransform(&toRgb, nullptr);
}

TEST(ConvertColors, XYZFloatIsOnTheHundredScaleThroughTheXYZProfile)
{
    Profiles p;
    jovCMMProfile xyz = jovCMM_LoadProfileFromFile("@XYZ");
    jovCMMTransform to = Make(p.srgb, xyz, 3);
    jovCMMTransform from = Make(xyz, p.srgb, 3);
    ASSERT_TRUE(to && from);
    // Format 7 is RGB in floats where 1 is full, so this is the same white as bytes of 255. The
    // XYZ expected from it is the D50 white with Y = 100, not Y = 1.
    const float white[3] = {1, 1, 1};
    float x[3], back[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(to, white, 7, x, 38, 1, nullptr));
    EXPECT_NEAR(96.42, x[0], 0.05);
    EXPECT_NEAR(100.0, x[1], 0.05);
    EXPECT_NEAR(82.49, x[2], 0.05);
    // Feeds the computed XYZ back rather than the rounded constants, so the 0.002 tolerance covers
    // only the two conversions.
    ASSERT_EQ(0, jovCMM_ConvertColors(from, x, 38, back, 7, 1, nullptr));
    for (float v : back)
        EXPECT_NEAR(1.0, v, 0.002);
    jovCMM_CloseTransform(&to, nullptr);
    jovCMM_CloseTransform(&from, nullptr);
    jovCMM_CloseProfile(&xyz);
}

TEST(ConvertColors, SameColourInEveryEncodingOfTheTransformSpaces)
{
    // One RGB colour in the 8-bit, 16-bit, float and host encodings gives the same Lab
    // in the float, 8-bit, 16-bit, host and packed encodings.
    Profiles p;
    jovCMMTransform t = Make(p.srgb, p.lab);
    ASSERT_TRUE(t);
    const unsigned char rgb8[3] = {200, 100, 50};
    float reference[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(t, rgb8, 8, reference, 25, 1, nullptr));

    // 65535 / 255 is exactly 257, so multiplying by it gives the same colour in 16 bits: 200
    // becomes 51400.
    const uint16_t rgb16[3] = {200 * 257, 100 * 257, 50 * 257};
    const float rgbF[3] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f};
    // The host's scale ends at 32768, not 65535. 200 * 32768 / 255 is 25700.4, so the whole number
    // used here is off by less than half a step, well inside the tolerances below.
    const uint16_t rgbHost[3] = {25700, 12850, 6425}; // v * 32768 / 255
    // The samples differ in type, so each input travels as an untyped pointer with the format code
    // that tells the library how to read it.
    struct In
    {
        const void* data;
        int format;
    } inputs[] = {{rgb8, 8}, {rgb16, 9}, {rgbF, 7}, {rgbHost, 39}};
    for (const In& in : inputs) {
        SCOPED_TRACE(in.format);
        float labF[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(t, in.data, in.format, labF, 25, 1, nullptr));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(reference[c], labF[c], 0.05);
        unsigned char lab8[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(t, in.data, in.format, lab8, 26, 1, nullptr));
        // In bytes, L is stretched from 0..100 to 0..255, while a and b keep their unit and are
        // shifted by 128, so a neutral colour has 128 in both.
        EXPECT_NEAR(reference[0] * 255 / 100, lab8[0], 1);
        EXPECT_NEAR(reference[1] + 128, lab8[1], 1);
        uint16_t lab16[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(t, in.data, in.format, lab16, 27, 1, nullptr));
        // In 16 bits, L = 100 is 65535, hence 655.35 steps per unit, and b is shifted by 128 and
        // then scaled by 257. The tolerance of 40 steps is about 0.06 in L and 0.16 in b.
        EXPECT_NEAR(reference[0] * 655.35, lab16[0], 40);
        EXPECT_NEAR((reference[2] + 128) * 257, lab16[2], 40);
        uint16_t labHost[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(t, in.data, in.format, labHost, 41, 1, nullptr));
        // The host's form puts L = 100 at 32768 and a = 0 at 16384, with 128 steps per unit of a.
        // An a of 10 is therefore 17664.
        EXPECT_NEAR(reference[0] * 327.68, labHost[0], 20);
        EXPECT_NEAR(reference[1] * 128 + 16384, labHost[1], 20);
    }
    jovCMM_CloseTransform(&t, nullptr);
}

TEST(ConvertColors, FormatThatDoesNotMatchTheTransformLeavesTheOutput)
{
    Profiles p;
    jovCMMTransform t = Make(p.srgb, p.lab);
    const unsigned char cmyk[4] = {10, 20, 30, 40};
    // Sixteen bytes leave room for a float Lab pixel of twelve, so a conversion that went ahead by
    // mistake would write inside the buffer and show up as a changed byte.
    unsigned char out[16];
    std::memset(out, 0xAB, sizeof out);
    const struct
    {
        const void* in;
        int inFormat;
        int outFormat;
        int count;
    } bad[] = {
        {cmyk, 11, 25, 1}, // CMYK into an RGB transform
        {cmyk, 8, 11, 1},  // CMYK out of a Lab transform
        {cmyk, 8, 31, 1},  // HSB has no profile
        {cmyk, 4, 25, 1},  // reserved code
        {cmyk, 99, 25, 1}, // unknown code
        {cmyk, 8, 25, 0},  // nothing to convert
        {cmyk, 8, 25, -3},
    };
    for (const auto& b : bad) {
        // Only a nonzero result is required, not a particular code. The buffer is checked again
        // after each row, so a stray write is reported with the row that caused it.
        EXPECT_NE(0, jovCMM_ConvertColors(t, b.in, b.inFormat, out, b.outFormat, b.count, nullptr));
        for (unsigned char v : out)
            ASSERT_EQ(0xAB, v);
    }
    // Input, output and transform are null in turn, with the other arguments valid, so each
    // refusal can only come from the one null pointer.
    EXPECT_NE(0, jovCMM_ConvertColors(t, nullptr, 8, out, 25, 1, nullptr));
    EXPECT_NE(0, jovCMM_ConvertColors(t, cmyk, 8, nullptr, 25, 1, nullptr));
    EXPECT_NE(0, jovCMM_ConvertColors(nullptr, cmyk, 8, out, 25, 1, nullptr));
    jovCMM_CloseTransform(&t, nullptr);
}

TEST(ConvertColors, InPlaceWhenTheOutputGrows)
{
    Profiles p;
    jovCMMTransform t = Make(p.srgb, p.lab);
    const int n = 3000; // more than one internal chunk
    std::vector<unsigned char> rgb(n * 3);
    // 37 is odd, so the sequence passes through all 256 byte values before it repeats.
    for (int i = 0; i < n * 3; ++i)
        rgb[i] = static_cast<unsigned char>((i * 37) % 256);
    std::vector<float> expected(n * 3);
    ASSERT_EQ(0, jovCMM_ConvertColors(t, rgb.data(), 8, expected.data(), 25, n, nullptr));
    // Sized for the output, 36000 bytes, with the 9000 input bytes at its front. Being a float
    // vector, it is also aligned for the result.
    std::vector<float> buffer(n * 3);
    std::memcpy(buffer.data(), rgb.data(), rgb.size());
    // A pixel grows from 3 bytes to 12, so the result of pixel 0 covers the source of pixels 0 to
    // 3. Working plainly from front to back would destroy pixels 1 to 3 before they were read; the
    // result must still equal the one made in a separate buffer.
    ASSERT_EQ(0, jovCMM_ConvertColors(t, buffer.data(), 8, buffer.data(), 25, n, nullptr));
    for (int i = 0; i < n * 3; ++i)
        ASSERT_FLOAT_EQ(expected[i], buffer[i]) << i;
    jovCMM_CloseTransform(&t, nullptr);
}

TEST(ConvertColors, CMYKStandInRoundTripsInGamutColours)
{
    Profiles p;
    ASSERT_TRUE(p.cmyk);
    jovCMMTransform toCmyk = Make(p.lab, p.cmyk, 2);
    jovCMMTransform toLab = Make(p.cmyk, p.lab, 2);
    ASSERT_TRUE(toCmyk && toLab);
    // Paper is the lightest colour, full black the darkest, and colours the model
    // can print come back close to themselves.
    const float inks[][4] = {
        {0, 0, 0, 0}, {0, 0, 0, 1}, {0.3f, 0.2f, 0.1f, 0}, {0.6f, 0.1f, 0.4f, 0.2f}, {0, 0.8f, 0.7f, 0}};
    float paper[3], black[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(toLab, inks[0], 10, paper, 25, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(toLab, inks[1], 10, black, 25, 1, nullptr));
    EXPECT_GT(paper[0], 90.0f);
    EXPECT_LT(black[0], 25.0f);
    for (const auto& ink : inks) {
        // The colours are compared in Lab, not ink by ink, because different ink mixtures can
        // print the same colour: back may rightly differ from ink while again stays close to lab.
        float lab[3], back[4], again[3];
        ASSERT_EQ(0, jovCMM_ConvertColors(toLab, ink, 10, lab, 25, 1, nullptr));
        ASSERT_EQ(0, jovCMM_ConvertColors(toCmyk, lab, 25, back, 10, 1, nullptr));
        ASSERT_EQ(0, jovCMM_ConvertColors(toLab, back, 10, again, 25, 1, nullptr));
        // The three-argument hypot gives the straight distance between the two Lab colours, so
        // errors in L, a and b count together against the limit of 3.
        const double dE = std::hypot(lab[0] - again[0], lab[1] - again[1], lab[2] - again[2]);
        EXPECT_LT(dE, 3.0) << ink[0] << " " << ink[1] << " " << ink[2] << " " << ink[3];
    }
    // 8-bit ink amounts and the host's stored 8-bit form are each other's inverse.
    const unsigned char ink8[4] = {10, 80, 160, 250}, stored[4] = {245, 175, 95, 5};
    unsigned char a[3], b[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(toLab, ink8, 11, a, 26, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(toLab, stored, 42, b, 26, 1, nullptr));
    EXPECT_EQ(0, std::memcmp(a, b, 3));
    jovCMM_CloseTransform(&toCmyk, nullptr);
    jovCMM_CloseTransform(&toLab, nullptr);
}

TEST(ConvertColors, GamutColourMarksWhatTheLastProfileCannotPrint)
{
    Profiles p;
    int intent = 2;
    const jovCMMProfile chain[2] = {p.srgb, p.cmyk};
    jovCMMTransform t = jovCMM_CreateProfileColorTrans(chain, &intent, 2, 0x100, 0, nullptr);
    ASSERT_TRUE(t);
    const unsigned char colours[2][3] = {{0, 255, 0}, {128, 128, 128}}; // vivid green, mid grey
    // The gamut colour is written in the output format, here four ink bytes, and is given per call
    // rather than fixed in the transform.
    const unsigned char alarm[4] = {255, 0, 0, 0};
    unsigned char marked[2][4], plain[2][4];
    // The same transform runs with and without the gamut colour, so a difference between the two
    // results comes from that argument alone.
    ASSERT_EQ(0, jovCMM_ConvertColors(t, colours, 8, marked, 11, 2, alarm));
    ASSERT_EQ(0, jovCMM_ConvertColors(t, colours, 8, plain, 11, 2, nullptr));
    EXPECT_EQ(0, std::memcmp(marked[0], alarm, 4));
    // Shows that green does not happen to convert to the alarm colour, without which the check
    // before it would prove nothing. The grey can be printed and must keep its black ink whether
    // or not a gamut colour is given.
    EXPECT_NE(0, std::memcmp(plain[0], alarm, 4));
    EXPECT_NEAR(plain[1][3], marked[1][3], 2);
    jovCMM_CloseTransform(&t, nullptr);
}

TEST(ConvertColors, DirectTransformBetweenSpaces)
{
    // Converts between formats by their spaces alone, with no profile passed in, so one transform
    // serves all the rows below.
    jovCMMTransform d = jovCMM_CreateDirectColorTrans(nullptr);
    ASSERT_TRUE(d);
    // The length of out is the channel count of the target format, and the result buffer is sized
    // from it. Hue in HSB and HSL is a fraction of the circle, so 120 degrees is 1/3, but in LCh
    // it is in degrees: a = 20, b = -20 gives chroma sqrt(800) = 28.2843 and hue 315. For grey
    // 0.25 the CMYK result is black ink alone, 1 - 0.25 = 0.75.
    struct Row
    {
        int from;
        std::vector<float> in;
        int to;
        std::vector<float> out;
        float tolerance;
    } rows[] = {
        {7, {1, 0, 0}, 30, {0, 1, 1}, 1e-5f},           // RGB -> HSB: red
        {7, {0, 1, 0}, 30, {1.0f / 3, 1, 1}, 1e-5f},    // green at 120 degrees
        {7, {1, 0.5f, 0.5f}, 33, {0, 1, 0.75f}, 1e-5f}, // RGB -> HSL
        {7, {1, 1, 1}, 1, {1}, 1e-5f},                  // RGB -> grey
        {7, {0.25f, 0.25f, 0.25f}, 10, {0, 0, 0, 0.75f}, 1e-5f},
        {25, {50, 20, -20}, 36, {50, 28.2843f, 315}, 1e-3f}, // Lab -> LCh
        {25, {100, 0, 0}, 38, {96.42f, 100, 82.49f}, 0.02f}, // Lab white -> XYZ (D50, Y = 100)
        {7, {1, 1, 1}, 25, {100, 0, 0}, 0.02f},              // through sRGB
        // HSL -> RGB below and above the middle lightness, each third of the hue circle.
        {33, {0.583333f, 0.6f, 0.3f}, 7, {0.12f, 0.3f, 0.48f}, 1e-4f},
        {33, {0.083333f, 0.8f, 0.7f}, 7, {0.94f, 0.7f, 0.46f}, 1e-4f},
        {33, {0.833333f, 1, 0.5f}, 7, {1, 0, 1}, 1e-4f},
        {33, {0.277778f, 0.5f, 0.6f}, 7, {0.533333f, 0.8f, 0.4f}, 1e-4f},
        // XYZ (D50, Y = 100) -> Lab, colours off the grey axis.
        {38, {41.24f, 21.26f, 1.93f}, 25, {53.233f, 78.304f, 62.164f}, 0.02f},
        {38, {20, 30, 60}, 25, {61.654f, -38.740f, -45.978f}, 0.02f},
        {25, {61.654f, -38.740f, -45.978f}, 38, {20, 30, 60}, 0.02f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to);
        // No row expects a value near -1, so a channel the conversion leaves unwritten fails the
        // comparison.
        std::vector<float> out(r.out.size(), -1.0f);
        ASSERT_EQ(0, jovCMM_ConvertColors(d, r.in.data(), r.from, out.data(), r.to, 1, nullptr));
        for (size_t c = 0; c < out.size(); ++c)
            EXPECT_NEAR(r.out[c], out[c], r.tolerance) << c;
    }
    // Depth changes within a space.
    const unsigned char rgb8[3] = {0, 128, 255};
    uint16_t rgb16[3];
    // Widening multiplies by 257, so 128 becomes 32896 and 255 reaches exactly 65535; a plain
    // shift by eight bits would stop at 65280.
    ASSERT_EQ(0, jovCMM_ConvertColors(d, rgb8, 8, rgb16, 9, 1, nullptr));
    EXPECT_EQ(128 * 257, rgb16[1]);
    EXPECT_EQ(65535, rgb16[2]);
    // Multichannel colours only change encoding.
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    float out[3];
    // Five channels have no defined meaning as RGB, so the direct transform must refuse the pair
    // instead of taking the first three.
    EXPECT_EQ(kJovCMMParamErr, jovCMM_ConvertColors(d, five, 14, out, 7, 1, nullptr));
    jovCMM_CloseTransform(&d, nullptr);
}

// Library encodings into the host's stored encodings (jovCMM_ConvertPS), as the
// coloration stage and the layout items hand them.
TEST(ConvertPS, HostEncodingPairs)
{
    // Exactly one of out16 and out8 is filled in each row, and the loop picks the width of the
    // output buffer by which one it is.
    struct Row
    {
        int from;
        std::vector<unsigned char> in; // raw bytes
        int to;
        std::vector<uint16_t> out16;
        std::vector<unsigned char> out8;
    };
    // Copies the samples as they lie in memory, which lets rows with byte, 16-bit and float input
    // share one type.
    auto bytes = [](const auto& values) {
        std::vector<unsigned char> b(sizeof(values[0]) * values.size());
        std::memcpy(b.data(), values.data(), b.size());
        return b;
    };
    const std::vector<unsigned char> cmyk8 = {0, 64, 128, 255};
    const std::vector<uint16_t> rgb16 = {0, 32768, 65535};
    const std::vector<uint16_t> lab16 = {65535, 32896, 0};
    // Stored ink runs backwards: no ink is 32768 and full ink is 0. A sample of 16384 is 8192.1 on
    // the host's scale, rounds to 8192 and is stored as 32768 - 8192 = 24576.
    const std::vector<uint16_t> cmyk16 = {0, 16384, 32768, 65535};
    const std::vector<float> rgbF = {0, 0.5f, 1}, cmykF = {0, 0.25f, 0.5f, 1}, labF = {50, 0, -128};
    // Values next to a rounding step: 1 and 65533 of 65535 are 0.50001 and 32766.99998 of
    // 32768; the floats are exact halves of a host step, which round up.
    const std::vector<uint16_t> rgb16Near = {1, 3, 65533};
    const std::vector<float> rgbHalves = {0.5f / 32768, 1.5f / 32768, 32767.5f / 32768};
    // Fixes the order of rounding and inverting. Half a step of ink first rounds up to 1 and is
    // then inverted to 32767; inverting first would give 32767.5, which rounds up to 32768.
    const std::vector<float> inkHalves = {0.5f / 32768, 1.5f / 32768, 32767.5f / 32768, 1};
    // Here the shift comes before the rounding: a is 16384.5 and becomes 16385, while b is 16383.5
    // and becomes 16384, so halves go up on the negative side too.
    const std::vector<float> labHalves = {100, 0.5f / 128, -0.5f / 128};
    const Row rows[] = {
        {11, cmyk8, 42, {}, {255, 191, 127, 0}},
        {9, bytes(rgb16), 39, {0, 16384, 32768}, {}},
        {9, bytes(rgb16Near), 39, {1, 2, 32767}, {}},
        {27, bytes(lab16), 41, {32768, 16384, 0}, {}},
        {12, bytes(cmyk16), 40, {32768, 24576, 16384, 0}, {}},
        {7, bytes(rgbF), 39, {0, 16384, 32768}, {}},
        {7, bytes(rgbHalves), 39, {1, 2, 32768}, {}},
        {10, bytes(cmykF), 40, {32768, 24576, 16384, 0}, {}},
        {10, bytes(inkHalves), 40, {32767, 32766, 0, 0}, {}},
        {25, bytes(labF), 41, {16384, 16384, 0}, {}},
        {25, bytes(labHalves), 41, {32768, 16385, 16384}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to);
        if (!r.out16.empty()) {
            std::vector<uint16_t> out(r.out16.size());
            ASSERT_EQ(0, jovCMM_ConvertPS(r.in.data(), r.from, out.data(), r.to, 1));
            for (size_t c = 0; c < out.size(); ++c)
                EXPECT_EQ(r.out16[c], out[c]) << c;
        } else {
            std::vector<unsigned char> out(r.out8.size());
            ASSERT_EQ(0, jovCMM_ConvertPS(r.in.data(), r.from, out.data(), r.to, 1));
            for (size_t c = 0; c < out.size(); ++c)
                EXPECT_EQ(r.out8[c], out[c]) << c;
        }
    }
    // One pixel is the least; none is refused.
    uint16_t none[3] = {7, 7, 7};
    EXPECT_EQ(kJovCMMParamErr, jovCMM_ConvertPS(rgb16.data(), 9, none, 39, 0));
    EXPECT_EQ(7, none[0]);
    // jovCMM_ConvertColors reads format 40 as ink, not in the stored form.
    jovCMMTransform d = jovCMM_CreateDirectColorTrans(nullptr);
    // The host's 16-bit scale back to 0..65535: 16384 is 32767.5, which rounds up.
    const uint16_t host[6] = {0, 1, 16384, 32767, 32768, 40000};
    uint16_t wide[6];
    // Two pixels carry the six samples. A host value of 1 is 1.99997 on the wide scale and gives
    // 2, and 40000, above the host's maximum of 32768, is held at 65535 rather than wrapping
    // round.
    ASSERT_EQ(0, jovCMM_ConvertColors(d, host, 39, wide, 9, 2, nullptr));
    EXPECT_EQ((std::vector<uint16_t>(wide, wide + 6)),
              (std::vector<uint16_t>{0, 2, 32768, 65533, 65535, 65535}));
    const uint16_t ink[4] = {32768, 0, 0, 0};
    float f[4];
    // Full ink must come out as 1. Read in the stored form, 32768 would mean no ink and give 0.
    ASSERT_EQ(0, jovCMM_ConvertColors(d, ink, 40, f, 10, 1, nullptr));
    EXPECT_FLOAT_EQ(1.0f, f[0]);
    jovCMM_CloseTransform(&d, nullptr);
}

// Long runs between sample-by-sample formats of one space go through a table per
// channel: every sample value, each channel holding a different one, gives in a long
// run what it gives converted pixel by pixel, between separate buffers and in place.
TEST(ConvertPS, LongRunsGiveWhatEachPixelGivesAlone)
{
    // The byte sizes are per sample, not per pixel; together with the channel count they give all
    // the buffer offsets below.
    struct Pair
    {
        int from, to, inBytes, outBytes, channels;
    };
    const Pair pairs[] = {
        {9, 39, 2, 2, 3},  {39, 9, 2, 2, 3},  {27, 41, 2, 2, 3}, {41, 27, 2, 2, 3}, {12, 40, 2, 2, 4},
        {40, 12, 2, 2, 4}, {11, 42, 1, 1, 4}, {42, 11, 1, 1, 4}, {8, 39, 1, 2, 3},  {9, 8, 2, 1, 3},
        {26, 41, 1, 2, 3}, {29, 26, 2, 1, 3}, {3, 2, 2, 1, 1},   {24, 24, 2, 2, 8}, {54, 54, 2, 2, 12},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.from << " -> " << p.to);
        // One pixel for each value a sample can take, so a run covers the whole table of every
        // channel.
        const int count = p.inBytes == 1 ? 256 : 65536;
        std::vector<unsigned char> in(size_t(count) * p.channels * p.inBytes);
        for (int v = 0; v < count; ++v)
            for (int c = 0; c < p.channels; ++c) {
                // Each channel is the same cycle of values started elsewhere, so it still meets
                // every value once. With 256 values, channel 1 starts at 7919 % 256 = 239, and a
                // mix-up of channels would show.
                const auto sample = static_cast<uint16_t>((v + c * 7919) % count);
                // For one-byte samples this copies only the first byte of the 16-bit value, which
                // is the low one on a little-endian machine.
                std::memcpy(&in[(size_t(v) * p.channels + c) * p.inBytes], &sample, size_t(p.inBytes));
            }
        const size_t outSize = size_t(count) * p.channels * p.outBytes;
        std::vector<unsigned char> alone(outSize), run(outSize, 0xAB);
        // The reference: each pixel is converted by a call of its own with a count of 1, so none
        // of these calls is a long run.
        for (int v = 0; v < count; ++v)
            ASSERT_EQ(0, jovCMM_ConvertPS(&in[size_t(v) * p.channels * p.inBytes], p.from,
                                          &alone[size_t(v) * p.channels * p.outBytes], p.to, 1));
        ASSERT_EQ(0, jovCMM_ConvertPS(in.data(), p.from, run.data(), p.to, count));
        EXPECT_EQ(alone, run);
        // A run that starts a pixel in and ends before a whole step of samples, and one
        // from an odd byte address.
        std::vector<unsigned char> part(outSize, 0xAB);
        const size_t inPixel = size_t(p.channels) * p.inBytes;
        const size_t outPixel = size_t(p.channels) * p.outBytes;
        // Skips the first pixel and converts count - 4, so the last one written is number count -
        // 4 and three are left over. With 256 pixels that is 1 to 252, which is why the comparison
        // ends at count - 3.
        ASSERT_EQ(0, jovCMM_ConvertPS(&in[inPixel], p.from, &part[outPixel], p.to, count - 4));
        EXPECT_TRUE(std::equal(alone.begin() + std::ptrdiff_t(outPixel),
                               alone.begin() + std::ptrdiff_t((count - 3) * outPixel),
                               part.begin() + std::ptrdiff_t(outPixel)));
        // One spare byte in front puts 16-bit samples on odd addresses, where code that assumes
        // aligned samples could fail.
        std::vector<unsigned char> odd(in.size() + 1), oddOut(outSize + 1, 0xAB);
        std::memcpy(odd.data() + 1, in.data(), in.size());
        ASSERT_EQ(0, jovCMM_ConvertPS(odd.data() + 1, p.from, oddOut.data() + 1, p.to, count));
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(), oddOut.begin() + 1));
        // In place is tried only for samples of equal size, where each result takes exactly the
        // room of its source.
        if (p.inBytes == p.outBytes) {
            std::vector<unsigned char> inPlace = in;
            ASSERT_EQ(0, jovCMM_ConvertPS(inPlace.data(), p.from, inPlace.data(), p.to, count));
            EXPECT_EQ(alone, inPlace);
        }
    }
    // Formats without a stored form of their own (not format 40) give the same through
    // a direct transform.
    jovCMMTransform direct = jovCMM_CreateDirectColorTrans(nullptr);
    std::vector<uint16_t> rgb(size_t(65536) * 3), alone(rgb.size()), run(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint16_t>(i * 40503u);
    for (size_t v = 0; v < 65536; ++v)
        ASSERT_EQ(0, jovCMM_ConvertColors(direct, &rgb[3 * v], 9, &alone[3 * v], 39, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(direct, rgb.data(), 9, run.data(), 39, 65536, nullptr));
    EXPECT_EQ(alone, run);
    jovCMM_CloseTransform(&direct, nullptr);
}

// A short run converts by the conversion's arithmetic until a long run has made the
// pair's table, and through the table after: the same values either way, for every
// sample value of every channel. (Each test runs in a process of its own, so the pairs
// start without tables.)
TEST(ConvertPS, ShortRunsGiveTheSameBeforeAndAfterALongRun)
{
    struct Pair
    {
        int from, to, channels;
    };
    // Each pair stands here once. A repeated pair would already have its table from the earlier
    // round, and its first short runs would no longer test the plain arithmetic.
    const Pair pairs[] = {{9, 39, 3},  {39, 9, 3},  {27, 41, 3}, {41, 27, 3},
                          {12, 40, 4}, {40, 12, 4}, {29, 41, 3}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.from << " -> " << p.to);
        const auto channels = size_t(p.channels);
        std::vector<uint16_t> in(65536 * channels);
        for (size_t v = 0; v < 65536; ++v)
            for (size_t c = 0; c < channels; ++c)
                in[v * channels + c] = static_cast<uint16_t>(v + c * 7919);
        // Runs of 255, 17 and 1 pixels in turn over all of them.
        auto shortRuns = [&] {
            std::vector<uint16_t> out(in.size(), 0xABCD);
            const size_t lengths[] = {255, 17, 1};
            for (size_t at = 0, k = 0; at < 65536; ++k) {
                // Three runs take 273 pixels together, and 240 such rounds take 65520; the limit
                // then cuts the next run of 255 to the 16 that remain.
                const size_t n = std::min(lengths[k % 3], 65536 - at);
                EXPECT_EQ(0, jovCMM_ConvertPS(&in[at * channels], p.from, &out[at * channels], p.to, int(n)));
                at += n;
            }
            return out;
        };
        // The order of the next calls is the test itself: short runs first, then the long run,
        // then the short runs again. Moving the long run up would send both short passes through
        // the table.
        const std::vector<uint16_t> before = shortRuns();
        std::vector<uint16_t> longRun(in.size());
        ASSERT_EQ(0, jovCMM_ConvertPS(in.data(), p.from, longRun.data(), p.to, 65536));
        EXPECT_EQ(before, longRun);
        EXPECT_EQ(before, shortRuns());
    }
}

TEST(ConvertLab2Lab, PackedLabOfVipsImagesTo8Bit)
{
    // L 100, a 0, b 0 / L 50.0489 (512 of 1023), a -20.125, b 35.5 / L 0, a -128, b 127.875
    auto pack = [](int l, int a, int b) {
        // L has 10 bits, a and b have 11 each in eighths of a unit. The first three bytes hold the
        // upper eight bits of each, and the last holds the remaining 2, 3 and 3 bits. For (512,
        // -161, 284) the bytes are 128, 235, 35 and 60; masking with 0xFF keeps the two's
        // complement bits of a negative a.
        return std::array<unsigned char, 4>{
            static_cast<unsigned char>(l >> 2), static_cast<unsigned char>((a >> 3) & 0xFF),
            static_cast<unsigned char>((b >> 3) & 0xFF),
            static_cast<unsigned char>(((l & 3) << 6) | ((a & 7) << 3) | (b & 7))};
    };
    // The middle row shows the rounding: L is 512 * 255 / 1023 = 127.6, so 128; a is -20.125 + 128
    // = 107.875, so 108; b is 163.5, which goes up to 164. In the last row b would be 255.875 and
    // is held at 255.
    const struct
    {
        std::array<unsigned char, 4> in;
        std::array<unsigned char, 3> out;
    } rows[] = {
        {pack(1023, 0, 0), {255, 128, 128}},
        {pack(512, -161, 284), {128, 108, 164}},
        {pack(0, -1024, 1023), {0, 0, 255}},
    };
    for (const auto& r : rows) {
        unsigned char out[3];
        ASSERT_EQ(0, jovCMM_ConvertLab2Lab(r.in.data(), 28, out, 26, 1));
        EXPECT_EQ(r.out[0], out[0]);
        EXPECT_EQ(r.out[1], out[1]);
        EXPECT_EQ(r.out[2], out[2]);
    }
    // In place, four bytes in, three out, as the vips port converts its tiles.
    std::vector<unsigned char> tile;
    for (const auto& r : rows)
        tile.insert(tile.end(), r.in.begin(), r.in.end());
    ASSERT_EQ(0, jovCMM_ConvertLab2Lab(tile.data(), 28, tile.data(), 26, 3));
    // The results lie packed at the front, three bytes per pixel, not at the four-byte spacing of
    // the source.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rows[i].out[c], tile[i * 3 + c]);
    // 16-bit Lab between the library's and the host's scale, and back.
    const uint16_t host[3] = {16384, 16384 + 1280, 16384 - 640}; // L 50, a 10, b -5
    uint16_t lab16[3], again[3];
    // L of 16384 is half of the host's scale, 32767.5 on the wide one, and rounds up to 32768. An
    // a of 10 becomes 138 * 257 = 35466.
    ASSERT_EQ(0, jovCMM_ConvertLab2Lab(host, 29, lab16, 27, 1));
    EXPECT_EQ(32768, lab16[0]);
    EXPECT_EQ(static_cast<uint16_t>(std::lround(138 * 257.0)), lab16[1]);
    // Goes in as format 29 and comes back as 41. Both are the host's 16-bit Lab, so the bytes must
    // match exactly.
    ASSERT_EQ(0, jovCMM_ConvertLab2Lab(lab16, 27, again, 41, 1));
    EXPECT_EQ(0, std::memcmp(host, again, sizeof host));
    // Only Lab encodings.
    unsigned char out[4] = {7, 7, 7, 7};
    EXPECT_EQ(kJovCMMParamErr, jovCMM_ConvertLab2Lab(out, 8, out, 26, 1));
    EXPECT_EQ(kJovCMMParamErr, jovCMM_ConvertLab2Lab(out, 28, out, 26, 0));
    EXPECT_EQ(7, out[0]);
}

// Every public format carries a colour of its space through a direct conversion
// and back to floats without losing more than its precision.
TEST(PixelFormats, EveryFormatRoundTrips)
{
    jovCMMTransform d = jovCMM_CreateDirectColorTrans(nullptr);
    // The order of the branches below matters: most test only an upper bound and rely on earlier
    // ones having taken the lower codes. Codes 39 to 42 are named singly in the branch of their
    // own space.
    for (int format = 1; format <= 54; ++format) {
        int floatFormat = 0;
        std::vector<float> colour;
        float tolerance = 0;
        if (format >= 1 && format <= 3)
            floatFormat = 1, colour = {0.4f}, tolerance = 1 / 255.0f;
        else if (format >= 4 && format <= 6)
            continue;
        else if (format <= 9 || format == 39)
            floatFormat = 7, colour = {0.1f, 0.5f, 0.9f}, tolerance = 1 / 255.0f;
        else if (format <= 12 || format == 40 || format == 42)
            floatFormat = 10, colour = {0.1f, 0.5f, 0.9f, 0.3f}, tolerance = 1 / 255.0f;
        else if (format <= 24 || format >= 43) {
            // Multichannel codes come in threes per channel count, with the float format first.
            // Code 23 gives n = 5 + 10 / 3 = 8 and float format 22; code 47 gives n = 10 and float
            // format 46.
            const int n = format <= 24 ? 5 + (format - 13) / 3 : 9 + (format - 43) / 3;
            floatFormat = format <= 24 ? 13 + (n - 5) * 3 : 43 + (n - 9) * 3;
            for (int c = 0; c < n; ++c)
                colour.push_back(0.05f + 0.07f * c);
            tolerance = 1 / 255.0f;
        } else if (format <= 29 || format == 41)
            floatFormat = 25, colour = {60.0f, -20.0f, 30.0f}, tolerance = 0.5f;
        else if (format <= 32)
            floatFormat = 30, colour = {0.3f, 0.6f, 0.8f}, tolerance = 1 / 255.0f;
        else if (format <= 35)
            floatFormat = 33, colour = {0.3f, 0.6f, 0.4f}, tolerance = 1 / 255.0f;
        else if (format <= 37)
            floatFormat = 36, colour = {60.0f, 40.0f, 200.0f}, tolerance = 1.5f;
        else if (format == 38)
            floatFormat = 38, colour = {40.0f, 50.0f, 30.0f}, tolerance = 1e-4f;
        SCOPED_TRACE(format);
        // Catches a code that no branch has claimed, before 0 is passed on as a format.
        ASSERT_NE(0, floatFormat);
        // The largest pixel here is twelve floats, 48 bytes.
        unsigned char encoded[64];
        std::vector<float> back(colour.size(), -1.0f);
        ASSERT_EQ(0, jovCMM_ConvertColors(d, colour.data(), floatFormat, encoded, format, 1, nullptr));
        ASSERT_EQ(0, jovCMM_ConvertColors(d, encoded, format, back.data(), floatFormat, 1, nullptr));
        for (size_t c = 0; c < colour.size(); ++c)
            EXPECT_NEAR(colour[c], back[c], tolerance) << c;
    }
    float out[3];
    const float in[3] = {1, 1, 1};
    // Past the last public code (54) and the internal ones, the last of which (1112)
    // ends the table: one past it is refused like the rest.
    for (int reserved : {0, 4, 5, 6, 55, 1010, 1112, 1113, -1})
        EXPECT_EQ(kJovCMMParamErr, jovCMM_ConvertColors(d, in, reserved, out, 7, 1, nullptr)) << reserved;
    jovCMM_CloseTransform(&d, nullptr);
}

TEST(ChromaticAdaptation, WhiteGoesToWhiteInPlace)
{
    const float d65[3] = {95.047f, 100.0f, 108.883f}, d50[3] = {96.42f, 100.0f, 82.49f};
    float xyz[6] = {95.047f, 100.0f, 108.883f, 20.0f, 21.0f, 22.0f};
    // Source and destination are the same buffer, and each white point follows the colours it
    // belongs to. The first pixel is the source white itself and must land on the target white;
    // the second makes the run longer than one.
    ASSERT_EQ(0, jovCMM_ChromaticAdaptation(xyz, d65, xyz, d50, 2));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(d50[c], xyz[c], 0.05);
    EXPECT_NE(0, jovCMM_ChromaticAdaptation(nullptr, d65, xyz, d50, 1));
    EXPECT_NE(0, jovCMM_ChromaticAdaptation(xyz, d65, xyz, d50, 0));
}

} // namespace

namespace {

TEST(ConvertColors, OneTransformFromSeveralThreads)
{
    // Host plug-ins convert tiles in parallel through one shared transform, the gamut
    // colour included; every thread gets what a lone conversion gives.
    Profiles p;
    int intent = 0;
    const jovCMMProfile chain[2] = {p.srgb, p.cmyk};
    jovCMMTransform t = jovCMM_CreateProfileColorTrans(chain, &intent, 2, 0x101, 0, nullptr);
    ASSERT_TRUE(t);
    const int n = 5000;
    std::vector<unsigned char> rgb(n * 3);
    for (int i = 0; i < n * 3; ++i)
        rgb[i] = static_cast<unsigned char>((i * 97) % 256);
    const unsigned char alarms[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}};
    std::vector<unsigned char> expected[4];
    // The expected results are made before a thread starts. Only the odd entries use a gamut
    // colour, so calls with and without one later overlap on the same transform, and a colour kept
    // in shared state would leak into another thread's output.
    for (int k = 0; k < 4; ++k) {
        expected[k].resize(n * 4);
        ASSERT_EQ(0, jovCMM_ConvertColors(t, rgb.data(), 8, expected[k].data(), 11, n,
                                          k % 2 ? alarms[k] : nullptr));
    }
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the totals are read after the joins, so no lock
    // is needed.
    int failures[4] = {};
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the loop variable moves on while the thread runs; the
        // rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, k] {
            std::vector<unsigned char> out(n * 4);
            for (int round = 0; round < 20; ++round) {
                if (jovCMM_ConvertColors(t, rgb.data(), 8, out.data(), 11, n, k % 2 ? alarms[k] : nullptr) !=
                        0 ||
                    out != expected[k])
                    ++failures[k];
            }
        });
    }
    // All threads must have ended before the counts are read and before the transform they share
    // is closed.
    for (auto& th : threads)
        th.join();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, failures[k]) << k;
    jovCMM_CloseTransform(&t, nullptr);
}

} // namespace
