// Colour values: 8-bit and 16-bit forms, defaults, equality, mixing, the checksum feed,
// the 16-component bound and the text forms. Every test gives back its profile handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "libs/color/NColor.h"
#include "libs/color/NColorIndexed.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

using colortest::CMMBalanced;

namespace {

// Adds nothing of its own; deriving from CMMBalanced is what makes each test here fail when its
// handles do not balance.
class ColorValues : public CMMBalanced
{
};

// The caller owns the handle and must close it before the test ends, or the count in TearDown is
// off by one.
ProfileHandle Open(const char* alias)
{
    return jovCMM_LoadProfileFromFile(alias);
}

} // namespace

TEST_F(ColorValues, NewColourAndClassRecords)
{
    NColor color;
    EXPECT_EQ(color.GetSpace(), kSpaceNone);
    EXPECT_EQ(color.GetCount(), 0u);
    EXPECT_EQ(color.GetPrecision(), 32);
    EXPECT_EQ(color.GetProfileHandle(false), nullptr);
    EXPECT_EQ(std::string(color.GetClassInfo()->className), "NColor");
    NColorIndexed indexed;
    EXPECT_EQ(indexed.GetIndex(), 0);
    EXPECT_EQ(std::string(indexed.GetClassInfo()->className), "NColorIndexed");
    EXPECT_TRUE(indexed.IsKindOf(NColor::GetThisClass()));
}

// Checks the bulk and the single getters against one table, so the two paths must agree for values
// in range. Each channel is scaled by its own range before rounding: LCH lightness 20 of 100 gives
// 51, while hue 90 of 360 gives 63.75 and so 64. In words the same hue is 16383.75, rounded to
// 16384.
TEST_F(ColorValues, ByteAndWordFormsPerSpace)
{
    struct Case
    {
        int32_t space;
        double values[3];
        uint8_t bytes[3];
        uint16_t words[3];
    };
    // The gray row sits on a rounding tie in both forms: 0.5 / 255 becomes 0.5 in bytes and 128.5
    // in words, which must give 1 and 129. Lab words are 257 times the offset value, so a* = 10 is
    // 138 * 257 = 35466.
    const Case cases[] = {
        {kSpaceRGB, {1, 0, 128.0 / 255}, {255, 0, 128}, {65535, 0, 32896}},
        // Half away from zero: 0.5 / 255 is exactly half a step.
        {kSpaceGray, {0.5 / 255, 0, 0}, {1, 0, 0}, {129, 0, 0}},
        {kSpaceLCH, {20, 40, 90}, {51, 102, 64}, {13107, 26214, 16384}},
        // Lab through the library: L * 2.55, a + 128; a* = 0 is 32896 in words.
        {kSpaceLab, {100, 0, -128}, {255, 128, 0}, {65535, 32896, 0}},
        {kSpaceLab, {50, 10, 20}, {128, 138, 148}, {32768, 35466, 38036}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        NColor color(c.space, 3, c.values);
        uint8_t bytes[3] = {};
        uint16_t words[3] = {};
        color.GetBytes(3, bytes);
        color.GetWords(3, words);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bytes[i], c.bytes[i]) << i;
            EXPECT_EQ(color.GetByte(i), c.bytes[i]) << i;
            EXPECT_EQ(words[i], c.words[i]) << i;
            EXPECT_EQ(color.GetWord(i), c.words[i]) << i;
        }
    }
}

