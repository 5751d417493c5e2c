// Whole-gradient conversions: to a space, through profile records, to a profile file,
// white-point adaptation, the hue, saturation and lightness adjustments and the white
// point. Every test gives back the profile and transform handles it took.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <lcms2.h>

#include "libs/color/ColorErrors.h"
#include "libs/color/NGradient.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;
using colortest::Text;

namespace {

class GradientConversion : public CMMBalanced
{
};

NColor RGB(double r, double g, double b)
{
    const double v[3] = {r, g, b};
    return NColor(kSpaceRGB, 3, v);
}

// A ramp with stops at 0, 100 and the top (paper).
NGradient Ramp(const NColor& full, const NColor& middle)
{
    NGradient g(256, full, false, nullptr);
    EXPECT_TRUE(g.SetColorAt(100, middle, 0));
    return g;
}

std::vector<float> Values(const NColor& c, uint32_t count)
{
    std::vector<float> v(16);
    c.GetFloatValues(count, v.data());
    v.resize(count);
    return v;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, double tolerance,
                const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

ProfileHandle Open(const char* alias)
{
    return colorcmm::LoadProfileFromFile(alias);
}

} // namespace

TEST_F(GradientConversion, ToOwnSpaceTouchesNothing)
{
    NGradient g = Ramp(RGB(1, 0, 0), RGB(0, 0.5, 1));
    const std::string before = Text(g.GetXML());
    EXPECT_EQ(g.ConvertToSpace(kSpaceRGB), 0);
    EXPECT_EQ(Text(g.GetXML()), before);
}

// RGB to LAB goes through the two working profiles; RGB to HSB through the direct
// transform. Each stop must match the single colour converted the same way, and the top
// must be exactly the new space's paper.
TEST_F(GradientConversion, ToSpaceThroughProfilesOrDirect)
{
    struct Row
    {
        int32_t target;
        bool keepsProfile;
    };
    const Row rows[] = {{kSpaceLab, true}, {kSpaceHSB, false}, {kSpaceXYZ, true}, {kSpaceHSL, false}};
    for (const Row& row : rows) {
        const std::string what = "target " + std::to_string(row.target);
        const NColor full = RGB(1, 0, 0);
        const NColor middle = RGB(0.2, 0.6, 0.4);
        NGradient g = Ramp(full, middle);
        ASSERT_EQ(g.ConvertToSpace(row.target), 0) << what;
        EXPECT_EQ(g.GetSpace(), row.target) << what;
        const uint32_t count = static_cast<uint32_t>(ChannelCountOfSpace(row.target));
        EXPECT_EQ(g.GetComponentCount(), static_cast<int32_t>(count)) << what;
        ASSERT_EQ(g.GetStops().size(), 3u) << what;
        NColor a(full), b(middle);
        ASSERT_EQ(a.ConvertToSpace(row.target, nullptr), 0);
        ASSERT_EQ(b.ConvertToSpace(row.target, nullptr), 0);
        ExpectNear(Values(g.GetStops()[0], count), Values(a, count), 1e-3, what + " level 0");
        ExpectNear(Values(g.GetStops()[1], count), Values(b, count), 1e-3, what + " level 100");
        EXPECT_EQ(g.GetStops()[2].GetIndex(), 255) << what;
        ExpectNear(Values(g.GetStops()[2], count), Values(NColor::InitDefault(row.target), count), 0,
                   what + " top");
        EXPECT_EQ(g.GetProfileHandle(false) != nullptr, row.keepsProfile) << what;
    }
}

TEST_F(GradientConversion, ChainOfOwnProfileConvertsNothing)
{
    ProfileHandle srgb = Open("@sRGB");
    NGradient g(256, srgb, true, nullptr);
    ASSERT_TRUE(g.SetColorAt(0, RGB(0.3, 0.2, 0.1), 0));
    const std::string before = Text(g.GetXML());
    const ProfileHandle chain[2] = {srgb, srgb};
    const int intents[2] = {0, 2};
    EXPECT_EQ(g.ConvertThroughHandles(chain, intents, 2, 0, 0, nullptr), 0);
    EXPECT_EQ(Text(g.GetXML()), before);
    colorcmm::CloseProfile(&srgb);
}

// The intent and black-point words of the records decide the conversion: each row must
// give the same stops as the core called with the intent and flags named.
TEST_F(GradientConversion, ThroughProfilesIntentAndBlackPoint)
{
    ProfileHandle cmyk = Open("@EuroscaleCoated");
    ProfileHandle srgb = Open("@sRGB");
    int defaultIntent = 0;
    int defaultFlags = 0;
    colorcmm::DefaultColorSettings(srgb, cmyk, &defaultIntent, &defaultFlags);
    struct Row
    {
        const char* intent; // null: none
        const char* blackPoint;
        int wantIntent;
        int wantFlags;
    };
    const Row rows[] = {{"relative", "Y", 2, 1},
                        {"RELATIVE", "N", 2, 0},
                        {"Perceptual", "N", 0, 0},
                        {"saturation", "Y", 1, 1},
                        {"Absolute", "N", 3, 0},
                        {nullptr, "N", defaultIntent, 0},
                        {"Nonsense", "N", defaultIntent, 0},
                        {"Relative", nullptr, 2, defaultFlags},
                        {"Relative", "maybe", 2, defaultFlags}};
    auto convertedBy = [&](int intent, int flags) {
        NGradient g = Ramp(RGB(0.1, 0.7, 0.3), RGB(0.05, 0.1, 0.2));
        g.SetProfile(srgb);
        EXPECT_EQ(g.ConvertThroughHandles(&cmyk, &intent, 1, flags, 0, nullptr), 0);
        return Text(g.GetXML());
    };
    // The rows would prove nothing if the intents gave the same colours.
    ASSERT_NE(convertedBy(0, 0), convertedBy(3, 0));
    for (const Row& row : rows) {
        const std::string what = std::string(row.intent ? row.intent : "(none)") + "/" +
                                 (row.blackPoint ? row.blackPoint : "(none)");
        NProfile record(cmyk, 0, nullptr);
        record.RemoveKey("Intent");
        record.RemoveKey("BlackPoint");
        if (row.intent != nullptr)
            record.SetCString("Intent", row.intent);
        if (row.blackPoint != nullptr)
            record.SetCString("BlackPoint", row.blackPoint);
        NGradient g = Ramp(RGB(0.1, 0.7, 0.3), RGB(0.05, 0.1, 0.2));
        g.SetProfile(srgb);
        ASSERT_EQ(g.ConvertThroughProfiles(&record, 1, 0, nullptr), 0) << what;
        EXPECT_EQ(g.GetSpace(), kSpaceCMYK) << what;
        EXPECT_EQ(Text(g.GetXML()), convertedBy(row.wantIntent, row.wantFlags)) << what;
    }
    colorcmm::CloseProfile(&srgb);
    colorcmm::CloseProfile(&cmyk);
}

TEST_F(GradientConversion, ThroughProfilesRefusalsAreMinusOne)
{
    ProfileHandle lab = Open("@CIELAB");
    NGradient g = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    const std::string before = Text(g.GetXML());
    NProfile good(lab, 0, nullptr);
    EXPECT_EQ(g.ConvertThroughProfiles(&good, 0, 0, nullptr), -1);
    EXPECT_EQ(g.ConvertThroughProfiles(nullptr, 1, 0, nullptr), -1);
    NProfile unknownSpace(lab, 0, nullptr);
    unknownSpace.SetCString("Space", "Nonsense");
    EXPECT_EQ(g.ConvertThroughProfiles(&unknownSpace, 1, 0, nullptr), -1);
    // A record whose chain step cannot be built fails inside the core: -1, not its code.
    NProfile gray(lab, 0, nullptr);
    {
        ProfileHandle grayHandle = Open("@GRAY");
        gray = NProfile(grayHandle, 0, nullptr);
        colorcmm::CloseProfile(&grayHandle);
    }
    NGradient multichannel(256, kSpaceMultichannel, false, nullptr);
    EXPECT_EQ(multichannel.ConvertThroughProfiles(&gray, 1, 0, nullptr), -1);
    EXPECT_EQ(Text(g.GetXML()), before);
    // Two records, the first without an intent: its intent is the default of that step.
    NProfile records[2] = {NProfile(lab, 0, nullptr), NProfile(lab, 0, nullptr)};
    EXPECT_EQ(g.ConvertThroughProfiles(records, 2, 0, nullptr), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceLab);
    colorcmm::CloseProfile(&lab);
}

TEST_F(GradientConversion, ToProfileFileAndName)
{
    NGradient byFile = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    NGradient byName = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    const std::string before = Text(byFile.GetXML());
    EXPECT_EQ(byFile.ConvertToProfileFile(NString(""), -1, 0, 0), -1);
    EXPECT_EQ(byFile.ConvertToProfileFile(NString("/no/such/profile.icc"), -1, 0, 0), -1);
    EXPECT_EQ(byName.ConvertToProfileName(NString(""), -1, 0, 0), -1);
    EXPECT_EQ(Text(byFile.GetXML()), before);
    EXPECT_EQ(byFile.ConvertToProfileFile(NString("@CIELAB"), -1, 0, 0), 0);
    EXPECT_EQ(byName.ConvertToProfileName(NString("Generic Lab Profile"), -1, 0, 0), 0);
    EXPECT_EQ(byFile.GetSpace(), kSpaceLab);
    EXPECT_EQ(Text(byFile.GetXML()), Text(byName.GetXML()));
}

// Adapting from white S to white D carries a stop equal to S onto D; the top stays paper
// and the gradient keeps its space and profile.
TEST_F(GradientConversion, ChromaticAdaptationMovesWhiteOntoWhite)
{
    ProfileHandle srgb = Open("@sRGB");
    const NColor source = RGB(1, 1, 1);
    const NColor destination = RGB(1, 0.9, 0.75);
    NGradient g(256, srgb, true, nullptr);
    ASSERT_TRUE(g.SetColorAt(0, source, 0));
    ASSERT_TRUE(g.SetColorAt(255, RGB(1, 1, 1), 0));
    ASSERT_EQ(g.ChromaticAdaptation(source, destination), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceRGB);
    EXPECT_EQ(colorcmm::CompareProfiles(g.GetProfileHandle(false), srgb), 0);
    ASSERT_EQ(g.GetStops().size(), 2u);
    ExpectNear(Values(g.GetStops()[0], 3), {1.0f, 0.9f, 0.75f}, 0.01, "adapted white");
    ExpectNear(Values(g.GetStops()[1], 3), {1.0f, 1.0f, 1.0f}, 0, "top");
    colorcmm::CloseProfile(&srgb);
}

// Saturation and lightness move towards 1 for a positive percent and towards 0 for a
// negative one; the expected stop is the single colour taken through HSL by hand.
TEST_F(GradientConversion, AdjustmentsAgainstTheirFormulas)
{
    enum Which { kSat, kLight };
    struct Row
    {
        Which which;
        double percent;
    };
    const Row rows[] = {{kSat, 50}, {kSat, -50}, {kLight, 50}, {kLight, -50}, {kSat, 0}, {kLight, 0}};
    const NColor middle = RGB(0.2, 0.5, 0.4);
    for (const Row& row : rows) {
        const std::string what =
            std::string(row.which == kSat ? "saturation " : "lightness ") + std::to_string(row.percent);
        NGradient g = Ramp(RGB(0.8, 0.3, 0.3), middle);
        ASSERT_EQ(row.which == kSat ? g.AdjustSaturation(row.percent)
                                    : g.AdjustLightness(static_cast<int>(row.percent)),
                  0)
            << what;
        NColor hsl(middle);
        ASSERT_EQ(hsl.ConvertToSpace(kSpaceHSL, nullptr), 0);
        std::vector<float> v = Values(hsl, 3);
        float& x = v[row.which == kSat ? 1 : 2];
        const double want = row.percent > 0 ? x + (1 - x) * 0.5 : (row.percent < 0 ? x * 0.5 : x);
        x = static_cast<float>(want);
        NColor back(kSpaceHSL, 3, v.data());
        ASSERT_EQ(back.ConvertToSpace(kSpaceRGB, nullptr), 0);
        EXPECT_EQ(g.GetSpace(), kSpaceRGB) << what;
        ExpectNear(Values(g.GetStops()[1], 3), Values(back, 3), 1e-3, what);
        ExpectNear(Values(g.GetStops()[2], 3), {1, 1, 1}, 0, what + " top");
    }
}

TEST_F(GradientConversion, HueShiftsByWholeTurnsLeaveHues)
{
    const double shifts[] = {360, -360, 720};
    for (double shift : shifts) {
        NGradient g = Ramp(RGB(0.8, 0.3, 0.3), RGB(0.2, 0.5, 0.4));
        ASSERT_EQ(g.AdjustHue(shift), 0) << shift;
        ExpectNear(Values(g.GetStops()[0], 3), {0.8f, 0.3f, 0.3f}, 1e-3, "level 0");
        ExpectNear(Values(g.GetStops()[1], 3), {0.2f, 0.5f, 0.4f}, 1e-3, "level 100");
    }
    // A third of a turn carries red to green; a negative shift wraps below zero.
    NGradient g = Ramp(RGB(1, 0, 0), RGB(0, 0, 1));
    ASSERT_EQ(g.AdjustHue(120), 0);
    ExpectNear(Values(g.GetStops()[0], 3), {0, 1, 0}, 1e-3, "red + 120");
    ExpectNear(Values(g.GetStops()[1], 3), {1, 0, 0}, 1e-3, "blue + 120");
    ASSERT_EQ(g.AdjustHue(-120), 0);
    ExpectNear(Values(g.GetStops()[0], 3), {1, 0, 0}, 1e-3, "back - 120");
    ExpectNear(Values(g.GetStops()[1], 3), {0, 0, 1}, 1e-3, "back - 120");
}

TEST_F(GradientConversion, AdjustKeepsTheProfile)
{
    ProfileHandle srgb = Open("@sRGB");
    NGradient g(256, srgb, true, nullptr);
    ASSERT_TRUE(g.SetColorAt(0, RGB(0.3, 0.2, 0.1), 0));
    ASSERT_EQ(g.AdjustHSL(30, 10, -10), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceRGB);
    EXPECT_EQ(colorcmm::CompareProfiles(g.GetProfileHandle(false), srgb), 0);
    colorcmm::CloseProfile(&srgb);
}

TEST_F(GradientConversion, WhitePointLCH)
{
    NGradient none = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    double l = -1, c = -1, h = -1;
    none.GetWhitePointLCH(l, c, h);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(h, 0);
    ProfileHandle srgb = Open("@sRGB");
    NGradient g(256, srgb, true, nullptr);
    g.GetWhitePointLCH(l, c, h);
    EXPECT_NEAR(l, 100, 1);
    EXPECT_LT(c, 5);
    colorcmm::CloseProfile(&srgb);
}

// The gradient ends on the caller's last handle even when the chain skipped it as equal
// to the handle before it.
TEST_F(GradientConversion, ProfileIsTheCallersLastHandle)
{
    ProfileHandle lab = Open("@CIELAB");
    const std::vector<unsigned char> bytes = colortest::ProfileBytes("@CIELAB");
    ProfileHandle labAgain =
        colorcmm::LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(labAgain, nullptr);
    ASSERT_NE(labAgain, lab);
    ASSERT_EQ(colorcmm::CompareProfiles(lab, labAgain), 0);
    NGradient g = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    const ProfileHandle chain[2] = {lab, labAgain};
    const int intents[2] = {0, 0};
    ASSERT_EQ(g.ConvertThroughHandles(chain, intents, 2, 0, 0, nullptr), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceLab);
    EXPECT_EQ(g.GetProfileHandle(false), labAgain);
    colorcmm::CloseProfile(&labAgain);
    colorcmm::CloseProfile(&lab);
}

namespace {

// An eight-channel output profile of LittleCMS's making: a flat table each way.
// The profile's bytes are made once: the header carries the second they were saved in,
// and a profile saved a second later is another profile to the library's cache.
const std::vector<unsigned char>& EightChannelProfileBytes()
{
    static const std::vector<unsigned char> made = [] {
        cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(h, 2.1);
        cmsSetDeviceClass(h, cmsSigOutputClass);
        cmsSetColorSpace(h, cmsSigMCH8Data);
        cmsSetPCS(h, cmsSigLabData);
        cmsPipeline* toDevice = cmsPipelineAlloc(nullptr, 3, 8);
        cmsPipelineInsertStage(toDevice, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 8, nullptr));
        cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 8, 3);
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 8, 3, nullptr));
        cmsWriteTag(h, cmsSigBToA0Tag, toDevice);
        cmsWriteTag(h, cmsSigAToB0Tag, toLab);
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", "Eight flat channels");
        cmsWriteTag(h, cmsSigProfileDescriptionTag, description);
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(h, nullptr, &size);
        std::vector<unsigned char> bytes(size);
        cmsSaveProfileToMem(h, bytes.data(), &size);
        cmsMLUfree(description);
        cmsPipelineFree(toDevice);
        cmsPipelineFree(toLab);
        cmsCloseProfile(h);
        bytes.resize(size);
        return bytes;
    }();
    return made;
}

