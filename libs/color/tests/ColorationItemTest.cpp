/*
 * Exercises a single coloration item: its keyed attributes, its XML form, its two gradients, the
 * gradient cache, and how equality, checksum and profile conversion treat it. Items are made with
 * defaults or from parsed text, changed through setters, then judged by keyed reads or by the text
 * they write. Writing is not a passive step: it refreshes the sRGB gradient and empties the cache,
 * so the place of a GetXML call among other checks matters. Equality and checksum are tested side
 * by side because they do not cover the same fields.
 */
#include "libs/color/NColorationItem.h"
#include "libs/color/NProfile.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

#include <sstream>
#include <string>

using colortest::Parse;
using colortest::Text;

namespace {

using ColorationItemTest = colortest::CMMBalanced;

// A missing key is reported under its name, but the test goes on with an empty text. Use it for
// keys that are expected to be there.
std::string Value(const NColorBaseXML& record, const std::string& key)
{
    NString out;
    EXPECT_TRUE(record.GetString(key, out)) << key;
    return out.GetStdString();
}

// The item element's start tag (its attributes) as written.
std::string StartTag(const std::string& written)
{
    // If the element is missing, begin is npos and substr throws std::out_of_range, which fails
    // the calling test.
    const size_t begin = written.find("<ColorationItem");
    // The + 1 keeps the closing bracket. The search stops at the first '>', so this suits only
    // texts whose attribute values hold no such character.
    return written.substr(begin, written.find('>', begin) - begin + 1);
}

} // namespace

TEST_F(ColorationItemTest, NewItemWritesItsDefaultsAndBothGradients)
{
    NColorationItem item(kSpaceRGB, nullptr);
    const std::string written = Text(item.GetXML());
    // The whole tag is compared, so a new default attribute or another order of attributes fails
    // here. ChannelIndex is not among them: it is computed on reading and not written.
    EXPECT_EQ(StartTag(written),
              "<ColorationItem ChannelName=\"\" ChannelNo=\"0\" ID=\"1\" Method=\"Multiply\" "
              "Opacity=\"255\" Transparency=\"255\" Visible=\"Y\">")
        << written;
    EXPECT_NE(written.find("<Gradient"), std::string::npos) << written;
    EXPECT_NE(written.find("<sRGBGradient"), std::string::npos) << written;
    for (const char* absent :
         {"<ColorLibData", "<Texture", "<InkLevels", "<Curve", "<Monitor", "ChannelIndex"})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent << "\n" << written;
    NXML out;
    // The two ways of writing an item must agree to the letter.
    EXPECT_EQ(item.WriteXML(out), 0);
    EXPECT_EQ(Text(out), written);
}

TEST_F(ColorationItemTest, ChannelNumberAndComputedIndex)
{
    struct Case
    {
        const char* set;
        const char* number;
        const char* index;
    };
    // The index is the number plus one: 7 gives 8. Two rows mark the edges: -2 gives 0 instead of
    // -1, and 2147483647 gives 2147483648, which a signed 32-bit sum could not hold. Text that is
    // no number counts as 0, so its index is 1.
    const Case cases[] = {{"0", "0", "1"},
                          {"7", "7", "8"},
                          {"-2", "-2", "0"},
                          {"100000", "100000", "100001"},
                          {"2147483647", "2147483647", "2147483648"},
                          {"abc", "0", "1"}};
    for (const Case& c : cases) {
        NColorationItem item;
        // The key is given in lower case here and read back as "ChannelNo", so keys are found
        // without regard to case.
        EXPECT_TRUE(item.SetString("channelno", NString(c.set)));
        EXPECT_EQ(Value(item, "ChannelNo"), c.number) << c.set;
        EXPECT_EQ(Value(item, "ChannelIndex"), c.index) << c.set;
    }
    NColorationItem typed;
    // The typed setter must lead to the same number and the same floor of 0 as the text "-2" did.
    EXPECT_TRUE(typed.SetInt("ChannelNo", -2));
    EXPECT_EQ(typed.GetChannelNumber(), -2);
    EXPECT_EQ(Value(typed, "ChannelIndex"), "0");

    // A "ChannelIndex" in a file is not the channel number, nor its own value.
    NColorationItem read(Parse("<ColorationItem ChannelNo=\"4\" ChannelIndex=\"40\"/>"), nullptr, nullptr,
                         nullptr, kSpaceRGB);
    EXPECT_EQ(read.GetChannelNumber(), 4);
    // 4 + 1 = 5; the 40 from the file has no effect.
    EXPECT_EQ(Value(read, "ChannelIndex"), "5");
}

