// Colours and gradients in library records: profiles by library space, CMYK inversion,
// depths, and one colour stored into "Color" and "Gradient".
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "framework/cms/CStProfileList.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using ColorsTest = colorlibtest::LibraryTest;

// Reads a field's stored bytes past the colour reader, so a test sees what the record holds and
// not the decoded values. The buffer has at least 16 bytes even when the caller wants 4; the
// resize then drops the rest, so a comparison with an exact vector sees only the first size bytes.
std::vector<uint8_t> Raw(const VDBTableRef& table, uint16_t index, size_t size)
{
    std::vector<uint8_t> bytes(std::max<size_t>(size, 16));
    EXPECT_EQ(VDBReadField(table, index, bytes.data(), 0), 1);
    bytes.resize(size);
    return bytes;
}

TEST_F(ColorsTest, CmykIsStoredInvertedAndReadBackAsInk)
{
    const uint16_t cmyk = VDBCreateField(m_table, "Color", 102, 0, 0);
    ASSERT_TRUE(VDBSetProfileName(m_db, "")) << "an empty profile name: no conversion";
    // The field is written between the blank and AddRecord, because AddRecord stores the values
    // set up to then.
    m_table->SetBlank(2);
    const uint8_t stored[4] = {204, 153, 102, 51};
    ASSERT_EQ(VDBWriteField(m_table, cmyk, 1, stored, 0), 1);
    m_table->AddRecord();

    NColor colour;
    ASSERT_TRUE(VDBReadColor(m_table, cmyk, colour));
    EXPECT_EQ(colour.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(colour.GetProfileHandle(false), nullptr);
    EXPECT_EQ(colour.GetPrecision(), 8);
    // The field holds the complement of the ink, so the first byte, 204, reads as 1 - 204 / 255 =
    // 0.2 and the last, 51, as 0.8.
    const double expected[4] = {0.2, 0.4, 0.6, 0.8};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(colour.GetValue(i), expected[i], 1e-9) << i;

    // Writing has to invert again: ink of 0.2 goes back to byte 204. The raw read shows the bytes
    // themselves, which an error made alike in reading and writing would otherwise hide.
    ASSERT_TRUE(VDBWriteColor(m_table, cmyk, 2, colour));
    EXPECT_EQ(Raw(m_table, cmyk, 4), std::vector<uint8_t>(stored, stored + 4));
}

TEST_F(ColorsTest, LabLibrariesReadWithTheLabProfileAtEveryDepth)
{
    const uint16_t lab16 = VDBCreateField(m_table, "Color", 117, 0, 0);
    // An RGB profile name is set on a Lab library on purpose. The colour must still come back in
    // Lab with a Lab profile, so the field's space outranks the name.
    ASSERT_TRUE(VDBSetProfileName(m_db, "sRGB IEC61966-2.1"));
    VDBSetRecordDefaults(m_table);
    m_table->AddRecord();
    NColor colour;
    ASSERT_TRUE(VDBReadColor(m_table, lab16, colour));
    EXPECT_EQ(colour.GetSpace(), kSpaceLab);
    ASSERT_NE(colour.GetProfileHandle(false), nullptr);
    EXPECT_EQ(SpaceOfProfile(colour.GetProfileHandle(false)), kSpaceLab);
    EXPECT_EQ(colour.GetPrecision(), 16);
    EXPECT_NEAR(colour.GetValue(0), 100.0, 0.01) << "the white of Lab";
    EXPECT_EQ(VDBTableSpaceIndex(m_table), 3);
    EXPECT_EQ(VDBLibraryBitDepth(m_table), 16);
}

TEST_F(ColorsTest, AChangedProfileNameTakesEffectAtTheNextRead)
{
    CStProfileList lists(false);
    const uint16_t rgb = VDBCreateField(m_table, "Color", 100, 0, 0);
    VDBSetRecordDefaults(m_table);
    m_table->AddRecord();
    ASSERT_TRUE(VDBSetProfileName(m_db, ""));
    // The record stays the same through the three reads and only the name changes, so a different
    // profile can come only from looking the name up again. Each read fills a fresh NColor, so
    // that no handle from an earlier read can pass for a new one.
    NColor colour;
    ASSERT_TRUE(VDBReadColor(m_table, rgb, colour));
    EXPECT_EQ(colour.GetProfileHandle(false), nullptr);
    ASSERT_TRUE(VDBSetProfileName(m_db, "sRGB IEC61966-2.1"));
    NColor profiled;
    ASSERT_TRUE(VDBReadColor(m_table, rgb, profiled));
    EXPECT_NE(profiled.GetProfileHandle(false), nullptr);
    EXPECT_EQ(profiled.GetSpace(), kSpaceRGB);
    // The read still succeeds with a name that cannot be found; only the profile handle is null.
    // Callers therefore can't take a true result as a sign that a profile is attached.
    ASSERT_TRUE(VDBSetProfileName(m_db, "No Such Profile"));
    NColor unknown;
    ASSERT_TRUE(VDBReadColor(m_table, rgb, unknown));
    EXPECT_EQ(unknown.GetProfileHandle(false), nullptr) << "an unknown name: no profile";
    // A Gray library without a profile name has no library profile.
    m_table->DropField(m_table->get_Field(rgb));
    VDBCreateField(m_table, "Color", 104, 0, 0);
    ASSERT_TRUE(VDBSetProfileName(m_db, ""));
    EXPECT_EQ(VDBLoadLibraryProfile(m_db), nullptr);
}

TEST_F(ColorsTest, GradientsRoundTripThroughTheirTables)
{
    // Each pass creates its own "Gradient" field and drops it at the end, so that the next depth
    // starts without one.
    for (const int depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        const uint16_t field = VDBCreateField(m_table, "Gradient", GradientTypeCode(0, depth), 0, 0);
        const uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
        NGradient ramp(256, kSpaceRGB, false, nullptr);
        ramp.SetColorAt(0, NColor(kSpaceRGB, 3, red), 0);
        ramp.SetColorAt(255, NColor(kSpaceRGB, 3, green), 0);
        m_table->SetBlank(2);
        ASSERT_TRUE(VDBWriteGradient(m_table, field, 1, ramp));
        m_table->AddRecord();
        NGradient read(256, kSpaceRGB, false, nullptr);
        ASSERT_TRUE(VDBReadGradient(m_table, field, read));
        // The ramp was built from 8-bit colours, so the depth reported here follows from the
        // field's type code and not from the source.
        EXPECT_EQ(read.GetBits(), depth);
        ASSERT_EQ(read.GetStops().size(), 2u);
        uint8_t bytes[3];
        // GetBytes gives 8-bit values whatever the depth of the ramp, so one expected green serves
        // for 8, 16 and 32 bits.
        read.GetColorAt(255).GetBytes(3, bytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), std::vector<uint8_t>(green, green + 3));
        m_table->DropField(m_table->get_Field(field));
    }
}