ProfileHandle EightChannelProfile()
{
    const std::vector<unsigned char>& bytes = EightChannelProfileBytes();
    return colorcmm::LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace

// An n-channel ramp keeps 16-bit words whatever the depth it came from.
TEST_F(GradientConversion, IntoNChannelSpaceSetsSixteenBits)
{
    const int intent = 0;
    // The library keeps a reference of its own on the first conversion into n channels;
    // one conversion beforehand, then counting again, keeps the balance check true.
    {
        ProfileHandle warm = EightChannelProfile();
        NGradient first = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
        first.ConvertThroughHandles(&warm, &intent, 1, 0, 0, nullptr);
        first.ResetProfile();
        colorcmm::CloseProfile(&warm);
    }
    Warm("@sRGB");
    ProfileHandle eight = EightChannelProfile();
    ASSERT_NE(eight, nullptr);
    NGradient g = Ramp(RGB(1, 0, 0), RGB(0, 1, 0));
    g.SetBits(8);
    ASSERT_EQ(g.ConvertThroughHandles(&eight, &intent, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(g.GetSpace(), kSpaceNCHA5 + 3);
    EXPECT_EQ(g.GetComponentCount(), 8);
    EXPECT_EQ(g.GetBits(), 16);
    colorcmm::CloseProfile(&eight);
}
