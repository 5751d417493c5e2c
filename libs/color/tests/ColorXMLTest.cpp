// The "Color" element: round trips per space and precision, the reading table, the
// failures (all white RGB and -1) and the profile attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/color/NColor.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NXML.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::Text;

namespace {

class ColorXML : public CMMBalanced
{
};

// The state that a refused element must leave behind: nothing of the colour's former space,
// precision or profile may remain.
void ExpectWhite(const NColor& color)
{
    EXPECT_EQ(color.GetSpace(), kSpaceRGB);
    EXPECT_EQ(color.GetCount(), 3u);
    EXPECT_EQ(color.GetPrecision(), 32);
    EXPECT_EQ(color.GetProfileHandle(false), nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(color.GetValue(i), 1.0);
}

// The precision passed here is the caller's and matters when the element has no "Space" word; a
// word brings its own precision with it. Text that is not well-formed already fails the test
// inside Parse.
int Read(NColor& color, const std::string& text, int32_t precision = 32, ProfileHandle profile = nullptr)
{
    return color.SetXML(Parse(text), profile, nullptr, nullptr, precision);
}

} // namespace

TEST_F(ColorXML, WritesSpaceWordAndText)
{
    struct Case
    {
        int32_t space;
        int32_t precision;
        uint32_t count;
        const char* xml;
    };
    // The word depends on space and precision together: the seven-channel space has one at 16 bits
    // and none at 8, so its text is written without the attribute. An unsupported precision leaves
    // out the text as well.
    const Case cases[] = {
        {kSpaceRGB, 16, 3, "<Color Space=\"RGB16\">65535,0,32768</Color>"},
        {kSpaceRGB, 8, 3, "<Color Space=\"RGB\">255,0,128</Color>"},
        {kSpaceRGB, 32, 3, "<Color Space=\"RGB32\">1,0,0.5</Color>"},
        {kSpaceCMYK, 8, 4, "<Color Space=\"CMYK\">255,0,128,0</Color>"},
        {kSpaceMultichannel, 16, 2, "<Color Space=\"MULTICHANNEL16\">65535,0</Color>"},
        {12, 16, 7, "<Color Space=\"NCHA7\">65535,0,32768,0,0,0,0</Color>"},
        // No word: the text alone.
        {12, 8, 7, "<Color>255,0,128,0,0,0,0</Color>"},
        {kSpaceGray, 8, 1, "<Color>255</Color>"},
        {kSpaceHSB, 32, 3, "<Color>1,0,0.5</Color>"},
        // No components still writes component 0.
        {kSpaceRGB, 8, 0, "<Color Space=\"RGB\">0</Color>"},
        {kSpaceRGB, 32, 0, "<Color Space=\"RGB32\">0</Color>"},
        // Another precision: no text, no word.
        {kSpaceRGB, 12, 3, "<Color/>"},
    };
    for (const Case& c : cases) {
        // The values are set as doubles and SetPrecision then only relabels them, so the scaling
        // happens while writing: 0.5 becomes 32768, 128 or 0.5. Rows with fewer components use the
        // front of the array.
        const double values[7] = {1, 0, 0.5, 0, 0, 0, 0};
        NColor color(c.space, c.count, values);
        color.SetPrecision(c.precision);
        EXPECT_EQ(Text(color.ToXML()), c.xml);
    }
}

TEST_F(ColorXML, RoundTripsEverySpaceAndPrecision)
{
    const double values[12] = {1, 0, 0.5, 0.25, 0.75, 0.1, 0.9, 0.3, 0.6, 0.05, 0.95, 0.45};
    const double lab[3] = {62.5, -30.25, 45.5};
    struct Case
    {
        int32_t space;
        uint32_t count;
    };
    std::vector<Case> cases = {{kSpaceRGB, 3}, {kSpaceLab, 3}, {kSpaceCMYK, 4}, {kSpaceMultichannel, 6}};
    // Adds the whole run of many-channel spaces, each with the count the library gives for it; the
    // largest still fits the 16-element buffers below.
    for (int32_t n = kSpaceNCHA5; n <= kSpaceNCHA12; ++n)
        cases.push_back({n, static_cast<uint32_t>(ChannelCountOfSpace(n))});
    for (const Case& c : cases) {
        const bool ncha = c.space >= kSpaceNCHA5;
        for (int32_t precision : {8, 16, 32}) {
            // These spaces have a word only at 16 bits. At another precision the space would not
            // be written and could not be read back.
            if (ncha && precision != 16)
                continue;
            SCOPED_TRACE(std::to_string(c.space) + "/" + std::to_string(precision));
            NColor color(c.space, c.count, c.space == kSpaceLab ? lab : values);
            // Puts the values on the steps of the tested precision first, so that the comparison
            // after the round trip can be exact. In bytes, 0.25 becomes 64 / 255 and must come
            // back as just that.
            if (precision == 8) {
                uint8_t bytes[16];
                color.GetBytes(c.count, bytes);
                color.SetBytes(c.count, bytes);
            } else if (precision == 16) {
                uint16_t words[16];
                color.GetWords(c.count, words);
                color.SetWords(c.count, words);
            } else {
                for (uint32_t i = 0; i < c.count; ++i)
                    color.SetValue(i, static_cast<float>(color.GetValue(i)));
            }
            NColor back;
            // The caller's precision is 0, so the precision found afterwards can only have come
            // from the word in the element.
            EXPECT_EQ(back.SetXML(color.ToXML(), nullptr, nullptr, nullptr, 0), 0);
            EXPECT_EQ(back.GetSpace(), c.space);
            EXPECT_EQ(back.GetPrecision(), precision);
            ASSERT_EQ(back.GetCount(), c.count);
            for (uint32_t i = 0; i < c.count; ++i)
                EXPECT_EQ(back.GetValue(i), color.GetValue(i)) << i;
        }
    }
}

TEST_F(ColorXML, FloatTextComesFromTheSinglePrecisionValue)
{
    const double values[4] = {0.1, 0, 0, 1};
    NColor cmyk(kSpaceCMYK, 4, values);
    const NXML xml = cmyk.ToXML();
    EXPECT_EQ(xml.GetRootValue(), DoubleToString(static_cast<double>(0.1f)) + ",0,0,1");
    NColor back;
    // The caller asks for 8 but the word in the element says 32, and the word wins. The value that
    // returns is 0.1f widened to double, so it differs from 0.1.
    ASSERT_EQ(back.SetXML(xml, nullptr, nullptr, nullptr, 8), 0);
    EXPECT_EQ(back.GetValue(0), static_cast<double>(0.1f));
    EXPECT_NE(back.GetValue(0), 0.1);
}

TEST_F(ColorXML, ReadingTable)
{
    struct Case
    {
        const char* xml;
        int32_t precision; // the caller's
        int result;
        int32_t space;
        int32_t gotPrecision;
        uint32_t count;
        double first;
        const char* told = nullptr; // a part of the reason told for a refusal
    };
    // Element names, attribute names and space words match in any case. A null reason marks a row
    // that is read without complaint, while an empty one asks only that some reason is told.
    // Seventeen items are refused here, although the constructors cut such input to 16.
    const Case cases[] = {
        {"<Color Space=\"rgb16\">65535,0,32768</Color>", 32, 0, kSpaceRGB, 16, 3, 1},
        {"<color space=\"RGB\">255,0,51</color>", 32, 0, kSpaceRGB, 8, 3, 1},
        {"<Color Space=\"NCHA7\">1,2,3</Color>", 8, 0, 12, 16, 3, 1 / 65535.0},
        {"<Color Space=\"MULTICHANNEL16\" ProfileName=\"@sRGB\">0,65535,32768</Color>", 32, 0, 9, 16, 3, 0},
        // No "Space": space 0, components in the caller's precision.
        {"<Color>255,51</Color>", 8, 0, 0, 8, 2, 1},
        {"<Color>0.5</Color>", 32, 0, 0, 32, 1, 0.5},
        {"<Color>0.5</Color>", 12, 0, 0, 32, 0, 0},
        // Words that exist only at another precision, or not at all.
        {"<Color Space=\"HSB\">1,0,0</Color>", 32, -1, kSpaceRGB, 32, 3, 1,
         "the colour space \"HSB\" is not known"},
        {"<Color Space=\"NCHA7_8\">1</Color>", 32, -1, kSpaceRGB, 32, 3, 1, "\"NCHA7_8\" is not known"},
        {"<Color Space=\"GRAY\">1</Color>", 32, -1, kSpaceRGB, 32, 3, 1, "\"GRAY\" is not known"},
        // Text that does not parse, empty text, too many items.
        {"<Color Space=\"RGB\"></Color>", 32, -1, kSpaceRGB, 32, 3, 1,
         "the colour has 0 components, not 1 to 16"},
        {"<Color Space=\"RGB\">1,,2</Color>", 32, -1, kSpaceRGB, 32, 3, 1, ""},
        {"<Color Space=\"RGB32\">0.5,x</Color>", 32, -1, kSpaceRGB, 32, 3, 1, ""},
        {"<Color Space=\"MULTICHANNEL\">1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17</Color>", 32, -1, kSpaceRGB,
         32, 3, 1, "the colour has 17 components"},
        {"<Color Space=\"MULTICHANNEL\">1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,255</Color>", 32, 0, 9, 8, 16,
         1 / 255.0},
        // A root that is not the element: the empty colour and 0.
        {"<Gradient Space=\"RGB\">1,2,3</Gradient>", 32, 0, kSpaceNone, 32, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Starts from a colour unlike any expected result, so that a field the reader forgets to
        // reset shows up.
        NColor color(kSpaceCMYK, 4);
        color.SetPrecision(8);
        std::vector<std::string> heard;
        {
            // The listener lives only in this block, so it hears the read and nothing from the
            // checks that follow.
            const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
            EXPECT_EQ(Read(color, c.xml, c.precision), c.result);
        }
        // A refusal is told once with its reason; a colour read is told nothing.
        ASSERT_EQ(heard.size(), c.told ? 1u : 0u);
        if (c.told) {
            // Searching backwards from position 0 finds the prefix only at the very start, so this
            // is a test for "starts with".
            EXPECT_EQ(heard[0].rfind("SetXML: ", 0), 0u) << heard[0];
            EXPECT_NE(heard[0].find(c.told), std::string::npos) << heard[0];
        }
        EXPECT_EQ(color.GetSpace(), c.space);
        EXPECT_EQ(color.GetPrecision(), c.gotPrecision);
        EXPECT_EQ(color.GetCount(), c.count);
        // Holds for the multichannel row too: its element names a profile, yet the read succeeds
        // and none is attached.
        EXPECT_EQ(color.GetProfileHandle(false), nullptr);
        EXPECT_DOUBLE_EQ(color.GetValue(0), c.first);
        if (c.result != 0) {
            ExpectWhite(color);
        }
    }
}

TEST_F(ColorXML, ProfileAttributesWrittenAndFoundAgain)
{
    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    const double values[3] = {1, 0.5, 0};
    NColor color(srgb, 3, values);
    const NXML xml = color.ToXML();
    EXPECT_EQ(Text(xml),
              "<Color Alias=\"@sRGB\" ProfileName=\"sRGB IEC61966-2.1\" Space=\"RGB32\">1,0.5,0</Color>");
    NColor back;
    ASSERT_EQ(back.SetXML(xml, nullptr, nullptr, nullptr, 32), 0);
    EXPECT_TRUE(back == color);
    EXPECT_EQ(jovCMM_CompareProfiles(back.GetProfileHandle(false), srgb), 0);

    // The caller's handle of the same space wins over the attributes; of another space it is not used.
    ProfileHandle pro = jovCMM_LoadProfileFromFile("@ProPhotoRGB");
    // Both profiles are RGB, so the handle passed in replaces the one named in the element. The
    // gray handle below cannot serve an RGB word, and the attributes lead back to sRGB instead of
    // keeping the profile from this read.
    ASSERT_EQ(back.SetXML(xml, pro, nullptr, nullptr, 32), 0);
    EXPECT_EQ(jovCMM_CompareProfiles(back.GetProfileHandle(false), pro), 0);
    ProfileHandle gray = jovCMM_LoadProfileFromFile("@GRAY");
    ASSERT_EQ(back.SetXML(xml, gray, nullptr, nullptr, 32), 0);
    EXPECT_EQ(jovCMM_CompareProfiles(back.GetProfileHandle(false), srgb), 0);

    // The profile decides the space: a Lab profile named on an RGB word.
    ASSERT_EQ(Read(back, "<Color Space=\"RGB\" ProfileName=\"@CIELAB\">255,128,128</Color>"), 0);
    // The components are decoded after the space has changed: byte 255 is L* 100 and byte 128 is
    // a* 0, where RGB scaling would have given 1 and about 0.5.
    EXPECT_EQ(back.GetSpace(), kSpaceLab);
    EXPECT_NEAR(back.GetValue(0), 100.0, 1e-4);
    EXPECT_NEAR(back.GetValue(1), 0.0, 1e-4);
    jovCMM_CloseProfile(&srgb);
    jovCMM_CloseProfile(&pro);
    jovCMM_CloseProfile(&gray);
}

TEST_F(ColorXML, UnknownProfileIsReportedAndFails)
{
    // Takes the place of the error handler until the end of the test body, so the failed lookups
    // are recorded as messages in the order of the reads.
    CapturingHandler handler;
    NColor color;
    EXPECT_EQ(Read(color, "<Color Space=\"RGB\" ProfileName=\"No Such Profile\">1,2,3</Color>"), -1);
    ExpectWhite(color);
    EXPECT_EQ(Read(color, "<Color Space=\"RGB\" Alias=\"missing.icc\" ProfileName=\"x\">1,2,3</Color>"), -1);
    // Stops the test when a message is missing, since both are indexed next. The second one names
    // the alias and not "x", so with both attributes present the alias is the one reported.
    ASSERT_EQ(handler.messages.size(), 2u);
    EXPECT_EQ(handler.messages[0], "Profile 'No Such Profile' not found");
    EXPECT_EQ(handler.messages[1], "Profile 'missing.icc' not found");
}

TEST_F(ColorXML, TextConstructorAndHostileText)
{
    const std::string good = "<Color Space=\"CMYK16\">0,65535,0,0</Color>";
    // This constructor takes a pointer and a length and reads the element as SetXML does, with the
    // word deciding that 65535 is 1.0.
    NColor color(good.data(), static_cast<uint32_t>(good.size()), nullptr, nullptr, 32);
    EXPECT_EQ(color.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(color.GetValue(1), 1.0);
    // Empty text, tags cut short, an element without its end and an undefined entity: none of them
    // gives a document to read.
    const char* hostile[] = {"", "<Color", "<Color Space=\"RGB\">1,2,3", "\xff\xfe<",
                             "<Color>&bogus;</Color>"};
    for (const char* text : hostile) {
        NColor broken(text, static_cast<uint32_t>(std::strlen(text)), nullptr, nullptr, 32);
        // A constructor has no result to return, so text that does not parse leaves the empty
        // colour. This differs from a well-formed element with bad content, for which SetXML gives
        // white and -1.
        EXPECT_EQ(broken.GetSpace(), kSpaceNone) << text;
        EXPECT_EQ(broken.GetCount(), 0u) << text;
    }
}
