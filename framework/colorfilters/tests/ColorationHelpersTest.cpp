// The coloration record helpers: conversions, reading and setting item colours,
// ink schemes and the profiles colorations reference.
#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/colorfilters/ColorationInkSchemes.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/colorfilters/HostSampleScale.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkLevelTable.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a vector so that gtest compares four channels in one check and prints them
// when they differ. The pointer must have four readable bytes behind it.
Bytes Four(const uint8_t* bytes)
{
    return Bytes(bytes, bytes + 4);
}

// An item owned by the coloration, its gradient from colour (host bytes) to paper.
NColorationItem& AddItem(NColoration& coloration, const Bytes& host, int16_t mode)
{
    // The raw pointer is not freed here because the coloration owns the item, so the returned
    // reference is good only while the coloration lives.
    auto* item = new NColorationItem(0, &coloration);
    coloration.AddItem(item, false);
    // Only a bare pointer is passed on and the length of host is lost, so callers give four bytes
    // even for a mode with three channels.
    SetColorationItemColorBytes(*item, host.data(), mode, std::string(), false, false);
    return *item;
}

// gtest builds a new fixture for each test, so both members exist before the test body starts and
// until after its locals are gone. The bodies don't name them. m_lists is declared first and is
// therefore built first and destroyed last.
class ColorationHelpersTest : public ::testing::Test
{
protected:
    CStProfileList m_lists{false};
    CStConvertColor m_converter;
};

} // namespace

// Percent times 2.55, rounded to the nearest integer with halves going away from zero: 50 gives
// 127.5 and so 128, -50 gives -128, and 1 gives 2.55 and so 3. The sign is kept, so the result has
// to be wider than a byte.
TEST(ColorationConversions, PercentToByte)
{
    const std::pair<int, int> rows[] = {{0, 0}, {100, 255}, {50, 128}, {-50, -128}, {1, 3}, {-100, -255}};
    for (const auto& [percent, expected] : rows)
        EXPECT_EQ(PercentToByte(percent), expected) << percent;
}

// The 16-bit form of the host-scale step gives the plain one's value for every sample,
// the host's full 32768 and anything above it included.
TEST(ColorationConversions, HostScaleInSixteenBitStepsGivesEverySampleThePlainValue)
{
    // The counter is 32 bits wide because a uint16_t would wrap from 65535 to 0 and the loop would
    // not end. ASSERT stops at the first wrong sample instead of printing thousands of them.
    for (uint32_t v = 0; v < 65536; ++v)
        ASSERT_EQ(FromHostScale(v), FromHostScale16(static_cast<uint16_t>(v))) << v;
    // The fixed values pin the scale itself, since the loop only shows that the two forms agree. A
    // sample is multiplied by 65535/32768 and rounded: 16384 gives 32767.5 and so 32768, 16385
    // gives just under 32769.5 and so 32769, and 32767 gives just over 65533.
    EXPECT_EQ(65535, FromHostScale16(32768));
    EXPECT_EQ(32768, FromHostScale16(16384));
    EXPECT_EQ(32769, FromHostScale16(16385));
    EXPECT_EQ(65533, FromHostScale16(32767));
}

TEST(ColorationConversions, ColorFloatToBytesByMode)
{
    const struct
    {
        int16_t mode;
        std::array<float, 4> in;
        // 0xEE in an expected row means that the byte must not be written.
        Bytes out;
    } rows[] = {
        {0, {1.0f, 0.5f, 0.0f, 0.7f}, {255, 128, 0, 0xEE}},
        {1, {0.25f, 1.0f, 0.002f, 0.7f}, {64, 255, 1, 0xEE}},
        {2, {0.0f, 0.5f, 1.0f, 0.25f}, {0, 128, 255, 64}},
        {3, {50.0f, -20.0f, 30.0f, 0.0f}, {128, 108, 158, 0xEE}},
        {3, {100.0f, -128.0f, 127.0f, 0.0f}, {255, 0, 255, 0xEE}},
        {4, {0.5f, 0.0f, 0.0f, 1.0f}, {128, 0, 0, 255}},
    };
    for (const auto& row : rows) {
        // The filler is a value that no written channel in the rows expects, so an untouched byte
        // can be told from a written one.
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ColorFloatToBytes(row.in.data(), bytes, row.mode);
        EXPECT_EQ(Four(bytes), row.out) << "mode " << row.mode;
    }
}

