#include "framework/cms/CCMMConvertColor.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/tests/InterleavedImage.h"
#include "libs/geometric/TImageRect.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using B4 = std::array<int, 4>;

// Widens to int so that a failed comparison prints numbers and not characters.
B4 Bytes(const uint8_t c[4])
{
    return {c[0], c[1], c[2], c[3]};
}

// Runs the formulas without any profile. In the table, type 0 is RGB, 1 HSB, 2 CMYK, 3 Lab, 4
// gray, 5 HSL and 6 XYZ. For RGB 200, 100, 50 the hue is 20 degrees, 20 x 255 / 360 = 14; HSB
// saturation is 150 / 200, or 191, and HSL saturation is 150 / 250, or 153.
TEST(StConvertColor, FormulaConversionsOfTheBase)
{
    CStConvertColor base;
    // The 9 in the fourth byte marks a component that three-part colours do not use: it must
    // survive, except towards CMYK, where the fourth byte becomes the black value.
    const struct
    {
        int16_t from, to;
        B4 in, out;
        bool ok;
    } cases[] = {
        {0, 2, {255, 0, 0, 9}, {255, 0, 0, 255}, true}, // stored as 255 minus the ink
        {0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {0, 1, {200, 100, 50, 9}, {14, 191, 200, 9}, true},
        {0, 5, {200, 100, 50, 9}, {14, 153, 125, 9}, true},
        {0, 4, {255, 0, 0, 9}, {76, 0, 0, 9}, true},
        {0, 6, {255, 255, 255, 9}, {95, 100, 109, 9}, true}, // X 95.05, Y 100, Z 108.9 rounded
        {0, 3, {255, 255, 255, 9}, {255, 128, 127, 9}, true},
        {2, 0, {255, 0, 0, 255}, {255, 0, 0, 255}, true},
        {2, 4, {255, 255, 255, 0}, {0, 255, 255, 0}, true},
        {1, 0, {85, 255, 255, 9}, {0, 255, 0, 9}, true},
        {5, 0, {0, 0, 77, 9}, {77, 77, 77, 9}, true},
        {3, 0, {255, 128, 128, 9}, {255, 255, 255, 9}, true},
        {3, 6, {0, 128, 128, 9}, {0, 0, 0, 9}, true},
        {3, 6, {255, 0, 0, 9}, {39, 100, 255, 9}, true},   // Z 480 is held at the top of a byte
        {3, 6, {0, 0, 255, 9}, {0, 0, 0, 9}, true},        // X -3.1 and Z -8.9 at its bottom
        {3, 2, {10, 20, 30, 40}, {10, 20, 30, 40}, false}, // Lab to CMYK: nothing
        {4, 0, {10, 20, 30, 40}, {10, 20, 30, 40}, false}, // gray to anything: nothing
        {7, 0, {10, 20, 30, 40}, {10, 20, 30, 40}, true},  // unknown types: nothing, true
    };
    for (const auto& c : cases) {
        uint8_t bytes[4] = {uint8_t(c.in[0]), uint8_t(c.in[1]), uint8_t(c.in[2]), uint8_t(c.in[3])};
        // False means there is no formula for the pair, and the colour must then be unchanged;
        // unknown types also change nothing but answer true.
        EXPECT_EQ(base.Convert8BitColor(bytes, ColorConversionArgs(c.from, c.to)), c.ok)
            << c.from << "->" << c.to;
        EXPECT_EQ(Bytes(bytes), c.out) << c.from << "->" << c.to;
    }
    // The wider forms keep the CMYK convention of the bytes: full scale means no ink, so pure red
    // has 65535 in the first and the black channel and 0 in the other two.
    uint16_t words[4] = {65535, 0, 0, 65535};
    EXPECT_TRUE(base.Convert16BitColor(words, ColorConversionArgs(0, 2)));
    EXPECT_EQ(words[0], 65535);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[3], 65535);
    float f[4] = {1, 0, 0, 0};
    EXPECT_TRUE(base.ConvertFloatColor(f, ColorConversionArgs(0, 2)));
    EXPECT_FLOAT_EQ(f[0], 1);
    EXPECT_FLOAT_EQ(f[1], 0);
    EXPECT_FLOAT_EQ(f[3], 1);
    // The base has formulas for single colours only, so a rectangle is refused.
    EXPECT_FALSE(base.ConvertPixels(nullptr, ColorConversionArgs(0, 2)));
}