TEST_F(ColorationItemTest, VisibleReadsTheTruthWords)
{
    struct Case
    {
        const char* text;
        bool visible;
    };
    // Words for true are accepted in either case. An empty value is false, not an error, so
    // GetBool still succeeds for it.
    const Case cases[] = {{"yes", true}, {"y", true},  {"TRUE", true}, {"1", true}, {"Y", true},
                          {"N", false},  {"0", false}, {"no", false},  {"", false}};
    for (const Case& c : cases) {
        NColorationItem item(Parse(std::string("<ColorationItem Visible=\"") + c.text + "\"/>"), nullptr,
                             nullptr, nullptr, kSpaceRGB);
        // Starts as the opposite of the expected answer, so a GetBool that returned true without
        // setting its result would be caught.
        bool visible = !c.visible;
        EXPECT_TRUE(item.GetBool("Visible", visible));
        EXPECT_EQ(visible, c.visible) << c.text;
    }
}

// Uses no fixture, since both functions are static and are called without an item.
TEST(NColorationItem, MethodTableBothWays)
{
    struct Case
    {
        const char* text;
        int32_t code;
        const char* name;
    };
    // Parsing ignores case, while the name returned for a code has one fixed spelling, so
    // "pIgMeNt" becomes 4 and 4 becomes "Pigment". Unknown and empty text both give 0, and 0 has
    // an empty name.
    const Case cases[] = {
        {"disable", 1, "Disable"},
        {"ADD", 2, "Add"},
        {"Multiply", 3, "Multiply"},
        {"pIgMeNt", 4, "Pigment"},
        {"corrosion", 5, "Corrosion"},
        {"TEXTURE", 6, "Texture"},
        {"normal", 7, "Normal"},
        {"Screen", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NColorationItem::ParseChannelMethod(c.text), c.code) << c.text;
        EXPECT_EQ(NColorationItem::ChannelMethodName(c.code), c.name) << c.code;
    }
    // 8 and -1 lie just outside the table's codes and must give an empty name, not an out-of-range
    // read.
    EXPECT_EQ(NColorationItem::ChannelMethodName(8), "");
    EXPECT_EQ(NColorationItem::ChannelMethodName(-1), "");
}

TEST_F(ColorationItemTest, UnknownContentSurvivesARoundTripInPlace)
{
    // Mixes known members with an attribute and a child element that the item has no meaning for,
    // so the test shows what is carried through unread.
    const std::string text = "<ColorationItem ChannelNo=\"3\" Extra=\"kept\" Method=\"Add\">"
                             "<Gradient Space=\"RGB\"/><Stray A=\"1\"><Inner/></Stray>"
                             "<Texture Path=\"/t/silk.tif\"/></ColorationItem>";
    NColorationItem item(Parse(text), nullptr, nullptr, nullptr, kSpaceRGB);
    EXPECT_EQ(Value(item.GetTexture(), "Path"), "/t/silk.tif");
    EXPECT_EQ(Value(item, "Method"), "Add");
    const std::string written = Text(item.GetXML());
    EXPECT_NE(written.find("Extra=\"kept\""), std::string::npos) << written;
    // Matched as one piece of text, so the unknown element must keep its attribute and its inner
    // element.
    EXPECT_NE(written.find("<Stray A=\"1\"><Inner/></Stray>"), std::string::npos) << written;
    EXPECT_NE(written.find("Path=\"/t/silk.tif\""), std::string::npos) << written;
    NColorationItem again(item.GetXML(), nullptr, nullptr, nullptr, kSpaceRGB);
    EXPECT_TRUE(again.IsEqual(item));
    // Reading what was written and writing it again must change nothing; otherwise each save would
    // alter the file a little more.
    EXPECT_EQ(Text(again.GetXML()), written);
    // The members are read once: the record store keeps no copy of them.
    EXPECT_EQ(Text(again.GetXML()).find("<Texture"), Text(again.GetXML()).rfind("<Texture"));
}

