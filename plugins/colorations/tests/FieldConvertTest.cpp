// Values with a type code of their own written into colour-library fields: depths and
// spaces, XML sources, gradient codes as colour sources and colours as gradient sources,
// target profiles, the engine, and the profiles closed on every way out.
#include "plugins/colorations/library/LibraryFieldConvert.h"
#include "plugins/colorations/library/VDBColors.h"

#include "framework/cms/CCMMWorld.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/NXML.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Type codes by space and depth. Going one depth up adds 14, as in CMYK 102, 116 and 130.
constexpr uint8_t kRGB8 = 100, kCMYK8 = 102, kLab8 = 103, kRGB16 = 114, kCMYK16 = 116, kCMYK32 = 130;
// Codes of the gradient level tables, each 7 above the colour code of the same space and depth:
// 100 and 107, 130 and 137.
constexpr uint8_t kGRGB8 = 107, kGCMYK8 = 109, kGRGB16 = 121, kGCMYK16 = 123, kGCMYK32 = 137;

// Forwards to the colour-management library and keeps the handles it handed out, so a
// test sees any left open; records the engine of every conversion.
class RecordingCMM final : public FieldConversionCMM, public ColorationsCMMCalls
{
public:
    // The object passes itself as the library that the conversion base calls, so profiles which
    // the base loads or closes go through the overrides below and are counted.
    RecordingCMM() : FieldConversionCMM(static_cast<ColorationsCMMCalls&>(*this)) {}

    int LoadProfileListFromFile(const char* path) override { return Library().LoadProfileListFromFile(path); }
    int SaveProfileListToFile(const char* path) override { return Library().SaveProfileListToFile(path); }
    jovCMMProfile LoadProfileFromFile(const char* path) override
    {
        return Kept(Library().LoadProfileFromFile(path));
    }
    jovCMMProfile LoadProfileFromBuffer(const void* data, uint32_t size) override
    {
        return Kept(Library().LoadProfileFromBuffer(data, size));
    }
    jovCMMProfile LoadProfileFromName(const char* name, uint32_t search) override
    {
        return Kept(Library().LoadProfileFromName(name, search));
    }
    // A working profile is recorded like a loaded one, so a test expects it to be closed too.
    jovCMMProfile GetWorkingProfile(int space) override { return Kept(Library().GetWorkingProfile(space)); }
    int DefaultColorSettings(jovCMMProfile source, jovCMMProfile destination, int* intent,
                             int* flags) override
    {
        ++pairs;
        return Library().DefaultColorSettings(source, destination, intent, flags);
    }
    // The handle is looked up before the call is forwarded, since the library receives a pointer
    // to it and may change it. Erasing through the iterator removes one entry; erasing by value
    // would drop each entry of a handle that was given out twice and hide one left open.
    int CloseProfile(jovCMMProfile* profile) override
    {
        if (profile != nullptr && *profile != nullptr) {
            auto found = open.find(*profile);
            if (found != open.end())
                open.erase(found);
            ++closes;
        }
        return Library().CloseProfile(profile);
    }

    int ConvertColor(NColor& colour, jovCMMProfile target, int intent, int flags, int engine) override
    {
        // Recorded before the failure switch is tested, so a conversion made to fail is listed as
        // well.
        engines.push_back(engine);
        // A forced failure returns before the base is called, so the colour keeps its values and
        // its space.
        return failConversions ? -1 : FieldConversionCMM::ConvertColor(colour, target, intent, flags, engine);
    }
    int ConvertGradient(NGradient& gradient, jovCMMProfile target, int intent, int flags, int engine) override
    {
        engines.push_back(engine);
        return failConversions ? -1
                               : FieldConversionCMM::ConvertGradient(gradient, target, intent, flags, engine);
    }

    // The defaults suit sources without a known length, such as XML text: SIZE_MAX leaves the
    // source unbounded, and an output size of 0 sets no field size to check or pad to. The
    // returned limits point to this object, which must outlive their use.
    FieldConversionLimits Limits(size_t sourceSize = SIZE_MAX, size_t outputSize = 0)
    {
        FieldConversionLimits limits;
        limits.sourceSize = sourceSize;
        limits.outputSize = outputSize;
        limits.cmm = this;
        return limits;
    }

    static ColorationsCMMCalls& Library() { return ColorationsCMMCalls::Library(); }

