// The older binary coloration records share two layouts with the blocks the framework's
// colorations still write: the 1028-byte set header and the 2161-byte item extension.
// What the framework writes must read back through the record readers into the colour
// records, field for field; the ink levels pass as the one ink-table record both use.
#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Fetches one text field of a colour record as UTF-8, so it can be compared with a plain literal.
std::string Text(NColorBaseXML& record, const char* key)
{
    NString value;
    record.GetString(key, value);
    return value.GetUtf8();
}

} // namespace

TEST(BinaryBlocksCrossTest, TheInkTableIsOneRecord)
{
    // Because both names mean the same type, a table filled on the framework side can be compared
    // with one from the record side without conversion.
    static_assert(std::is_same_v<TInkLevelBlock, InkLevelTable>);
    InkLevelTable table{};
    // A count read from a block may exceed the arrays, so loops should go by UsedCount: 40 is cut
    // to kMaxInks, 3 stays 3.
    table.count = 40; // more than the arrays hold
    EXPECT_EQ(table.UsedCount(), InkLevelTable::kMaxInks);
    table.count = 3;
    EXPECT_EQ(table.UsedCount(), 3);
}

TEST(BinaryBlocksCrossTest, SetHeaderWrittenByTheFrameworkReadsBack)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {{"Spring", "Spring"},
                 {"", ""},
                 {"A name of thirty-two characters!", "A name of thirty-two characters!"}};
    // The cases cover an ordinary name, an empty one and one of 32 characters, which fills the
    // name array completely.
    for (const auto& c : cases) {
        CNewDataController allocator;
        CColorations framework(&allocator, NPath("/tmp"));
        unsigned char name[33] = {};
        // SetName takes a length byte followed by the characters, so "Spring" is stored as 6 and
        // then its letters.
        name[0] = static_cast<unsigned char>(std::strlen(c.name));
        std::memcpy(name + 1, c.name, name[0]);
        framework.SetName(name);
        // The object is asked for its size before flattening, since FlattenTo writes into a buffer
        // the caller provides.
        std::vector<uint8_t> block(static_cast<size_t>(framework.GetFlattenedSize()));
        int32_t length = 0;
        ASSERT_EQ(framework.FlattenTo(block.data(), length), 0);
        ASSERT_EQ(block.size(), 1028u);

        NColorations set;
        size_t consumed = 0;
        ASSERT_EQ(ReadColorationsHeader(block.data(), block.size(), set, consumed), 0) << c.name;
        // The reader must report the whole header as used, or a caller would look for the next
        // record at the wrong offset.
        EXPECT_EQ(consumed, block.size());
        EXPECT_EQ(Text(set, "Name"), c.expected);
        // The test leaves this setting untouched, so "N" is what a new set's header has to read
        // back as.
        EXPECT_EQ(Text(set, "UseCompositeChannels"), "N");
    }
}

TEST(BinaryBlocksCrossTest, ItemExtensionWrittenByTheFrameworkReadsBack)
{
    struct Case
    {
        const char* what;
        uint8_t ripFlag;
        uint16_t count;
        int inks; // ink heads read
    };
    // The ink heads read depend on both fields: flag 0 gives none although the count is 2, and a
    // count of 300 is held to the 32 entries of the table.
    const Case cases[] = {
        {"two inks", 1, 2, 2}, {"no RIP flag", 0, 2, 0}, {"count past the table", 1, 300, 32}};
    for (const Case& c : cases) {
        CNewDataController allocator;
        // The name is read as its whole 33-byte field.
        unsigned char name[33] = {4, 'C', 'y', 'a', 'n'};
        CColorationItemEXT framework(&allocator, 3, name, nullptr, NPath(), NPath());
        framework.StoreTexturePath(NPath("/textures/linen.tif"));
        // The two sides use different units: 2.0 set here is expected back as 200.0 in the texture
        // record.
        framework.SetTextureScale(2.0);
        framework.SetText("woven");
        framework.SetRipFlag(c.ripFlag);
        TInkLevelBlock levels{};
        levels.count = c.count;
        // The whole table is filled whatever the count, so the number read back can't come from
        // empty entries. Identifiers rise from 1 while levels fall from 200, which makes a shifted
        // or swapped entry visible.
        for (int i = 0; i < InkLevelTable::kMaxInks; ++i) {
            levels.ids[i] = static_cast<uint8_t>(i + 1);
            levels.levels[i] = static_cast<uint8_t>(200 - i);
        }
        framework.SetInkLevels(levels);
        std::vector<uint8_t> block(static_cast<size_t>(framework.GetFlattenedSize()));
        ASSERT_EQ(framework.Flatten(block.data()), 0);
        ASSERT_EQ(block.size(), 2161u);

        // The channel is built with the coloration's address, so the coloration is declared first
        // and is destroyed last.
        NColoration coloration(0, nullptr);
        NColorationItem channel(0, &coloration);
        size_t consumed = 0;
        ASSERT_EQ(ReadChannelExtension(block.data(), block.size(), coloration, channel, consumed), 0)
            << c.what;
        EXPECT_EQ(consumed, block.size()) << c.what;
        // Starting at -1 means a number that was not filled in can't pass for 3.
        int number = -1;
        channel.GetInt("ChannelNo", number);
        EXPECT_EQ(number, 3) << c.what;
        EXPECT_EQ(Text(channel, "ChannelName"), "Cyan") << c.what;
        EXPECT_EQ(Text(channel, "Comments"), "woven") << c.what;
        NTexture texture = channel.CopyTexture();
        EXPECT_EQ(Text(texture, "Path"), "/textures/linen.tif") << c.what;
        double scale = 0;
        texture.GetDouble("Scale", scale);
        EXPECT_DOUBLE_EQ(scale, 200.0) << c.what;

        // The levels come back as the table they went in as.
        InkLevelTable back{};
        channel.CopyInkLevels().GetTable(back);
        // This has to stop the test on a mismatch, because the loop below indexes the arrays by
        // the expected count.
        ASSERT_EQ(back.count, c.inks) << c.what;
        for (int i = 0; i < c.inks; ++i) {
            EXPECT_EQ(back.ids[i], levels.ids[i]) << c.what << " " << i;
            EXPECT_EQ(back.levels[i], levels.levels[i]) << c.what << " " << i;
        }
    }
}
