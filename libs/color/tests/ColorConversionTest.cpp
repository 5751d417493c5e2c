// Conversions of colours: the profile and direct paths, chains of profiles, the
// transform slot, and the result codes.
#include <gtest/gtest.h>

#include "libs/color/NColor.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;

namespace {

// Each test builds colours from plain doubles or from an open profile, runs one of the Convert
// methods, and then checks the status, the space code, the values and the profile left on the
// colour. Expected values come from a second route to the same result, such as a direct conversion
// beside a chain, or a transform made by hand. Profiles the tests open by alias are closed at
// scope end through Owned, while a transform slot belongs to the test that declares it and is
// closed there once. The fixture itself adds nothing to CMMBalanced.
class ColorConversion : public CMMBalanced
{
};

// Ties an opened profile to a scope, so that a failing ASSERT, which returns from the test at
// once, still closes the handle.
struct Owned
{
    ProfileHandle h;
    explicit Owned(const char* alias) : h(jovCMM_LoadProfileFromFile(alias)) {}
    ~Owned() { jovCMM_CloseProfile(&h); }
};

} // namespace

TEST_F(ColorConversion, SameSpaceChangesNothing)
{
    const double v[3] = {0.2, 0.4, 0.6};
    NColor color(kSpaceRGB, 3, v);
    EXPECT_EQ(color.ConvertToSpace(kSpaceRGB), 0);
    // Compared exactly on purpose: a trip through 32-bit floats would turn 0.4 into about
    // 0.400000006 and fail here.
    EXPECT_EQ(color.GetValue(1), 0.4);
    EXPECT_EQ(color.GetProfileHandle(false), nullptr);
}

TEST_F(ColorConversion, ProfilePathKeepsWorkingProfileDirectPathDropsIt)
{
    const double red[3] = {1, 0, 0};
    NColor color(kSpaceRGB, 3, red);
    ASSERT_EQ(color.ConvertToSpace(kSpaceLab), 0);
    EXPECT_EQ(color.GetSpace(), kSpaceLab);
    EXPECT_EQ(color.GetCount(), 3u);
    EXPECT_EQ(color.GetPrecision(), 32);
    Owned lab("@CIELAB");
    // The two handles come from separate opens, so they are matched by comparing the profiles and
    // not the handle values; 0 means equal.
    EXPECT_EQ(jovCMM_CompareProfiles(color.GetProfileHandle(false), lab.h), 0);
    EXPECT_NEAR(color.GetValue(0), 54.3, 1.0); // sRGB red, perceptual or relative
    EXPECT_GT(color.GetValue(1), 60.0);

    const double grey[1] = {0.5};
    NColor g(kSpaceGray, 1, grey);
    ASSERT_EQ(g.ConvertToSpace(kSpaceRGB), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceRGB);
    EXPECT_EQ(g.GetProfileHandle(false), nullptr);
    EXPECT_NEAR(g.GetValue(0), 0.5, 1e-6);
    EXPECT_NEAR(g.GetValue(2), 0.5, 1e-6);

    // A colour with a profile loses it on the direct path.
    Owned srgb("@sRGB");
    NColor p(srgb.h, 3, red);
    ASSERT_EQ(p.ConvertToSpace(kSpaceHSB), 0);
    EXPECT_EQ(p.GetProfileHandle(false), nullptr);
    EXPECT_EQ(p.GetSpace(), kSpaceHSB);
    // Saturation of pure red: (max - min) / max = (1 - 0) / 1 = 1.
    EXPECT_NEAR(p.GetValue(1), 1.0, 1e-6);
    // No format for a space without one: -1 and nothing changes.
    NColor none(kSpaceMultichannel, 3, red);
    EXPECT_EQ(none.ConvertToSpace(kSpaceRGB), -1);
    EXPECT_EQ(none.GetSpace(), kSpaceMultichannel);
}

