// Coloration items built from a document's channel list and brought in line with it.
#include "framework/colorfilters/ColorationChannels.h"
#include "framework/cms/CStConvertColor.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a record from a zeroed struct, so fields and colour components that are not given read as
// 0. The colour is in the units of its kind, such as ink percentages for kind 2, and must not list
// more values than record.color holds.
PSChannelInfo Record(const char* name, bool hasColor = false, int16_t kind = 0,
                     std::initializer_list<int16_t> color = {})
{
    PSChannelInfo record;
    std::memset(&record, 0, sizeof record);
    // The copy stops one byte short of the field, so the last byte keeps its 0 from the memset and
    // ends a name that would fill the field.
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.isAlpha = hasColor ? 1 : 0;
    record.colorKind = kind;
    int i = 0;
    for (int16_t c : color)
        record.color[i++] = c;
    return record;
}

std::vector<PSChannelInfo> Records(std::initializer_list<PSChannelInfo> records)
{
    return records;
}

// Bit i of the composite mask stands for record i. Bit i of the alpha mask counts from the first
// record after the mode's colour channels, so in mode 3 alpha bit 0 is record 3. The masks start
// from EmptyChannelSelection, and just these two are set.
ChannelSelection Selection(int32_t mode, uint64_t composite, uint64_t alpha)
{
    ChannelSelection selection = EmptyChannelSelection();
    selection.mode = mode;
    selection.mask[kChannelListComposite] = composite;
    selection.mask[kChannelListAlpha] = alpha;
    return selection;
}

// A flat copy of what the tests compare in an item. The defaulted equality covers all five fields,
// so one EXPECT_EQ on two vectors checks count, order and content together.
struct Seen
{
    int32_t channel;
    std::string name;
    std::string method;
    int16_t mode;
    Bytes color;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    out << s.channel << " '" << s.name << "' " << s.method << " mode " << s.mode << " (";
    // A uint8_t would be streamed as a character, so the cast to int is needed to print numbers in
    // failure messages.
    for (uint8_t b : s.color)
        out << int(b) << ' ';
    return out << ')';
}

// Each item's channel, name, method and colour (three bytes, four in CMYK).
std::vector<Seen> Items(NColoration& coloration)
{
    std::vector<Seen> out;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NColorationItem& item = **it;
        NString name;
        NString method;
        item.GetString("ChannelName", name);
        item.GetString("Method", method);
        // Four bytes leave room for a CMYK colour, the widest one read here. The mode starts at
        // -1, which no expected item has, so a call that leaves it unset fails the comparison.
        uint8_t bytes[4] = {};
        int16_t mode = -1;
        std::string profile;
        bool inks = false;
        GetColorationItemColorBytes(nullptr, item, bytes, mode, profile, inks, false);
        out.push_back({item.GetChannelNumber(), name.GetStdString(), method.GetStdString(), mode,
                       Bytes(bytes, bytes + (mode == 2 ? 4 : 3))});
    }
    return out;
}

// No test uses m_converter by name. The fixture keeps one converter alive for the length of each
// test, so it is there while colours pass from one mode to another.
class ColorationChannelsTest : public ::testing::Test
{
protected:
    CStConvertColor m_converter;
};

} // namespace

TEST_F(ColorationChannelsTest, FindChannelByNameIsExact)
{
    const std::vector<PSChannelInfo> records = {Record("Red"), Record("Spot 1"), Record("Red")};
    // Records 0 and 2 share this name, and the lower position wins. The comparison respects case,
    // and a name that is not found gives -1.
    EXPECT_EQ(FindChannelByName("Red", records), 0);
    EXPECT_EQ(FindChannelByName("Spot 1", records), 1);
    EXPECT_EQ(FindChannelByName("red", records), -1);
    EXPECT_EQ(FindChannelByName("", records), -1);
    EXPECT_EQ(FindChannelByName("Red", {}), -1);
}

