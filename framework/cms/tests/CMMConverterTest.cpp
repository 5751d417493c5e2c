/*
 * Checks the colour converters from single colours up to rectangles converted by several threads.
 * The fixture swaps the library's transform-creation entry for a recorder, so tests can read which
 * intents and flags a conversion asked for, or make creation fail. The recorder's log and its
 * refusal switch are globals that SetUp resets; the call table and the colour settings are
 * process-wide too, so TearDown puts them back for the next test.
 */
#include "framework/cms/CCMMConvertColor.h"
#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/tests/InterleavedImage.h"
#include "libs/geometric/TImageRect.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Every transform the layer makes, with its intents and flags.
struct Made
{
    // One intent for each step between neighbouring profiles, so one fewer than the profiles.
    std::vector<int> m_intents;
    int m_flags = 0;
};
std::vector<Made> g_made;
// When set, Recording logs the request and then answers null, as a failed creation would.
bool g_refuseTransforms = false;

jovCMMTransform Recording(const jovCMMProfile* profiles, const int* intents, int count, int flags,
                          double reserved, int option, int depth, jovCMMTransformCache cache)
{
    // Logged before the refusal check, so a refused request still leaves a trace.
    g_made.push_back({std::vector<int>(intents, intents + count - 1), flags});
    if (g_refuseTransforms)
        return nullptr;
    // The library function is called directly: going through the call table would come back to
    // Recording.
    return jovCMM_CreateProfileColorTrans2(profiles, intents, count, flags, reserved, option, depth, cache);
}

class CMMConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitColorSettingsDefaults();
        // The whole table is copied before its entry is replaced; taken later, the copy would hold
        // Recording and TearDown would restore nothing.
        m_saved = CMMLibrary::Calls();
        CMMLibrary::Calls().m_createProfileColorTrans2 = &Recording;
        g_made.clear();
        g_refuseTransforms = false;
    }
    void TearDown() override
    {
        CMMLibrary::Calls() = m_saved;
        // Tests change black-point compensation and the gamut warning, which would otherwise carry
        // over into the next test.
        InitColorSettingsDefaults();
    }
    CMMLibrary m_saved;
    CStPrefColorSettings m_settings;
    CStProfileList m_lists{false};
};

// Each row goes from 8 bits to 16 and back, to float and back, and between 16 bits and float. On
// the host scale 128 becomes 128 * 32768 / 255 = 16448, on the full range 128 * 257 = 32896. In
// the Lab row 128 becomes 16384 instead, exactly half of 32768, so the centre of the a axis stays
// the centre.
TEST_F(CMMConverterTest, DepthChangesRunTheDirectTransformOnTheHostScale)
{
    CCMMConvertColor converter;
    // 16-bit RGB, CMYK and Lab are the host's 0..32768 scale; gray, HSB and HSL full range.
    const struct
    {
        int16_t type;
        uint8_t in[4];
        uint16_t out[4];
        int channels;
    } cases[] = {
        {0, {255, 0, 128, 0}, {32768, 0, 16448, 0}, 3}, {2, {255, 0, 128, 255}, {32768, 0, 16448, 32768}, 4},
        {3, {255, 128, 0, 0}, {32768, 16384, 0, 0}, 3}, {4, {255, 0, 0, 0}, {65535, 0, 0, 0}, 1},
        {1, {255, 0, 128, 0}, {65535, 0, 32896, 0}, 3}, {5, {255, 0, 128, 0}, {65535, 0, 32896, 0}, 3},
    };
    for (const auto& c : cases) {
        uint16_t words[4] = {};
        ASSERT_TRUE(converter.Color8To16(c.in, words, c.type)) << c.type;
        uint8_t back[4] = {};
        ASSERT_TRUE(converter.Color16To8(words, back, c.type)) << c.type;
        float floats[4] = {};
        ASSERT_TRUE(converter.Color8ToFloat(c.in, floats, c.type)) << c.type;
        uint8_t fromFloat[4] = {};
        ASSERT_TRUE(converter.ColorFloatTo8(floats, fromFloat, c.type)) << c.type;
        uint16_t wordsFromFloat[4] = {};
        ASSERT_TRUE(converter.ColorFloatTo16(floats, wordsFromFloat, c.type)) << c.type;
        float floatsFromWords[4] = {};
        ASSERT_TRUE(converter.Color16ToFloat(words, floatsFromWords, c.type)) << c.type;
        // Only the channels the type has are compared; the rest of the four-element buffers is
        // left open.
        for (int k = 0; k < c.channels; ++k) {
            // 16-bit values may differ by one step of rounding, but the way back to 8 bits must be
            // exact.
            EXPECT_NEAR(words[k], c.out[k], 1) << "type " << c.type << " channel " << k;
            EXPECT_EQ(back[k], c.in[k]) << "type " << c.type << " channel " << k;
            EXPECT_EQ(fromFloat[k], c.in[k]) << "type " << c.type << " channel " << k;
            EXPECT_NEAR(wordsFromFloat[k], c.out[k], 1) << "type " << c.type << " channel " << k;
            EXPECT_NEAR(floatsFromWords[k], floats[k], 1e-3) << "type " << c.type << " channel " << k;
        }
    }
    uint16_t words[4];
    const uint8_t any[4] = {};
    EXPECT_FALSE(converter.Color8To16(any, words, 7)) << "no library space";
}

