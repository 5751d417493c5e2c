/*
 * Checks ink levels, inks, ink settings and ink heads mostly by round trips: records are parsed
 * from short XML or built by hand, then read back as entries, text, tables or gradients. Scheme()
 * supplies the inks that level lists are matched against, and Pairs is the form in which lists are
 * compared, so order matters as well as content. The later tests cover equality and checksums,
 * where each record type has its own idea of which keys count.
 */
#include "libs/color/NGradient.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NInkHead.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSetting.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

using colortest::Entries;
using colortest::Levels;
using colortest::Parse;
using colortest::Text;

namespace {

// Each ink is a local that ends with its loop pass, so the scheme cannot depend on it afterwards.
// The order of the ids becomes the order of the inks.
NInkScheme Scheme(std::initializer_list<const char*> ids)
{
    NInkScheme scheme;
    for (const char* id : ids) {
        NInkColor ink;
        ink.SetCString("ID", id);
        scheme.AddInk(ink);
    }
    return scheme;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(NInkLevels, ReadingAndWriting)
{
    // Empty: no element at all.
    NInkLevels empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetXML().CountElements(), 0u);
    NInkLevels noHeads(Parse("<InkLevels Num=\"3\"/>"));
    EXPECT_TRUE(noHeads.IsEmpty());

    // Only children spelled "Head" become entries, and a head without a level reads as 0. The
    // remaining children and attributes must survive writing, while Num is recalculated: 9 goes in
    // and 2 comes out.
    NInkLevels read(Parse("<InkLevels Num=\"9\" Extra=\"x\"><Head ID=\"1\" Level=\"30\"/><head ID=\"5\"/>"
                          "<Head ID=\"2\"/><Other/></InkLevels>"));
    EXPECT_EQ(Entries(read), (Pairs{{"1", "30"}, {"2", "0"}}));
    const std::string written = Text(read.GetXML());
    EXPECT_NE(written.find("Num=\"2\""), std::string::npos) << written;        // written, never read
    EXPECT_NE(written.find("<head ID=\"5\"/>"), std::string::npos) << written; // other case stays
    EXPECT_NE(written.find("<Other/>"), std::string::npos) << written;
    EXPECT_NE(written.find("Extra=\"x\""), std::string::npos) << written;
    NInkLevels again(read.GetXML());
    EXPECT_TRUE(again.IsEqual(read));
    EXPECT_EQ(Entries(again), Entries(read));
}

TEST(NInkLevels, Tables)
{
    // Identifier 3 appears twice. The later level, 99, replaces 10, but the entry keeps its first
    // place ahead of 7, so three table rows give two entries.
    InkLevelTable table{};
    table.count = 3;
    table.ids[0] = 3;
    table.levels[0] = 10;
    table.ids[1] = 7;
    table.levels[1] = 20;
    table.ids[2] = 3;
    table.levels[2] = 99;
    NInkLevels fromTable(table);
    EXPECT_EQ(Entries(fromTable), (Pairs{{"3", "99"}, {"7", "20"}}));

    // Identifiers are texts: "03" is not the table's 3.
    NInkLevels padded = Levels({{"03", "5"}});
    EXPECT_EQ(padded.FindByID("3"), nullptr);
    EXPECT_NE(padded.FindByID("03"), nullptr);

    // Levels above 255 keep their low byte.
    InkLevelTable out{};
    // Identifiers are cut to a byte just as levels are: 260 - 256 = 4 and 300 - 256 = 44, while
    // 255 still fits unchanged.
    Levels({{"260", "300"}, {"1", "255"}}).GetTable(out);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(out.ids[0], 4);
    EXPECT_EQ(out.levels[0], 44);
    EXPECT_EQ(out.levels[1], 255);

    // At most 32 entries reach the table.
    NInkLevels many;
    for (int i = 0; i < 40; ++i) {
        auto* head = new NInkHead();
        head->SetInt("ID", i);
        head->SetInt("Level", i);
        many.Add(head);
    }
    InkLevelTable capped{};
    many.GetTable(capped);
    EXPECT_EQ(capped.count, 32);
    // Slot 31 holding identifier 31 shows that the first 32 entries are kept in order and the last
    // eight are dropped.
    EXPECT_EQ(capped.ids[31], 31);
    // A count outside 0..32 is held to it.
    InkLevelTable wild{};
    // The identifiers must differ, because equal ones in a table are merged and the count would
    // then fall below 32.
    for (uint8_t i = 0; i < 32; ++i)
        wild.ids[i] = i;
    wild.count = 500;
    EXPECT_EQ(NInkLevels(wild).GetCount(), 32);
    // The count is unsigned: the bytes FF FC are a count past the inks, not a negative one.
    wild.count = 0xFFFC;
    EXPECT_EQ(NInkLevels(wild).GetCount(), 32);

    // Index 5 is past the two entries, and the result equals a default head.
    EXPECT_EQ(fromTable.GetAt(5).IsEqual(NInkHead()), true);
}

TEST(NInkLevels, SchemesAndGradients)
{
    NInkLevels levels = Levels({{"1", "30"}, {"1", "60"}, {"9", "10"}});
    levels.SetCString("Stray", "x");
    // The scheme decides both membership and order. Ink 9 is dropped, ink 4 joins at level 0, and
    // of the two entries for ink 1 the later level, 60, stays.
    levels.MatchScheme(Scheme({"1", "4"}));
    EXPECT_EQ(Entries(levels), (Pairs{{"1", "60"}, {"4", "0"}}));
    EXPECT_EQ(Text(levels.GetXML()).find("Stray"), std::string::npos);

    NInkLevels other = Levels({{"2", "100"}, {"7", "50"}});
    other.MatchScheme(Scheme({"0", "1", "2"}));
    EXPECT_EQ(Entries(other), (Pairs{{"0", "0"}, {"1", "0"}, {"2", "100"}}));
    other.ResetToScheme(Scheme({"5"}));
    EXPECT_EQ(Entries(other), (Pairs{{"5", "0"}}));

    NInkLevels full = Levels({{"1", "255"}, {"2", "0"}});
    // Each head becomes one colour component, scaled so that level 255 gives 1.0 and level 0 gives
    // 0.0.
    NGradient gradient = full.ToGradient(0);
    const NColor color = gradient.GetColorAt(0);
    EXPECT_DOUBLE_EQ(color.GetValue(0), 1.0);
    EXPECT_DOUBLE_EQ(color.GetValue(1), 0.0);
    // At most 16 components.
    NInkLevels many;
    for (int i = 0; i < 20; ++i)
        many.Add(new NInkHead());
    NGradient wideGradient = many.ToGradient(0);
    const NColor wide = wideGradient.GetColorAt(0);
    EXPECT_EQ(wide.GetCount(), 16u);
}

TEST(NInkRecords, ColorsSettingsAndChecksums)
{
    // The document gives no LongName, so the "Black" found in the written text is the ink's
    // default: defaults are written out too.
    NInkColor ink(Parse("<Ink ID=\"4\" ChromuxPosition=\"2\"/>"));
    const std::string written = Text(ink.GetXML());
    EXPECT_NE(written.find("ChromuxPosition=\"2\""), std::string::npos);
    EXPECT_NE(written.find("LongName=\"Black\""), std::string::npos);
    NInkColor same(ink.GetXML());
    EXPECT_TRUE(same.IsEqual(ink));
    same.SetCString("RGB", "0,0,1");
    EXPECT_TRUE(same.IsNotEqual(ink));
    NChecksum a(NChecksum::kCRC32);
    NChecksum b(NChecksum::kCRC32);
    ink.UpdateChecksum(a);
    same.UpdateChecksum(b);
    EXPECT_NE(a.GetValue(), b.GetValue());

    // Settings are equal when their names match without regard to case; the differing Enable
    // values play no part.
    NInkSetting first(Parse("<InkSettings Name=\"Textile CMYK\" Enable=\"Y\"/>"));
    NInkSetting second(Parse("<InkSettings Name=\"textile cmyk\" Enable=\"N\"/>"));
    EXPECT_TRUE(first.IsEqual(second));
    EXPECT_TRUE(first.HasName());
    EXPECT_FALSE(NInkSetting().HasName());
    EXPECT_FALSE(NInkSetting(Parse("<InkSettings Name=\"\"/>")).HasName());

    NInkHead head(Parse("<Head ID=\"2\" Level=\"9\"/>"));
    NChecksum heads(NChecksum::kCRC32);
    head.UpdateChecksum(heads);
    NChecksum manual(NChecksum::kCRC32);
    // A head feeds its ID text and then its Level text. Changing that order or adding a key would
    // change the checksum.
    manual.Update(std::string("2"));
    manual.Update(std::string("9"));
    EXPECT_EQ(heads.GetValue(), manual.GetValue());
    EXPECT_EQ(std::string(NInkHead().GetClassInfo()->className), "NInkHead");
}