TEST_F(ColorationItemTest, SRGBGradientIsReadAsSRGBAndRecomputedOnWrite)
{
    // Both attributes contradict what the element stands for. Reading has to overrule them, giving
    // RGB and the sRGB profile name.
    NColorationItem item(Parse("<ColorationItem><sRGBGradient Space=\"CMYK\" ProfileName=\"Other\"/>"
                               "</ColorationItem>"),
                         nullptr, nullptr, nullptr, kSpaceRGB);
    NSRGBGradient& read = item.GetSRGBGradient(false);
    EXPECT_EQ(Value(read, "Space"), "RGB");
    EXPECT_EQ(Value(read, "ProfileName"), "sRGB IEC61966-2.1");
    // With true, the result has to be a complete sRGB gradient: 8 bits, its profile in use, and
    // both alias and name set. With false above, only the space and the name are checked.
    NSRGBGradient& updated = item.GetSRGBGradient(true);
    EXPECT_EQ(updated.GetSpace(), kSpaceRGB);
    EXPECT_EQ(updated.GetBits(), 8);
    EXPECT_TRUE(updated.GetUseProfile());
    EXPECT_EQ(Value(updated, "Alias"), "@sRGB");
    EXPECT_EQ(Value(updated, "ProfileName"), "sRGB IEC61966-2.1");
    // The contradicting profile name from the input must not find its way back into the output.
    const std::string written = Text(item.GetXML());
    EXPECT_EQ(written.find("Other"), std::string::npos) << written;
}

TEST_F(ColorationItemTest, TheSRGBCopyOfAGradientInAMissingProfileIsInSRGB)
{
    // The gradient keeps the name of a profile this machine lacks; its values are read in the
    // working profile, and the copy converted to sRGB must name sRGB, not the missing one.
    colortest::CapturingHandler handler;
    NColorationItem item(Parse("<ColorationItem><Gradient Space=\"RGB\" ProfileName=\"Perfil Ausente\" "
                               "UseProfile=\"Y\">40,160,60@0;255,255,255@255</Gradient></ColorationItem>"),
                         nullptr, nullptr, nullptr, kSpaceRGB);
    NSRGBGradient copy = item.CopySRGBGradient(true);
    NString name;
    // The name is taken from the copy's own profile record, which is where a name carried over
    // from the source gradient would show.
    copy.GetPromisedProfile().GetName(name);
    EXPECT_EQ(name.GetStdString(), "sRGB IEC61966-2.1");
    const std::string written = Text(item.GetXML());
    // The missing profile's name may still occur earlier, in the gradient element, so the search
    // for it begins at the sRGB element and covers only what follows.
    const size_t srgb = written.find("<sRGBGradient");
    ASSERT_NE(srgb, std::string::npos) << written;
    EXPECT_EQ(written.find("Perfil Ausente", srgb), std::string::npos) << written;
    // npos is the largest value of its type, so this also fails if the name has been lost
    // altogether.
    EXPECT_LT(written.find("Perfil Ausente"), srgb) << "the gradient itself still names it: " << written;
}

