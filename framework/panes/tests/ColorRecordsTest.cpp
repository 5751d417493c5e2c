// The colour record of the colour messages, the packing between bytes, 16-bit values
// and floats, and the host picker calls on a scripted, recording colour-space suite.
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/tests/RecordingColorSpace.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

using panetest::gScript;
using panetest::kRecordingColorSpace;
using panetest::Script;

namespace {

// Follows one Lab colour from bytes to floats to words. L is 51 * 100 / 255 = 20, and a and b are
// the byte less 128. As words, 20 / 100 * 65535 is 13107 and (0 + 128) / 255 * 65535 is 32896.
TEST(ColorPacking, LabBytesToComponentsToWordsAndRgbBothWays)
{
    const uint8_t lab[4] = {51, 128, 0, 9};
    float c[4] = {0, 0, 0, 7};
    Color8ToComponents(lab, c, 3);
    EXPECT_FLOAT_EQ(c[0], 20);
    EXPECT_FLOAT_EQ(c[1], 0);
    EXPECT_FLOAT_EQ(c[2], -128);
    EXPECT_FLOAT_EQ(c[3], 7) << "Lab leaves the fourth value";
    // The 5 marks the fourth word. It must survive both this Lab packing and the RGB packing
    // below, which reuses the array.
    uint16_t w[4] = {0, 0, 0, 5};
    ComponentsToColor16(c, w, 3);
    EXPECT_EQ((std::array<uint16_t, 4>{w[0], w[1], w[2], w[3]}),
              (std::array<uint16_t, 4>{13107, 32896, 0, 5}));

    // 0.5 * 65535 is 32767.5 and must round up to 32768. The 0.7 is never packed, because RGB has
    // only three components.
    const float rgb[4] = {0.5f, 0.2f, 1.0f, 0.7f};
    ComponentsToColor16(rgb, w, 0);
    EXPECT_EQ((std::array<uint16_t, 4>{w[0], w[1], w[2], w[3]}),
              (std::array<uint16_t, 4>{32768, 13107, 65535, 5}));

    const uint16_t words[4] = {0, 13107, 65535, 0};
    float back[4] = {0, 0, 0, 3};
    Color16ToComponents(words, back, 0);
    EXPECT_FLOAT_EQ(back[0], 0);
    EXPECT_FLOAT_EQ(back[1], 0.2f);
    EXPECT_FLOAT_EQ(back[2], 1);
    EXPECT_FLOAT_EQ(back[3], 3);
}

// Each row gives a record and the four bytes expected. The output starts as 0xEE, so that value in
// a row means the byte was not written, and a refused record must leave all four alone.
TEST(ColorSpecRecord, BytesByKindAndDepth)
{
    // 16-bit Lab holds signed hundredths in unsigned words, so a and b must be read back as
    // signed. L 5000 is 50, and 50 * 255 / 100 is cut from 127.5 to 127; a of 0 gives 128; b of
    // -6400 is -64 and gives 64.
    uint16_t lab16[4] = {5000, 0, static_cast<uint16_t>(-6400), 0};
    uint16_t labFull[4] = {10000, static_cast<uint16_t>(-12800), 12700, 0};
    uint8_t bytes4[4] = {10, 20, 30, 40};
    // Floats round where 16-bit Lab truncates: 0.5 * 255 is 127.5 and must come out as 128.
    float rgbFloat[4] = {1.0f, 0.5f, 0.0f, 0.0f};
    struct Case
    {
        const char* what;
        int32_t kind;
        int16_t depth;
        int16_t space;
        void* data;
        bool ok;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {"16-bit Lab by integer divisions", kColorSpecDepth, 16, 3, lab16, true, {127, 128, 64, 0xEE}},
        {"16-bit Lab at its ends", kColorSpecDepthWithInks, 16, 3, labFull, true, {255, 0, 255, 0xEE}},
        {"kind 3 is bytes whatever its depth",
         kColorSpecBytesWithInks,
         16,
         0,
         bytes4,
         true,
         {10, 20, 30, 40}},
        {"kind 4 at depth 8", kColorSpecDepth, 8, 2, bytes4, true, {10, 20, 30, 40}},
        {"floats through ColorFloatToBytes", kColorSpecDepth, 32, 0, rgbFloat, true, {255, 128, 0, 0xEE}},
        {"an unknown depth", kColorSpecDepth, 12, 0, bytes4, false, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"no data", kColorSpecBytes, 8, 0, nullptr, false, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        ColorSpec spec;
        spec.kind = c.kind;
        spec.depth = c.depth;
        spec.space = c.space;
        spec.data = c.data;
        std::array<uint8_t, 4> out{0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ColorSpecToBytes(spec, out.data()), c.ok) << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

// One component array runs through three records, so the 9 in its fourth place shows which of them
// write there. Lab bytes and RGB words leave it, while the float record overwrites it.
TEST(ColorSpecRecord, ComponentsByKindAndDepth)
{
    uint8_t lab[4] = {51, 128, 0, 0};
    ColorSpec spec;
    spec.kind = kColorSpecBytesWithInks;
    spec.depth = 32; // kind 3 reads bytes anyway
    spec.space = 3;
    spec.data = lab;
    float c[4] = {0, 0, 0, 9};
    ASSERT_TRUE(ColorSpecToComponents(spec, c));
    EXPECT_FLOAT_EQ(c[0], 20);
    EXPECT_FLOAT_EQ(c[2], -128);
    EXPECT_FLOAT_EQ(c[3], 9);

    uint16_t words[4] = {0, 13107, 65535, 0};
    // Starts from a fresh record so that nothing of the Lab one carries over. The float case
    // further down keeps this kind and space and changes only depth and data.
    spec = ColorSpec{};
    spec.kind = kColorSpecDepth;
    spec.depth = 16;
    spec.space = 0;
    spec.data = words;
    ASSERT_TRUE(ColorSpecToComponents(spec, c));
    EXPECT_FLOAT_EQ(c[1], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 9) << "RGB leaves the fourth value";

    float floats[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    spec.depth = 32;
    spec.data = floats;
    ASSERT_TRUE(ColorSpecToComponents(spec, c));
    // Floats are taken over as they are, all four of them, even though the space is still RGB.
    EXPECT_EQ((std::array<float, 4>{c[0], c[1], c[2], c[3]}),
              (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
}

// Points the global suite pointer at the recording suite for the length of a test. The script is
// global too, so it is reset first, or calls and counts from an earlier test would remain.
class HostPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gScript = Script{};
        m_saved = sPSColorSpace;
        sPSColorSpace = &kRecordingColorSpace;
    }
    void TearDown() override
    {
        // Restored before the checks, so the real pointer is back even when one of them fails. The
        // checks apply to every test: no pick still marked active, and as many colours deleted as
        // made.
        sPSColorSpace = m_saved;
        EXPECT_FALSE(HostPickerActive);
        EXPECT_EQ(gScript.made, gScript.deleted) << "every host colour is deleted";
    }
    const PSColorSpaceSuite1* m_saved = nullptr;
};

// The native form asks for the colour's own space after the pick and extracts in it, so a caller
// that passed RGB gets back space 2 and its four values.
TEST_F(HostPicker, NativePickReturnsTheColourInTheSpaceTheUserSwitchedTo)
{
    gScript.pickedSpace = 2;
    gScript.picked = {10, 20, 30, 40};
    uint8_t color[4] = {255, 0, 0, 0};
    int16_t space = 0;
    uint8_t gamut = 0;
    EXPECT_EQ(HostPickColorNative8(color, &space, &gamut), 0);
    EXPECT_EQ(space, 2);
    EXPECT_EQ((std::array<uint8_t, 4>{color[0], color[1], color[2], color[3]}), gScript.picked);
    EXPECT_EQ(gamut, 1);
    EXPECT_TRUE(gScript.activeDuringPick);
    EXPECT_EQ(gScript.calls, (std::vector<std::string>{"Make", "Stuff 0 255,0,0,0", "Pick", "Native",
                                                       "Extract 2", "Delete"}));

    // The fixed-space form reads the answer in the caller's space.
    gScript.calls.clear();
    // The colour array still holds the first answer, which is why 10,20,30,40 is stuffed here as
    // space 3. No "Native" call may appear, since the space is the caller's.
    EXPECT_EQ(HostPickColor8(color, 3, &gamut), 0);
    EXPECT_EQ(gScript.extractedIn, 3);
    EXPECT_EQ(gScript.calls,
              (std::vector<std::string>{"Make", "Stuff 3 10,20,30,40", "Pick", "Extract 3", "Delete"}));
}

TEST_F(HostPicker, SixteenBitFormsConvertDownFirstAndUpLast)
{
    gScript.pickedSpace = 0;
    gScript.picked = {1, 2, 3, 4};
    // The way down keeps the high byte, so 0x1200 becomes 0x12 = 18. The way up multiplies by 257,
    // so a picked 1 comes back as 257 and 4 as 1028.
    uint16_t color[4] = {0x1200, 0x3400, 0x5600, 0x7800};
    int16_t space = 0;
    uint8_t gamut = 0;
    EXPECT_EQ(HostPickColorNative16(color, &space, &gamut), 0);
    EXPECT_EQ(gScript.calls, (std::vector<std::string>{"16to8", "Make", "Stuff 0 18,52,86,120", "Pick",
                                                       "Native", "Extract 0", "Delete", "8to16"}));
    EXPECT_EQ((std::array<uint16_t, 4>{color[0], color[1], color[2], color[3]}),
              (std::array<uint16_t, 4>{257, 514, 771, 1028}));
    gScript.calls.clear();
    EXPECT_EQ(HostPickColor16(color, 2, &gamut), 0);
    EXPECT_EQ(gScript.calls.front(), "16to8");
    EXPECT_EQ(gScript.calls.back(), "8to16");
    EXPECT_EQ(gScript.extractedIn, 2);
}

// Runs each failure through an 8-bit and a 16-bit form. The host's error code is returned as it is
// and an exception becomes -1; in each case the caller's values stay as they were.
TEST_F(HostPicker, FailuresStopEarlyAndStillDeleteTheColour)
{
    struct Case
    {
        const char* what;
        SPErr make;
        SPErr pick;
        bool throws;
        int32_t result;
    } cases[] = {
        {"the user cancels", 0, -128, false, -128},
        {"the host cannot make a colour", -108, 0, false, -108},
        {"the host throws", 0, 0, true, -1},
    };
    for (const Case& c : cases) {
        // Reset for each case, so the made and deleted counts belong to that case alone.
        gScript = Script{};
        gScript.makeResult = c.make;
        gScript.pickResult = c.pick;
        gScript.pickThrows = c.throws;
        uint8_t color[4] = {1, 2, 3, 4};
        uint16_t wide[4] = {0x100, 0x200, 0x300, 0x400};
        int16_t space = 0;
        // 7 marks the flag as unwritten, since a failed pick must not report a gamut result.
        uint8_t gamut = 7;
        EXPECT_EQ(HostPickColorNative8(color, &space, &gamut), c.result) << c.what;
        EXPECT_EQ((std::array<uint8_t, 4>{color[0], color[1], color[2], color[3]}),
                  (std::array<uint8_t, 4>{1, 2, 3, 4}))
            << c.what;
        EXPECT_EQ(gamut, 7) << c.what;
        EXPECT_EQ(HostPickColor16(wide, 0, &gamut), c.result) << c.what;
        // Converting back would show even for an unchanged colour: 0x100 goes down to 1 and would
        // return as 257, which is 0x101.
        EXPECT_EQ(wide[0], 0x100) << c.what << ": no conversion back after a failure";
        // Matters most for the throwing case, where the flag has to be cleared although the pick
        // never returned normally.
        EXPECT_FALSE(HostPickerActive) << c.what;
        EXPECT_EQ(gScript.made, gScript.deleted) << c.what;
    }
}

} // namespace
