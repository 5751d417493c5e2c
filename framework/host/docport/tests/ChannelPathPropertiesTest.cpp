// Channel and path lists read from the host's documents.

#include "framework/filters/PSChannelInfo.h" // the one channel record, filled by the host's list
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSPathProperties.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"

#include <array>
#include <cstring>
#include <string>

namespace docport::test {
namespace {

using tvrk::host::DocColor;
using tvrk::host::DocPath;
using tvrk::host::Document;
using tvrk::host::PathKnot;
using tvrk::host::Subpath;

using Color = std::array<int16_t, 4>;

// An array member cannot be compared by value; std::array can.
Color ColorOf(const PSChannelInfo& c)
{
    return {c.color[0], c.color[1], c.color[2], c.color[3]};
}

class ChannelProperties : public DocPortFixture
{
};

TEST_F(ChannelProperties, RgbWithSpotChannels)
{
    Document doc(Document::kRGB, 8, 8, 8);
    // The CMYK values are stored inverted: 0 is full ink and 65535 none, so this reads back as 100
    // percent cyan.
    doc.AddChannel("Cyan", FourCC("Spot"), DocColor{2, {0, 65535, 65535, 65535}}, 100);
    // Lab a = -12.5 rounds away from zero.
    doc.AddChannel("Lab", FourCC("Spot"), DocColor{7, {5000, uint16_t(int16_t(-1250)), 1250, 0}}, 40);
    Add(std::move(doc), "Spots");

    // The three entries already there must be replaced, not kept in front of the five read.
    std::vector<PSChannelInfo> list(3);
    ASSERT_EQ(PSGetChannelList(5, list), 0);
    ASSERT_EQ(list.size(), 5u);
    // A component's colour is 0 in its own place and 255 in the other two, so red reads as cyan.
    const Color components[] = {{0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].isAlpha, 0);
        EXPECT_EQ(list[i].colorKind, 0);
        EXPECT_EQ(ColorOf(list[i]), components[i]);
        // Item indexes count from 1, as the host's do.
        EXPECT_EQ(list[i].itemIndex, i + 1);
        EXPECT_EQ(list[i].visible, 1);
    }
    EXPECT_STREQ(list[0].name, "\xEF\xBB\xBFRed");
    EXPECT_EQ(list[3].isAlpha, 1);
    EXPECT_EQ(list[3].colorKind, 2);
    EXPECT_EQ(ColorOf(list[3]), (Color{100, 0, 0, 0}));
    EXPECT_EQ(list[3].opacity, 100);
    EXPECT_EQ(uint32_t(list[3].colorIndicates), FourCC("Spot"));
    EXPECT_STREQ(list[3].name, "\xEF\xBB\xBF"
                               "Cyan");
    EXPECT_EQ(list[4].colorKind, 3);
    // Lab values are stored in hundredths: 5000 gives 50 and 1250 gives 12.5, rounded to 13. The
    // negative one sits in an unsigned field and must be read back as signed.
    EXPECT_EQ(ColorOf(list[4]), (Color{50, -13, 13, 0}));
    EXPECT_EQ(list[4].reserved, 0u);