// The extra item has channel -2 and comes first, so record k is the item at position k + 1. A
// primary has 0 in its own component and 255 in the others, which makes R {0, 255, 255}.
TEST_F(ColorationChannelsTest, RgbCompositesGiveTheExtraItemThenTheirPrimaries)
{
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    const std::vector<PSChannelInfo> records = {Record("R"), Record("G"), Record("B")};
    LoadColorationChannelList(coloration, Selection(3, 0b111, 0), records, "Paper", true, 0);
    const std::vector<Seen> expected = {
        {-2, "Paper", "Disable", 0, {255, 255, 255}},
        {0, "R", "Multiply", 0, {0, 255, 255}},
        {1, "G", "Multiply", 0, {255, 0, 255}},
        {2, "B", "Multiply", 0, {255, 255, 0}},
    };
    EXPECT_EQ(Items(coloration), expected);
    // The ID follows the item's position, not its channel number: the item for B has channel 2 but
    // ID 3.
    int id = -1;
    coloration.GetItemAt(3)->GetInt("ID", id);
    EXPECT_EQ(id, 3);
    // Each channel prints at full strength: its chip reads the full end of its ramp, not
    // the paper's.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(ColorationItemOpacityLevel(*coloration.GetItemAt(k), true), 0u) << "item " << k;
}

TEST_F(ColorationChannelsTest, CompositesByDocumentMode)
{
    const std::vector<PSChannelInfo> cmykRecords = {Record("C"), Record("M"), Record("Y"), Record("K")};
    NColoration cmyk(kSpaceCMYK, NString(), 0, nullptr);
    // Bits 1 and 2 of 0b1001 are clear, yet M and Y get items as well.
    LoadColorationChannelList(cmyk, Selection(4, 0b1001, 0), cmykRecords, "X", true, 0);
    // Every position up to the highest set bit counts.
    const std::vector<Seen> cmykExpected = {
        {-2, "X", "Disable", 2, {255, 255, 255, 255}}, {0, "C", "Multiply", 2, {0, 255, 255, 255}},
        {1, "M", "Multiply", 2, {255, 0, 255, 255}},   {2, "Y", "Multiply", 2, {255, 255, 0, 255}},
        {3, "K", "Multiply", 2, {255, 255, 255, 0}},
    };
    EXPECT_EQ(Items(cmyk), cmykExpected);

    // In mode 7 each composite takes its record's own colour and mode, even in an RGB coloration.
    // Ink percentages are stored inverted, so 100, 0, 0, 0 becomes 0, 255, 255, 255. For Lab,
    // lightness 50 of 100 scales to 128, while -20 and 30 are offset by 128 to 108 and 158.
    const std::vector<PSChannelInfo> spots = {Record("Spot C", true, 2, {100, 0, 0, 0}),
                                              Record("Spot Lab", true, 0x0103, {50, -20, 30})};
    NColoration multi(kSpaceRGB, NString(), 0, nullptr);
    LoadColorationChannelList(multi, Selection(7, 0b11, 0), spots, "X", true, 0);
    const std::vector<Seen> multiExpected = {
        {-2, "X", "Disable", 0, {255, 255, 255}},
        {0, "Spot C", "Multiply", 2, {0, 255, 255, 255}},
        {1, "Spot Lab", "Multiply", 3, {128, 108, 158}},
    };
    EXPECT_EQ(Items(multi), multiExpected);

    // The single gray composite has no component to set to 0, so its item is white, unlike the RGB
    // and CMYK primaries.
    NColoration gray(kSpaceRGB, NString(), 0, nullptr);
    LoadColorationChannelList(gray, Selection(1, 0b1, 0), Records({Record("Gray")}), "X", true, 0);
    EXPECT_EQ(Items(gray)[1], (Seen{0, "Gray", "Multiply", 0, {255, 255, 255}}));
}

TEST_F(ColorationChannelsTest, AlphaChannelsFollowTheCompositesOfTheMode)
{
    const std::vector<PSChannelInfo> records = {Record("R"),
                                                Record("G"),
                                                Record("B"),
                                                Record("Red spot", true, 0, {255, 0, 0}),
                                                Record("Cyan spot", true, 2, {100, 0, 0, 0}),
                                                Record("Red HSB spot", true, 1, {0, 100, 100})};
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    // With composites switched off, the mask 0b111 adds no items. The alpha mask 0b101 reaches up
    // to bit 2 and so covers three positions, which start at record 3 in this mode. Records 3, 4
    // and 5 and the extra item make four.
    LoadColorationChannelList(coloration, Selection(3, 0b111, 0b101), records, "X", false, 0);
    const std::vector<Seen> got = Items(coloration);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], (Seen{3, "Red spot", "Multiply", 0, {255, 0, 0}}));
    // Other modes reach the coloration's mode through the converter.
    EXPECT_EQ(got[2], (Seen{4, "Cyan spot", "Multiply", 0, {0, 255, 255}}));
    EXPECT_EQ(got[3], (Seen{5, "Red HSB spot", "Multiply", 0, {255, 0, 0}}));
}