TEST_F(ColorationItemTest, ItemProfileWritesMonitorInsteadOfSRGBGradient)
{
    NColorationItem item(kSpaceRGB, nullptr);
    colorcmm::OwnedProfile srgb(colorcmm::LoadStandardProfile(2));
    ASSERT_TRUE(srgb);
    // An item profile changes what is written: a table for that profile takes the place of the
    // sRGB gradient.
    item.SetItemProfile(srgb.Get());
    const NXML out = item.GetXML();
    const std::string written = Text(out);
    EXPECT_EQ(written.find("<sRGBGradient"), std::string::npos) << written;
    NXML monitor;
    ASSERT_TRUE(out.GetNode("ColorationItem.Monitor", &monitor, -1)) << written;
    const std::string table = NXML::ValueOf(monitor.FindNode("Monitor"));
    ASSERT_FALSE(table.empty());
    // Needs its own check: getline yields no empty entry after a final ';', so the count below
    // would be 256 with or without one.
    EXPECT_NE(table.back(), ';');
    std::istringstream entries(table);
    std::string entry;
    int count = 0;
    while (std::getline(entries, entry, ';')) {
        ++count;
        // Eight characters are "0x" and six hexadecimal digits; the check two lines down allows
        // upper-case digits only.
        EXPECT_EQ(entry.size(), 8u) << entry;
        EXPECT_EQ(entry.substr(0, 2), "0x") << entry;
        EXPECT_EQ(entry.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << entry;
    }
    EXPECT_EQ(count, 256);
    // "Monitor" stands where "sRGBGradient" stood: right after "Gradient".
    EXPECT_LT(written.find("<Gradient"), written.find("<Monitor"));
    // Taking the profile away must bring the sRGB gradient back, so the choice is made at each
    // write and not once for the item.
    item.SetItemProfile(nullptr);
    EXPECT_NE(Text(item.GetXML()).find("<sRGBGradient"), std::string::npos);
}

TEST_F(ColorationItemTest, CacheReturnsOneEntryPerKeyUntilCleared)
{
    NColorationItem item(kSpaceRGB, nullptr);
    NGradient& first = item.GetCachedGradient(nullptr);
    // Addresses are compared, not contents: a second request with the same key must return the
    // stored entry and not build an equal one.
    EXPECT_EQ(&item.GetCachedGradient(nullptr), &first);
    EXPECT_EQ(item.GetCache().GetCount(), 1u);
    EXPECT_TRUE(first.IsEqual(item.GetGradient()));

    // Opacity is part of the key. The next request adds an entry beside the one made at 255 and
    // does not overwrite it, so the count goes from 1 to 2.
    item.SetInt("Opacity", 128);
    NGradient& scaled = item.GetCachedGradient(nullptr);
    EXPECT_NE(&scaled, &first);
    EXPECT_EQ(item.GetCache().GetCount(), 2u);
    EXPECT_TRUE(scaled.IsEqual(item.CopyGradientWithOpacity()));
    EXPECT_FALSE(scaled.IsEqual(item.GetGradient()));

    // Converted gradients share the cache with the plain ones but have keys of their own, which
    // makes this the third entry.
    item.GetCachedConvertedGradient(nullptr, kSpaceRGB, 0);
    EXPECT_EQ(item.GetCache().GetCount(), 3u);
    EXPECT_EQ(&item.GetCachedConvertedGradient(nullptr, kSpaceRGB, 0),
              &item.GetCachedConvertedGradient(nullptr, kSpaceRGB, 0));

    // A copied item takes the entries along as objects of its own: the lookup finds a different
    // address than in the source, yet the count stays 3 because nothing had to be built.
    NColorationItem copy(item);
    EXPECT_EQ(copy.GetCache().GetCount(), 3u);
    EXPECT_NE(&copy.GetCachedGradient(nullptr), &scaled);
    EXPECT_EQ(copy.GetCache().GetCount(), 3u);

    // Empties the cache, so references obtained from it earlier, such as first and scaled, must
    // not be used from here on.
    item.UpdateSRGBGradient();
    EXPECT_EQ(item.GetCache().GetCount(), 0u);
    // Puts an entry back, so that the zero after SetXML shows that SetXML cleared it.
    item.GetCachedGradient(nullptr);
    EXPECT_EQ(item.SetXML(Parse("<ColorationItem/>")), 0);
    EXPECT_EQ(item.GetCache().GetCount(), 0u);
    // Writing clears the cache as well. Do not hold a cached gradient's reference across GetXML.
    copy.GetXML();
    EXPECT_EQ(copy.GetCache().GetCount(), 0u);
}

TEST_F(ColorationItemTest, EqualityAndChecksumIgnoreDisplayAndRunTimeFields)
{
    NColorationItem a(kSpaceRGB, nullptr);
    NColorationItem b(kSpaceRGB, nullptr);
    colorcmm::OwnedProfile srgb(colorcmm::LoadStandardProfile(2));
    // b now differs from a in its item profile, user tag, user pointer and the bits of its sRGB
    // gradient; none of these may count as a difference in content.
    b.SetItemProfile(srgb.Get());
    b.SetUserTag(9);
    int user = 0;
    b.SetUserPointer(&user);
    b.GetSRGBGradient(false).SetBits(16);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.GetChecksum(), b.GetChecksum());

    struct Case
    {
        const char* key;
        const char* value;
        // Two separate expectations, because equality and checksum follow different rules.
        bool equal;
        bool sameSum;
    };
    // Visible "yes" equals the default "Y" but changes the sum, and so does ID; Comments and
    // LockEdit do the reverse. Equal items can therefore have different sums, and equal sums do
    // not prove equal items. Opacity "0255" and Method "multiply" count as different although they
    // read as the same number and method.
    const Case cases[] = {
        {"ChannelName", "", true, true},
        {"Visible", "yes", true, false},
        {"Visible", "N", false, false},
        {"Opacity", "0255", false, false},
        {"Method", "multiply", false, false},
        {"Comments", "x", false, true},
        {"LockEdit", "N", false, true},
        {"ChannelNo", "3", false, false},
        {"ID", "5", true, false},
        {"Transparency", "10", false, false},
    };
    for (const Case& c : cases) {
        // A fresh item for each row keeps one change from affecting the next comparison.
        NColorationItem changed(kSpaceRGB, nullptr);
        changed.SetCString(c.key, c.value);
        EXPECT_EQ(changed.IsEqual(a), c.equal) << c.key << "=" << c.value;
        EXPECT_EQ(changed.IsNotEqual(a), !c.equal) << c.key << "=" << c.value;
        EXPECT_EQ(changed.GetChecksum() == a.GetChecksum(), c.sameSum) << c.key << "=" << c.value;
    }
    // A texture is content: it has to show in both the comparison and the sum.
    NColorationItem textured(kSpaceRGB, nullptr);
    textured.SetTexture(NTexture(Parse("<Texture Path=\"/x\"/>")));
    EXPECT_FALSE(textured.IsEqual(a));
    EXPECT_NE(textured.GetChecksum(), a.GetChecksum());
}