    // A count of 0 empties the list even though the document has five channels.
    ASSERT_EQ(PSGetChannelList(0, list), 0);
    EXPECT_TRUE(list.empty());
}

// Lab components share kind 2 and a fourth value of 255 with CMYK, unlike a spot colour given in
// Lab, which has kind 3. RGB leaves the fourth value at 0.
TEST_F(ChannelProperties, ComponentColoursPerMode)
{
    struct Case
    {
        int16_t mode;
        int count;
        int16_t kind;
        std::vector<Color> colors;
    };
    const Case cases[] = {
        {Document::kCMYK,
         4,
         2,
         {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 0}}},
        {Document::kLab, 3, 2, {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}}},
        {Document::kRGB, 3, 0, {{0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}}},
        {Document::kGrayscale, 1, 4, {{0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The document added last is the one the list is read from.
        Add(Document(c.mode, 4, 4, 8), "mode");
        std::vector<PSChannelInfo> list;
        ASSERT_EQ(PSGetChannelList(c.count, list), 0);
        ASSERT_EQ(list.size(), size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(list[i].colorKind, c.kind);
            EXPECT_EQ(ColorOf(list[i]), c.colors[i]);
        }
    }
}

// With the 3-byte mark, 252 letters make 255 bytes and fit the name field with a terminator; 253
// do not.
TEST_F(ChannelProperties, NameThatDoesNotFitEndsTheList)
{
    Document doc(Document::kGrayscale, 4, 4, 8);
    doc.AddChannel(std::string(252, 'a'), FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    doc.AddChannel(std::string(253, 'b'), FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    Add(std::move(doc), "names");
    std::vector<PSChannelInfo> list;
    EXPECT_EQ(PSGetChannelList(3, list), psapi::kErrPARM);
    // The grey component and the first alpha channel, read before the failure, stay in the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::strlen(list[1].name), 255u);
}

// Percentages and distances are scaled by resolution / 72: 50 percent of 720 is 360, which at 100
// gives 500. Percentages are cut and distances rounded; pixels and other units pass through with
// their fraction.
TEST(PathCoordinate, UnitsAndRounding)
{
    struct Case
    {
        DescriptorUnitID unit;
        double value, extent, resolution, expected;
    };
    const Case cases[] = {
        {psapi::kUnitPercent, 33, 150, 72, 49},                                           // 4950 / 100, cut
        {psapi::kUnitPercent, -33, 150, 72, -49},                                         // cut toward zero
        {psapi::kUnitPercent, 50, 720, 100, 500}, {psapi::kUnitDistance, 10, 0, 100, 14}, // 13.9
        {psapi::kUnitDistance, 36, 0, 300, 150},  {psapi::kUnitDistance, 36, 0, 1, 1}, // 0.5 away from zero
        {psapi::kUnitDistance, -36, 0, 1, -1},    {psapi::kUnitPixels, 12.25, 0, 300, 12.25},
        {FourCC("#Ang"), -3.5, 0, 300, -3.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PSPathCoordinate(c.unit, c.value, c.extent, c.resolution), c.expected) << c.value;
}

class PathProperties : public DocPortFixture
{
};

// Each pair is horizontal then vertical, while a knot stores the vertical value first. Both
// handles sit on the anchor, which makes the segments straight.
Subpath MakeSubpath(std::initializer_list<std::pair<double, double>> anchors)
{
    Subpath s;
    for (const auto& [h, v] : anchors) {
        PathKnot k;
        k.anchor = {v, h};
        k.preceding = k.leaving = k.anchor;
        s.knots.push_back(k);
    }
    return s;
}

// A path record has room for two anchors. They come from the last subpath, so neither the first
// subpath nor the third anchor, 50 and 60, may show up.
TEST_F(PathProperties, LastSubpathsFirstTwoAnchors)
{
    Document doc(Document::kRGB, 100, 100, 8);
    DocPath two;
    two.name = "Two";
    two.subpaths = {MakeSubpath({{1, 2}, {3, 4}, {5, 6}}), MakeSubpath({{10, 20}, {30, 40}, {50, 60}})};
    DocPath empty;
    empty.name = "Empty";
    doc.Paths() = {two, empty};
    Add(std::move(doc), "paths");

    std::vector<PSPathInfo> list;
    ASSERT_EQ(PSGetPathList(100, 100, 72, 2, list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name, "\xEF\xBB\xBFTwo");
    EXPECT_EQ(list[0].itemIndex, 1);
    EXPECT_EQ(list[0].h[0], 10);
    EXPECT_EQ(list[0].v[0], 20);
    EXPECT_EQ(list[0].h[1], 30);
    EXPECT_EQ(list[0].v[1], 40);
    EXPECT_EQ(list[1].itemIndex, 2);
    // A path without subpaths still gets its record, with zero coordinates.
    EXPECT_EQ(list[1].h[0], 0);
    EXPECT_EQ(list[1].v[1], 0);

    // A failing read inside the contents ends the list before that path.
    Faults().failKey = FourCC("Pts ");
    Faults().failCode = psapi::kPSWrongTypeErr;
    EXPECT_EQ(PSGetPathList(100, 100, 72, 2, list), psapi::kPSWrongTypeErr);
    // The very first path has points and fails, so nothing is listed, and the two records of the
    // earlier read are gone as well.
    EXPECT_TRUE(list.empty());
}

TEST_F(PathProperties, NoPathsAsksNothing)
{
    Add(Document(Document::kRGB, 4, 4, 8), "none");
    // Two stale entries show that the list is emptied even when the host is not asked.
    std::vector<PSPathInfo> list(2);
    EXPECT_EQ(PSGetPathList(4, 4, 72, 0, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Faults().gets, 0);
}

} // namespace
} // namespace docport::test