// Each type has its own 16-bit scale. RGB and CMYK multiply by 257, so 255 reaches 65535. Lab
// takes lightness to 10000 and stores a and b in signed hundredths: byte 0 is -128, so -12800,
// held as 65536 - 12800. Gray runs the other way, from 0 for byte 255 to 10000 for byte 0.
TEST(StConvertColor, RepresentationConversions)
{
    CStConvertColor base;
    const struct
    {
        int16_t type;
        B4 bytes, words;
    } cases[] = {
        {3, {255, 128, 128, 0}, {10000, 0, 0, 0}},     {3, {0, 0, 255, 0}, {0, 65536 - 12800, 12700, 0}},
        {0, {255, 128, 1, 0}, {65535, 32896, 257, 0}}, {4, {255, 0, 0, 0}, {0, 0, 0, 0}},
        {2, {1, 2, 3, 4}, {257, 514, 771, 1028}},
    };
    for (const auto& c : cases) {
        const uint8_t in[4] = {uint8_t(c.bytes[0]), uint8_t(c.bytes[1]), uint8_t(c.bytes[2]),
                               uint8_t(c.bytes[3])};
        uint16_t w[4] = {0, 0, 0, 0};
        EXPECT_TRUE(base.Color8To16(in, w, c.type));
        EXPECT_EQ((B4{w[0], w[1], w[2], w[3]}), c.words) << "type " << c.type;
        uint8_t back[4] = {0, 0, 0, 0};
        // Converts the words just made back again, so every row must survive the round trip
        // exactly.
        EXPECT_TRUE(base.Color16To8(w, back, c.type));
        EXPECT_EQ(Bytes(back), c.bytes) << "type " << c.type;
    }
    // HSB hue: x 65535 / 360 one way, x 360 / 65535 the other, both truncating.
    const uint8_t hsb[4] = {180, 255, 0, 0};
    uint16_t hw[4] = {};
    base.Color8To16(hsb, hw, 1);
    EXPECT_EQ((B4{hw[0], hw[1], hw[2], hw[3]}), (B4{32767, 65535, 0, 0}));
    uint8_t hb[4] = {};
    base.Color16To8(hw, hb, 1);
    // 180 x 65535 / 360 is 32767.5 and is cut to 32767; on the way back that gives 179.997, cut to
    // 179. A hue can therefore lose one step in a round trip.
    EXPECT_EQ(hb[0], 179);
    uint16_t grey[4] = {5000, 0, 0, 0};
    uint8_t b[4] = {};
    base.Color16To8(grey, b, 4);
    EXPECT_EQ(b[0], 128) << "255 - 5000 x 255 / 10000";
}

// A converter that records what it is asked and converts nothing.
struct Recorder : CStConvertColor
{
    // The names are copied into strings because the arguments hold plain pointers, which may no
    // longer be valid when the test looks at the call.
    struct Call
    {
        std::string m_source, m_destination, m_proof;
        ColorConversionArgs m_args;
    };
    explicit Recorder(bool answer) : m_answer(answer) {}
    // Overrides only the float and rectangle forms. A request made in 8 or 16 bits therefore
    // appears in m_calls only if the caller turned it into floats first.
    bool ConvertFloatColor(float*, const ColorConversionArgs& a) override
    {
        Call c{a.m_sourceProfile ? a.m_sourceProfile : "",
               a.m_destinationProfile ? a.m_destinationProfile : "", a.m_proofProfile ? a.m_proofProfile : "",
               a};
        m_calls.push_back(c);
        return m_answer;
    }
    // Records through the float form, so both kinds land in one list. The array needs no values
    // because that form never looks at it. True is returned only for a null rectangle, which is
    // what the tests pass.
    bool ConvertPixels(TImageRect* p, const ColorConversionArgs& a) override
    {
        float f[4];
        ConvertFloatColor(f, a);
        return p == nullptr && m_answer;
    }
    bool m_answer;
    std::vector<Call> m_calls;
};

