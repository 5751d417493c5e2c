/*
 * Checks one conversion world: its key, the profile chains it asks the library for, and its
 * results on colours, pixel runs and planar rectangles. Recorders replace the library's create and
 * convert entries, log what they are given and pass it on, so a test can compare both the request
 * and the answer. LittleCMS supplies independent reference values. The logs, the call table, the
 * quality and the engine option are global; SetUp and TearDown reset them around each test.
 */
#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CStProfileList.h"
#include "libs/geometric/TImageRect.h"

#include "platform/cmm/tests/LcmsProfile.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

// Names as the world looks them up; the profiles found carry other descriptions, which Letter
// matches.
const char* const kS = "Generic sRGB Profile";
const char* const kP = "Generic CMYK Profile";
const char* const kD = "ProPhoto RGB";
const char* const kL = "Generic Lab Profile";

// The chains the world asks for, each profile by a letter.
struct Made
{
    // One letter per profile in order, such as SPD for source, proof and destination.
    std::string m_chain;
    std::vector<int> m_intents;
    int m_flags;
    int m_option;
    int m_depth;
};
std::vector<Made> g_made;

// Turns a profile into its chain letter by its description, since the recorder sees only handles.
std::string Letter(jovCMMProfile p)
{
    char d[256] = {};
    jovCMM_GetProfileInformation(p, kJovCMMInfoDescription, d, sizeof d);
    const std::string s = d;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (s.rfind("sRGB", 0) == 0)
        return "S";
    if (s.rfind("Euroscale", 0) == 0)
        return "P";
    if (s == "ProPhoto RGB")
        return "D";
    if (s.find("Lab") != std::string::npos)
        return "L";
    // An unexpected profile puts a question mark in the chain and so fails the comparison.
    return "?";
}

jovCMMTransform Recording(const jovCMMProfile* profiles, const int* intents, int count, int flags,
                          double reserved, int option, int depth, jovCMMTransformCache cache)
{
    Made m{"", std::vector<int>(intents, intents + count - 1), flags, option, depth};
    for (int i = 0; i < count; ++i)
        m.m_chain += Letter(profiles[i]);
    g_made.push_back(m);
    // Called directly, as the table entry now points at this recorder.
    return jovCMM_CreateProfileColorTrans2(profiles, intents, count, flags, reserved, option, depth, cache);
}

// The first input each conversion hands the library.
std::vector<std::vector<unsigned char>> g_inputs;
// Runs parallel to g_inputs: one format for each logged input.
std::vector<int> g_inputFormats;
int RecordingConvert(jovCMMTransform t, const void* src, int srcFormat, void* dst, int dstFormat, int count,
                     const void* gamut)
{
    // The first pixel: four bytes of 8-bit CMYK, three of 8-bit RGB (the buffers hold no more).
    const size_t bytes = srcFormat == 11 ? 4 : 3;
    // Only these few bytes are kept, so for deeper samples the log holds just the beginning of the
    // first pixel.
    g_inputs.emplace_back(static_cast<const unsigned char*>(src),
                          static_cast<const unsigned char*>(src) + bytes);
    g_inputFormats.push_back(srcFormat);
    return jovCMM_ConvertColors(t, src, srcFormat, dst, dstFormat, count, gamut);
}

class CMMWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the two entries are replaced, since TearDown restores the table from this
        // copy.
        m_saved = CMMLibrary::Calls();
        CMMLibrary::Calls().m_createProfileColorTrans2 = &Recording;
        CMMLibrary::Calls().m_convertColors = &RecordingConvert;
        g_made.clear();
        g_inputs.clear();
        g_inputFormats.clear();
        m_cache = jovCMM_CreateLRUTransformCache(20);
    }
    void TearDown() override
    {
        // Worlds are locals of the test bodies and are gone by now, so none still refers to the
        // cache.
        jovCMM_DeleteLRUTransformCache(&m_cache);
        CMMLibrary::Calls() = m_saved;
        // Both are process-wide and change keys or flags, so a value left behind would alter the
        // tests that follow.
        SetCMMQuality(0);
        SetCMMEngineOption(0);
    }
    CMMLibrary m_saved;
    jovCMMTransformCache m_cache = nullptr;
    CStProfileList m_lists{false};
};