// Here the input is integers in each mode's own units. Mode 2 turns ink percentages into inverted
// bytes: 10 percent is 26 of 255, stored as 229. Mode 3 takes 50 to 128 and adds 128 to the signed
// channels. Modes 0 and 4 keep the low byte, so 258 becomes 2 and 300 becomes 44, and mode 4
// writes just one byte, unlike its float counterpart. Modes 7 and 9 write nothing.
TEST(ColorationConversions, ChannelColorToBytesByMode)
{
    const struct
    {
        int16_t mode;
        std::array<int16_t, 4> in;
        Bytes out;
    } rows[] = {
        {1, {180, 50, 100, 9}, {128, 128, 255, 0xEE}},   {5, {359, 0, 1, 9}, {255, 0, 3, 0xEE}},
        {2, {0, 100, 50, 10}, {255, 0, 127, 229}},       {3, {50, -20, 30, 9}, {128, 108, 158, 0xEE}},
        {4, {300, 7, 7, 7}, {44, 0xEE, 0xEE, 0xEE}},     {0, {1, 2, 258, 9}, {1, 2, 2, 0xEE}},
        {6, {10, 20, 30, 9}, {10, 20, 30, 0xEE}},        {7, {10, 20, 30, 40}, {0xEE, 0xEE, 0xEE, 0xEE}},
        {9, {10, 20, 30, 40}, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& row : rows) {
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ChannelColorToBytes(row.in.data(), bytes, row.mode);
        EXPECT_EQ(Four(bytes), row.out) << "mode " << row.mode;
    }
}

// The level is 255 minus the opacity, so it runs along the gradient from the item's colour at 0 to
// paper at 255. An opacity of 128 therefore reads level 127. When the flag is false the opacity is
// ignored and the level is 0.
TEST_F(ColorationHelpersTest, OpacityPicksTheLevel)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {255, 0, 0, 0}, 0);
    const struct
    {
        const char* opacity;
        uint32_t level;
        // An empty colour means that only the level is checked for this row; the test leaves the
        // row before it would slice three bytes from the empty vector.
        Bytes color;
    } rows[] = {
        {"255", 0, {255, 0, 0, 0}},
        {"128", 127, {}},
        {"0", 255, {255, 255, 255, 0}},
        {nullptr, 255, {255, 255, 255, 0}}, // no "Opacity" of its own counts as 0
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opacity ? row.opacity : "none");
        // One item serves the whole table, so the key left by the row before has to be removed for
        // the row without an opacity.
        if (row.opacity)
            item.SetCString("Opacity", row.opacity);
        else
            item.RemoveKey("Opacity");
        EXPECT_EQ(ColorationItemOpacityLevel(item, true), row.level);
        EXPECT_EQ(ColorationItemOpacityLevel(item, false), 0u);
        if (row.color.empty())
            continue;
        uint8_t bytes[4] = {};
        // The outputs start with values the call must replace, so an output it forgets to set
        // shows up as a failure.
        int16_t mode = -1;
        std::string profile = "x";
        bool inks = true;
        GetColorationItemColorBytes(&coloration, item, bytes, mode, profile, inks, true);
        EXPECT_EQ(Bytes(bytes, bytes + 3), Bytes(row.color.begin(), row.color.begin() + 3));
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(profile, "");
        EXPECT_FALSE(inks);
    }
}