// The combined converter with a Recorder in both places. The casts below are valid only because
// this constructor supplies both objects. The Recorders exist before the base is constructed, so
// the combined converter is the last to become current.
struct RecordingPSCMM : CPSCMMConvertColor
{
    RecordingPSCMM() : CPSCMMConvertColor(std::make_unique<Recorder>(true), std::make_unique<Recorder>(true))
    {
    }
    Recorder& Host() { return *static_cast<Recorder*>(GetHostConverter()); }
    Recorder& CMM() { return *static_cast<Recorder*>(GetCMMConverter()); }
};

// The free functions answer false while no converter exists. With one, they return true without
// asking it when types and profile names are equal and no proof is active.
TEST(StConvertColor, ForwardersAndTheirNothingToDoShortcut)
{
    uint8_t c[4] = {1, 2, 3, 4};
    // Relies on no converter being left alive by an earlier test.
    EXPECT_FALSE(StConvertColor8(c, ColorConversionArgs(0, 0))) << "no current converter";
    uint16_t w[4];
    EXPECT_FALSE(StColor8To16(c, w, 0));

    CStPrefColorSettings settings;
    RecordingPSCMM converter;
    EXPECT_EQ(CStConvertColor::GetCurrent(), &converter);
    ColorConversionArgs same(0, 0);
    same.m_sourceProfile = "Generic sRGB Profile";
    same.m_destinationProfile = "Generic sRGB Profile";
    EXPECT_TRUE(StConvertColor8(c, same));
    float f[4] = {};
    EXPECT_TRUE(StConvertColorFloat(f, same));
    EXPECT_TRUE(StConvertPixels(nullptr, same));
    EXPECT_TRUE(converter.CMM().m_calls.empty()) << "nothing to do: nothing asked";
    EXPECT_EQ(Bytes(c), (B4{1, 2, 3, 4}));

    ColorConversionArgs proofing = same;
    // Proofing can change a colour even between identical profiles, so the shortcut must not apply
    // here.
    proofing.m_proofActive = 1;
    proofing.m_proofProfile = "Generic CMYK Profile";
    EXPECT_TRUE(StConvertColor8(c, proofing));
    EXPECT_EQ(converter.CMM().m_calls.size(), 1u) << "with proofing it converts";
    EXPECT_TRUE(StColor8To16(c, w, 0));
    // The Recorder alters nothing, so the first byte is still 1 and 1 x 257 is 257.
    EXPECT_EQ(w[0], 257);
}