TEST_F(ColorValues, SettingBytesAndWords)
{
    const uint8_t bytes[3] = {255, 0, 128};
    NColor rgb(kSpaceRGB);
    rgb.SetBytes(3, bytes);
    EXPECT_EQ(rgb.GetPrecision(), 8);
    EXPECT_EQ(rgb.GetValue(0), 1.0);
    EXPECT_EQ(rgb.GetValue(1), 0.0);
    EXPECT_EQ(rgb.GetValue(2), 128.0 / 255);
    uint8_t back[3] = {};
    rgb.GetBytes(3, back);
    EXPECT_EQ(0, std::memcmp(back, bytes, 3));

    // These are the codes of 20, 40 and 90 degrees, but the hue was rounded up from 16383.75.
    // Reading it back gives about 90.0014, which is why the hue check below divides the code
    // instead of expecting 90.
    const uint16_t lch[3] = {13107, 26214, 16384};
    NColor l(kSpaceLCH);
    l.SetWords(3, lch);
    EXPECT_EQ(l.GetPrecision(), 16);
    EXPECT_DOUBLE_EQ(l.GetValue(0), 20);
    EXPECT_DOUBLE_EQ(l.GetValue(1), 40);
    EXPECT_DOUBLE_EQ(l.GetValue(2), 16384 / (65535.0 / 360));

    // Lab: the three channels convert together; a* = 128 in bytes is zero.
    const uint8_t lab[4] = {255, 128, 0, 51};
    NColor c(kSpaceLab);
    c.SetBytes(4, lab);
    EXPECT_EQ(c.GetCount(), 4u);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetValue(0)), 100.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetValue(1)), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetValue(2)), -128.0f);
    // The fourth component lies outside the Lab triple and is scaled plainly: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(c.GetValue(3), 0.2);

    // One Lab channel alone.
    c.SetWord(1, 32896 + 2570);
    // One a* unit is 257 word steps, so 2570 above the neutral code 32896 is 10. Changing one
    // channel must leave L* as it was, although the Lab channels are converted together.
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetValue(1)), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.GetValue(0)), 100.0f);
    EXPECT_EQ(c.GetPrecision(), 16);

    // A single setter beyond the count changes nothing but the precision.
    NColor three(kSpaceRGB, 3);
    // The precision follows the last setter called, even when its index is out of range: the byte
    // setter leaves 8 and the next value setter puts 32 back.
    three.SetValue(5, 0.5);
    three.SetByte(4, 9);
    EXPECT_EQ(three.GetPrecision(), 8);
    three.SetValue(5, 0.5);
    EXPECT_EQ(three.GetPrecision(), 32);
    EXPECT_EQ(three.GetValue(0) + three.GetValue(1) + three.GetValue(2), 0.0);
    EXPECT_EQ(three.GetValue(5), 0.0);
}

TEST_F(ColorValues, BulkBytesClampSingleFormsDoNot)
{
    // The first two values are just out of range on either side. The bulk form stops at 255 and 0.
    // The single form computes 306 and keeps 50, and turns -25.5 into -26, which is 230 as a byte;
    // the word of 1.2 is 78642, which wraps to 13106.
    const double values[4] = {1.2, -0.1, 1.0, 0.5};
    NColor color(kSpaceCMYK, 4, values);
    uint8_t bytes[4] = {};
    color.GetBytes(4, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[3], 128);
    // The single forms round without clamping and keep the low bits.
    EXPECT_EQ(color.GetByte(0), static_cast<uint8_t>(306));
    EXPECT_EQ(color.GetByte(1), static_cast<uint8_t>(-26));
    EXPECT_EQ(color.GetWord(0), static_cast<uint16_t>(78642));
    EXPECT_EQ(color.GetByte(9), 0);
    // Values that are no numbers or far out of range do not misbehave.
    const double odd[3] = {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300};
    // NaN becomes 0 in the bulk form and the huge values stop at the ends of the range. The single
    // getter at the end only has to return; its result is not compared because no particular value
    // is promised.
    NColor strange(kSpaceRGB, 3, odd);
    uint8_t clamped[3] = {};
    strange.GetBytes(3, clamped);
    EXPECT_EQ(clamped[0], 0);
    EXPECT_EQ(clamped[1], 255);
    EXPECT_EQ(clamped[2], 0);
    (void)strange.GetWord(1);
}