// Host bytes count down from no ink (255) to full ink (0), while the record stores the amount of
// ink. Setting and reading each take 255 minus the value: a host byte of 128 is stored as 127 and
// comes back as 128.
TEST_F(ColorationHelpersTest, CmykItemsAreInvertedBothWays)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {0, 255, 255, 128}, 2);
    NGradient& ramp = item.GetGradient();
    EXPECT_EQ(ramp.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(ramp.GetBits(), 8);
    ASSERT_EQ(ramp.GetStops().size(), 2u);
    // In the record: cyan at full ink, a half of black; paper (no ink) at the top.
    uint8_t stored[4] = {};
    // Stop 0 holds the item's colour and stop 1 holds paper. These reads bypass the helpers, so
    // they show the stored ink amounts before any inversion back to host bytes.
    ramp.GetStops()[0].GetBytes(4, stored);
    EXPECT_EQ(Four(stored), Bytes({255, 0, 0, 127}));
    ramp.GetStops()[1].GetBytes(4, stored);
    EXPECT_EQ(Four(stored), Bytes({0, 0, 0, 0}));

    uint8_t bytes[4] = {};
    float floats[4] = {};
    int16_t mode = -1;
    std::string profile;
    bool inks = false;
    GetColorationItemColorBytes(nullptr, item, bytes, mode, profile, inks, false);
    EXPECT_EQ(Four(bytes), Bytes({0, 255, 255, 128}));
    EXPECT_EQ(mode, 2);
    // The floats follow the host direction too, with 0.0 for full ink. The stored value is an
    // 8-bit one, so black comes back as 128/255 and not as an exact half.
    GetColorationItemColorFloat(nullptr, item, floats, mode, profile, inks, false);
    EXPECT_FLOAT_EQ(floats[0], 0.0f);
    EXPECT_FLOAT_EQ(floats[1], 1.0f);
    EXPECT_NEAR(floats[3], 128 / 255.0, 1e-6);

    // The table is 256 entries of four bytes followed by 256 single bytes. Entry 0 is the item's
    // colour and entry 255, at bytes 1020 to 1023, is paper. The block from byte 1024 holds 255 at
    // both ends and 0 at position 128.
    std::array<uint8_t, 256 * 4 + 256> table{};
    GetColorationItemPreviewTable8(nullptr, item, table.data(), mode, profile, inks, false);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), Bytes({0, 255, 255, 128}));
    EXPECT_EQ(Bytes(table.begin() + 1020, table.begin() + 1024), Bytes({255, 255, 255, 255}));
    EXPECT_EQ(table[1024], 255);
    EXPECT_EQ(table[1024 + 128], 0);
    EXPECT_EQ(table[1024 + 255], 255);
    EXPECT_EQ(mode, 2);

    // A 65,536-level ramp previews through a copy.
    ramp.SetLevels(65536);
    // The 64 floats after the 256 entries take 256 bytes, the same room that follows the entries
    // in the 8-bit table.
    std::array<float, 256 * 4 + 64> floatTable{};
    GetColorationItemPreviewTableFloat(nullptr, item, floatTable.data(), mode, profile, inks, false);
    EXPECT_FLOAT_EQ(floatTable[0], 0.0f);
    // The item's own ramp must keep its level count: a preview that reduced it in place would
    // change the coloration just by showing it.
    EXPECT_EQ(ramp.GetLevels(), 65536u);
}