TEST_F(ColorConversion, ChainDropsRepeatsAndTheSource)
{
    Owned srgb("@sRGB");
    // Opened separately from srgb, so the chain names the colour's own profile without being given
    // the same variable.
    Owned srgb2("@sRGB");
    Owned cmyk("@EuroscaleCoated");
    const double v[3] = {0.25, 0.5, 0.75};
    // Only the colour's own profile: values unchanged.
    NColor same(srgb.h, 3, v);
    // One intent for each entry of the longest chain below; the shorter chains pass the same array
    // with a smaller count.
    const int intents[3] = {0, 0, 0};
    ProfileHandle one[1] = {srgb2.h};
    ASSERT_EQ(same.ConvertThroughProfiles(one, intents, 1, 0, 0), 0);
    EXPECT_EQ(same.GetValue(0), 0.25);
    EXPECT_EQ(same.GetSpace(), kSpaceRGB);

    // sRGB, CMYK, CMYK converts as sRGB -> CMYK.
    NColor chained(srgb.h, 3, v);
    ProfileHandle chain[3] = {srgb2.h, cmyk.h, cmyk.h};
    ASSERT_EQ(chained.ConvertThroughProfiles(chain, intents, 3, 0, 0), 0);
    NColor direct(srgb.h, 3, v);
    ProfileHandle single[1] = {cmyk.h};
    ASSERT_EQ(direct.ConvertThroughProfiles(single, intents, 1, 0, 0), 0);
    EXPECT_EQ(chained.GetSpace(), kSpaceCMYK);
    EXPECT_EQ(chained.GetCount(), 4u);
    // Exact equality is wanted: both colours start from the same values, and a leftover sRGB to
    // sRGB or CMYK to CMYK step could shift the result slightly.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(chained.GetValue(i), direct.GetValue(i)) << i;
    EXPECT_EQ(jovCMM_CompareProfiles(chained.GetProfileHandle(false), cmyk.h), 0);
}

TEST_F(ColorConversion, SlotIsFilledOnceThenUsedAndNeverClosed)
{
    TransformHandle slot = nullptr;
    const double a[3] = {1, 0, 0};
    const double b[3] = {0, 0, 1};
    NColor first(kSpaceRGB, 3, a);
    NColor second(kSpaceRGB, 3, b);
    // A null slot asks for a transform to be made and handed back; the second call finds the slot
    // filled and must leave it as it is.
    ASSERT_EQ(first.ConvertToSpace(kSpaceLab, &slot), 0);
    ASSERT_NE(slot, nullptr);
    // Kept for comparison only. The transform is still closed once, through slot.
    TransformHandle held = slot;
    ASSERT_EQ(second.ConvertToSpace(kSpaceLab, &slot), 0);
    EXPECT_EQ(slot, held);
    // The same blue converted without a slot. Equal values show that the reused transform worked
    // on the second colour's own input and did not repeat the red result.
    NColor check(kSpaceRGB, 3, b);
    ASSERT_EQ(check.ConvertToSpace(kSpaceLab), 0);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(second.GetValue(i), check.GetValue(i)) << i;
    jovCMM_CloseTransform(&slot, nullptr); // the caller closes it once; the handle check proves it
}

TEST_F(ColorConversion, ResultCodes)
{
    const double v[3] = {0.5, 0.5, 0.5};
    // A target that does not open.
    NColor c(kSpaceRGB, 3, v);
    EXPECT_EQ(c.ConvertToProfileFile(NString("/no/such.icc"), -1, 0, 0), -1);
    EXPECT_EQ(c.ConvertToProfileName(NString("No Such Profile"), 2, 0, 0), -1);
    // Checked after both failures, so neither the file route nor the name route may touch the
    // colour before its target is open.
    EXPECT_EQ(c.GetSpace(), kSpaceRGB);
    // A format that does not match the transform: the library's code, values kept.
    Owned srgb("@sRGB");
    Owned cmyk("@EuroscaleCoated");
    TransformHandle slot = nullptr;
    NColor rgb(kSpaceRGB, 3, v);
    ProfileHandle target[1] = {cmyk.h};
    const int intent[1] = {0};
    // Fills the slot with a transform that expects three RGB channels; the one-channel grey below
    // is then sent through it.
    ASSERT_EQ(rgb.ConvertThroughProfiles(target, intent, 1, 0, 0, &slot), 0);
    NColor gray(kSpaceGray, 1, v);
    const int status = gray.ConvertThroughProfiles(target, intent, 1, 0, 0, &slot);
    EXPECT_NE(status, 0);
    // The exact library code is left open; the test asks only that it is neither success nor -108.
    EXPECT_NE(status, -108);
    EXPECT_EQ(gray.GetSpace(), kSpaceGray);
    EXPECT_EQ(gray.GetValue(0), 0.5);
    // The failed call leaves the transform in the slot, so it still has to be closed here.
    jovCMM_CloseTransform(&slot, nullptr);
    // By name, with the default intent.
    NColor byName(kSpaceRGB, 3, v);
    EXPECT_EQ(byName.ConvertToProfileName(NString("Generic CMYK Profile"), -1, 0, 0), 0);
    EXPECT_EQ(byName.GetSpace(), kSpaceCMYK);
    NColor byFile(kSpaceRGB, 3, v);
    EXPECT_EQ(byFile.ConvertToProfileFile(NString("@CIELAB"), 3, 0, 0), 0);
    EXPECT_EQ(byFile.GetSpace(), kSpaceLab);
}