// Walks through the decision in order: the host switch, equal profiles, no proofing, proofing
// against another profile and proofing against the source. The lists of recorded calls show which
// converter was asked and with what arguments.
TEST(CPSCMMConvertColor, DecidesWhoConverts)
{
    CStPrefColorSettings settings;
    InitColorSettingsDefaults();
    RecordingPSCMM converter;
    float f[4] = {0.5f, 0.5f, 0.5f, 0};

    // Host switch on and no names: the host's colour services, as given.
    SetHostColorConversion(true);
    // Sets every option but names neither source nor destination, so the request goes to the host
    // and each option that needs a profile must be dropped on the way.
    ColorConversionArgs named(0, 2);
    const uint8_t gamut[4] = {1, 2, 3, 4};
    named.m_intent = 2;
    named.m_blackPoint = 1;
    named.m_proofProfile = "Generic Gray Profile";
    named.m_proofActive = 1;
    named.m_gamutColor = gamut;
    EXPECT_TRUE(converter.ConvertComponents(f, named));
    ASSERT_EQ(converter.Host().m_calls.size(), 1u);
    // A reference into the Recorder's vector, good only until the host converter is asked again.
    const Recorder::Call& host = converter.Host().m_calls[0];
    EXPECT_TRUE(host.m_source.empty());
    EXPECT_TRUE(host.m_proof.empty()) << "the host has no profiles: every option left open";
    EXPECT_EQ(host.m_args.m_intent, -1);
    EXPECT_EQ(host.m_args.m_blackPoint, -1);
    EXPECT_EQ(host.m_args.m_proofActive, 0);
    EXPECT_EQ(host.m_args.m_gamutColor, nullptr);
    EXPECT_EQ(host.m_args.m_destinationType, 2);
    // The switch is shared state; left on, it would send the unnamed requests below to the host as
    // well.
    SetHostColorConversion(false);

    // Same type, names resolving alike: nothing to do.
    ColorConversionArgs a(0, 0);
    // The source has no name and resolves to the working RGB profile, which is this same one, so
    // the call succeeds without a conversion.
    a.m_destinationProfile = "Generic sRGB Profile";
    EXPECT_TRUE(converter.ConvertComponents(f, a));
    EXPECT_TRUE(converter.CMM().m_calls.empty());

    // Different profiles, not proofing: the colour-management converter with proofing off.
    a = ColorConversionArgs(0, 2);
    // A proof profile alone does not turn proofing on; the request must still go out with the
    // proof inactive.
    a.m_proofProfile = "Generic Gray Profile";
    EXPECT_TRUE(converter.ConvertComponents(f, a));
    ASSERT_EQ(converter.CMM().m_calls.size(), 1u);
    EXPECT_EQ(converter.CMM().m_calls[0].m_args.m_proofActive, 0);

    // Proofing against another profile: as given.
    a.m_proofActive = 1;
    // Empties the record so that the counts and index 0 below refer to the new call.
    converter.CMM().m_calls.clear();
    EXPECT_TRUE(converter.ConvertComponents(f, a));
    ASSERT_EQ(converter.CMM().m_calls.size(), 1u);
    EXPECT_EQ(converter.CMM().m_calls[0].m_args.m_proofActive, 1);
    EXPECT_EQ(converter.CMM().m_calls[0].m_proof, "Generic Gray Profile");

    // Proofing against the source itself.
    const struct
    {
        // With either flag set, the source is passed by its resolved name and black point is 0;
        // paper white picks intent 3, and without it the intent is 2. With neither flag, the
        // intent is 2, black point is 1 and the profiles stay as the caller named them.
        int8_t paperWhite, blackInk;
        int16_t intent;
        int8_t blackPoint;
        const char* source;
    } cases[] = {
        {1, 1, 3, 0, "Generic sRGB Profile"}, // the proof profile, which is the source
        {0, 1, 2, 0, "Generic sRGB Profile"},
        {1, 0, 3, 0, "Generic sRGB Profile"},
        {0, 0, 2, 1, ""}, // source -> destination as named: none named
    };
    for (const auto& c : cases) {
        ColorConversionArgs p(0, 2);
        p.m_proofActive = 1; // proof name empty: the source's working profile, the source itself
        p.m_paperWhite = c.paperWhite;
        p.m_blackInk = c.blackInk;
        // Switched on so that the row with neither flag can show it being cleared.
        p.m_gamutWarning = 1;
        converter.CMM().m_calls.clear();
        EXPECT_TRUE(converter.ConvertComponents(f, p));
        ASSERT_EQ(converter.CMM().m_calls.size(), 1u);
        const Recorder::Call& call = converter.CMM().m_calls[0];
        EXPECT_EQ(call.m_args.m_intent, c.intent) << int(c.paperWhite) << int(c.blackInk);
        EXPECT_EQ(call.m_args.m_blackPoint, c.blackPoint);
        EXPECT_EQ(call.m_args.m_proofActive, 0) << "no proof";
        EXPECT_EQ(call.m_source, c.source);
        if (c.paperWhite == 0 && c.blackInk == 0) {
            EXPECT_EQ(call.m_args.m_paperWhite, 0);
            EXPECT_EQ(call.m_args.m_blackInk, 0);
            EXPECT_EQ(call.m_args.m_gamutWarning, 0);
        }
    }

    // 8 and 16 bits go through the float form.
    converter.CMM().m_calls.clear();
    uint8_t bytes[4] = {255, 0, 0, 0};
    EXPECT_TRUE(converter.Convert8BitColor(bytes, ColorConversionArgs(0, 3)));
    uint16_t words[4] = {0, 0, 0, 0};
    EXPECT_TRUE(converter.Convert16BitColor(words, ColorConversionArgs(0, 3)));
    // Two calls mean that both the byte and the word colour reached the Recorder as floats; its
    // inherited 8-bit and 16-bit forms record nothing.
    EXPECT_EQ(converter.CMM().m_calls.size(), 2u);
    EXPECT_TRUE(converter.ConvertPixels(nullptr, ColorConversionArgs(0, 3)));
    EXPECT_EQ(converter.CMM().m_calls.size(), 3u);
}