TEST_F(ColorationHelpersTest, SettingAColourRebuildsTheGradientAndClearsInkLevels)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {0, 0, 0, 0}, 0);
    item.GetInkLevels().Add(new NInkHead());
    // Without a coloration the item's ink levels alone decide. With one, its ink setting must also
    // carry a name. No scheme called "Any" is put in a folder here, so the name isn't looked up
    // for this answer.
    EXPECT_TRUE(ColorationItemUsesInkLevels(nullptr, item));
    EXPECT_FALSE(ColorationItemUsesInkLevels(&coloration, item)); // no ink-scheme name
    coloration.GetInkSetting().SetCString("Name", "Any");
    EXPECT_TRUE(ColorationItemUsesInkLevels(&coloration, item));

    const float cmyk[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // Setting a colour replaces the ramp and empties the ink levels, so the item no longer counts
    // as using them although the scheme name is still set. The second host value, 0.0, is full ink
    // and is stored as 1.0.
    SetColorationItemColorFloat(item, cmyk, 2, std::string(), true, true);
    EXPECT_EQ(item.GetGradient().GetBits(), 32);
    EXPECT_TRUE(item.GetGradient().GetUseProfile());
    EXPECT_TRUE(item.GetInkLevels().IsEmpty());
    EXPECT_FALSE(ColorationItemUsesInkLevels(&coloration, item));
    EXPECT_DOUBLE_EQ(item.GetGradient().GetStops()[0].GetValue(1), 1.0);

    // The profile name is used when given.
    const uint8_t rgb[4] = {10, 20, 30, 0};
    // The name asked for and the name reported differ: the lookup resolves the generic name to an
    // actual profile, and GradientProfileName returns the name of that one.
    SetColorationItemColorBytes(item, rgb, 0, "Generic sRGB Profile", false, false);
    EXPECT_FALSE(item.GetGradient().GetPromisedProfile().IsUnresolved());
    EXPECT_EQ(GradientProfileName(item.GetGradient()), "sRGB IEC61966-2.1");

    // The default Lab colour reads back as 255, 128, 128: full lightness, with both signed
    // channels at zero, which is moved to 128.
    NColor lab = NColor::MakeDefault(kSpaceLab, 3);
    SetColorationItemColor(item, lab, false, true);
    EXPECT_EQ(item.GetGradient().GetSpace(), kSpaceLab);
    uint8_t labBytes[3] = {};
    GetColorationItemLabBytes(item, labBytes, false);
    EXPECT_EQ(Bytes(labBytes, labBytes + 3), Bytes({255, 128, 128}));

    NGradient copy;
    bool inks = true;
    // Full opacity selects level 0, so here the returned gradient equals the item's own. The copy
    // has no owner, and putting it back into the item makes the item the owner.
    item.SetCString("Opacity", "255");
    EXPECT_FALSE(GetColorationItemGradient(nullptr, item, copy, inks, true));
    EXPECT_TRUE(copy.IsEqual(item.GetGradient()));
    EXPECT_EQ(copy.GetOwner(), nullptr);
    SetColorationItemGradient(item, copy);
    EXPECT_EQ(item.GetGradient().GetOwner(), &item);
}

// The RGB colour is converted to Lab on reading, hence the tolerance of one step around the ideal
// 0, 128, 128 for black. The item itself isn't set to Lab.
TEST_F(ColorationHelpersTest, LabOfAnRgbItem)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {0, 0, 0, 0}, 0);
    uint8_t lab[3] = {0xEE, 0xEE, 0xEE};
    GetColorationItemLabBytes(item, lab, false);
    EXPECT_LE(lab[0], 1); // black
    EXPECT_NEAR(lab[1], 128, 1);
    EXPECT_NEAR(lab[2], 128, 1);
    // With no opacity key the item counts as fully transparent, so reading with the flag set gives
    // paper, near 255 in lightness, although the item's colour is black.
    item.RemoveKey("Opacity");
    GetColorationItemLabBytes(item, lab, true); // paper
    EXPECT_GE(lab[0], 254);
    NColor color;
    GetColorationItemLabColor(item, color, true);
    EXPECT_EQ(color.GetSpace(), kSpaceLab);
}

TEST_F(ColorationHelpersTest, ExVariantsTakeAColourPreservingProfileOfTheSameModeThePickersAnyOfIt)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {0, 255, 255, 255}, 2);
    // The empty name selects the standard profile for the space, whose name is then read from the
    // record instead of being written into the test.
    NColoration cmykSet(kSpaceCMYK, NString(), 0, nullptr);
    NString cmykName;
    cmykSet.GetProfile().GetProfileName(cmykName);
    // If this name were empty, the rows could not tell a profile that was taken from one that was
    // not.
    ASSERT_FALSE(cmykName.GetStdString().empty());
    NColoration rgbSet(kSpaceRGB, NString(), 0, nullptr);
    // The RGB set preserves colours, so the mismatch of modes is the only thing that can keep its
    // profile out.
    rgbSet.GetProfile().SetPreserveColors(true);

    // forProfile: the picker's reading, which takes the second coloration's profile of the
    // same mode whether it preserves colours or not.
    const struct
    {
        NColoration* second;
        bool preserve;
        std::string expected, forProfile;
    } rows[] = {
        {nullptr, false, "", ""},
        {&cmykSet, false, "", cmykName.GetStdString()},
        {&cmykSet, true, cmykName.GetStdString(), cmykName.GetStdString()},
        {&rgbSet, true, "", ""}, // another mode
    };
    for (const auto& row : rows) {
        // The CMYK set is shared by two rows, so its flag is set again for each. The RGB set keeps
        // the flag it was given above.
        if (row.second == &cmykSet)
            cmykSet.GetProfile().SetPreserveColors(row.preserve);
        uint8_t bytes[4] = {};
        float floats[4] = {};
        int16_t mode = -1;
        // Where no profile applies, the call must clear the name and not just leave it, so it is
        // set to a non-empty text before each of the three calls.
        std::string profile = "before";
        bool inks = true;
        GetColorationItemColorBytesEx(&coloration, row.second, item, bytes, mode, profile, inks, false);
        EXPECT_EQ(profile, row.expected);
        // A second coloration affects only the profile name that is reported; the colour bytes
        // stay those of the item.
        EXPECT_EQ(Four(bytes), Bytes({0, 255, 255, 255}));
        profile = "before";
        GetColorationItemColorFloatEx(&coloration, row.second, item, floats, mode, profile, inks, false);
        EXPECT_EQ(profile, row.expected);
        profile = "before";
        // The argument order differs from the two Ex calls: the item comes before the second
        // coloration.
        GetColorationItemColorFloatForProfile(&coloration, item, row.second, floats, mode, profile, inks,
                                              false);
        EXPECT_EQ(profile, row.forProfile);
        EXPECT_EQ(mode, 2);
    }
}

