// Gradients: the element (the documented example, the space table both ways, stop
// lists and their hostile forms), profiles while reading, stop editing, levels,
// rescaling and comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/color/NGradient.h"
#include "libs/color/NSRGBGradient.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/color/tests/ProfileOwner.h"
#include "libs/utilities/NChecksum.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::Text;

namespace {

class Gradient : public CMMBalanced
{
};

NColor RGB(double r, double g, double b, int32_t precision = 8)
{
    const double v[3] = {r, g, b};
    NColor c(kSpaceRGB, 3, v);
    c.SetPrecision(precision);
    return c;
}

// Goes through SetXML, whose result can be checked, and gives the owner to the constructor so that
// it is set before the element is read. EXPECT is needed here: ASSERT returns without a value and
// does not compile in a function that returns one. After a failed read the caller therefore still
// gets a gradient.
NGradient Read(const std::string& xml, ProfileHandle defaultProfile = nullptr, NColorBaseXML* owner = nullptr)
{
    NGradient g(owner);
    EXPECT_EQ(g.SetXML(Parse(xml), defaultProfile, nullptr, nullptr, 0), 0);
    return g;
}

// Joins the levels of the stops in stored order, such as "0 128 255", so that one string
// comparison checks their number, order and position. No stops give an empty string.
std::string Levels(const NGradient& g)
{
    std::string text;
    for (auto it = g.StopsBegin(); it != g.StopsEnd(); ++it)
        text += (text.empty() ? "" : " ") + IntToString(it->GetIndex());
    return text;
}

} // namespace

TEST_F(Gradient, ExampleRedToWhite)
{
    NGradient g(256, RGB(1, 0, 0), false, nullptr);
    EXPECT_EQ(g.GetBits(), 8);
    EXPECT_EQ(Text(g.GetXML()), "<Gradient MaxIndex=\"255\" Space=\"RGB\" "
                                "UseProfile=\"N\">255,0,0@0.00;255,255,255@255.00</Gradient>");
    EXPECT_EQ(std::string(g.GetClassInfo()->className), "NGradient");
}

