// The preview coloration: its background, one item a channel with the channel's colour,
// opacity, method and visibility, read back through the colour library.
#include "plugins/ondavel/PreviewColoration.h"

#include "platform/psapi/PSTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds preview colorations from hand-made channel lists and checks them by reading the result
// back as text. Channel fills one PSChannelInfo, Preview passes a list of them to
// CreatePreviewColoration and owns the coloration and filter it gets, and Attr and Element turn a
// record or item into strings to compare. Each test asserts the Preview's status before it reads
// anything, because the readers use the handles as they are. Tests share no state: each Preview
// builds its own coloration.
PSChannelInfo Channel(const char* name, bool visible, bool alpha, int16_t kind, std::vector<int16_t> color,
                      int32_t opacity = 100, const char* indicates = "MskA")
{
    PSChannelInfo c{};
    // Copies at most one byte less than the field; the last byte stays zero from the
    // value-initialisation, so a long name is cut but still terminated.
    std::strncpy(c.name, name, sizeof c.name - 1);
    c.visible = visible ? 1 : 0;
    c.isAlpha = alpha ? 1 : 0;
    c.opacity = opacity;
    // Packs four characters with the first in the highest byte, so "Spot" becomes 0x53706F74. The
    // string needs at least four characters, and the uint8_t casts keep a negative char from
    // spreading its sign into the higher bytes.
    c.colorIndicates =
        static_cast<int32_t>(uint32_t(uint8_t(indicates[0])) << 24 | uint32_t(uint8_t(indicates[1])) << 16 |
                             uint32_t(uint8_t(indicates[2])) << 8 | uint32_t(uint8_t(indicates[3])));
    c.colorKind = kind;
    // Components past the fourth are dropped, and those not given stay 0: {200} becomes 200,0,0,0.
    for (size_t k = 0; k < color.size() && k < 4; ++k)
        c.color[k] = color[k];
    return c;
}

// A failed read gives "(none)", which differs from an attribute that is present but empty. size
// has to hold the buffer's capacity before the call.
std::string Attr(void* record, const char* key)
{
    char text[512] = {};
    unsigned size = sizeof text;
    return jovColor_GetAttribute(record, key, text, &size) == 0 ? std::string(text) : std::string("(none)");
}

// A failed read gives an empty string, in which a search for curve text returns npos.
std::string Element(NColorationItem* item, const char* key)
{
    char text[8192] = {};
    unsigned size = sizeof text;
    return jovColor_GetColorationItemXMLObject(item, nullptr, key, text, &size) == 0 ? std::string(text)
                                                                                     : std::string();
}

// The preview coloration of the channels; the items after the background.
class Preview
{
public:
    // A constructor can't return the result, so it is kept in status for the test to assert. The
    // member defaults are set before this body runs, so both handles are null when their addresses
    // are passed.
    Preview(const std::vector<PSChannelInfo>& channels, uint32_t mode, bool copySource = false,
            bool alphaShift = false, const std::string& profile = "sRGB IEC61966-2.1")
    {
        status =
            CreatePreviewColoration(channels, profile, mode, copySource, alphaShift, &coloration, &filter);
    }
    // Releases the filter before the coloration. Both handles belong to this object, so build a
    // Preview in place and don't copy it, or they would be deleted twice.
    ~Preview()
    {
        jovColor_DeleteFilter(&filter);
        jovColor_DeleteColoration(&coloration);
    }
    // The background is counted too: three channels give 4.
    int Count() const
    {
        int count = 0;
        jovColor_GetColorationInformation(coloration, 0, &count, 4);
        return count;
    }
    // Item 0 is the background, so channel 0 is item 1.
    NColorationItem* Item(int channel) const
    {
        return jovColor_GetColorationItemAddr(coloration, static_cast<unsigned>(channel + 1));
    }
    // The colour of the gradient's first stop.
    std::string Color(int channel) const
    {
        const std::string xml = Element(Item(channel), "Gradient");
        const size_t end = xml.find("</Gradient>");
        // Searching backwards from the closing tag finds the end of the opening tag, whatever
        // attributes it carries. In <Gradient>255,0,0@0</Gradient> the text between is 255,0,0@0,
        // and cutting at the @ leaves 255,0,0.
        const size_t begin = xml.rfind('>', end);
        if (end == std::string::npos)
            return {};
        const std::string stops = xml.substr(begin + 1, end - begin - 1);
        return stops.substr(0, stops.find('@'));
    }

    int32_t status = -1;
    NColoration* coloration = nullptr;
    NColorationFilter* filter = nullptr;
};