// A return of 0 is success. The conversion changes the space of the item's own gradient and turns
// its use-profile flag on, which the check beforehand shows was off.
TEST_F(ColorationHelpersTest, ConvertingThroughAProfileLocksTheGradient)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {255, 0, 0, 0}, 0);
    EXPECT_FALSE(item.GetGradient().GetUseProfile());
    NProfile lab(static_cast<unsigned>(kSpaceLab), 0, nullptr);
    EXPECT_EQ(ConvertItemGradientThroughProfile(item, lab, 0), 0);
    EXPECT_EQ(item.GetGradient().GetSpace(), kSpaceLab);
    EXPECT_TRUE(item.GetGradient().GetUseProfile());
}

// The gradient is brought to a profile record's profile by its name and marked.
TEST_F(ColorationHelpersTest, ConvertingToAProfileMarksTheGradient)
{
    NColoration coloration(0, nullptr);
    NColorationItem& item = AddItem(coloration, {255, 0, 0, 0}, 0);
    EXPECT_FALSE(item.GetGradient().GetUseProfile());
    NColoration cmykSet(kSpaceCMYK, NString(), 0, nullptr);
    // Only the record is handed over, not an open profile as in the test before, yet the gradient
    // must end up in the same state: the new space and the flag set.
    EXPECT_EQ(ConvertItemGradientToProfile(item, cmykSet.GetProfile(), 0), 0);
    EXPECT_EQ(item.GetGradient().GetSpace(), kSpaceCMYK);
    EXPECT_TRUE(item.GetGradient().GetUseProfile());
}

// Each level becomes level times opacity over 255, so 200 at 128 gives 100.4 and then 100. An
// opacity outside 0..255 is clamped first: 300 leaves the level as it is and -5 gives 0.
TEST(ColorationConversions, InkLevelsScaleByOpacity)
{
    const struct
    {
        int level, opacity, scaled;
    } rows[] = {{200, 128, 100}, {200, 255, 200}, {255, 255, 255}, {200, 0, 0},
                {0, 128, 0},     {1, 255, 1},     {200, 300, 200}, {200, -5, 0}};
    for (const auto& row : rows) {
        InkLevelTable levels{};
        levels.count = 2;
        levels.levels[0] = uint8_t(row.level);
        levels.levels[1] = uint8_t(row.level);
        levels.levels[2] = 77; // past the count: left alone
        ScaleInkLevelsByOpacity(levels, row.opacity);
        EXPECT_EQ(levels.levels[0], row.scaled) << row.level << " at " << row.opacity;
        EXPECT_EQ(levels.levels[1], row.scaled);
        EXPECT_EQ(levels.levels[2], 77);
    }
}