// Equal arguments must give equal keys, and whatever changes the transform must change the key.
// The engine option is no argument but counts as well, while a proof name without proofing and the
// fourth gamut byte do not.
TEST_F(CMMWorldTest, KeysFollowTheArgumentsDepthAndEngineOption)
{
    const uint8_t gamut[4] = {1, 2, 3, 4};
    auto key = [&](int32_t depth) {
        return WorldKey(kS, kP, kD, 0, true, true, false, true, false, gamut, depth);
    };
    EXPECT_EQ(key(8), key(8));
    EXPECT_NE(key(8), key(16));
    const uint32_t before = key(8);
    // The option is read when the key is computed: switching it changes the key, and switching
    // back brings the old one again.
    SetCMMEngineOption(1);
    EXPECT_NE(key(8), before);
    SetCMMEngineOption(0);
    EXPECT_EQ(key(8), before);
    EXPECT_EQ(WorldKey(kS, kP, kD, 0, true, true, false, false, false, gamut, 8),
              WorldKey(kS, kP, kL, 0, true, true, false, false, false, gamut, 8))
        << "the proof name of a world without proofing does not count";
    EXPECT_NE(key(8), WorldKey(kS, kP, kD, 1, true, true, false, true, false, gamut, 8))
        << "the intent counts";
    const uint8_t other[4] = {1, 2, 4, 4};
    EXPECT_NE(key(8), WorldKey(kS, kP, kD, 0, true, true, false, true, false, other, 8));
    const uint8_t fourth[4] = {1, 2, 3, 9};
    EXPECT_EQ(key(8), WorldKey(kS, kP, kD, 0, true, true, false, true, false, fourth, 8))
        << "three gamut bytes count";
    // A world must carry the key that WorldKey gives for the same arguments, or a lookup by key
    // would miss it.
    CCMMWorld w(kS, kP, kD, 0, true, true, false, true, false, gamut, 8, m_cache);
    EXPECT_EQ(w.GetKey(), key(8));
    EXPECT_EQ(w.GetKey(),
              CCMMWorld(kS, kP, kD, 0, true, true, false, true, false, gamut, 8, m_cache).GetKey());
}