TEST_F(ColorConversion, ConversionsWithoutTheirOwnTransformShareOnePerChain)
{
    Owned cmyk("@EuroscaleCoated");
    Owned lab("@CIELAB");
    // The first two rows share a target and differ only in intent and flags, so sharing by target
    // alone would give them one transform and fail the last check of the test.
    const struct
    {
        const char* name;
        ProfileHandle target;
        int intent;
        int flags;
        int format; // the target's float pixel format
    } chains[] = {
        {"to CMYK, perceptual", cmyk.h, 0, 0, 10},
        {"to CMYK, relative with black point compensation", cmyk.h, 1, 1, 10},
        {"to Lab, absolute", lab.h, 3, 0, 25},
    };
    const double colours[][3] = {{1, 0, 0}, {0.2, 0.7, 0.4}, {0, 0, 0}, {1, 1, 1}};
    // Holds one handle value per finished chain, for comparison only; these are not to be used or
    // closed.
    std::vector<TransformHandle> seen;
    for (const auto& c : chains) {
        SCOPED_TRACE(c.name);
        ProfileHandle target[1] = {c.target};
        const int intent[1] = {c.intent};
        TransformHandle first = nullptr;
        for (const auto& v : colours) {
            // What a transform made for this colour alone gives.
            ProfileHandle chain[2] = {jovCMM_GetWorkingProfile(0), c.target};
            TransformHandle own = jovCMM_CreateProfileColorTrans(chain, intent, 2, c.flags, 0, nullptr);
            // Closed before the ASSERT, so a failed creation does not leave the working profile
            // open. c.target is not closed here because Owned does that.
            jovCMM_CloseProfile(&chain[0]);
            ASSERT_NE(own, nullptr);
            // Floats because format 7 is 32-bit RGB. Four outputs are enough for CMYK; Lab fills
            // only three of them.
            float in[3] = {float(v[0]), float(v[1]), float(v[2])}, expected[4] = {};
            ASSERT_EQ(jovCMM_ConvertColors(own, in, 7, expected, c.format, 1, nullptr), 0);
            jovCMM_CloseTransform(&own, nullptr);

            NColor shared(kSpaceRGB, 3, v);
            TransformHandle slot = nullptr;
            ASSERT_EQ(shared.ConvertThroughProfiles(target, intent, 1, c.flags, 0, &slot), 0);
            ASSERT_NE(slot, nullptr);
            // The first colour of a chain sets the reference handle, and the other three are
            // measured against it.
            if (first == nullptr)
                first = slot;
            EXPECT_EQ(slot, first) << "one transform serves every colour of the chain";
            for (uint32_t i = 0; i < shared.GetCount(); ++i)
                EXPECT_FLOAT_EQ(float(shared.GetValue(i)), expected[i]) << i;
            // Without a slot at all: the same values.
            NColor plain(kSpaceRGB, 3, v);
            ASSERT_EQ(plain.ConvertThroughProfiles(target, intent, 1, c.flags, 0), 0);
            EXPECT_TRUE(plain == shared);
            // Closes the hold this colour was given. The next colour must still get the same
            // handle, so the shared transform has to outlive this close.
            jovCMM_CloseTransform(&slot, nullptr);
        }
        // With three chains this makes 0 + 1 + 2 = 3 comparisons, which covers every pair.
        for (TransformHandle other : seen)
            EXPECT_NE(other, first) << "another chain, another transform";
        seen.push_back(first);
    }
}