// The steps go from no name, to a name without a folder, to a folder with a matching scheme, and
// then to names that match nothing. The lookup ignores case, as "wide INKS" finds "Wide Inks".
TEST_F(ColorationHelpersTest, InkSchemesByNameInTheProcessWideFolder)
{
    NColoration coloration(0, nullptr);
    InkSchemeTable table{};
    bool hasName = true;
    std::string name = "x";
    // Both outputs hold wrong values beforehand, so this shows that a missing name sets the flag
    // to false and empties the string.
    GetColorationInkSettingName(coloration, hasName, name);
    EXPECT_FALSE(hasName);
    EXPECT_EQ(name, "");
    coloration.GetInkSetting().SetCString("Name", "wide INKS");
    GetColorationInkSettingName(coloration, hasName, name);
    EXPECT_TRUE(hasName);
    EXPECT_EQ(name, "wide INKS");
    EXPECT_EQ(GetColorationInkScheme(coloration), nullptr); // no folder
    EXPECT_FALSE(GetColorationInkTable(coloration, table));

    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme();
    scheme->SetCString("Name", "Wide Inks");
    auto* ink = new NInkColor();
    ink->SetCString("ID", "1");
    scheme->AddInk(ink);
    folder.Add(scheme);
    // The global pointer now refers to a local object. The checks that follow use EXPECT, which
    // doesn't return early, so the reset at the end is reached even when one fails.
    NInkSchemeFolder::SetGlobal(&folder);
    EXPECT_EQ(GetColorationInkScheme(coloration), scheme);
    EXPECT_TRUE(GetColorationInkTable(coloration, table));
    EXPECT_EQ(table.count, 1);
    coloration.GetInkSetting().SetCString("Name", "");
    EXPECT_EQ(GetColorationInkScheme(coloration), nullptr);
    coloration.GetInkSetting().SetCString("Name", "Narrow Inks");
    EXPECT_EQ(GetColorationInkScheme(coloration), nullptr);
    // Must run before the folder goes out of scope, or later tests would look up schemes through a
    // dangling pointer.
    NInkSchemeFolder::SetGlobal(nullptr);
}

// Only "rgb" and "cmyk" in any case set a mode here, 0 and 2. For "LAB" or no entry the mode keeps
// the caller's value, so callers must initialise it. The profile name is emptied in each row.
TEST_F(ColorationHelpersTest, InkSchemeInputModeIgnoresCase)
{
    const struct
    {
        const char* input;
        int16_t mode;
    } rows[] = {{"rgb", 0}, {"Cmyk", 2}, {"LAB", 9}, {nullptr, 9}};
    for (const auto& row : rows) {
        NInkScheme scheme;
        if (row.input)
            scheme.GetChromuxCfgPtr()->SetCString("InputColorspace", row.input);
        int16_t mode = 9;
        std::string profile = "x";
        GetInkSchemeInputModeAndProfile(scheme, mode, profile, 0);
        EXPECT_EQ(mode, row.mode) << (row.input ? row.input : "none");
        EXPECT_EQ(profile, "");
    }
}

TEST_F(ColorationHelpersTest, DroppingProfilesTheListsDoNotKnow)
{
    NColoration known(kSpaceRGB, NString(), 0, nullptr);
    auto* item = new NColorationItem(0, &known);
    known.AddItem(item, false);
    SetColorationItemColorBytes(*item, Bytes({1, 2, 3, 0}).data(), 0, "Generic sRGB Profile", false, false);
    // True means that nothing had to be dropped, and the gradient keeps its resolved profile.
    EXPECT_TRUE(DropMissingColorationProfiles(known));
    EXPECT_FALSE(item->GetGradient().GetPromisedProfile().IsUnresolved());
    int16_t mode = -1;
    std::string name;
    GetColorationProfileMode(known, mode, name);
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(name.empty());

    // A coloration can name a profile in three places: its own record, its proofing record and an
    // item's gradient. Each pass puts an unknown name in just one of them, so a place that the
    // helper skips fails on its own.
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
        auto* missingItem = new NColorationItem(0, &coloration);
        coloration.AddItem(missingItem, false);
        if (part == 0)
            coloration.GetProfile().Load(NString("No Such Profile"), NPath());
        else if (part == 1)
            coloration.GetProofing().Load(NString("No Such Proof"), NPath());
        else
            missingItem->GetGradient().GetPromisedProfile().SetNameAndPath(NString("No Such Ramp"), NPath());
        // False reports that something was dropped. The second call below returns true because the
        // first has already removed the unknown name, so repeating the cleanup does no more.
        EXPECT_FALSE(DropMissingColorationProfiles(coloration));
        NString left;
        coloration.GetProfile().GetProfileName(left);
        EXPECT_NE(left.GetStdString(), "No Such Profile");
        coloration.GetProofing().GetProfileName(left);
        EXPECT_NE(left.GetStdString(), "No Such Proof");
        EXPECT_EQ(GradientProfileName(missingItem->GetGradient()), "");
        EXPECT_TRUE(DropMissingColorationProfiles(coloration));
    }
}