// Flags add up from 1 for black-point compensation, 2 for paper white, 4 for black ink, 0x40 for
// quality 2 and 0x100 for the gamut check; 0x143 is gamut, quality, paper and compensation. Under
// option 1, ink without paper white drops both the ink and compensation bits.
TEST_F(CMMWorldTest, ChainsIntentsAndFlagsOfEveryBranch)
{
    struct Row
    {
        const char* name;
        bool proofing, gamut;
        int option;
        bool paper, ink;
        const char* source;
        const char* destination;
        // The transforms expected, in order of creation. A gamut check splits the chain at the
        // proof profile, and only the first part carries 0x100. With Lab at both ends the Lab step
        // merges with its neighbour: SLP becomes LP and PLD becomes PL.
        std::vector<Made> slots;
    };
    // Intent 0, black-point compensation on, quality 2 (0x40).
    const std::vector<Row> rows = {
        {"no proofing", false, false, 0, true, true, kS, kD, {{"SD", {0}, 0x41, 0, 8}}},
        {"O=0 paper", true, false, 0, true, false, kS, kD, {{"SPD", {3, 0}, 0x43, 0, 8}}},
        {"O=0 ink", true, false, 0, false, true, kS, kD, {{"SPD", {2, 0}, 0x45, 0, 8}}},
        {"O=0 neither",
         true,
         false,
         0,
         false,
         false,
         kS,
         kD,
         {{"SP", {3}, 0x41, 0, 8}, {"PD", {0}, 0x41, 0, 8}}},
        {"O=1 paper", true, false, 1, true, true, kS, kD, {{"SLPLD", {0, 0, 3, 2}, 0x47, 1, 8}}},
        {"O=1 ink", true, false, 1, false, true, kS, kD, {{"SLPLD", {0, 0, 1, 2}, 0x40, 1, 8}}},
        {"O=1 neither", true, false, 1, false, false, kS, kD, {{"SLPD", {0, 0, 2}, 0x41, 1, 8}}},
        {"gamut O=0 paper",
         true,
         true,
         0,
         true,
         false,
         kS,
         kD,
         {{"SP", {3}, 0x143, 0, 8}, {"PD", {0}, 0x43, 0, 8}}},
        {"gamut O=0 ink",
         true,
         true,
         0,
         false,
         true,
         kS,
         kD,
         {{"SP", {2}, 0x145, 0, 8}, {"PD", {0}, 0x45, 0, 8}}},
        {"gamut O=0 neither",
         true,
         true,
         0,
         false,
         false,
         kS,
         kD,
         {{"SP", {3}, 0x141, 0, 8}, {"PD", {0}, 0x41, 0, 8}}},
        {"gamut O=1 paper",
         true,
         true,
         1,
         true,
         false,
         kS,
         kD,
         {{"SLP", {0, 0}, 0x143, 1, 8}, {"PLD", {3, 2}, 0x43, 1, 8}}},
        {"gamut O=1 ink",
         true,
         true,
         1,
         false,
         true,
         kS,
         kD,
         {{"SLP", {0, 0}, 0x100, 1, 8}, {"PLD", {1, 2}, 0x40, 1, 8}}},
        {"gamut O=1 neither",
         true,
         true,
         1,
         false,
         false,
         kS,
         kD,
         {{"SLP", {0, 0}, 0x141, 1, 8}, {"PD", {2}, 0x41, 1, 8}}},
        {"gamut O=1 paper, Lab at both ends",
         true,
         true,
         1,
         true,
         false,
         kL,
         kL,
         {{"LP", {0}, 0x143, 1, 8}, {"PL", {3}, 0x43, 1, 8}}},
    };
    SetCMMQuality(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetCMMEngineOption(r.option);
        g_made.clear();
        CCMMWorld w(r.source, r.destination, kP, 0, true, r.paper, r.ink, r.proofing, r.gamut, nullptr, 8,
                    m_cache);
        // The mask 6 picks the paper and ink bits. Without proofing both must be clear, even where
        // the row passes them as true, as the first one does.
        EXPECT_EQ(w.GetFlags() & 6, r.proofing ? (r.paper ? 2 : 0) | (r.ink ? 4 : 0) : 0);
        uint8_t c[4] = {200, 100, 50, 0};
        // Comparing pointers is enough, as the rows use the same constants; type 3 is Lab and 0 is
        // RGB.
        int16_t type = r.source == kL ? 3 : 0;
        ASSERT_EQ(w.Convert8BitColor(c, type), 0);
        // Asserted rather than expected, because the loop below indexes g_made by slot.
        ASSERT_EQ(g_made.size(), r.slots.size());
        for (size_t i = 0; i < r.slots.size(); ++i) {
            EXPECT_EQ(g_made[i].m_chain, r.slots[i].m_chain) << "slot " << i;
            EXPECT_EQ(g_made[i].m_intents, r.slots[i].m_intents) << "slot " << i;
            EXPECT_EQ(g_made[i].m_flags, r.slots[i].m_flags) << "slot " << i;
            EXPECT_EQ(g_made[i].m_option, r.slots[i].m_option) << "slot " << i;
            EXPECT_EQ(g_made[i].m_depth, 8);
        }
        // Built once: a second conversion makes no transform.
        ASSERT_EQ(w.Convert8BitColor(c, type), 0);
        EXPECT_EQ(g_made.size(), r.slots.size());
    }
}

// An intent of 7 falls back to 2, while 3, the highest valid one, is kept.
TEST_F(CMMWorldTest, IntentsOutsideTheFourBecomeRelative)
{
    CCMMWorld a(kS, kD, nullptr, 7, false, false, false, false, false, nullptr, 8, m_cache);
    EXPECT_EQ(a.GetRenderingIntent(), 2);
    CCMMWorld b(kS, kD, nullptr, 3, false, false, false, false, false, nullptr, 8, m_cache);
    EXPECT_EQ(b.GetRenderingIntent(), 3);
    // Every switch is off and the quality is at its reset value of 0, so no flag remains.
    EXPECT_EQ(b.GetFlags(), 0);
    float f[4] = {1, 1, 1, 0};
    int16_t type = 0;
    ASSERT_EQ(b.ConvertFloatColor(f, type), 0);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0].m_intents, std::vector<int>{3});
    // The world was made for depth 8, so the depth follows the kind of colour converted, not the
    // constructor's argument.
    EXPECT_EQ(g_made[0].m_depth, 32) << "float colours build at 32 bits";
}