TEST_F(ColorsTest, OneColourIntoColorAndGradient)
{
    // Without a "Gradient" field, only "Color" is stored, and its result answers.
    const uint16_t color = VDBCreateField(m_table, "Color", 100, 0, 0);
    // Four bytes for a three-component colour: the raw comparison with the 8-bit field below
    // covers the fourth byte, 0, as well.
    const uint8_t orange[4] = {255, 128, 0, 0};
    m_table->SetBlank(2);
    ASSERT_TRUE(VDBStoreColorAndGradient(m_table, 1, orange, 0, nullptr));
    m_table->AddRecord();
    EXPECT_EQ(Raw(m_table, color, 4), std::vector<uint8_t>(orange, orange + 4));

    // A "Color" field of 16 bits gets the colour at its own depth; "Gradient" a flat ramp.
    m_table->DropField(m_table->get_Field(color));
    // The 8-bit field is dropped first, so that "Color" now names only the 16-bit one.
    const uint16_t color16 = VDBCreateField(m_table, "Color", 114, 0, 0);
    const uint16_t gradient = VDBCreateField(m_table, "Gradient", 107, 0, 0);
    m_table->SetBlank(2);
    ASSERT_TRUE(VDBStoreColorAndGradient(m_table, 1, orange, 0, nullptr));
    m_table->AddRecord();
    const auto words = Raw(m_table, color16, 8);
    uint16_t first;
    std::memcpy(&first, words.data(), 2);
    // Widening multiplies by 257, so 255 becomes 65535 exactly. The second component, 128, should
    // land near 128 * 257 = 32896, with about half an 8-bit step allowed either way.
    EXPECT_EQ(first, 65535);
    std::memcpy(&first, words.data() + 2, 2);
    EXPECT_NEAR(first, 128 * 257, 128);
    const auto table = Raw(m_table, gradient, 1504);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3),
              std::vector<uint8_t>(orange, orange + 3));
    // Entries take four bytes each, so level 255 starts at byte 255 * 4 = 1020. Orange at both
    // ends is what makes the ramp flat.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 1020, table.begin() + 1023),
              std::vector<uint8_t>(orange, orange + 3));

    m_table->DropField(m_table->get_Field(gradient));
    m_table->DropField(m_table->get_Field(color16));
    EXPECT_FALSE(VDBStoreColorAndGradient(m_table, 1, orange, 0, nullptr)) << "neither field";
}

TEST_F(ColorsTest, ProfileNameAndRipSettingsOfTheColourManagementObject)
{
    char name[8];
    // Without a colour management object the call still writes an empty string into the buffer,
    // which was not initialised.
    VDBGetLibraryProfileName(m_table, name, sizeof name);
    EXPECT_STREQ(name, "");
    CVDBColorManagementInfo info(nullptr, nullptr, 0);
    VDBSetForeignPluginObject(m_db, &info);
    info.GetProfileInfo()->SetName("Coated FOGRA39");
    // The name has 14 characters and needs 15 bytes with its terminator, but the buffer has 8. The
    // result is an empty string and not a shortened name, which could be taken for another
    // profile.
    VDBGetLibraryProfileName(m_table, name, sizeof name);
    EXPECT_STREQ(name, "") << "too long for the buffer";
    char wide[64];
    VDBGetLibraryProfileName(m_table, wide, sizeof wide);
    EXPECT_STREQ(wide, "Coated FOGRA39");
    // With neither a settings name nor the enable flag set, the call returns false. The test then
    // sets both before it expects the name.
    EXPECT_FALSE(VDBGetLibraryRipSettingsName(m_table, wide, sizeof wide));
    info.SetRipSettingsName("Six");
    info.SetRipSettingsEnable(1);
    ASSERT_TRUE(VDBGetLibraryRipSettingsName(m_table, wide, sizeof wide));
    EXPECT_STREQ(wide, "Six");
}

} // namespace