namespace {

// A coloration set whose profile list carries the given profiles' bytes.
std::unique_ptr<NColorations> SetWithProfiles(const std::vector<std::vector<unsigned char>>& profiles)
{
    // The set is built by loading XML text, so the profiles reach it the same way as from a saved
    // set. The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
    std::string text = "<Rodovarerov><Profiles>";
    for (const auto& bytes : profiles) {
        jovCMMProfile handle =
            jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_NE(handle, nullptr);
        NProfile record(handle, 0, nullptr);
        std::string element = record.CreateXML(0x08).ToString(0);
        // An XML declaration is allowed only at the very start of a document, so it is cut from
        // each element before the element is placed inside the list.
        if (element.rfind("<?xml", 0) == 0)
            element.erase(0, element.find("?>") + 2);
        text += element;
        jovCMM_CloseProfile(&handle);
    }
    text += "</Profiles></Rodovarerov>";
    auto set = std::make_unique<NColorations>();
    EXPECT_EQ(set->LoadBuffer(text.data(), static_cast<uint32_t>(text.size()), NColorations::kLoadAll,
                              nullptr, nullptr, 0),
              0);
    // A profile lost on loading would make the install tests check nothing, so the count is
    // compared here.
    EXPECT_EQ(set->GetListedProfiles().size(), profiles.size());
    return set;
}

// Computes the checksum from the same bytes the set carries, which lets a test look a profile up
// without relying on its name. The handle is closed before returning.
uint32_t ChecksumOf(const std::vector<unsigned char>& bytes)
{
    jovCMMProfile handle = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t sum = jovCMM_ChecksumProfile(handle);
    jovCMM_CloseProfile(&handle);
    return sum;
}

// The entry is required by the call but dropped; only whether the checksum is found matters.
bool Listed(uint32_t checksum)
{
    TProfileEntry entry;
    return FindProfileInfoByChecksum(checksum, entry, false, kProfileListAll);
}

// Reads in binary so that profile bytes compare exactly. A file that can't be opened gives an
// empty string, which then fails the comparison with the expected content.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Unsets the variables the profile folders come from while it lives.
class NoProfileFolder
{
public:
    // Each value is copied into a string before the variable is unset, since the pointer from
    // getenv may not survive the change. An empty optional records that a variable wasn't set,
    // which differs from one set to an empty text. The environment belongs to the whole process,
    // so other code running meanwhile sees the change.
    NoProfileFolder()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Restores by position, as m_saved was filled in the order of kNames. Variables that were not
    // set before stay unset.
    ~NoProfileFolder()
    {
        for (size_t i = 0; i < m_saved.size(); ++i)
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"TVRK_ICC_PATH", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> m_saved;
};

} // namespace

TEST_F(ColorationHelpersTest, InstallingWithoutAFolderStillListsTheProfiles)
{
    const auto bytes = cmmtest::ProfileBytes("srgb", "Colrec Unfoldered");
    auto set = SetWithProfiles({bytes});
    const uint32_t sum = ChecksumOf(bytes);
    // A profile already known would be skipped by the install, and the test would then show
    // nothing.
    ASSERT_FALSE(Listed(sum));
    int status = 0;
    {
        // The guard covers only this block, so the checks after it run with the normal folders
        // again. Its destructor also runs if the ASSERT below returns early.
        NoProfileFolder unset;
        char buffer[256];
        // The folder query is made under the same conditions to learn its error code, which the
        // install must pass on unchanged. It has to be non-zero, or a reported failure would look
        // like success.
        const int expected = jovCMM_GetSystemProfilesFolder(buffer, sizeof buffer, kJovCMMFolderInstall, 0);
        ASSERT_NE(expected, 0);
        status = InstallColorationsProfiles(*set, true);
        EXPECT_EQ(status, expected);
    }
    EXPECT_TRUE(Listed(sum));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(cmmtest::IccFolder()) / "Colrec Unfoldered.icc"));
    // Known now: a second pass skips it.
    EXPECT_EQ(InstallColorationsProfiles(*set, true), 0);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(cmmtest::IccFolder()) / "Colrec Unfoldered.icc"));
}