    // A multiset, because the library may hand out the same handle more than once and each time
    // calls for its own close.
    std::multiset<jovCMMProfile> open;
    std::vector<int> engines;
    int pairs = 0;
    int closes = 0;
    bool failConversions = false;

private:
    jovCMMProfile Kept(jovCMMProfile handle)
    {
        if (handle != nullptr)
            open.insert(handle);
        return handle;
    }
};

class FieldConvert : public ::testing::Test
{
protected:
    // The engine selector is global and one test changes it, so it is saved here and put back in
    // TearDown.
    void SetUp() override { m_engine = GetCMMEngineOption(); }
    void TearDown() override
    {
        SetCMMEngineOption(m_engine);
        SetLibraryGradientsMode(0);
        // Checked after each test of the fixture, so a conversion that leaves a profile open fails
        // its test even if the test itself never looks at handles.
        EXPECT_TRUE(m_cmm.open.empty()) << m_cmm.open.size() << " profile handles left open";
    }

    RecordingCMM m_cmm;
    int32_t m_engine = 0;
};

std::string Text(const NXML& xml)
{
    std::ostringstream out;
    EXPECT_TRUE(xml.SaveStream(out, 0));
    return out.str();
}

std::string XmlText(const NGradient& gradient)
{
    return Text(gradient.GetXML());
}

std::string XmlText(const NColor& colour)
{
    return Text(colour.ToXML());
}

// Builds a ramp with stops at the first and last level only. The space is taken from the first
// colour, so both should be in the same one.
NGradient Ramp(const NColor& from, const NColor& to, uint32_t levels = 256)
{
    NGradient ramp(levels, from.GetSpace(), false, nullptr);
    ramp.SetColorAt(0, from, 0);
    ramp.SetColorAt(levels - 1, to, 0);
    return ramp;
}

uint16_t Word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

float Float(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift: a value from 128 up, moved 24 bits,
    // would not fit a signed int. Assembling the bytes by hand also keeps the order little-endian
    // on any machine.
    const uint32_t bits = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The reverse of Word: low byte first, so 0x1234 becomes 34 12 in the source buffer.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// An 8-bit level table with stops at the given levels, each entry the level's value.
std::vector<uint8_t> Table8(std::initializer_list<std::pair<int, std::vector<uint8_t>>> stops)
{
    // 256 entries of four bytes make 1024, and one stop mark for each level brings the table to
    // 1280.
    std::vector<uint8_t> table(1280, 0);
    for (const auto& [level, values] : stops) {
        // Entries are four bytes apart even for RGB, so three values leave the fourth byte at 0.
        std::copy(values.begin(), values.end(), table.begin() + level * 4);
        // The mark is what makes a level a stop; a colour without it is not taken as one when a
        // gradient is read.
        table[1024 + level] = 255;
    }
    return table;
}

} // namespace

TEST_F(FieldConvert, SameSpaceValuesOnlyRescale)
{
    struct Case
    {
        const char* what;
        uint8_t from;
        std::vector<uint8_t> source;
        int depth;
        uint8_t to;
        std::vector<double> expected; // component values at the target depth
    };
    // Going from 8 to 16 bits multiplies by 257, so 10 becomes 2570. From 16 to 32 bits the value
    // is divided by 65535, so 13107 becomes 0.2. The CMYK rows keep their values because the
    // complement taken on reading is undone on writing.
    const Case cases[] = {
        {"RGB 8 to 8", kRGB8, {10, 128, 250}, 8, kRGB8, {10, 128, 250}},
        {"RGB 8 to 16", kRGB8, {10, 128, 255}, 16, kRGB16, {10 * 257.0, 128 * 257.0, 65535}},
        {"CMYK 8 round trip", kCMYK8, {0, 40, 200, 255}, 8, kCMYK8, {0, 40, 200, 255}},
        {"CMYK 16 to 32", kCMYK16, Words({0, 65535, 13107, 52428}), 32, kCMYK32, {0, 1, 0.2, 0.8}},
        {"CMYK 16 to 8", kCMYK16, Words({0, 65535, 257 * 40, 257 * 200}), 8, kCMYK8, {0, 255, 40, 200}},
    };
    for (const Case& c : cases) {
        // The filler 0xEE lets the check after the loop see a write past the value.
        std::vector<uint8_t> out(32, 0xEE);
        const FieldConversionLimits limits = m_cmm.Limits(c.source.size());
        const bool written =
            c.depth == 8 ? ConvertToColorField8(out.data(), c.source.data(), c.from, c.to, "", "", limits)
            : c.depth == 16
                ? ConvertToColorField16(out.data(), c.source.data(), c.from, c.to, "", "", limits)
                : ConvertToColorField32(out.data(), c.source.data(), c.from, c.to, "", "", limits);
        ASSERT_TRUE(written) << c.what;
        const size_t step = static_cast<size_t>(c.depth / 8);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const uint8_t* p = out.data() + i * step;
            const double got = c.depth == 8 ? p[0] : c.depth == 16 ? Word(p) : Float(p);
            // Integer depths must match exactly; only the float depth has a tolerance.
            EXPECT_NEAR(got, c.expected[i], c.depth == 32 ? 1e-4 : 0.0) << c.what << " component " << i;
        }
        // Looks at the first byte after the value: for RGB in 16 bits that is byte 3 * 2 = 6.
        EXPECT_EQ(out[c.expected.size() * step], 0xEE) << c.what << ": nothing past the value";
    }
    EXPECT_TRUE(m_cmm.engines.empty()) << "no profile conversion without profile names";
}