TEST_F(Gradient, SpaceTableBothWays)
{
    struct Case
    {
        const char* word;
        int32_t space;
        int32_t bits;
        uint32_t levels;
        const char* stops; // what is read and written back
    };
    // The last column is input and expected output, so it needs the writer's exact form, with two
    // decimals on the levels. At 8 and 16 bits full value is 255 or 65535; 32 bits holds plain
    // numbers. Neutral a and b of LAB are 128, or 128 × 257 = 32896 at 16 bits, and 0 in LAB32. In
    // the NCHA rows the space is 5 plus the channel count: 10 for NCHA5, 17 for NCHA12. 32 bits
    // has 65536 levels, like 16.
    const Case cases[] = {
        {"RGB", 1, 8, 256, "255,0,0@0.00;255,255,255@255.00"},
        {"RGB16", 1, 16, 65536, "65535,0,0@0.00;65535,65535,65535@65535.00"},
        {"RGB32", 1, 32, 65536, "1,0,0@0.00;1,1,1@65535.00"},
        {"CMYK", 4, 8, 256, "255,0,0,0@0.00;0,0,0,0@255.00"},
        {"CMYK16", 4, 16, 65536, "65535,0,0,0@0.00;0,0,0,0@65535.00"},
        {"CMYK32", 4, 32, 65536, "1,0,0,0@0.00;0,0,0,0@65535.00"},
        {"LAB", 3, 8, 256, "255,128,128@0.00;255,128,128@255.00"},
        {"LAB16", 3, 16, 65536, "65535,32896,32896@0.00;65535,32896,32896@65535.00"},
        {"LAB32", 3, 32, 65536, "100,0,0@0.00;100,0,0@65535.00"},
        {"MULTICHANNEL", 9, 8, 256, "255,0@0.00;255,255@255.00"},
        {"MULTICHANNEL16", 9, 16, 65536, "65535,0@0.00;65535,65535@65535.00"},
        {"MULTICHANNEL32", 9, 32, 65536, "1,0@0.00;1,1@65535.00"},
        {"NCHA5", 10, 16, 65536, "65535,0,0,0,0@0.00;0,0,0,0,0@65535.00"},
        {"NCHA12", 17, 16, 65536, "65535,0,0,0,0,0,0,0,0,0,0,0@0.00;0,0,0,0,0,0,0,0,0,0,0,0@65535.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string maxIndex = c.levels == 256 ? "255" : "65535";
        const std::string xml = std::string("<Gradient MaxIndex=\"") + maxIndex + "\" Space=\"" + c.word +
                                "\" UseProfile=\"N\">" + c.stops + "</Gradient>";
        NGradient g = Read(xml);
        EXPECT_EQ(g.GetSpace(), c.space);
        EXPECT_EQ(g.GetBits(), c.bits);
        EXPECT_EQ(g.GetLevels(), c.levels);
        EXPECT_EQ(g.GetStops().size(), 2u);
        EXPECT_EQ(Text(g.GetXML()), xml);
    }
    // Another word: no space, 8 bits, 256 levels; no "Space": nothing at all.
    NGradient other = Read("<Gradient Space=\"HSB\">1,2,3@0</Gradient>");
    EXPECT_EQ(other.GetSpace(), kSpaceNone);
    EXPECT_EQ(other.GetBits(), 8);
    EXPECT_EQ(other.GetLevels(), 256u);
    // Both stops are well formed, yet none is kept: without Space the text is not taken over, and
    // depth and level count are 0 instead of falling back to 8 and 256.
    NGradient none = Read("<Gradient>255,0,0@0;255,255,255@255</Gradient>");
    EXPECT_EQ(none.GetSpace(), 0);
    EXPECT_EQ(none.GetBits(), 0);
    EXPECT_EQ(none.GetLevels(), 0u);
    EXPECT_TRUE(none.GetStops().empty());
}

TEST_F(Gradient, SingleStopsAndMissingStops)
{
    // A lone stop with a level becomes a flat ramp: its blue is put at both ends and the 200 is
    // dropped.
    NGradient flat = Read("<Gradient Space=\"RGB\">0,0,255@200</Gradient>");
    ASSERT_EQ(Levels(flat), "0 255");
    EXPECT_EQ(flat.GetStops()[1].GetValue(2), 1.0);
    EXPECT_EQ(flat.GetStops()[1].GetValue(0), 0.0);
    // Without a level the lone colour starts the ramp and the top becomes white, so red is 1.0
    // there and not the 0 of the blue.
    NGradient toPaper = Read("<Gradient Space=\"RGB\">0,0,255</Gradient>");
    ASSERT_EQ(Levels(toPaper), "0 255");
    EXPECT_EQ(toPaper.GetStops()[1].GetValue(0), 1.0);
    NGradient empty = Read("<Gradient Space=\"RGB\"/>");
    ASSERT_EQ(Levels(empty), "0 255");
    EXPECT_EQ(empty.GetStops()[0].GetValue(0), 1.0);
    EXPECT_EQ(empty.GetComponentCount(), 3);
    // MaxIndex scales the levels; 16 bits without it multiply by 257.
    EXPECT_EQ(Levels(Read("<Gradient Space=\"RGB\" MaxIndex=\"100\">0,0,0@0;1,1,1@50;2,2,2@100</Gradient>")),
              "0 128 255");
    EXPECT_EQ(Levels(Read("<Gradient Space=\"RGB16\">0,0,0@0;1,1,1@1;2,2,2@255</Gradient>")), "0 257 65535");
}

TEST_F(Gradient, CMYKValuesAreInvertedOnWriteAndRead)
{
    // Stored 255 - ink: "255,255,0,0" is no cyan, no magenta, full yellow and black.
    NGradient g = Read("<Gradient Space=\"CMYK\">255,255,0,0@0;255,255,255,255@255</Gradient>");
    // The inversion is in the text only: GetValue returns ink from 0 to 1, so the written 255 for
    // cyan reads as 0.0 and the written 0 for yellow as 1.0.
    const NColor& first = g.GetStops()[0];
    EXPECT_EQ(first.GetValue(0), 0.0);
    EXPECT_EQ(first.GetValue(2), 1.0);
    EXPECT_EQ(g.GetStops()[1].GetValue(3), 0.0);
    EXPECT_NE(Text(g.GetXML()).find(">255,255,0,0@0.00;255,255,255,255@255.00<"), std::string::npos)
        << Text(g.GetXML());
    // A ramp built from a colour writes its paper top as no ink.
    const double ink[4] = {1, 0, 0, 0};
    NColor cyan(kSpaceCMYK, 4, ink);
    cyan.SetPrecision(8);
    // Full cyan is written as 255 - 255 = 0 and its three empty inks as 255; the top, with no ink
    // at all, is 255 four times.
    NGradient built(256, cyan, false, nullptr);
    EXPECT_NE(Text(built.GetXML()).find(">0,255,255,255@0.00;255,255,255,255@255.00<"), std::string::npos)
        << Text(built.GetXML());
}

TEST_F(Gradient, HostileStopLists)
{
    // Bad stop texts end the list quietly; the stops before them stay; nothing throws.
    struct Case
    {
        const char* text;
        const char* levels;
    };
    // The ends are supplied where the text lacks them, so the result runs from 0 to 255 even with
    // no usable stop. Bad components end the list: after x@5 the stop at 9 is lost, and 1.5,2 ends
    // it too. An unreadable level need not: after 1,2,3@x the stop at 9 is still read. Twenty
    // components are no error either, and the stop at 5 stays. 254.5 rounds to 255 and so falls on
    // the top level.
    const Case cases[] = {
        {"", "0 255"},
        {";;;", "0 255"},
        {"@@@", "0 255"},
        {"1,2,3@", "0 255"},
        {"1,2,3@x;4,5,6@9", "0 9 255"},
        {"a,b@3", "0 255"},
        {"0,0,0@0;x@5;9,9,9@9", "0 255"},
        {"0,0,0@0;9,9,9@9;", "0 9 255"},
        {"0,0,0@0;1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20@5", "0 5 255"},
        {"0,0,0@0;1,1,1@1e999;2,2,2@-7;3,3,3@300;4,4,4@nan", "0 255"},
        {"0,0,0@0;1,1,1@254.5", "0 255"},
        {"99999999999,0,0@0;5,5,5@3", "0 255"},
        {"1.5,2@0;0,0,0@2", "0 255"},
        {"0,0,0@0;1.5,2@5;0,0,0@9", "0 255"},
    };
    for (const Case& c : cases) {
        // Read also expects SetXML to return 0 for these lists, so bad stop text is not an error
        // for the caller.
        NGradient g = Read(std::string("<Gradient Space=\"RGB\">") + c.text + "</Gradient>");
        EXPECT_EQ(Levels(g), c.levels) << c.text;
        EXPECT_EQ(g.GetLevels(), 256u);
    }
    // Text that is no XML, or another element, leaves the default gradient.
    for (const char* text : {"<Gradient", "not xml", "<Other Space=\"RGB\">1,2,3@0</Other>"}) {
        NGradient g(text, static_cast<uint32_t>(std::strlen(text)), nullptr, nullptr, 0, nullptr);
        EXPECT_TRUE(g.GetStops().empty()) << text;
        EXPECT_EQ(g.GetSpace(), kSpaceNone);
    }
}

TEST_F(Gradient, UseProfileSteps)
{
    CapturingHandler handler;
    ProfileHandle rgb = jovCMM_LoadProfileFromFile("@ProPhotoRGB");
    ProfileHandle gray = jovCMM_LoadProfileFromFile("@GRAY");
    const std::string named = "<Gradient Space=\"RGB\" ProfileName=\"sRGB IEC61966-2.1\" UseProfile=\"%\">"
                              "255,0,0@0;255,255,255@255</Gradient>";
    auto with = [&](const char* flag) {
        std::string xml = named;
        xml.replace(xml.find('%'), 1, flag);
        return xml;
    };
    // a: "Y" takes the profile named in the element.
    NGradient a = Read(with("Y"), rgb);
    EXPECT_EQ(PathOf(a.GetProfileHandle(false)), "@sRGB");
    EXPECT_TRUE(a.GetUseProfile());
    // b: "N" with a default profile of the same space takes the default, flag false.
    NGradient b = Read(with("N"), rgb);
    EXPECT_EQ(PathOf(b.GetProfileHandle(false)), "@ProPhotoRGB");
    EXPECT_FALSE(b.GetUseProfile());
    // b -> c: a default of another space: the element's profile after all.
    NGradient c = Read(with("N"), gray);
    EXPECT_EQ(PathOf(c.GetProfileHandle(false)), "@sRGB");
    EXPECT_TRUE(c.GetUseProfile());
    // No default: no profile.
    NGradient d = Read(with("N"));
    EXPECT_TRUE(d.GetPromisedProfile().IsUnresolved());
    // c with a name nothing finds: kept for later, reported only when asked.
    NGradient e = Read("<Gradient Space=\"RGB\" ProfileName=\"Missing\" UseProfile=\"Y\">0,0,0@0</Gradient>");
    EXPECT_TRUE(handler.messages.empty());
    NString name;
    e.GetPromisedProfile().GetName(name);
    EXPECT_EQ(name.GetStdString(), "Missing");
    EXPECT_EQ(Levels(e), "0 255");
    // Written back, it still names the profile and its file: nothing the document said is lost.
    NGradient kept = Read(Text(e.GetXML()));
    kept.GetPromisedProfile().GetName(name);
    EXPECT_EQ(name.GetStdString(), "Missing") << Text(e.GetXML());
    NGradient withFile = Read("<Gradient Space=\"RGB\" ProfileName=\"Missing\" Alias=\"missing.icc\" "
                              "UseProfile=\"Y\">0,0,0@0</Gradient>");
    const std::string rewritten = Text(withFile.GetXML());
    EXPECT_NE(rewritten.find("ProfileName=\"Missing\""), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("Alias=\"missing.icc\""), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("UseProfile=\"Y\""), std::string::npos) << rewritten;
    // c through the owner: by checksum, then its working profile.
    colortest::ProfileOwner owner;
    // Each slot of the owner gets a reference of its own through jovCMM_RetainProfile, apart from
    // the one in rgb that the test closes at the end.
    owner.listed.push_back(jovCMM_RetainProfile(rgb));
    owner.working[kSpaceRGB] = jovCMM_RetainProfile(rgb);
    // The checksum is written as an unsigned decimal number and identifies the listed profile; the
    // name alone would find nothing, as case e shows.
    NGradient f = Read("<Gradient Space=\"RGB\" Checksum=\"" + UIntToString(jovCMM_ChecksumProfile(rgb)) +
                           "\" ProfileName=\"Missing\" UseProfile=\"Y\">0,0,0@0</Gradient>",
                       nullptr, &owner);
    EXPECT_EQ(PathOf(f.GetProfileHandle(false)), "@ProPhotoRGB");
    // With neither a checksum nor a name, the owner's working profile for the gradient's space,
    // here kSpaceRGB, is used.
    NGradient w = Read("<Gradient Space=\"RGB\" UseProfile=\"Y\">0,0,0@0</Gradient>", nullptr, &owner);
    EXPECT_EQ(PathOf(w.GetProfileHandle(false)), "@ProPhotoRGB");
    // The writer names the profile and says it is used.
    const std::string written = Text(a.GetXML());
    EXPECT_NE(written.find("Alias=\"@sRGB\""), std::string::npos) << written;
    EXPECT_NE(written.find("UseProfile=\"Y\""), std::string::npos);
    EXPECT_NE(written.find("Checksum=\""), std::string::npos);
    jovCMM_CloseProfile(&rgb);
    jovCMM_CloseProfile(&gray);
}

TEST_F(Gradient, SetColorAtReplacesInsertsAndRefuses)
{
    NGradient g(256, kSpaceRGB, false, nullptr);
    // The stops are set out of order, yet come out by rising level. The second colour at level 100
    // replaces the first, so blue is read back and the count stays three.
    EXPECT_TRUE(g.SetColorAt(255, RGB(1, 1, 1), 0));
    EXPECT_TRUE(g.SetColorAt(0, RGB(1, 0, 0), 0));
    EXPECT_TRUE(g.SetColorAt(100, RGB(0, 1, 0), 0));
    EXPECT_TRUE(g.SetColorAt(100, RGB(0, 0, 1), 0));
    EXPECT_EQ(Levels(g), "0 100 255");
    EXPECT_EQ(g.GetStops()[1].GetValue(2), 1.0);
    EXPECT_FALSE(g.SetColorAt(256, RGB(0, 0, 0), 0));
    const double grey[1] = {0.5};
    EXPECT_FALSE(g.SetColorAt(10, NColor(kSpaceGray, 1, grey), 0));
    // With a profile, a colour of another profile is converted (the top only takes the profile).
    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    NGradient p(256, srgb, true, nullptr);
    ProfileHandle lab = jovCMM_LoadProfileFromFile("@CIELAB");
    const double white[3] = {100, 0, 0};
    // L 100 with a and b 0 is white, and the stored stop is its RGB form with red near 1.0. The
    // tolerance is needed because a conversion through profiles is not exact.
    EXPECT_TRUE(p.SetColorAt(10, NColor(lab, 3, white), 0));
    EXPECT_EQ(p.GetStops()[0].GetSpace(), kSpaceRGB);
    EXPECT_NEAR(p.GetStops()[0].GetValue(0), 1.0, 0.01);
    jovCMM_CloseProfile(&srgb);
    jovCMM_CloseProfile(&lab);
}

TEST_F(Gradient, LevelsRescaleAndEquality)
{
    NGradient g(65536, kSpaceRGB, false, nullptr);
    g.SetColorAt(0, RGB(1, 0, 0), 0);
    g.SetColorAt(128, RGB(0, 1, 0), 0);
    g.SetColorAt(65535, RGB(1, 1, 1), 0);
    g.SetLevels(256);
    // 128 / 257 rounds to 0: one stop per level, the first wins.
    EXPECT_EQ(Levels(g), "0 255");
    EXPECT_EQ(g.GetStops()[0].GetValue(0), 1.0);
    // Going up multiplies by 257, so 255 lands exactly on 65535. The stop lost on the way down
    // does not come back.
    g.SetLevels(65536);
    EXPECT_EQ(Levels(g), "0 65535");
    // 1000 is not taken as a level count: the gradient stays at 65536 levels and 16 bits.
    g.SetLevels(1000);
    EXPECT_EQ(g.GetLevels(), 65536u);
    EXPECT_EQ(g.GetBits(), 16);
    // At the top the top stop wins.
    NGradient top(65536, kSpaceRGB, false, nullptr);
    top.SetColorAt(0, RGB(0, 0, 0), 0);
    // 65500 / 257 is about 254.9 and rounds to 255, the level of the top stop. White has red 1.0
    // and this green has 0, so the value checked below shows which of the two stayed.
    top.SetColorAt(65500, RGB(0, 1, 0), 0);
    top.SetColorAt(65535, RGB(1, 1, 1), 0);
    top.SetLevels(256);
    EXPECT_EQ(Levels(top), "0 255");
    EXPECT_EQ(top.GetStops()[1].GetValue(0), 1.0);
    EXPECT_EQ(top.LevelOf(0.5), 128); // 127.5, half away from zero
    EXPECT_EQ(top.LevelOf(1.0), 255);
    EXPECT_EQ(top.LevelOf(0.0), 0);

    NGradient ramp(256, RGB(1, 0, 0), false, nullptr);
    // A factor of 0.5 keeps the upper half: the colour at level 128 becomes the new start, and the
    // stops are spread from 0 to 255 again. A factor of 1.0 keeps the whole ramp.
    NGradient half(ramp, 0.5, nullptr);
    EXPECT_EQ(Levels(half), "0 255");
    NColor mid = ramp.GetColorAt(128);
    EXPECT_TRUE(static_cast<const NColor&>(half.GetStops()[0]) == mid);
    NGradient same(ramp, 1.0, nullptr);
    EXPECT_TRUE(same.IsEqual(ramp));
    NGradient flat(ramp, 2.0, nullptr);
    EXPECT_EQ(Levels(flat), "0 255");
    EXPECT_EQ(flat.GetStops()[0].GetValue(0), 1.0);

    // Equal colours at other levels, other bits or use-profile: still equal.
    NGradient moved(ramp);
    moved.SetColorAt(0, RGB(1, 0, 0), 0);
    // Only the depth changes here. The level count has to stay 256, because another count makes
    // gradients unequal, as otherLevels shows below.
    moved.SetBits(16);
    moved.SetUseProfile(true);
    EXPECT_TRUE(moved.IsEqual(ramp));
    moved.SetGamma(2);
    EXPECT_TRUE(moved.Differs(ramp));
    NGradient otherLevels(65536, RGB(1, 0, 0), false, nullptr);
    EXPECT_FALSE(otherLevels.IsEqual(ramp));
}

TEST_F(Gradient, WriterKeepsSpaceForEveryRamp)
{
    // 32-bit multichannel and n-channel ramps at any depth read back as written.
    NGradient multi = Read("<Gradient Space=\"MULTICHANNEL32\">0.25,0.5@0;1,1@65535</Gradient>");
    NGradient back = Read(Text(multi.GetXML()));
    EXPECT_EQ(Text(back.GetXML()), Text(multi.GetXML()));
    EXPECT_EQ(back.GetComponentCount(), multi.GetComponentCount());
    EXPECT_EQ(Levels(back), Levels(multi));
    EXPECT_EQ(back.GetBits(), 32);
    EXPECT_TRUE(back.IsEqual(multi));
    NGradient ncha = Read("<Gradient Space=\"NCHA6\">65535,0,0,0,0,0@0</Gradient>");
    // An n-channel gradient keeps its Space word and its 16-bit numbers at a depth of 8, so full
    // value is still written as 65535. IsEqual does not count the depth, so the gradient read back
    // may differ in it.
    ncha.SetBits(8);
    const std::string written = Text(ncha.GetXML());
    EXPECT_NE(written.find("Space=\"NCHA6\""), std::string::npos) << written;
    EXPECT_NE(written.find("65535,0,0,0,0,0@0.00"), std::string::npos) << written;
    EXPECT_TRUE(Read(written).IsEqual(ncha));
    // Gamma and the HSB-to-LCH flag only when they differ from their defaults.
    NGradient g(256, RGB(1, 0, 0), false, nullptr);
    EXPECT_EQ(Text(g.GetXML()).find("Gamma"), std::string::npos);
    g.SetGamma(2.5);
    g.SetHSB2LCH(false);
    const std::string shaped = Text(g.GetXML());
    EXPECT_NE(shaped.find("Gamma=\"2.5\""), std::string::npos);
    EXPECT_NE(shaped.find("HSB2LCH=\"N\""), std::string::npos);
    NGradient again = Read(shaped);
    EXPECT_EQ(again.GetGamma(), 2.5);
    EXPECT_FALSE(again.GetHSB2LCH());
    // Unknown attributes survive a read and a write.
    NGradient kept = Read("<Gradient Space=\"RGB\" Extra=\"x\">0,0,0@0</Gradient>");
    EXPECT_NE(Text(kept.GetXML()).find("Extra=\"x\""), std::string::npos);
}

TEST_F(Gradient, SRGBGradientUsesItsOwnTag)
{
    NSRGBGradient s;
    s.SetFromColor(RGB(1, 0, 0), 0, false);
    const std::string xml = Text(s.GetXML());
    EXPECT_EQ(xml,
              "<sRGBGradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"N\">255,0,0@0.00;255,255,255@255.00"
              "</sRGBGradient>");
    NSRGBGradient back(Parse(xml), nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(back.IsEqual(s));
    EXPECT_EQ(std::string(back.GetClassInfo()->className), "NSRGBGradient");
    // The tag decides: an ordinary Gradient element is not read at all, and the object is left
    // with 256 levels, no space and no stops.
    NSRGBGradient fromGradient(Parse("<Gradient Space=\"RGB\">255,0,0@0;255,255,255@255</Gradient>"), nullptr,
                               nullptr, 0, nullptr);
    EXPECT_TRUE(fromGradient.GetStops().empty());
    EXPECT_EQ(fromGradient.GetLevels(), 256u);
    EXPECT_EQ(fromGradient.GetSpace(), kSpaceNone);
}

TEST_F(Gradient, ChecksumAndProfileRecord)
{
    NGradient g(256, RGB(1, 0, 0), false, nullptr);
    NChecksum sum;
    g.UpdateChecksum(sum);
    // The expected sum is fed by hand with the same texts in the same order, among them the level
    // count 256 and the depth 8, and then with each stop. A field added to UpdateChecksum has to
    // be added here at the same place.
    NChecksum expect;
    for (const char* text : {"1", "256", "8", "3", "1", "Y"})
        expect.Update(std::string(text));
    for (const NColorIndexed& stop : g.GetStops())
        stop.UpdateChecksum(expect);
    EXPECT_EQ(sum.GetValue(), expect.GetValue());

    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    // Setting the profile reaches the stops too: the first one returns the very handle given here,
    // and the record carries the profile's path as Alias.
    g.SetProfile(srgb);
    NProfile record = g.GetProfile();
    NString alias;
    EXPECT_TRUE(record.GetString("Alias", alias));
    EXPECT_EQ(alias.GetStdString(), "@sRGB");
    EXPECT_EQ(g.GetStops()[0].GetProfileHandle(false), srgb);
    jovCMM_CloseProfile(&srgb);
}