TEST(PreviewColorationTest, TheBackgroundAndTheColourChannelsOfAnRGBDocument)
{
    const std::vector<PSChannelInfo> rgb = {Channel("Red", true, false, 0, {255, 0, 0}),
                                            Channel("Green", true, false, 0, {0, 255, 0}),
                                            Channel("Blue", true, false, 0, {0, 0, 255})};
    Preview p(rgb, FourCC("RGBC"));
    ASSERT_EQ(p.status, 0);
    ASSERT_NE(p.filter, nullptr);
    EXPECT_EQ(Attr(p.coloration, "Name"), "PreviewPS");
    ASSERT_EQ(p.Count(), 4);
    NColorationItem* background = jovColor_GetColorationItemAddr(p.coloration, 0);
    EXPECT_EQ(Attr(background, "ChannelName"), "Fondo");
    EXPECT_EQ(Attr(background, "ChannelNo"), "-2");
    EXPECT_EQ(Attr(background, "Method"), "Disable");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Attr(p.Item(i), "ChannelNo"), std::to_string(i));
        // Compared with "N" and not with "Y", so an item without the attribute, read as "(none)",
        // counts as visible.
        EXPECT_NE(Attr(p.Item(i), "Visible"), "N");
        EXPECT_EQ(Element(p.Item(i), "Curve").find("255,0"), std::string::npos);
    }
    EXPECT_EQ(p.Color(0), "255,0,0");
    EXPECT_EQ(p.Color(2), "0,0,255");

    // A hidden blue channel stays drawn, mapped to nothing by its curve.
    std::vector<PSChannelInfo> hidden = rgb;
    hidden[2].visible = 0;
    Preview q(hidden, FourCC("RGBC"));
    ASSERT_EQ(q.status, 0);
    // This curve takes both 0 and 255 to 0, so the channel adds nothing while its item stays
    // visible.
    EXPECT_NE(Element(q.Item(2), "Curve").find("0,0;255,0"), std::string::npos);
    EXPECT_NE(Attr(q.Item(2), "Visible"), "N");
    // With the colour bands copied from the source every colour item is hidden.
    Preview copied(rgb, FourCC("RGBC"), true);
    ASSERT_EQ(copied.status, 0);
    EXPECT_EQ(Attr(copied.coloration, "CopySource"), "Y");
    EXPECT_EQ(Attr(copied.Item(1), "Visible"), "N");
}

TEST(PreviewColorationTest, OneVisibleChannelIsBlackAndHiddenCMYKChannelsAreHidden)
{
    Preview grey({Channel("Gray", true, false, 4, {200})}, FourCC("Grys"));
    // The channel's own grey of 200 is not used, as it is the only visible one.
    ASSERT_EQ(grey.status, 0);
    EXPECT_EQ(grey.Color(0), "0,0,0");

    const std::vector<PSChannelInfo> cmyk = {
        Channel("Cyan", false, false, 2, {255, 0, 0, 0}), Channel("Magenta", true, false, 2, {0, 255, 0, 0}),
        Channel("Yellow", true, false, 2, {0, 0, 255, 0}), Channel("Black", true, false, 2, {0, 0, 0, 255})};
    Preview p(cmyk, FourCC("CMSF"));
    ASSERT_EQ(p.status, 0);
    // Unlike the hidden blue channel of the RGB document, a hidden ink is switched off by its
    // Visible attribute and its curve is not flattened.
    EXPECT_EQ(Attr(p.Item(0), "Visible"), "N");
    EXPECT_EQ(Element(p.Item(0), "Curve").find("0,0;255,0"), std::string::npos);
    // Low bytes inverted as inks, then converted: a full yellow ink is yellow.
    EXPECT_EQ(p.Color(2).substr(p.Color(2).rfind(',')), ",0");
}

TEST(PreviewColorationTest, AlphaAndSpotChannelsTakeTheirOpacityAndMethod)
{
    struct Case
    {
        const char* what;
        PSChannelInfo extra;
        std::string opacity;
        std::string method;
    };
    // 179 is 70% of 255 rounded and 128 is 50%, so a spot of solidity 0 still draws at half
    // strength and solidity 40 adds 20 points to that. An alpha channel's opacity is scaled
    // directly: 50 gives 128.
    const Case cases[] = {
        {"spot of solidity 40", Channel("Spot 1", true, true, 0, {10, 20, 30}, 40, "Spot"), "179", "Pigment"},
        {"spot of solidity 0", Channel("Spot 2", true, true, 0, {10, 20, 30}, 0, "Spot"), "128", "Pigment"},
        {"alpha of opacity 50", Channel("Alpha 1", true, true, 0, {10, 20, 30}, 50), "128", "Pigment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preview p({Channel("Red", true, false, 0, {255, 0, 0}), Channel("Green", true, false, 0, {0, 255, 0}),
                   c.extra},
                  FourCC("RGBC"));
        // A failed assertion leaves the whole test, so later cases don't run; the trace above
        // names the case that stopped it.
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(Attr(p.Item(2), "Opacity"), c.opacity);
        EXPECT_EQ(Attr(p.Item(2), "Method"), c.method);
        EXPECT_EQ(p.Color(2), "10,20,30");
    }
    // One colour channel: a spot draws at full strength and multiplies.
    Preview single(
        {Channel("Gray", true, false, 4, {0}), Channel("Spot", true, true, 0, {1, 2, 3}, 40, "Spot")},
        FourCC("Grys"));
    ASSERT_EQ(single.status, 0);
    EXPECT_EQ(Attr(single.Item(1), "Opacity"), "255");
    EXPECT_EQ(Attr(single.Item(1), "Method"), "Multiply");
    // With the alpha shift the first extra channel after three colour channels is channel 4.
    Preview shifted(
        {Channel("Red", true, false, 0, {255, 0, 0}), Channel("Green", true, false, 0, {0, 255, 0}),
         Channel("Blue", true, false, 0, {0, 0, 255}), Channel("Alpha 1", true, true, 0, {0, 0, 0})},
        FourCC("RGBC"), false, true);
    ASSERT_EQ(shifted.status, 0);
    // The shift changes the channel number, not the item's position: the alpha channel is still
    // the fourth after the background, and number 3 is skipped.
    EXPECT_EQ(Attr(shifted.Item(3), "ChannelNo"), "4");
    EXPECT_EQ(Attr(shifted.Item(2), "ChannelNo"), "2");
}