TEST_F(FieldConvert, XmlAndGradientSourcesIntoTheOtherKindOfField)
{
    const NColor red(kSpaceRGB, 3, std::vector<uint8_t>{255, 0, 0}.data());
    const NColor blue(kSpaceRGB, 3, std::vector<uint8_t>{0, 0, 255}.data());

    // A gradient's XML into a colour field: its colour at level 0.
    const std::string rampText = XmlText(Ramp(red, blue));
    // Three bytes are all that an 8-bit RGB colour may write.
    uint8_t colour[3] = {};
    ASSERT_TRUE(ConvertToColorField8(colour, rampText.c_str(), kFieldSourceGradientXML, kRGB8, "", "",
                                     m_cmm.Limits()));
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 3), (std::vector<uint8_t>{255, 0, 0}));

    // A colour's XML into a gradient field: stops at 0 and 255 only, white on top.
    const std::string redText = XmlText(red);
    std::vector<uint8_t> table(1280);
    ASSERT_TRUE(ConvertToGradientField8(table.data(), redText.c_str(), kFieldSourceColorXML, kGRGB8, "", "",
                                        m_cmm.Limits()));
    // Checks all 256 marks, so an extra stop between the ends fails as surely as a missing one.
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(table[1024 + level], level == 0 || level == 255 ? 255 : 0) << level;
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 1020, table.begin() + 1023),
              (std::vector<uint8_t>{255, 255, 255}));

    // A gradient code as a colour source: the first entry, stop or not.
    std::vector<uint8_t> unmarked(1280, 0);
    // No level is marked here. A colour field takes entry 0 as it stands, while a gradient field
    // refuses such a table, as RefusedSourcesWriteNothing shows.
    unmarked[0] = 7, unmarked[1] = 8, unmarked[2] = 9;
    ASSERT_TRUE(
        ConvertToColorField8(colour, unmarked.data(), kGRGB8, kRGB8, "", "", m_cmm.Limits(unmarked.size())));
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 3), (std::vector<uint8_t>{7, 8, 9}));

    // A ramp of 65,536 levels is written at 256, its stops at the rescaled levels.
    NGradient fine(65536, kSpaceRGB, false, nullptr);
    fine.SetColorAt(0, red, 0);
    // Level 25700 of 65,536 becomes 25700 / 257 = 100 of 256, which is why the mark is expected
    // there and the blue entry at byte 100 * 4 = 400.
    fine.SetColorAt(257 * 100, blue, 0);
    fine.SetColorAt(65535, red, 0);
    const std::string fineText = XmlText(fine);
    ASSERT_TRUE(ConvertToGradientField8(table.data(), fineText.c_str(), kFieldSourceGradientXML, kGRGB8, "",
                                        "", m_cmm.Limits()));
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(table[1024 + level], level == 0 || level == 100 || level == 255 ? 255 : 0) << level;
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 400, table.begin() + 403),
              (std::vector<uint8_t>{0, 0, 255}));
}