TEST_F(ColorValues, AtMostSixteenComponents)
{
    uint8_t bytes[20];
    uint16_t words[20];
    double doubles[20];
    float floats[20];
    for (int i = 0; i < 20; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
        words[i] = static_cast<uint16_t>(i);
        doubles[i] = i;
        floats[i] = static_cast<float>(i);
    }
    // The pointer type alone picks the constructor here, so the bound is checked separately for
    // bytes, words, doubles, floats, comma text and the count-only form.
    NColor a(kSpaceMultichannel, 20, bytes);
    NColor b(kSpaceMultichannel, 20, words);
    NColor c(kSpaceMultichannel, 20, doubles);
    NColor d(kSpaceMultichannel, 20, floats);
    NColor e(kSpaceMultichannel, 32, NString("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"));
    NColor f(kSpaceMultichannel, 20);
    for (const NColor* color : {&a, &b, &c, &d, &e, &f})
        EXPECT_EQ(color->GetCount(), 16u);
    EXPECT_EQ(e.GetValue(15), 16.0);
    // Starts empty and adds 0 to 16. The seventeenth value is dropped and does not replace the
    // last one, so component 15 still holds 15 and index 16 reads as 0.
    NColor g(kSpaceMultichannel, 0);
    for (int i = 0; i < 17; ++i)
        g.AddValue(i);
    EXPECT_EQ(g.GetCount(), 16u);
    EXPECT_EQ(g.GetValue(15), 15.0);
    EXPECT_EQ(g.GetValue(16), 0.0);
}

TEST_F(ColorValues, CommaTextConstructor)
{
    NColor bytes(kSpaceRGB, 8, NString("255,0,128"));
    EXPECT_EQ(bytes.GetPrecision(), 8);
    EXPECT_EQ(bytes.GetCount(), 3u);
    EXPECT_EQ(bytes.GetValue(0), 1.0);
    // An item that is no number becomes 0 and the others are kept. This is more lenient than the
    // XML reader, which refuses the whole colour for such an item.
    NColor words(kSpaceRGB, 16, NString("65535,x,32768"));
    EXPECT_EQ(words.GetPrecision(), 16);
    EXPECT_EQ(words.GetValue(1), 0.0);
    NColor floats(kSpaceRGB, 32, NString("0.25,0.5"));
    EXPECT_EQ(floats.GetCount(), 2u);
    EXPECT_EQ(floats.GetValue(1), 0.5);
    // With a precision other than 8, 16 or 32 the items are still counted, but their values stay 0
    // and the colour reports precision 32.
    NColor other(kSpaceRGB, 12, NString("1,2"));
    EXPECT_EQ(other.GetCount(), 2u);
    EXPECT_EQ(other.GetPrecision(), 32);
    EXPECT_EQ(other.GetValue(0), 0.0);
}

TEST_F(ColorValues, TextFormsFitOrLeaveTheBufferAlone)
{
    const uint16_t words[3] = {65535, 0, 32768};
    NColor color(kSpaceRGB, 3, words);
    char buffer[32];
    // The fill makes a partial write visible. The text has 13 characters, so a buffer size of 13
    // must be refused untouched and 14, with room for the terminator, must succeed.
    std::memset(buffer, 'z', sizeof buffer);
    const std::string text = "65535,0,32768";
    EXPECT_EQ(color.GetWordsText(buffer, static_cast<uint32_t>(text.size())), -1);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_EQ(color.GetWordsText(buffer, static_cast<uint32_t>(text.size() + 1)), 0);
    EXPECT_EQ(std::string(buffer), text);
    EXPECT_EQ(color.GetBytesText(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), "255,0,128");
    const double values[2] = {0.5, 0.1};
    NColor f(kSpaceMultichannel, 2, values);
    EXPECT_EQ(f.GetFloatsText(buffer, sizeof buffer), 0);
    // The text is made from the single-precision value, so 0.1 is written as the double nearest to
    // 0.1f and not as "0.1".
    EXPECT_EQ(std::string(buffer), "0.5," + DoubleToString(static_cast<double>(0.1f)));
    EXPECT_EQ(f.GetFloatsText(nullptr, 100), -1);
}