TEST_F(CMMConverterTest, WorldsAreKeyedByEverySettledArgumentAndKept)
{
    CCMMConvertColor converter;
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    ColorConversionArgs a(0, 2);
    a.m_gamutColor = red;
    // Converted in place, so later calls start from earlier results; only the number of worlds
    // matters here.
    float c[4] = {1, 1, 1, 0};
    ASSERT_TRUE(converter.ConvertWithWorld(c, a));
    EXPECT_EQ(converter.GetWorldCount(), 1u);
    a.m_gamutColor = blue;
    ASSERT_TRUE(converter.ConvertWithWorld(c, a));
    EXPECT_EQ(converter.GetWorldCount(), 2u) << "only the gamut colour differs";
    ASSERT_TRUE(converter.ConvertWithWorld(c, a));
    EXPECT_EQ(converter.GetWorldCount(), 2u) << "a repeat reuses its world";

    // Flags of -1 (the byte 255) take the colour settings: the same world as the setting.
    const struct
    {
        bool setting;
        int8_t explicitValue;
    } flags[] = {{true, 1}, {false, 0}};
    for (const auto& f : flags) {
        // Both settings follow the row, so the -1 arguments below must resolve to the same values
        // as the explicit ones.
        SetBlackPointCompensation(f.setting);
        SetGamutMonitorShow(f.setting);
        ColorConversionArgs given = a, fromSettings = a;
        given.m_blackPoint = f.explicitValue;
        given.m_gamutWarning = f.explicitValue;
        fromSettings.m_blackPoint = -1;
        fromSettings.m_gamutWarning = -1;
        ASSERT_TRUE(converter.ConvertWithWorld(c, given));
        // Counted after the explicit call, which may itself add a world, so the check holds
        // whatever came before.
        const size_t count = converter.GetWorldCount();
        ASSERT_TRUE(converter.ConvertWithWorld(c, fromSettings));
        EXPECT_EQ(converter.GetWorldCount(), count) << "setting " << f.setting;
    }
    // Looking up an unknown key answers null.
    EXPECT_EQ(converter.FindWorld(0x12345678u), nullptr);
}