TEST_F(FieldConvert, LevelTablesRoundTripAtEveryDepth)
{
    // A CMYK table through the 8-bit field: complemented on reading, back on writing.
    const std::vector<uint8_t> cmyk =
        Table8({{0, {10, 20, 30, 40}}, {128, {100, 110, 120, 130}}, {255, {255, 250, 245, 240}}});
    std::vector<uint8_t> out(1280, 0xEE);
    ASSERT_TRUE(ConvertToGradientField8(out.data(), cmyk.data(), kGCMYK8, kGCMYK8, "", "",
                                        m_cmm.Limits(cmyk.size())));
    // Only the stops are compared, since the source table leaves the levels between them at zero.
    // One step of difference is allowed for rounding through the complement.
    for (int level : {0, 128, 255}) {
        EXPECT_EQ(out[1024 + level], 255) << level;
        for (int s = 0; s < 4; ++s)
            EXPECT_NEAR(out[level * 4 + s], cmyk[level * 4 + s], 1) << level << "/" << s;
    }
    // Into 16 and 32 bits and back to 8: the same stops.
    std::vector<uint8_t> wide(2304), wider(4352), back(1280);
    // The tables grow with the entries while the marks stay one byte a level: 256 * 8 + 256 = 2304
    // for 16 bits and 256 * 16 + 256 = 4352 for 32. Each step reads the output of the one before,
    // so an error at any depth reaches the last comparison.
    ASSERT_TRUE(ConvertToGradientField16(wide.data(), out.data(), kGCMYK8, kGCMYK16, "", "",
                                         m_cmm.Limits(out.size())));
    ASSERT_TRUE(ConvertToGradientField32(wider.data(), wide.data(), kGCMYK16, kGCMYK32, "", "",
                                         m_cmm.Limits(wide.size())));
    ASSERT_TRUE(ConvertToGradientField8(back.data(), wider.data(), kGCMYK32, kGCMYK8, "", "",
                                        m_cmm.Limits(wider.size())));
    // Entry 128 starts at byte 128 * 8, and its first component, 100, widens to 25700. The
    // tolerance of 257 is one 8-bit step.
    EXPECT_NEAR(Word(wide.data() + 128 * 8), 100 * 257, 257);
    // The offset of 4 skips one float, so this is the second component of level 128: 110 / 255,
    // about 0.431.
    EXPECT_NEAR(Float(wider.data() + 128 * 16 + 4), 110 / 255.0, 1e-3);
    for (int level : {0, 128, 255})
        for (int s = 0; s < 4; ++s)
            EXPECT_NEAR(back[level * 4 + s], cmyk[level * 4 + s], 1) << level << "/" << s;
    // All marks are compared at once, so no stop may appear, vanish or move on the way through the
    // wider tables.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 1024, back.end()),
              std::vector<uint8_t>(out.begin() + 1024, out.end()));
}

TEST_F(FieldConvert, ATargetProfileDecidesTheWrittenSpace)
{
    // An RGB colour into an RGB-coded field with a CMYK target profile: four components.
    const uint8_t rgb[3] = {200, 30, 30};
    std::vector<uint8_t> out(8, 0xEE);
    // The field code alone would give three bytes. The profile's space wins, so a caller must
    // leave room for the components of the target profile and not only for those of the code.
    ASSERT_TRUE(
        ConvertToColorField8(out.data(), rgb, kRGB8, kRGB8, "", "Generic CMYK Profile", m_cmm.Limits(3)));
    NColor expected(kSpaceRGB, 3, rgb);
    ASSERT_EQ(expected.ConvertToProfileName(NString("Generic CMYK Profile"), -1, 0, 0), 0);
    ASSERT_EQ(expected.GetSpace(), kSpaceCMYK);
    // The expected colour is converted directly and then inverted, since CMYK fields hold the
    // complement of the ink.
    expected.Invert();
    uint8_t stored[4];
    expected.GetBytes(4, stored);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], stored[i], 1) << i;
    EXPECT_EQ(out[4], 0xEE);
    // The default intent and flags are asked for once for the one conversion.
    EXPECT_EQ(m_cmm.pairs, 1);

    // A name that does not load counts as none: the target code's space decides.
    std::vector<uint8_t> lab(8, 0xEE);
    // Neither name loads, yet the call succeeds, and the Lab code alone decides that the RGB
    // colour changes space.
    ASSERT_TRUE(ConvertToColorField8(lab.data(), rgb, kRGB8, kLab8, "no such profile",
                                     "no such profile either", m_cmm.Limits(3)));
    EXPECT_EQ(lab[3], 0xEE) << "three Lab components";
    // Only a difference from the RGB bytes is required here, which shows that the colour was
    // converted and not copied.
    EXPECT_NE(std::vector<uint8_t>(lab.begin(), lab.begin() + 3), std::vector<uint8_t>(rgb, rgb + 3));
}