TEST_F(ColorValues, DefaultsPerSpace)
{
    struct Case
    {
        int32_t space;
        uint32_t count;
        double values[4];
    };
    const Case cases[] = {{kSpaceRGB, 3, {1, 1, 1}},     {kSpaceGray, 1, {1}},
                          {kSpaceLab, 3, {100, 0, 0}},   {kSpaceLCH, 3, {100, 0, 0}},
                          {kSpaceCMYK, 4, {0, 0, 0, 0}}, {kSpaceHSL, 3, {0, 0, 0}},
                          {kSpaceHSB, 3, {0, 0, 1}},     {kSpaceNone, 0, {}},
                          {kSpaceMultichannel, 0, {}},   {12, 7, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        const NColor d = NColor::InitDefault(c.space);
        EXPECT_EQ(d.GetSpace(), c.space);
        ASSERT_EQ(d.GetCount(), c.count) << c.space;
        EXPECT_EQ(d.GetPrecision(), 32);
        EXPECT_EQ(d.GetProfileHandle(false), nullptr);
        // The table stores four values at most, so the loop stops there; for the seven-channel
        // space only the count covers the rest.
        for (uint32_t i = 0; i < std::min<uint32_t>(c.count, 4); ++i)
            EXPECT_EQ(d.GetValue(i), c.values[i]) << c.space << " " << i;
    }
    // XYZ: the white of the XYZ working profile.
    ProfileHandle working = jovCMM_GetWorkingProfile(11);
    float white[3] = {};
    ASSERT_EQ(jovCMM_GetProfileInformation(working, 6, white, sizeof white), 0);
    jovCMM_CloseProfile(&working);
    const NColor xyz = NColor::InitDefault(kSpaceXYZ);
    ASSERT_EQ(xyz.GetCount(), 3u);
    // The white is reported as floats and must arrive in the colour without further rounding,
    // hence the exact comparison.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(xyz.GetValue(i), white[i]);
    EXPECT_NEAR(xyz.GetValue(1), 100.0, 0.01);
    // The default form with a count: multichannel is all 1.
    const NColor multi = NColor::MakeDefault(kSpaceMultichannel, 5);
    EXPECT_EQ(multi.GetCount(), 5u);
    EXPECT_EQ(multi.GetValue(4), 1.0);
}

TEST_F(ColorValues, EqualityIgnoresPrecisionButNotProfiles)
{
    const uint8_t bytes[3] = {255, 0, 51};
    NColor a(kSpaceRGB, 3, bytes);
    NColor b(a);
    // Only the label changes here, not the component values, so the two colours still compare
    // equal. The change of the last component from 0.2 to 0.3 is what makes them differ.
    b.SetPrecision(16);
    EXPECT_TRUE(a == b);
    b.SetValue(2, 0.3);
    EXPECT_TRUE(a != b);

    ProfileHandle srgb = Open("@sRGB");
    // A second open of the same alias, so that equality is checked for colours that got their
    // profile from separate opens. A colour with a profile differs from one without, even when the
    // components match.
    ProfileHandle srgbAgain = Open("@sRGB");
    NColor p(a);
    p.SetProfile(srgb);
    EXPECT_TRUE(a != p);
    NColor q(a);
    q.SetProfile(srgbAgain);
    EXPECT_TRUE(p == q);
    const double nan[1] = {std::numeric_limits<double>::quiet_NaN()};
    NColor n(kSpaceGray, 1, nan);
    // NaN differs from itself, so comparing a colour with itself must still look at the components
    // and must not return early on the same address.
    EXPECT_FALSE(n == n);
    jovCMM_CloseProfile(&srgb);
    jovCMM_CloseProfile(&srgbAgain);
}

TEST_F(ColorValues, OneReferencePerColour)
{
    ProfileHandle cmyk = Open("@EuroscaleCoated");
    {
        // The colours live in an inner scope so that their own references are dropped before the
        // test closes its handle. TearDown then shows whether each copy, assignment and reset kept
        // the count right.
        NColor a(cmyk);
        EXPECT_EQ(a.GetSpace(), kSpaceCMYK);
        EXPECT_EQ(a.GetCount(), 4u);
        NColor b(a);
        NColor c;
        c = b;
        // Self-assignment, and setting the profile a colour already holds, are cases where
        // releasing the old reference before taking the new one could close the handle still
        // needed.
        c = c;
        c.Assign(c);
        c.SetProfile(c.GetProfileHandle(false));
        // With true the call hands out a reference that the caller must close; with false it only
        // lends the handle, so the other calls here close nothing.
        ProfileHandle extra = c.GetProfileHandle(true);
        jovCMM_CloseProfile(&extra);
        // The link runs one way: choosing a space drops the profile, while removing the profile
        // leaves the space as it was.
        b.SetSpace(kSpaceRGB);
        EXPECT_EQ(b.GetProfileHandle(false), nullptr);
        a.SetProfile(nullptr);
        EXPECT_EQ(a.GetSpace(), kSpaceCMYK);
        EXPECT_EQ(c.Clear(), 0);
        EXPECT_EQ(c.GetSpace(), kSpaceNone);
    }
    jovCMM_CloseProfile(&cmyk);
    NColor byName(NString("@GRAY"));
    EXPECT_EQ(byName.GetSpace(), kSpaceGray);
    NColor byPath(NPath("/no/such/profile.icc"));
    EXPECT_EQ(byPath.GetProfileHandle(false), nullptr);
    EXPECT_EQ(byPath.GetSpace(), kSpaceNone);
    EXPECT_EQ(byName.SetProfileByPath(NString("@sRGB")), 0);
    EXPECT_EQ(byName.GetSpace(), kSpaceRGB);
    // An unknown name still returns 0. The old profile is dropped but the space it had set
    // remains, so the return value does not tell whether a profile was found.
    EXPECT_EQ(byName.SetProfileByName(NString("no such profile")), 0);
    EXPECT_EQ(byName.GetProfileHandle(false), nullptr);
    EXPECT_EQ(byName.GetSpace(), kSpaceRGB);
}

TEST_F(ColorValues, MultiplyLabWithSixteenBitFormula)
{
    const double mine[3] = {50, 20, -30};
    const double theirs[3] = {80, -10, 40};
    NColor a(kSpaceLab, 3, mine);
    const NColor b(kSpaceLab, 3, theirs);
    // The formula on the 16-bit Lab codes, from the library's own encoding.
    uint16_t w1[3] = {};
    uint16_t w2[3] = {};
    a.GetWords(3, w1);
    b.GetWords(3, w2);
    uint16_t expect[3];
    // Adding 65535 before the shift makes white neutral: a factor of 65535 gives back the other
    // code unchanged. The casts keep the product unsigned, and its largest value, 65535 * 65536,
    // still fits 32 bits. Here 32768 and 52428 give 26214, which is L* 40.
    expect[0] = static_cast<uint16_t>((uint32_t(w1[0]) * w2[0] + 65535u) >> 16);
    for (int i = 1; i < 3; ++i) {
        // Signed 64-bit values are needed because y - 32896 can be negative. The weight is 65536
        // for a neutral x and shrinks as x moves away from 32896. For a* 20 and -10 the codes are
        // 38036 and 30326: the weight is 55256, the shifted product -2167 and the result 35869.
        const int64_t x = w1[i];
        const int64_t y = w2[i];
        expect[i] =
            static_cast<uint16_t>((x + (((65536 - 2 * std::llabs(x - 32896)) * (y - 32896)) >> 16)) & 0xFFFF);
    }
    a.Multiply(b);
    uint16_t got[3] = {};
    a.GetWords(3, got);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], expect[i]) << i;
    EXPECT_NEAR(a.GetValue(0), 40.0, 0.01);

    // Multiplying by white Lab (100, 0, 0) keeps the colour (to the 16-bit step).
    NColor c(kSpaceLab, 3, mine);
    c.Multiply(NColor::InitDefault(kSpaceLab));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c.GetValue(i), mine[i], 0.01) << i;

    const double r1[2] = {0.5, 0.5};
    const double r2[3] = {0.5, 1, 1};
    // The result takes the longer count, and a component missing on one side counts as 0: the
    // third is 0 * 1 = 0, not the 1 of the longer colour.
    NColor m(kSpaceMultichannel, 2, r1);
    m.Multiply(NColor(kSpaceMultichannel, 3, r2));
    EXPECT_EQ(m.GetCount(), 3u);
    EXPECT_EQ(m.GetValue(0), 0.25);
    EXPECT_EQ(m.GetValue(1), 0.5);
    EXPECT_EQ(m.GetValue(2), 0.0);
}

