// The trapping run's fixed values and the working profiles it sets, without a host.
#include "platform/cmm/jovCMM.h"
#include "plugins/saltrix/SaltrixRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks values a trapping run depends on: the row layout text, the code for each image mode and
// the working profiles left set by SetWorkingProfiles. Profiles are compared by checksum, and
// Checksum closes the handle it is given, so Working and Named can pass on a freshly obtained one
// and keep nothing.
uint32_t Checksum(jovCMMProfile profile)
{
    const uint32_t sum = jovCMM_ChecksumProfile(profile);
    jovCMM_CloseProfile(&profile);
    return sum;
}

uint32_t Working(int space)
{
    return Checksum(jovCMM_GetWorkingProfile(space));
}

uint32_t Named(const char* name)
{
    return Checksum(jovCMM_LoadProfileFromName(name, 0));
}

} // namespace

TEST(SaltrixRunValues, RowLayoutIsTheTemplateWithItsTerminatingZero)
{
    const std::string& text = SaltrixRun::RowLayoutTemplate();
    // The size counts the terminating zero, so the text itself has 249 characters.
    ASSERT_EQ(text.size(), 250u);
    EXPECT_EQ(text.back(), '\0');
    // Finding the text at position 0, with the search limited to 0, is a test for a prefix.
    EXPECT_EQ(text.rfind("<TITLE\tSTRING=\"ZodoVurizodo.lyt\"><BODY\tWIDTH= \"230\"", 0), 0u);
    EXPECT_NE(text.find("NAME=\"ChannelName\"\t\tTOP=\"9\"\t\tLEFT=\"30\"\t\tWIDTH= \"175\""),
              std::string::npos);
    // The zero is appended as a character because a string built from a literal ends before it.
    EXPECT_EQ(text.substr(text.size() - 4), std::string("\t>>") + '\0');
}

TEST(SaltrixRunValues, ModeCodes)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {FourCC("Btmp"), 0},  {FourCC("Grys"), 1},  {FourCC("Gryc"), 1},  {FourCC("Indl"), 2},
        {FourCC("RGBC"), 3},  {FourCC("ECMY"), 4},  {FourCC("HSLC"), 5},  {FourCC("HSBl"), 6},
        {FourCC("Mlth"), 7},  {FourCC("LbCl"), 9},  {FourCC("RGBF"), -1}, {FourCC("GryX"), -1},
        {FourCC("LbCF"), -1}, {FourCC("CMSF"), -1}, {FourCC("Dtn "), 0},  {FourCC("RGBM"), 0},
    };
    for (const auto& [mode, code] : cases)
        EXPECT_EQ(SaltrixRun::ModeCode(int32_t(mode)), code) << std::hex << mode;
}

// Names the library does not know, or none, give the fallbacks; a known name is taken.
TEST(SaltrixRunValues, WorkingProfilesFallBackWhenTheNamesAreUnknown)
{
    const uint32_t srgb = Named("@sRGB"), euroscale = Named("@EuroscaleCoated"), lab = Named("@CIELAB");
    // Without these two checks, equal checksums below could both be 0 and prove nothing.
    ASSERT_NE(srgb, 0u);
    ASSERT_NE(euroscale, 0u);
    const struct
    {
        const char* rgb;
        const char* cmyk;
    } unknown[] = {{"No Such RGB Profile", "No Such CMYK Profile"}, {"", ""}};
    for (const auto& c : unknown) {
        // Something else first, so that a working profile left alone would show.
        jovCMMProfile other = jovCMM_LoadProfileFromName("@ProPhotoRGB", 0);
        if (other) {
            // Only space 0 is changed beforehand, so the check of the RGB profile is the one that
            // would show a call without effect.
            jovCMM_SetWorkingProfile(0, other);
            jovCMM_CloseProfile(&other);
        }
        SaltrixRun::SetWorkingProfiles(c.rgb, c.cmyk);
        EXPECT_EQ(Working(0), srgb) << c.rgb;
        EXPECT_EQ(Working(4), euroscale) << c.cmyk;
        // No name is passed for this space; CIELAB is expected whatever the other two are.
        EXPECT_EQ(Working(2), lab);
    }
    SaltrixRun::SetWorkingProfiles("@sRGB", "@EuroscaleCoated");
    EXPECT_EQ(Working(0), srgb);
}