TEST_F(FieldConvert, TheEngineFollowsTheSelector)
{
    const uint8_t rgb[3] = {10, 20, 30};
    uint8_t out[4];
    for (int32_t selector : {0, 1, 2, 3}) {
        SetCMMEngineOption(selector);
        // The list grows with each conversion, so it is emptied for every selector.
        m_cmm.engines.clear();
        ASSERT_TRUE(
            ConvertToColorField8(out, rgb, kRGB8, kCMYK8, "", "Generic CMYK Profile", m_cmm.Limits(3)));
        const std::vector<uint8_t> table = Table8({{0, {1, 2, 3}}, {255, {200, 200, 200}}});
        std::vector<uint8_t> field(1280);
        ASSERT_TRUE(ConvertToGradientField8(field.data(), table.data(), kGRGB8, kGCMYK8, "",
                                            "Generic CMYK Profile", m_cmm.Limits(table.size())));
        // Two entries, one from the colour and one from the gradient. Selector 2 gives engine 2;
        // 0, 1 and 3 all give engine 0.
        EXPECT_EQ(m_cmm.engines, (std::vector<int>{selector == 2 ? 2 : 0, selector == 2 ? 2 : 0}))
            << selector;
    }
}

TEST_F(FieldConvert, RefusedSourcesWriteNothing)
{
    const NColor red(kSpaceRGB, 3, std::vector<uint8_t>{255, 0, 0}.data());
    const std::string text = XmlText(red);
    // Half of a valid text starts well and then breaks off, so the refusal has to come from
    // parsing and not from the first characters.
    const std::string cut = text.substr(0, text.size() / 2);
    const uint8_t hsb[3] = {10, 20, 30};
    const uint8_t rgb[3] = {10, 20, 30};
    struct Case
    {
        const char* what;
        const void* source;
        uint8_t from, to;
        size_t sourceSize, outputSize;
    };
    // Each row has one reason to be refused. In the row with the 16-bit source, three components
    // need 6 bytes and only 3 are given; in the last, the value needs 3 bytes and the field has 2.
    const Case cases[] = {
        {"an HSB source", hsb, 101, kRGB8, 3, 0},
        {"an HSB target", rgb, kRGB8, 101, 3, 0},
        {"a cut XML text", cut.c_str(), kFieldSourceColorXML, kRGB8, SIZE_MAX, 0},
        {"an empty XML text", "", kFieldSourceColorXML, kRGB8, SIZE_MAX, 0},
        {"not XML at all", "Color, red", kFieldSourceGradientXML, kRGB8, SIZE_MAX, 0},
        {"a code without depth", rgb, 99, kRGB8, 3, 0},
        {"a source shorter than its code", rgb, kRGB16, kRGB8, 3, 0},
        {"a field smaller than the value", rgb, kRGB8, kRGB8, 3, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(1504, 0xEE);
        EXPECT_FALSE(ConvertToColorField8(out.data(), c.source, c.from, c.to, "", "",
                                          m_cmm.Limits(c.sourceSize, c.outputSize)))
            << c.what;
        if (c.from != kRGB16 || c.to != kRGB8) {
            // Rows with an RGB source are turned into level tables here, and their 3 bytes then
            // fall far short of the 1280 that such a table takes.
            EXPECT_FALSE(ConvertToGradientField8(out.data(), c.source, c.from == kRGB8 ? kGRGB8 : c.from,
                                                 c.to, "", "", m_cmm.Limits(c.sourceSize, c.outputSize)))
                << c.what;
        }
        // The buffer has been through both the colour and the gradient attempt, so one comparison
        // shows that neither wrote anything before refusing.
        EXPECT_EQ(out, std::vector<uint8_t>(1504, 0xEE)) << c.what;
    }
    // A table without a stop builds no ramp to write.
    const std::vector<uint8_t> empty(1280, 0);
    std::vector<uint8_t> out(1280, 0xEE);
    EXPECT_FALSE(
        ConvertToGradientField8(out.data(), empty.data(), kGRGB8, kGRGB8, "", "", m_cmm.Limits(1280)));
    EXPECT_EQ(out, std::vector<uint8_t>(1280, 0xEE));
}

TEST_F(FieldConvert, AColourCodeIntoAGradientFieldReadsOnlyTheColour)
{
    // Exactly the colour's bytes on the heap: reading a table's worth would be caught.
    const auto colour = std::make_unique<uint8_t[]>(4);
    colour[0] = 0, colour[1] = 255, colour[2] = 128, colour[3] = 0;
    std::vector<uint8_t> field(1504, 0xEE);
    // The source limit is the colour's 4 bytes, although the target is a whole table, and the
    // output size of 1504 is larger than the 1280 bytes of the table.
    ASSERT_TRUE(
        ConvertToGradientField8(field.data(), colour.get(), kCMYK8, kGCMYK8, "", "", m_cmm.Limits(4, 1504)));
    EXPECT_EQ(std::vector<uint8_t>(field.begin(), field.begin() + 4), (std::vector<uint8_t>{0, 255, 128, 0}));
    // Stored CMYK is complemented, so four bytes of 255 at level 255 mean zero ink, the
    // counterpart of white in an RGB ramp.
    EXPECT_EQ(std::vector<uint8_t>(field.begin() + 1020, field.begin() + 1024),
              (std::vector<uint8_t>{255, 255, 255, 255}))
        << "no ink at the light end";
    EXPECT_EQ(field[1024], 255);
    EXPECT_EQ(field[1024 + 255], 255);
    // The last 1504 - 1280 = 224 bytes held 0xEE before the call, so finding zeros proves that
    // they were written.
    EXPECT_EQ(std::vector<uint8_t>(field.begin() + 1280, field.end()), std::vector<uint8_t>(224, 0))
        << "padded to the field's size";
    // 16 bits little-endian, whatever the machine.
    const std::vector<uint8_t> words = Words({0x1234, 0xABCD, 0x00FF});
    std::vector<uint8_t> out(6);
    ASSERT_TRUE(ConvertToColorField16(out.data(), words.data(), kRGB16, kRGB16, "", "", m_cmm.Limits(6)));
    EXPECT_EQ(out, words);
}

TEST_F(FieldConvert, EveryProfileIsClosedOnEveryPath)
{
    const uint8_t rgb[3] = {10, 20, 30};
    const std::vector<uint8_t> table = Table8({{0, {1, 2, 3}}, {255, {200, 200, 200}}});
    const char* names[] = {"", "sRGB IEC61966-2.1", "Generic CMYK Profile", "no such profile"};
    // Holds a 32-bit level table of 4352 bytes, more than any of the calls below writes.
    uint8_t out[4352];
    for (bool fail : {false, true}) {
        m_cmm.failConversions = fail;
        for (const char* source : names)
            for (const char* target : names) {
                // The results are ignored, because only the handles matter here. The five calls
                // leave by different ways: a colour and a gradient conversion, a code without
                // depth, a broken XML text, and a table cut to 10 bytes.
                ConvertToColorField8(out, rgb, kRGB8, kCMYK8, source, target, m_cmm.Limits(3));
                ConvertToColorField32(out, rgb, 99, kCMYK8, source, target, m_cmm.Limits(3));
                ConvertToGradientField16(out, table.data(), kGRGB8, kGCMYK16, source, target,
                                         m_cmm.Limits(table.size()));
                ConvertToGradientField8(out, "<Gradient", kFieldSourceGradientXML, kGRGB8, source, target,
                                        m_cmm.Limits());
                ConvertToGradientField8(out, table.data(), kGRGB8, kGRGB8, source, target, m_cmm.Limits(10));
                // Checked for each pair of names, so that a failure tells which pair left a
                // profile open; TearDown would only show that some did.
                EXPECT_TRUE(m_cmm.open.empty()) << source << " -> " << target << (fail ? " failing" : "");
            }
    }
    // A failed conversion still writes what the record holds.
    m_cmm.failConversions = true;
    // The conversion to CMYK fails, so the colour stays in RGB and its three bytes are written
    // unchanged. True therefore means that a value was stored, not that it reached the target
    // profile.
    EXPECT_TRUE(ConvertToColorField8(out, rgb, kRGB8, kRGB8, "", "Generic CMYK Profile", m_cmm.Limits(3)));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(rgb, rgb + 3));
}