// A spot channel's CMYK colour comes as the host's percentages, a component channel's as
// ink bytes where 255 is none: the same colour gives the same RGB either way.
TEST(PreviewColorationTest, SpotCMYKColoursAreTakenAsPercentages)
{
    struct Case
    {
        const char* what;
        std::vector<int16_t> percent;
        std::vector<int16_t> inverted;
    };
    // Each inverted byte is 255 less the ink's share of 255: 20% is 51, giving 204, and 80% is
    // 204, giving 51. Percentages are clamped to 0..100 first, so -5 matches 255 and 120 matches
    // 0.
    const Case cases[] = {
        {"gold", {0, 20, 80, 10}, {255, 204, 51, 229}},
        {"no ink", {0, 0, 0, 0}, {255, 255, 255, 255}},
        {"full black", {0, 0, 0, 100}, {255, 255, 255, 0}},
        {"past the range", {-5, 0, 120, 0}, {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preview spot({Channel("A", true, false, 0, {0, 0, 0}), Channel("B", true, false, 0, {1, 2, 3}),
                      Channel("S", true, true, 2, c.percent, 100, "Spot")},
                     FourCC("Mlth"));
        // Same kind and position as the spot, but not marked as alpha, so its bytes are read as
        // inverted inks.
        Preview component({Channel("A", true, false, 0, {0, 0, 0}), Channel("B", true, false, 0, {1, 2, 3}),
                           Channel("S", true, false, 2, c.inverted)},
                          FourCC("Mlth"));
        ASSERT_EQ(spot.status, 0);
        ASSERT_EQ(component.status, 0);
        EXPECT_EQ(spot.Color(2), component.Color(2));
    }
    // The cases above only compare two results with each other; this one pins an absolute colour.
    Preview white({Channel("A", true, false, 0, {0, 0, 0}), Channel("B", true, false, 0, {1, 2, 3}),
                   Channel("S", true, true, 2, {0, 0, 0, 0}, 100, "Spot")},
                  FourCC("Mlth"));
    EXPECT_EQ(white.Color(2), "255,255,255") << "a spot of no ink is white, not black";
}

TEST(PreviewColorationTest, ConversionsByColourKindAndAnEscapedProfileName)
{
    struct Case
    {
        const char* what;
        int16_t kind;
        std::vector<int16_t> color;
        std::string rgb;
    };
    // The kind decides how the components are read: a grey is repeated for red, green and blue,
    // and a kind that isn't known gives black, not its raw 1,2,3.
    const Case cases[] = {
        {"HSB red", 1, {0, 100, 100}, "255,0,0"},
        {"Lab white", 3, {100, 0, 0}, "255,255,255"},
        {"grey", 4, {77}, "77,77,77"},
        {"an unknown kind", 9, {1, 2, 3}, "0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Channel A is there so that B isn't the only visible channel, which would be drawn black
        // whatever its colour.
        Preview p({Channel("A", true, false, 0, {0, 0, 0}), Channel("B", true, false, c.kind, c.color)},
                  FourCC("Mlth"));
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.Color(1), c.rgb);
    }
    // Quotes, angle brackets and the ampersand are XML markup, so the name has to be escaped when
    // written and must read back unchanged.
    Preview quoted({Channel("A", true, false, 0, {0, 0, 0}), Channel("B", true, false, 0, {1, 2, 3})},
                   FourCC("RGBC"), false, false, "My \"Press\" <RGB> & co");
    ASSERT_EQ(quoted.status, 0);
    char text[512] = {};
    unsigned size = sizeof text;
    ASSERT_EQ(jovColor_GetColorationXMLObjectAttr(quoted.coloration, nullptr, "ProfileInfo", "ProfileName",
                                                  text, &size),
              0);
    EXPECT_STREQ(text, "My \"Press\" <RGB> & co");
}

} // namespace