TEST_F(ColorValues, LinearBurn)
{
    const double x[4] = {0.75, 0.5, 0.25, 1.0};
    const double y[4] = {0.75, 0.5, 0.5, 1.0};
    // Each component is x + y - 1, held at 0 from below: 0.75 + 0.75 gives 0.5, while 0.25 + 0.5
    // would be -0.25 and gives 0. CMYK uses the same formula without being inverted first.
    NColor a(kSpaceCMYK, 4, x);
    a.LinearBurn(NColor(kSpaceCMYK, 4, y));
    EXPECT_EQ(a.GetValue(0), 0.5);
    EXPECT_EQ(a.GetValue(1), 0.0);
    EXPECT_EQ(a.GetValue(2), 0.0);
    EXPECT_EQ(a.GetValue(3), 1.0);
    // Different spaces and counts are accepted. The missing third gray component counts as 0, so 0
    // + 0.5 - 1 ends at 0.
    NColor b(kSpaceGray, 1, x);
    b.LinearBurn(NColor(kSpaceRGB, 3, y));
    EXPECT_EQ(b.GetCount(), 3u);
    EXPECT_EQ(b.GetValue(2), 0.0);
}

TEST_F(ColorValues, InvertAndDistance)
{
    const double x[3] = {1, 0.25, 0};
    NColor a(kSpaceRGB, 3, x);
    a.Invert();
    EXPECT_EQ(a.GetValue(0), 0.0);
    EXPECT_EQ(a.GetValue(1), 0.75);
    EXPECT_EQ(a.GetValue(2), 1.0);
    // The inverted colour is (0, 0.75, 1). Against a one-component colour the missing components
    // count as 0, so the second term becomes 0.75 squared, 0.5625, instead of 0.25.
    EXPECT_FLOAT_EQ(a.DistanceSquared(NColor(kSpaceRGB, 3, x)), 1.0f + 0.25f + 1.0f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(NColor(kSpaceGray, 1, x)), 1.0f + 0.5625f + 1.0f);
}