// The host stores CMYK as the complement of ink, so white paper is 255 in each channel and must
// reach the library as 255 - 255 = 0. Results are turned round the same way on the way out.
TEST_F(CMMWorldTest, CmykIsHandedToTheLibraryAsInk)
{
    CCMMWorld toRGB(kP, kS, nullptr, 0, true, false, false, false, false, nullptr, 8, m_cache);
    uint8_t paper[4] = {255, 255, 255, 255};
    int16_t type = 2;
    ASSERT_EQ(toRGB.Convert8BitColor(paper, type), 0);
    ASSERT_FALSE(g_inputs.empty());
    EXPECT_EQ(g_inputs[0], (std::vector<unsigned char>{0, 0, 0, 0})) << "no ink";
    EXPECT_EQ(g_inputFormats[0], 11);
    // The type is in and out: it names the source before the call and the destination after it.
    EXPECT_EQ(type, 0);
    EXPECT_GE(paper[0], 245);

    CCMMWorld toCMYK(kS, kP, nullptr, 0, true, false, false, false, false, nullptr, 8, m_cache);
    uint8_t white[4] = {255, 255, 255, 0};
    type = 0;
    ASSERT_EQ(toCMYK.Convert8BitColor(white, type), 0);
    EXPECT_EQ(type, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(white[i], 250) << "255 minus (next to) no ink, channel " << i;
    float fwhite[4] = {1, 1, 1, 0};
    // Needed because the previous conversion left the type at 2, which no longer describes the RGB
    // source.
    type = 0;
    ASSERT_EQ(toCMYK.ConvertFloatColor(fwhite, type), 0);
    EXPECT_GE(fwhite[3], 0.98f);
}

// A profile that cannot be found does not stop the world from being constructed; each kind of
// conversion then answers 3 and leaves the type alone.
TEST_F(CMMWorldTest, AMissingProfileIsStatusThreeOnEveryConversion)
{
    CCMMWorld w(kS, "No Such Destination 42", nullptr, 0, true, false, false, false, false, nullptr, 8,
                m_cache);
    EXPECT_EQ(w.GetDestinationProfile(), nullptr);
    uint8_t c[4] = {1, 2, 3, 4};
    int16_t type = 0;
    EXPECT_EQ(w.Convert8BitColor(c, type), 3);
    float f[4] = {};
    EXPECT_EQ(w.ConvertFloatColor(f, type), 3);
    const void* out = nullptr;
    EXPECT_EQ(w.ConvertPixels(c, 1, 8, &out), 3);
    EXPECT_EQ(type, 0);
    // Source and destination exist here, so the missing proof profile alone causes the status.
    CCMMWorld proofless(kS, kD, "No Such Proof 42", 0, true, false, false, true, false, nullptr, 8, m_cache);
    EXPECT_EQ(proofless.Convert8BitColor(c, type), 3);
    // The failure comes before the library is asked for any transform.
    EXPECT_TRUE(g_made.empty());
}

TEST_F(CMMWorldTest, ColoursAndPixelsAgreeWithLittleCms)
{
    const std::vector<unsigned char> rgb = {255, 0,   0,   0, 128, 255, 30, 200, 90,
                                            250, 250, 250, 0, 0,   0,   90, 60,  30};
    const size_t n = rgb.size() / 3;
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), p = cmmtest::LcmsProfile("@EuroscaleCoated");
    // Perceptual intent with black-point compensation matches the world below, which has intent 0
    // and compensation on.
    cmsHTRANSFORM t8 =
        cmsCreateTransform(s, TYPE_RGB_8, p, TYPE_CMYK_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsHTRANSFORM t16 = cmsCreateTransform(s, TYPE_RGB_8, p, TYPE_CMYK_16, INTENT_PERCEPTUAL,
                                           cmsFLAGS_BLACKPOINTCOMPENSATION);
    std::vector<unsigned char> ink8(n * 4);
    std::vector<uint16_t> ink16(n * 4);
    cmsDoTransform(t8, rgb.data(), ink8.data(), static_cast<cmsUInt32Number>(n));
    cmsDoTransform(t16, rgb.data(), ink16.data(), static_cast<cmsUInt32Number>(n));
    cmsDeleteTransform(t8);
    cmsDeleteTransform(t16);
    cmsCloseProfile(s);
    cmsCloseProfile(p);

    CCMMWorld w(kS, kP, nullptr, 0, true, false, false, false, false, nullptr, 8, m_cache);
    for (size_t i = 0; i < n; ++i) {
        uint8_t c[4] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
        int16_t type = 0;
        ASSERT_EQ(w.Convert8BitColor(c, type), 0);
        // The reference counts ink and the world returns its complement, so 255 minus the ink is
        // compared, with one step left for rounding.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c[k], 255 - ink8[4 * i + k], 1) << "colour " << i << ", channel " << k;
    }
    const void* out = nullptr;
    ASSERT_EQ(w.ConvertPixels(rgb.data(), static_cast<int64_t>(n), 8, &out), 0);
    const auto* px = static_cast<const unsigned char*>(out);
    for (size_t i = 0; i < n * 4; ++i)
        EXPECT_NEAR(px[i], 255 - ink8[i], 1) << "8-bit CMYK pixels are 255 minus the ink, sample " << i;

    // 16 bits: the host scale, 32768 minus the ink.
    CCMMWorld w16(kS, kP, nullptr, 0, true, false, false, false, false, nullptr, 16, m_cache);
    std::vector<uint16_t> in16(n * 3);
    for (size_t i = 0; i < in16.size(); ++i)
        in16[i] = static_cast<uint16_t>((rgb[i] * 32768 + 127) / 255);
    ASSERT_EQ(w16.ConvertPixels(in16.data(), static_cast<int64_t>(n), 16, &out), 0);
    const auto* px16 = static_cast<const uint16_t*>(out);
    for (size_t i = 0; i < n * 4; ++i)
        EXPECT_NEAR(px16[i], 32768 - ink16[i] * 32768.0 / 65535, 160) << "sample " << i;
}

// Source and destination are the same CMYK profile, so paper should come back as paper. The logged
// input shows the inversion on the way in, the high output values the one on the way out.
TEST_F(CMMWorldTest, CmykPixelsAreInvertedBothWaysAtEveryDepth)
{
    CCMMWorld w(kP, kP, nullptr, 1, false, false, false, false, false, nullptr, 8, m_cache);
    const std::vector<unsigned char> paper8(8, 255); // two pixels without ink
    const void* out = nullptr;
    ASSERT_EQ(w.ConvertPixels(paper8.data(), 2, 8, &out), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_GE(static_cast<const unsigned char*>(out)[i], 250) << i;
    EXPECT_EQ(g_inputs.back(), (std::vector<unsigned char>{0, 0, 0, 0})) << "the library reads ink";

    CCMMWorld w16(kP, kP, nullptr, 1, false, false, false, false, false, nullptr, 16, m_cache);
    // 32768 is the top of the 16-bit host scale and means no ink, as 255 does at 8 bits.
    const std::vector<uint16_t> paper16(4, 32768);
    ASSERT_EQ(w16.ConvertPixels(paper16.data(), 1, 16, &out), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(static_cast<const uint16_t*>(out)[i], 32000) << i;
}

TEST_F(CMMWorldTest, PixelCountsAreCheckedInSixtyFourBits)
{
    CCMMWorld w(kS, kP, nullptr, 0, true, false, false, false, false, nullptr, 8, m_cache);
    const unsigned char one[3] = {1, 2, 3};
    const void* out = nullptr;
    EXPECT_EQ(w.ConvertPixels(one, INT64_MAX, 8, &out), 2) << "a size no buffer can hold";
    // 2^62 pixels of four channels are 2^64 samples, which would wrap to 0 in 64 bits and pass for
    // a tiny buffer.
    EXPECT_EQ(w.ConvertPixels(one, int64_t{1} << 62, 16, &out), 2);
    EXPECT_EQ(w.ConvertPixels(one, 0, 8, &out), -108) << "nothing converted";
    // None of the refused calls has touched the output pointer.
    EXPECT_EQ(out, nullptr);
    // The same world still converts after refusing the sizes above.
    EXPECT_EQ(w.ConvertPixels(one, 1, 8, &out), 0);
}

// A planar description of `planes` planes over a buffer: width x height pixels at 0, 0.
TImageRect Planar(std::vector<unsigned char>& buffer, int32_t width, int32_t height, int16_t planes,
                  int16_t kind, int16_t depth)
{
    TImageRect r{};
    r.Kind = kind;
    // The bounds take the height before the width.
    r.Bounds = VRect{0, 0, height, width};
    r.FirstChannel = 0;
    // The last channel is inclusive: four planes are channels 0 to 3.
    r.LastChannel = static_cast<int16_t>(planes - 1);
    // Kinds below 3 have one byte per sample whatever the depth says; from 3 on the depth sets the
    // size.
    const int32_t sample = kind >= 3 ? depth / 8 : 1;
    r.ColumnStep = sample;
    // Steps are in bytes. For 3 x 2 pixels of one byte the column step is 1, the row step 3 and
    // the plane step 6, so four planes take 24 bytes.
    r.RowStep = width * sample;
    r.PlaneStep = width * height * sample;
    for (int16_t i = 0; i < planes; ++i)
        r.ChannelTable[i] = i;
    buffer.assign(static_cast<size_t>(r.PlaneStep) * static_cast<size_t>(planes), 0);
    // Taken only after the buffer has its final size. The rectangle borrows this memory, so
    // refilling the same buffer for another rectangle invalidates the earlier one.
    r.Data = buffer.data();
    r.Depth = depth;
    return r;
}

TEST_F(CMMWorldTest, RectanglesArePlanesConvertedInPlace)
{
    // 3 x 2 planar RGB with a fourth plane for the CMYK answer.
    std::vector<unsigned char> buffer;
    TImageRect r = Planar(buffer, 3, 2, 4, 2, 16); // kind 2: the depth field does not count
    const unsigned char rgb[6][3] = {{255, 0, 0},     {0, 128, 255}, {30, 200, 90},
                                     {250, 250, 250}, {0, 0, 0},     {90, 60, 30}};
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 3; ++c)
            buffer[static_cast<size_t>(c * 6 + p)] = rgb[p][c];
    CCMMWorld w(kS, kP, nullptr, 0, true, false, false, false, false, nullptr, 8, m_cache);
    const void* out = nullptr;
    ASSERT_EQ(w.ConvertPixels(rgb, 6, 8, &out), 0);
    // Copied out before the next conversion through the same world, so the reference does not
    // depend on what the pointer shows afterwards.
    const std::vector<unsigned char> expect(static_cast<const unsigned char*>(out),
                                            static_cast<const unsigned char*>(out) + 24);
    // The source has three planes and the answer four, so the last plane, zero until now, receives
    // black.
    ASSERT_EQ(w.ConvertPixels(r), 0);
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(buffer[static_cast<size_t>(c * 6 + p)], expect[static_cast<size_t>(p * 4 + c)])
                << "pixel " << p << ", plane " << c;

    // 16-bit CMYK paper (the host's stored form) stays paper through the same profile.
    std::vector<unsigned char> b16;
    TImageRect r16 = Planar(b16, 2, 1, 4, 3, 16);
    for (size_t i = 0; i < b16.size(); i += 2) {
        b16[i] = 0x00; // 32768 in host order, low byte first
        b16[i + 1] = 0x80;
    }
    CCMMWorld cmyk(kP, kP, nullptr, 1, false, false, false, false, false, nullptr, 16, m_cache);
    ASSERT_EQ(cmyk.ConvertPixels(r16), 0);
    for (size_t i = 0; i < b16.size(); i += 2)
        EXPECT_GE(b16[i] | b16[i + 1] << 8, 32000) << i;

    // Too few channels for the answer, another depth, empty bounds.
    std::vector<unsigned char> small;
    TImageRect three = Planar(small, 2, 2, 3, 2, 8);
    // Three planes cannot take a CMYK answer.
    EXPECT_EQ(w.ConvertPixels(three), 6);
    TImageRect deep = Planar(small, 2, 2, 4, 3, 32);
    // 32 bits is a depth rectangles do not support.
    EXPECT_EQ(w.ConvertPixels(deep), 6);
    TImageRect empty = Planar(small, 0, 2, 4, 2, 8);
    // A width of 0 leaves nothing to convert, and this has its own status.
    EXPECT_EQ(w.ConvertPixels(empty), -108);
    CCMMWorld missing(kS, "No Such Destination 42", nullptr, 0, true, false, false, false, false, nullptr, 8,
                      m_cache);
    // A well-formed rectangle, so that status 3 can only come from the missing destination.
    TImageRect four = Planar(small, 2, 2, 4, 2, 8);
    EXPECT_EQ(missing.ConvertPixels(four), 3);
}

} // namespace