TEST_F(ColorationItemTest, ConvertToProfileAssignsOrConverts)
{
    Warm("@sRGB");
    NProfile lab;
    lab.SetFromName(NString("*Lab"));
    NProfile srgb;
    srgb.SetFromName(NString("@sRGB"));
    ASSERT_EQ(srgb.GetSpace(), kSpaceRGB);

    // Assign into the gradient's own space: the profile is taken, values stay.
    NColorationItem assigned(kSpaceRGB, nullptr);
    // One entry of library data serves as a marker; its disappearance shows that the conversion
    // dropped the link to a library colour.
    assigned.GetColorLibData().SetInfo(NString("Name"), NString("lib"), 0);
    const NGradient before = assigned.CopyGradient();
    EXPECT_EQ(assigned.ConvertToProfile(srgb, true, kSpaceRGB, 0, false), 0);
    EXPECT_EQ(assigned.GetGradient().GetSpace(), kSpaceRGB);
    // After an assignment the gradient no longer uses a profile of its own.
    EXPECT_FALSE(assigned.GetGradient().GetUseProfile());
    EXPECT_FALSE(assigned.GetColorLibData().GetCount() == 1);
    EXPECT_TRUE(assigned.GetGradient().GetStops().size() == before.GetStops().size());

    // Not assigned: a gradient that uses its profile stays unless forced.
    NColorationItem kept(kSpaceRGB, nullptr);
    kept.GetGradient().SetUseProfile(true);
    kept.GetColorLibData().SetInfo(NString("Name"), NString("lib"), 0);
    // Returns 0 although nothing was changed, so the result does not tell whether a conversion
    // took place; the use-profile flag and the library data do.
    EXPECT_EQ(kept.ConvertToProfile(srgb, false, kSpaceRGB, 0, false), 0);
    EXPECT_TRUE(kept.GetGradient().GetUseProfile());
    EXPECT_TRUE(kept.GetColorLibData().GetCount() == 1);
    // The same call with the last argument true overrides the gradient's hold on its profile and,
    // like the assignment, drops the library data.
    EXPECT_EQ(kept.ConvertToProfile(srgb, false, kSpaceRGB, 0, true), 0);
    EXPECT_FALSE(kept.GetGradient().GetUseProfile());
    EXPECT_FALSE(kept.GetColorLibData().GetCount() == 1);
}