// Built with a null suite, the object still has a host converter, but one that refuses each colour
// and leaves it unchanged. The inner block ends the converter's life so that the current pointer
// can be checked afterwards.
TEST(CPSCMMConvertColor, WithoutAHostSuiteTheHostConverterAnswersFalseAndCurrentConverterRules)
{
    {
        CPSCMMConvertColor converter(nullptr);
        EXPECT_EQ(CStConvertColor::GetCurrent(), &converter) << "the combined converter is current last";
        // The cast fits this constructor, which makes a real host converter; RecordingPSCMM puts a
        // Recorder in that place.
        CPSConvertColor* host = static_cast<CPSConvertColor*>(converter.GetHostConverter());
        uint8_t c[4] = {1, 2, 3, 4};
        EXPECT_FALSE(host->Convert8BitColor(c, ColorConversionArgs(0, 2)));
        EXPECT_EQ(Bytes(c), (B4{1, 2, 3, 4}));
    }
    EXPECT_EQ(CStConvertColor::GetCurrent(), nullptr) << "destroying the current converter leaves none";
}

// Uses the real profiles and library, so the results are checked with tolerances. The order
// matters for the count of worlds: three profile pairs are converted before it is read.
TEST(CPSCMMConvertColor, NamedProfilesThroughTheWholeRoad)
{
    CStPrefColorSettings settings;
    InitColorSettingsDefaults();
    CStProfileList lists(false);
    CPSCMMConvertColor converter(nullptr);
    // White to CMYK carries no ink: framework bytes near 255.
    uint8_t c[4] = {255, 255, 255, 0};
    ColorConversionArgs a(0, 2);
    a.m_sourceProfile = "Generic sRGB Profile";
    a.m_destinationProfile = "Generic CMYK Profile";
    ASSERT_TRUE(StConvertColor8(c, a));
    // CMYK bytes hold 255 minus the ink, so paper white comes out near 255 in all four.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(c[i], 250) << i;
    // Red into Lab and back to RGB stays red.
    uint8_t red[4] = {255, 0, 0, 0};
    ColorConversionArgs toLab(0, 3);
    ASSERT_TRUE(StConvertColor8(red, toLab));
    // a* is stored with 128 added, so the limit of 178 asks for an a* above 50.
    EXPECT_GT(red[1], 128 + 50) << "a* of red is strongly positive";
    ColorConversionArgs toRGB(3, 0);
    ASSERT_TRUE(StConvertColor8(red, toRGB));
    EXPECT_GE(red[0], 250);
    EXPECT_LE(red[1], 5) << "a float a hair below 0 must not wrap to 255";
    // HSB has no working profile: the direct transform converts without profiles.
    float f[4] = {0.1f, 0.2f, 0.3f, 0};
    ASSERT_TRUE(StConvertColorFloat(f, ColorConversionArgs(0, 1)));
    // The largest part is 0.3 and the smallest 0.1, so the hue is 60 x (4 - 0.1 / 0.2) = 210
    // degrees, the saturation 0.2 / 0.3 and the brightness 0.3.
    EXPECT_NEAR(f[0], 210.0f / 360, 0.005f);
    EXPECT_NEAR(f[1], 2.0f / 3, 0.005f);
    EXPECT_NEAR(f[2], 0.3f, 0.005f);
    CCMMConvertColor* cmm = static_cast<CCMMConvertColor*>(converter.GetCMMConverter());
    // RGB to CMYK, RGB to Lab and Lab to RGB each made a world; the HSB conversion, which uses no
    // profiles, added none. Repeating a pair below must find its world again.
    EXPECT_EQ(cmm->GetWorldCount(), 3u) << "one world per key, kept";
    ASSERT_TRUE(StConvertColor8(red, toLab));
    EXPECT_EQ(cmm->GetWorldCount(), 3u);

    // A rectangle: one interleaved 8-bit white pixel with room for four channels.
    InterleavedImage white(1, 1, 4, {255, 255, 255, 0});
    ASSERT_TRUE(StConvertPixels(&white.m_rect, a));
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(white.m_bytes[i], 250) << i;
    // Unlike the Recorder, the real converter refuses a null rectangle.
    EXPECT_FALSE(cmm->ConvertPixels(nullptr, a));
}

} // namespace