// Each row pairs a document mode with the number of colour channels that precede its first alpha
// channel.
TEST_F(ColorationChannelsTest, TheFirstAlphaChannelFollowsEveryColourChannelOfTheMode)
{
    // A bitmap document's one channel and the 16-bit Lab and CMYK documents' three and
    // four come before the first spot channel, as at 8 bits.
    const struct
    {
        int32_t mode;
        int32_t first;
    } cases[] = {{0, 1}, {1, 1}, {9, 3}, {12, 3}, {4, 4}, {13, 4}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<PSChannelInfo> records;
        // Exactly c.first colour records come before the spot, so alpha bit 0 finds it only when
        // the code skips that many. Mode 7 skips none, and its spot is record 0.
        for (int32_t i = 0; i < c.first; ++i)
            records.push_back(Record("colour"));
        records.push_back(Record("Spot", true, 0, {255, 0, 0}));
        NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
        LoadColorationChannelList(coloration, Selection(c.mode, 0, 0b1), records, "X", false, 0);
        const std::vector<Seen> got = Items(coloration);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].channel, c.first);
        EXPECT_EQ(got[1].name, "Spot");
    }
}

// With four records the last valid position is 3. Five composites reach position 4, and so does
// alpha bit 1 in mode 3, which is 3 + 1. The third row shows that valid composites do not excuse
// an alpha position beyond the end.
TEST_F(ColorationChannelsTest, APositionBeyondTheRecordsIsOutOfRange)
{
    const std::vector<PSChannelInfo> records = {Record("R"), Record("G"), Record("B"), Record("A", true)};
    const struct
    {
        uint64_t composite;
        uint64_t alpha;
        bool useComposites;
    } rows[] = {{0b11111, 0, true}, {0, 0b10, false}, {0b111, 0b11, true}};
    for (const auto& row : rows) {
        NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
        EXPECT_THROW(LoadColorationChannelList(coloration, Selection(3, row.composite, row.alpha), records,
                                               "X", row.useComposites, 0),
                     std::out_of_range);
    }
    // The last position that fits.
    NColoration fits(kSpaceRGB, NString(), 0, nullptr);
    EXPECT_NO_THROW(LoadColorationChannelList(fits, Selection(3, 0, 0b1), records, "X", false, 0));
    EXPECT_EQ(fits.GetItemCount(), 2u);
    // A mask beyond position 55 stops there.
    std::vector<PSChannelInfo> many(56, Record("A", true));
    NColoration capped(kSpaceRGB, NString(), 0, nullptr);
    // Bit 63 is cut to position 55, so the 56 records are just enough and give 56 items after the
    // extra one. Without the limit the walk would run past the records and throw.
    LoadColorationChannelList(capped, Selection(7, 0, 1ull << 63), many, "X", false, 0);
    EXPECT_EQ(capped.GetItemCount(), 57u);
}

// Items are matched to the new records by name and keep their place in the list while their
// numbers change. R goes from 0 to 1 and B from 2 to 0, so channel 1 now stands before channel 0.
// G has no record any more and its item is removed.
TEST_F(ColorationChannelsTest, UpdateRenumbersByNameRemovesAndAdds)
{
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    LoadColorationChannelList(coloration, Selection(3, 0b111, 0),
                              Records({Record("R"), Record("G"), Record("B")}), "X", true, 0);
    const std::vector<PSChannelInfo> now = {Record("B"), Record("R"), Record("Spot", true, 0, {1, 2, 3}),
                                            Record("X")};
    // Records without an item are appended with the method Disable, and Spot brings its own
    // colour. The extra item is also called X but is not taken as a match for record 3, which
    // therefore gets a new item.
    UpdateColorationChannels(coloration, Selection(3, 0b11, 0b1), now);
    const std::vector<Seen> expected = {
        {-2, "X", "Disable", 0, {255, 255, 255}}, // position 0 is left alone
        {1, "R", "Multiply", 0, {0, 255, 255}},
        {0, "B", "Multiply", 0, {255, 255, 0}},
        {2, "Spot", "Disable", 0, {1, 2, 3}},
        {3, "X", "Disable", 0, {255, 255, 255}}, // a composite with no primary of its own
    };
    EXPECT_EQ(Items(coloration), expected);
}