// The second argument decides whether files are written. With false the profile is listed and the
// file already on disk stays as it was; with true that file is renamed and the profile is written
// under its name.
TEST_F(ColorationHelpersTest, InstallingMovesAnExistingFileAsideAndWritesTheProfile)
{
    const std::filesystem::path folder(cmmtest::IccFolder());
    std::filesystem::create_directories(folder);
    const auto bytes = cmmtest::ProfileBytes("srgb", "Colrec Installed");
    const uint32_t sum = ChecksumOf(bytes);
    cmmtest::WriteFile((folder / "Colrec Installed.icc").string(), {'o', 'l', 'd'});
    auto set = SetWithProfiles({bytes});
    EXPECT_EQ(InstallColorationsProfiles(*set, false), 0); // listed only
    EXPECT_TRUE(Listed(sum));
    EXPECT_EQ(ReadAll(folder / "Colrec Installed.icc"), "old");

    // A second profile is needed because the first is now listed, and the install skips profiles
    // it knows.
    const auto second = cmmtest::ProfileBytes("srgb", "Colrec Installed 2");
    cmmtest::WriteFile((folder / "Colrec Installed 2.icc").string(), {'o', 'l', 'd'});
    auto set2 = SetWithProfiles({second});
    EXPECT_EQ(InstallColorationsProfiles(*set2, true), 0);
    // The number in the new name is the checksum of the profile being installed, not of the old
    // file that is moved aside.
    const std::string aside = "Colrec Installed 2 (" + std::to_string(ChecksumOf(second)) + ").icc";
    EXPECT_EQ(ReadAll(folder / aside), "old");
    EXPECT_EQ(ReadAll(folder / "Colrec Installed 2.icc"), std::string(second.begin(), second.end()));
}

TEST_F(ColorationHelpersTest, ProfileNamesThatLeaveTheFolderAreNeverWritten)
{
    const std::filesystem::path folder(cmmtest::IccFolder());
    // The subfolder exists so that a write to "sub/Colrec Down.icc" could succeed. The missing
    // file then shows a refusal and not just a missing folder.
    std::filesystem::create_directories(folder / "sub");
    const auto up = cmmtest::ProfileBytes("srgb", "../Colrec Up");
    const auto down = cmmtest::ProfileBytes("srgb", "sub/Colrec Down");
    const auto fine = cmmtest::ProfileBytes("srgb", "Colrec Fine");
    // The good profile comes last on purpose: it is written only if the install goes on after the
    // two refused names.
    auto set = SetWithProfiles({up, down, fine});
    // Counts the entries directly in the parent folder, which also catches a file that escaped
    // under some other name than the one checked below.
    const auto before = std::distance(std::filesystem::directory_iterator(folder.parent_path()),
                                      std::filesystem::directory_iterator());
    // The first failure is reported; the profile after the refused ones is still written.
    EXPECT_EQ(InstallColorationsProfiles(*set, true), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "Colrec Up.icc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "sub" / "Colrec Down.icc"));
    // The refused names must not be shortened to their last part and written into the folder
    // either.
    EXPECT_FALSE(std::filesystem::exists(folder / "Colrec Down.icc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Colrec Up.icc"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Colrec Fine.icc"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.parent_path()),
                            std::filesystem::directory_iterator()),
              before);
    // Refusal concerns only the file: both profiles are still listed and can be found by checksum.
    EXPECT_TRUE(Listed(ChecksumOf(up)));
    EXPECT_TRUE(Listed(ChecksumOf(down)));
}
