// What the colour records rely on from the colour-management library, as a table:
// if the library changes under them, this fails before the records do.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/color/ColorSpaces.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "platform/cmm/jovCMM.h"

using colortest::CMMBalanced;

namespace {

// Pins down the library answers that the colour records build on: the information items of
// built-in profiles, the number encodings of Lab colours, and how profiles compare and checksum.
// The first two tests run tables of expected values through the library, the third sets several
// handles against each other. A test that runs to its end has closed every handle it loaded or
// retained, a retained one once more than its source.
class CMMContract : public CMMBalanced
{
};

} // namespace

TEST_F(CMMContract, BuiltInProfilesAnswerTheItemsTheRecordsRead)
{
    struct Row
    {
        const char* alias;
        int32_t profileClass;
        int32_t space;
        // Null where the exact text is not fixed; the test then asks just for a text that is not
        // empty.
        const char* description;
    };
    const Row rows[] = {{"@sRGB", 0, kSpaceRGB, "sRGB IEC61966-2.1"},
                        {"@CIELAB", 2, kSpaceLab, "Generic Lab Profile"},
                        {"@GRAY", 1, kSpaceGray, "Generic Gray Profile"},
                        {"@EuroscaleCoated", 4, kSpaceCMYK, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.alias);
        jovCMMProfile p = jovCMM_LoadProfileFromName(r.alias, 0);
        ASSERT_NE(p, nullptr);
        // No row expects -1, so a call that reports success without writing a class fails.
        int32_t profileClass = -1;
        ASSERT_EQ(jovCMM_GetProfileInformation(p, 1, &profileClass, 4), 0);
        EXPECT_EQ(profileClass, r.profileClass);
        // Ties the library's class number to the records' own mapping: class 4, for example, must
        // come out as kSpaceCMYK.
        EXPECT_EQ(SpaceFromProfileClass(profileClass), r.space);
        char text[512] = {};
        ASSERT_EQ(jovCMM_GetProfileInformation(p, 8, text, sizeof text), 0);
        if (r.description != nullptr) {
            EXPECT_STREQ(text, r.description);
        }
        EXPECT_GT(std::strlen(text), 0u);
        ASSERT_EQ(jovCMM_GetProfileInformation(p, 10, text, sizeof text), 0);
        EXPECT_STREQ(text, r.alias);
        jovCMM_CloseProfile(&p);
        // Closing takes the handle's address and clears it.
        EXPECT_EQ(p, nullptr);
    }
    // Item 6 of the XYZ working profile: three floats, Y = 100.
    jovCMMProfile xyz = jovCMM_GetWorkingProfile(11);
    float white[3] = {};
    ASSERT_EQ(jovCMM_GetProfileInformation(xyz, 6, white, sizeof white), 0);
    EXPECT_NEAR(white[1], 100.0f, 0.01f);
    EXPECT_GT(white[0], 90.0f);
    jovCMM_CloseProfile(&xyz);
}

// Formats 25, 26 and 27 are used here as floats, bytes and words. L is scaled to the full range,
// so 50 gives 127.5 and rounds to 128. a and b are shifted by 128, so 10 gives 138 as a byte and
// 138 * 257 = 35466 as a word.
TEST_F(CMMContract, LabEncodings)
{
    struct Row
    {
        float lab[3];
        uint8_t bytes[3];
        uint16_t words[3];
    };
    const Row rows[] = {{{0, 0, 0}, {0, 128, 128}, {0, 32896, 32896}},
                        {{100, -128, 127}, {255, 0, 255}, {65535, 0, 65535}},
                        {{50, 10, -10}, {128, 138, 118}, {32768, 35466, 30326}}};
    for (const Row& r : rows) {
        uint8_t bytes[3] = {};
        uint16_t words[3] = {};
        ASSERT_EQ(jovCMM_ConvertLab2Lab(r.lab, 25, bytes, 26, 1), 0);
        ASSERT_EQ(jovCMM_ConvertLab2Lab(r.lab, 25, words, 27, 1), 0);
        float fromWords[3] = {};
        ASSERT_EQ(jovCMM_ConvertLab2Lab(r.words, 27, fromWords, 25, 1), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bytes[i], r.bytes[i]) << i;
            EXPECT_EQ(words[i], r.words[i]) << i;
            // Rounding to words loses a little: L = 50 is stored as 32768 and returns as about
            // 50.0008, within the tolerance.
            EXPECT_NEAR(fromWords[i], r.lab[i], 0.002f) << i;
        }
    }
    // 32896 is a* = b* = 0.
    const uint16_t zero[3] = {65535, 32896, 32896};
    float lab[3] = {};
    jovCMM_ConvertLab2Lab(zero, 27, lab, 25, 1);
    // Exact, unlike the round trips above: 32896 / 257 - 128 is 0, so a neutral colour must not
    // pick up a tint.
    EXPECT_EQ(lab[1], 0.0f);
    EXPECT_EQ(lab[2], 0.0f);
}

TEST_F(CMMContract, TwoLoadsOfOneProfileCompareAndChecksumEqual)
{
    jovCMMProfile a = jovCMM_LoadProfileFromName("@sRGB", 0);
    // The file loader is given the alias too, so both ways of loading must lead to the same
    // profile.
    jovCMMProfile b = jovCMM_LoadProfileFromFile("@sRGB");
    jovCMMProfile c = jovCMM_LoadProfileFromName("@GRAY", 0);
    EXPECT_EQ(jovCMM_CompareProfiles(a, b), 0);
    EXPECT_NE(jovCMM_CompareProfiles(a, c), 0);
    EXPECT_NE(jovCMM_CompareProfiles(a, nullptr), 0);
    EXPECT_EQ(jovCMM_ChecksumProfile(a), jovCMM_ChecksumProfile(b));
    EXPECT_NE(jovCMM_ChecksumProfile(a), jovCMM_ChecksumProfile(c));
    // Without this, a checksum of 0 for both loads would pass the equality test above.
    EXPECT_NE(jovCMM_ChecksumProfile(a), 0u);
    // Retaining returns the same handle but adds a reference, so r and a each need their own
    // close.
    jovCMMProfile r = jovCMM_RetainProfile(a);
    EXPECT_EQ(r, a);
    jovCMM_CloseProfile(&r);
    jovCMM_CloseProfile(&a);
    jovCMM_CloseProfile(&b);
    jovCMM_CloseProfile(&c);
}