// Covers the three outcomes of a sync at once: an item with a matching name is kept, one without a
// record is dropped, and a record without an item gets a new one.
TEST_F(ColorationChannelsTest, SyncKeepsMatchingItemsAndRebuildsTheRest)
{
    const std::vector<PSChannelInfo> records = {Record("Red"), Record("Green"), Record("Blue")};
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    // Adds an item by hand with a number and colour that loading would not give, so that a kept
    // item can be told from a rebuilt one. The colour goes in as a bare pointer without a length,
    // and the lists below therefore carry a fourth byte even for RGB.
    auto add = [&](int32_t channel, const char* name, const Bytes& color) {
        auto* item = new NColorationItem(0, &coloration);
        item->SetString("ChannelNo", NString(std::to_string(channel)));
        item->SetCString("ChannelName", name);
        coloration.AddItem(item, false);
        SetColorationItemColorBytes(*item, color.data(), 0, std::string(), false, false);
    };
    add(-2, "Old extra", {200, 200, 200, 0});
    add(5, "Red", {10, 20, 30, 0});
    add(9, "Gone", {1, 1, 1, 0});
    // Red is found by name although its number 5 fits no record. It is renumbered to 0 and keeps
    // 10, 20, 30, where a rebuilt item would have 0, 255, 255.
    SyncColorationWithChannels(coloration, Selection(3, 0b111, 0), records, "Extra", true, 0, std::string(),
                               0);
    const std::vector<Seen> expected = {
        {-2, "Extra", "Multiply", 0, {200, 200, 200}}, // kept in place, renamed
        {0, "Red", "Multiply", 0, {10, 20, 30}},       // kept with the channel's number and colour
        {1, "Green", "Multiply", 0, {255, 0, 255}},
        {2, "Blue", "Multiply", 0, {255, 255, 0}},
    };
    EXPECT_EQ(Items(coloration), expected);
}

// The coloration starts with one item and no extra item, so the sync has to create the extra one
// and put it ahead of an item that was there before.
TEST_F(ColorationChannelsTest, SyncMovesANewExtraItemFirstAndDisablesWithoutComposites)
{
    const std::vector<PSChannelInfo> records = {Record("Red"), Record("Green"), Record("Blue"),
                                                Record("Spot", true, 0, {9, 8, 7})};
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    auto* item = new NColorationItem(0, &coloration);
    item->SetString("ChannelNo", NString("7"));
    item->SetCString("ChannelName", "Green");
    coloration.AddItem(item, false);
    // Green starts alone with channel 7. Afterwards the list follows the records, so it stands
    // between Red and Blue with channel 1.
    SyncColorationWithChannels(coloration, Selection(3, 0b111, 0b1), records, "Extra", true, 0, std::string(),
                               0);
    std::vector<Seen> got = Items(coloration);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].channel, -2);
    EXPECT_EQ(got[0].method, "Disable");
    EXPECT_EQ(got[1].name, "Red");
    EXPECT_EQ(got[2].name, "Green");
    EXPECT_EQ(got[2].channel, 1);
    EXPECT_EQ(got[3].name, "Blue");
    EXPECT_EQ(got[4], (Seen{3, "Spot", "Disable", 0, {9, 8, 7}})); // an alpha bit: not a composite

    // The masks select the same three composites as before, but with the composite flag off no
    // item may come out as Multiply.
    NColoration plain(kSpaceRGB, NString(), 0, nullptr);
    SyncColorationWithChannels(plain, Selection(3, 0b111, 0), records, "Extra", false, 0, std::string(), 0);
    for (const Seen& seen : Items(plain))
        EXPECT_EQ(seen.method, "Disable") << seen;
}

// Where loading throws for a position beyond the records, a sync returns and changes nothing.
TEST_F(ColorationChannelsTest, SyncLeavesTheColorationWhenTheChannelsDoNotFit)
{
    NColoration coloration(kSpaceRGB, NString(), 0, nullptr);
    LoadColorationChannelList(coloration, Selection(3, 0b111, 0),
                              Records({Record("R"), Record("G"), Record("B")}), "X", true, 0);
    // Both the checksum and the items are taken, because Items reads only the items and would not
    // show a change to the coloration itself.
    const uint32_t before = coloration.GetChecksum();
    const std::vector<Seen> items = Items(coloration);
    // The mask asks for four positions and there are two records. The new extra name and the
    // profile passed along must not be applied either, so the fit has to be checked before the
    // first change.
    SyncColorationWithChannels(coloration, Selection(3, 0b1111, 0), Records({Record("R"), Record("G")}), "Y",
                               true, 0, std::string("Generic sRGB Profile"), 0);
    EXPECT_EQ(coloration.GetChecksum(), before);
    EXPECT_EQ(Items(coloration), items);
}