// HSB has no profile here, so a single colour is converted by formula and no world is made, while
// a rectangle of the same type is refused and its bytes stay as they were.
TEST_F(CMMConverterTest, ProfilelessTypesConvertDirectlyAsColoursButNotAsRectangles)
{
    CCMMConvertColor converter;
    float hsb[4] = {0, 1, 1, 0}; // pure red
    ASSERT_TRUE(converter.ConvertWithWorld(hsb, ColorConversionArgs(1, 0)));
    EXPECT_NEAR(hsb[0], 1, 1e-3);
    EXPECT_NEAR(hsb[1], 0, 1e-3);
    EXPECT_NEAR(hsb[2], 0, 1e-3);
    // 0 is full ink and 1 is none in this form, the reverse of the library's ink values.
    float cmyk[4] = {0, 1, 1, 1}; // framework CMYK: full cyan ink, no other ink
    ASSERT_TRUE(converter.ConvertWithWorld(cmyk, ColorConversionArgs(2, 1)));
    // Hue runs from 0 to 1, so cyan at 180 of 360 degrees is 0.5.
    EXPECT_NEAR(cmyk[0], 0.5f, 0.01f) << "cyan's hue";
    EXPECT_EQ(converter.GetWorldCount(), 0u);

    InterleavedImage red(1, 1, 3, {255, 0, 0});
    EXPECT_FALSE(converter.ConvertPixels(&red.m_rect, ColorConversionArgs(1, 0)));
    EXPECT_EQ(red.m_bytes, (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(CMMConverterTest, BandsConvertedAtOnceThroughOneConverterMatchTheSerialResult)
{
    // Filters convert their bands from several threads through one converter: the worlds
    // it settles are shared, the buffers of a conversion must not be. Bands of different
    // heights make each thread's buffers grow while others convert; a CMYK source goes
    // through the ink copy as well.
    constexpr int kBands = 8;
    struct Case
    {
        int16_t from, to, channels;
    };
    // RGB to Lab keeps three channels; CMYK to RGB needs four, enough for the wider side, because
    // the result is written over the source.
    const Case cases[] = {{0, 3, 3}, {2, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Heights run from 8 rows for band 0 to 71 for band 7.
        auto height = [](int i) { return 8 + 9 * i; };
        auto band = [&](int i) {
            std::vector<uint8_t> bytes(static_cast<size_t>(48) * height(i) * c.channels);
            // Both the step and the offset depend on the band, so pixels mixed up between threads
            // show as a difference.
            for (size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = static_cast<uint8_t>((k * (i + 3) + i * 41) % 256);
            return bytes;
        };
        std::vector<std::vector<uint8_t>> expected;
        {
            // The reference comes from a converter that only this thread uses.
            CCMMConvertColor serial;
            for (int i = 0; i < kBands; ++i) {
                InterleavedImage image(48, height(i), c.channels, band(i));
                ASSERT_TRUE(serial.ConvertPixels(&image.m_rect, ColorConversionArgs(c.from, c.to)));
                expected.push_back(image.m_bytes);
            }
        }
        // A new converter each round makes the threads meet at the creation of the world too, not
        // just at its use.
        for (int round = 0; round < 4; ++round) {
            CCMMConvertColor shared;
            std::vector<std::vector<uint8_t>> got(kBands);
            // Char rather than bool: vector<bool> packs its flags into shared words, and threads
            // writing neighbouring flags would race.
            std::vector<char> ok(kBands, 0);
            std::vector<std::thread> threads;
            for (int i = 0; i < kBands; ++i)
                threads.emplace_back([&, i] {
                    // Each thread converts a band of every height up to its own, so its
                    // buffers grow while the others convert.
                    bool all = true;
                    for (int k = 0; k <= i; ++k) {
                        InterleavedImage image(48, height(k), c.channels, band(k));
                        // The conversion stands left of &&, so it runs even after an earlier band
                        // has failed.
                        all = shared.ConvertPixels(&image.m_rect, ColorConversionArgs(c.from, c.to)) && all;
                        if (k == i)
                            got[i] = image.m_bytes;
                        else if (image.m_bytes != expected[k])
                            all = false;
                    }
                    // Each thread writes only its own element, and the results are checked on the
                    // main thread after the joins.
                    ok[i] = all;
                });
            for (std::thread& t : threads)
                t.join();
            // All bands ask for the same conversion, so racing threads must still settle on one
            // world.
            EXPECT_EQ(shared.GetWorldCount(), 1u);
            for (int i = 0; i < kBands; ++i) {
                EXPECT_TRUE(ok[i]) << "band " << i;
                EXPECT_EQ(got[i], expected[i]) << "band " << i << " round " << round;
            }
        }
    }
}

TEST_F(CMMConverterTest, AWorldAppendedBeforeItsConversionFailedStays)
{
    CCMMConvertColor converter;
    g_refuseTransforms = true;
    float c[4] = {1, 1, 1, 0};
    // The call fails because no transform could be made, yet the world counts as settled; the log
    // shows the request did reach the library.
    EXPECT_FALSE(converter.ConvertWithWorld(c, ColorConversionArgs(0, 2)));
    EXPECT_EQ(converter.GetWorldCount(), 1u);
    EXPECT_FALSE(g_made.empty());
}

// With the proof profile equal to the source there is nothing to simulate, so one transform is
// made and the paper-white and black-ink switches only choose its intent and black-point flag.
// Paper white decides the intent, 3 when on and 2 when off; compensation is on only when both are
// off.
TEST_F(CMMConverterTest, ProofingAgainstTheSourceItselfPicksIntentAndBlackPoint)
{
    CPSCMMConvertColor converter(nullptr);
    // RGB source with empty source and proof names: both the RGB working profile.
    const struct
    {
        int8_t paperWhite, blackInk;
        int intent;
        bool blackPoint;
    } cases[] = {
        {1, 1, 3, false}, // black ink with paper white: absolute
        {0, 1, 2, false}, // black ink alone: relative
        {1, 0, 3, false}, // paper white alone: absolute
        {0, 0, 2, true},  // neither: relative with black-point compensation
    };
    for (const auto& c : cases) {
        // Cleared for each row so that the count below covers this conversion alone.
        g_made.clear();
        ColorConversionArgs a(0, 2);
        a.m_proofActive = 1;
        a.m_paperWhite = c.paperWhite;
        a.m_blackInk = c.blackInk;
        a.m_gamutWarning = 0;
        float colour[4] = {0.5f, 0.5f, 0.5f, 0};
        ASSERT_TRUE(converter.ConvertComponents(colour, a)) << int(c.paperWhite) << int(c.blackInk);
        ASSERT_EQ(g_made.size(), 1u) << "one transform, no proof chain";
        // A single intent means a chain of just two profiles.
        EXPECT_EQ(g_made[0].m_intents, std::vector<int>{c.intent}) << int(c.paperWhite) << int(c.blackInk);
        // Bit 0 of the flags is black-point compensation.
        EXPECT_EQ((g_made[0].m_flags & 1) != 0, c.blackPoint) << int(c.paperWhite) << int(c.blackInk);
    }
}

} // namespace