TEST_F(ColorValues, ChecksumFeedOrder)
{
    const uint8_t bytes[3] = {255, 0, 51};
    NColor color(kSpaceRGB, 3, bytes);
    NChecksum mine;
    color.UpdateChecksum(mine);
    NChecksum expect;
    // The order is space, precision, component count, then the components as decimal text; 51 /
    // 255 is fed as "0.2". Precision takes part here although equality ignores it, so equal
    // colours can have different checksums.
    for (const char* text : {"1", "8", "3", "1", "0", "0.2"})
        expect.Update(std::string(text));
    EXPECT_EQ(mine.GetValue(), expect.GetValue());

    ProfileHandle srgb = Open("@sRGB");
    color.SetProfile(srgb);
    NChecksum withProfile;
    color.UpdateChecksum(withProfile);
    NChecksum expect2;
    // The profile's own checksum goes in between the count and the components. A colour without a
    // profile feeds nothing in that place.
    for (const std::string& text :
         {std::string("1"), std::string("8"), std::string("3"), UIntToString(jovCMM_ChecksumProfile(srgb)),
          std::string("1"), std::string("0"), std::string("0.2")})
        expect2.Update(text);
    EXPECT_EQ(withProfile.GetValue(), expect2.GetValue());
    jovCMM_CloseProfile(&srgb);
}
