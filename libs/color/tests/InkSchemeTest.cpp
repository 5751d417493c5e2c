/*
 * Checks ink schemes in both of their outer forms, the XML document and the fixed-size ink table,
 * and the colour mixing that works on them. Ink() and Levels() build the records, Bytes() turns a
 * colour into comparable bytes, and kGenericScheme is the full document used for round trips,
 * copies and checksums. Several tests fill a table with a marker byte first, so that a field
 * written as zero can be told from one left alone. Profile handles are counted references: a
 * scheme holds its own, and the tests close the ones they load.
 */
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

#include <cstring>
#include <filesystem>

using colortest::Parse;
using colortest::Text;

namespace {

// The built-in shape of a scheme document.
const char* const kGenericScheme = R"(<PrintScheme Name="Generic RGB Inkset" Description="four inks">
  <DriverName>Generic</DriverName>
  <OutputProfile Filename="@sRGB"/>
  <Chromux InputColorspace="RGB" BaseConfig="HUE_PARAM_CMYK" ExtraParams="MAXINK=300;"/>
  <InkSet NumChannels="4">
    <Ink Id="1" LongName="Cyan" ShortName="C" RGB="0,255,255" ChromuxPosition="0"/>
    <Ink Id="2" LongName="Magenta" ShortName="M" RGB="255,0,255" ChromuxPosition="1"/>
    <Ink Id="3" LongName="Yellow" ShortName="Y" RGB="255,255,0" ChromuxPosition="2"/>
    <Ink Id="4" LongName="Black" ShortName="K" RGB="0,0,0" ChromuxPosition="3"/>
  </InkSet>
  <Unknown keep="yes"/>
</PrintScheme>)";

// Returns a new ink that the callers pass straight to AddInk and never delete themselves. Keys
// left out keep the ink's defaults, which is why a long name of "Black" turns up below.
NInkColor* Ink(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    auto* ink = new NInkColor();
    for (const auto& [key, value] : keys)
        ink->SetCString(key, value);
    return ink;
}

// A null level removes the key from the head, which makes an entry with no level at all, as
// distinct from one whose level is "0".
NInkLevels Levels(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    NInkLevels levels;
    for (const auto& [id, level] : entries) {
        auto* head = new NInkHead();
        head->SetCString("ID", id);
        if (level != nullptr)
            head->SetCString("Level", level);
        else
            head->RemoveKey("Level");
        levels.Add(head);
    }
    return levels;
}

// The vector gets its full size before the call, because GetBytes writes through the raw pointer.
std::vector<uint8_t> Bytes(const NColor& color, uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    color.GetBytes(count, bytes.data());
    return bytes;
}

} // namespace

using InkSchemeTest = colortest::CMMBalanced;

TEST_F(InkSchemeTest, InkTable)
{
    NInkScheme scheme;
    // The first ink has a CMYK colour and the second only an RGB one. A table has a single kind
    // for all its inks, here CMYK, so the second ink has no colour that fits. The ID 257 also
    // exceeds a byte and is stored as 257 - 256 = 1.
    scheme.AddInk(Ink({{"ID", "257"}, {"CMYK", "10,20,30,40"}, {"ShortName", "Cyn"}}));
    scheme.AddInk(Ink({{"ID", "2"}, {"RGB", "1,2,3"}, {"ChromuxPosition", "7"}}));
    InkSchemeTable table;
    // With every byte at 0xEE, the zeros expected below for the second colour prove that its slot
    // was really cleared.
    std::memset(&table, 0xEE, sizeof table);
    scheme.GetInkTable(table);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.kind, InkSchemeTable::kKindCMYK);
    EXPECT_EQ(table.ids[0], 1);
    EXPECT_EQ(std::vector<uint8_t>(table.colors[0], table.colors[0] + 4),
              std::vector<uint8_t>({10, 20, 30, 40}));
    EXPECT_EQ(std::vector<uint8_t>(table.colors[1], table.colors[1] + 4), std::vector<uint8_t>({0, 0, 0, 0}));
    // An ink without ChromuxPosition is marked by 255 in the table, so 255 cannot serve as a real
    // position.
    EXPECT_EQ(table.positions[0], 255);
    EXPECT_EQ(table.positions[1], 7);
    EXPECT_STREQ(table.shortNames[0], "Cyn");
    EXPECT_STREQ(table.longNames[1], "Black"); // the ink's default

    // Inks without a colour of their own: kind -1, slots untouched.
    NInkScheme plain;
    plain.AddInk(Ink({{"ID", "1"}}));
    // The table is filled again because the previous call wrote to the colour slots, and the check
    // below needs the marker byte back.
    std::memset(&table, 0xEE, sizeof table);
    plain.GetInkTable(table);
    EXPECT_EQ(table.kind, InkSchemeTable::kKindUnknown);
    EXPECT_EQ(table.colors[0][0], 0xEE);

    // LAB: the library's 8-bit Lab bytes.
    NInkScheme lab;
    lab.AddInk(Ink({{"ID", "1"}, {"LAB", "50,20,-30"}}));
    lab.GetInkTable(table);
    const double values[3] = {50, 20, -30};
    EXPECT_EQ(table.kind, InkSchemeTable::kKindLab);
    // The expected bytes come from NColor itself, so the table must use the same Lab encoding as
    // the rest of the colour code, including for the negative b value.
    EXPECT_EQ(std::vector<uint8_t>(table.colors[0], table.colors[0] + 3),
              Bytes(NColor(kSpaceLab, 3, values), 3));

    // At most 32 inks; names cut at a character boundary; colour texts read to the slot.
    NInkScheme many;
    // The short name is two characters of two bytes each. Three bytes of text fit, as "Cyn"
    // showed, but the third byte here would be half a character, so one whole character remains.
    // Of the six colour values, only the leading ones reach the slot.
    for (int i = 0; i < 40; ++i)
        many.AddInk(Ink({{"ID", "5"}, {"ShortName", "\xC3\xA9\xC3\xA9"}, {"RGB", "1,2,3,4,5,6"}}));
    // The long name field has 64 bytes. After 62 letters the next character needs two more, which
    // would leave no room for the closing NUL, so the text is cut back to the 62 letters.
    const std::string longName = std::string(62, 'x') + "\xC3\xA9" + "tail";
    many.AddInk(Ink({{"ID", "6"}}));
    NInkScheme named;
    named.AddInk(Ink({{"ID", "6"}, {"LongName", longName.c_str()}}));
    many.GetInkTable(table);
    EXPECT_EQ(table.count, 32);
    EXPECT_STREQ(table.shortNames[0], "\xC3\xA9");
    EXPECT_EQ(table.colors[31][2], 3);
    named.GetInkTable(table);
    EXPECT_EQ(std::string(table.longNames[0]), std::string(62, 'x'));

    // Colour values far past a byte (as a hand-edited file may hold) are held to 0..255;
    // they were converted to int first, which has no value for them.
    NInkScheme far;
    // The first value is too large for an int, and the other two lie far beyond either end of the
    // byte range. They become 255, 0 and 255.
    far.AddInk(Ink({{"ID", "1"}, {"RGB", "4444444444444444239,-1e300,1e300"}}));
    far.GetInkTable(table);
    EXPECT_EQ(std::vector<uint8_t>(table.colors[0], table.colors[0] + 3),
              std::vector<uint8_t>({255, 0, 255}));
}

TEST_F(InkSchemeTest, SchemesFromTables)
{
    // The braces zero the whole table, so fields not set below, such as the second ink's
    // identifier and colour, hold known values.
    InkSchemeTable table{};
    table.count = 2;
    table.ids[0] = 9;
    std::strcpy(table.shortNames[0], "C");
    std::memset(table.longNames[1], 'L', 64); // no NUL: read only within the field
    table.colors[0][0] = 10;
    table.colors[0][1] = 20;
    table.colors[0][2] = 30;
    table.colors[0][3] = 40;
    // 255 is the mark for no position, so the first ink must come out without the key, while the
    // second ink keeps its 3.
    table.positions[0] = 255;
    table.positions[1] = 3;
    const struct
    {
        int16_t kind;
        const char* key;
        const char* value;
    } kinds[] = {{0, "RGB", "10,20,30"}, {2, "CMYK", "10,20,30,40"}, {1, nullptr, nullptr}};
    // The same four colour bytes are read under different kinds. Kind 0 uses three of them as RGB,
    // kind 2 uses all four as CMYK, and kind 1 gives the ink no colour key.
    for (const auto& k : kinds) {
        table.kind = k.kind;
        const NInkScheme scheme(table, nullptr);
        ASSERT_EQ(scheme.GetInkCount(), 2);
        const NInkColor ink = scheme.GetInk(0);
        // HasOwnKey separates keys set on the ink from inherited defaults, so this also proves
        // that the two other colour keys were not set.
        for (const char* key : {"RGB", "CMYK", "LAB"})
            EXPECT_EQ(ink.HasOwnKey(key), k.key != nullptr && std::string(key) == k.key) << k.kind << key;
        if (k.key != nullptr) {
            NString value;
            ink.GetString(k.key, value);
            EXPECT_EQ(value.GetStdString(), k.value);
        }
        EXPECT_FALSE(ink.HasOwnKey("ChromuxPosition"));
        EXPECT_TRUE(scheme.GetInk(1).HasOwnKey("ChromuxPosition"));
        NString name;
        scheme.GetInk(1).GetString("LongName", name);
        EXPECT_EQ(name.GetStdString(), std::string(64, 'L'));
    }
    table.kind = 3;
    const NInkScheme lab(table, nullptr);
    EXPECT_TRUE(lab.GetInk(0).HasOwnKey("LAB"));
    // The count is signed here and is held to 0..32 from both sides: 100 gives 32 inks and -3
    // gives none.
    table.count = 100;
    EXPECT_EQ(NInkScheme(table, nullptr).GetInkCount(), 32);
    table.count = -3;
    EXPECT_EQ(NInkScheme(table, nullptr).GetInkCount(), 0);

    // The given profile is retained; the caller's reference stays its own.
    ProfileHandle profile = colorcmm::LoadProfileFromFile("@sRGB");
    ASSERT_NE(profile, nullptr);
    {
        table.count = 1;
        const NInkScheme withProfile(table, profile);
        EXPECT_EQ(withProfile.GetProfileHandle(false), profile);
    }
    // The scheme has been destroyed at the end of the block. The handle still works because the
    // scheme released only its own reference, and the caller's is closed on the next line.
    EXPECT_NE(colorcmm::ChecksumProfile(profile), 0u);
    colorcmm::CloseProfile(&profile);
}

TEST_F(InkSchemeTest, MixingInkLevels)
{
    NInkScheme scheme;
    scheme.AddInk(Ink({{"ID", "1"}, {"RGB", "200,10,30"}}));
    scheme.AddInk(Ink({{"ID", "2"}, {"RGB", "100,255,0"}}));
    scheme.AddInk(Ink({{"ID", "3"}})); // no colour of its own
    NColor out;
    const NInkLevels none;
    // With no levels the mix starts and ends as white paper, and the call still reports 0.
    EXPECT_EQ(scheme.MixInkLevels(out, &none, 0), 0);
    EXPECT_EQ(Bytes(out, 3), std::vector<uint8_t>({255, 255, 255}));

    const NInkLevels one = Levels({{"1", "255"}});
    // At level 255 the ink's own colour comes out exactly. Multiplying a byte v by white gives (v
    // * 255 + 255) >> 8, which is v again for every v from 0 to 255.
    scheme.MixInkLevels(out, &one, 0);
    EXPECT_EQ(out.GetSpace(), kSpaceRGB);
    EXPECT_EQ(Bytes(out, 3), std::vector<uint8_t>({200, 10, 30}));

    const NInkLevels two = Levels({{"1", "255"}, {"2", "255"}, {"3", "255"}});
    scheme.MixInkLevels(out, &two, 0);
    // Inks multiply channel by channel. For red, 200 * 100 + 255 = 20255, and shifting right by 8
    // gives 79. Ink 3 is also at full level but has no colour, so it must leave the result
    // unchanged instead of darkening it.
    EXPECT_EQ(Bytes(out, 3)[0], (200 * 100 + 255) >> 8); // 79

    // Three entries that must not print: a level of 0, a missing level, and an ID that the scheme
    // does not have.
    const NInkLevels skipped = Levels({{"1", "0"}, {"2", nullptr}, {"9", "255"}});
    scheme.MixInkLevels(out, &skipped, 0);
    EXPECT_EQ(Bytes(out, 3), std::vector<uint8_t>({255, 255, 255}));

    // An intermediate level is the gradient's colour at 255 - Level.
    const uint8_t inkBytes[3] = {200, 10, 30};
    const uint8_t white[3] = {255, 255, 255};
    // Position 0 holds the full ink and position 255 holds white, so the index runs against the
    // level. Level 100 is looked up at 255 - 100 = 155, nearer to white than to the ink.
    NGradient gradient(256, kSpaceRGB, false, nullptr);
    gradient.SetColorAt(0, NColor(kSpaceRGB, 3, inkBytes), 0);
    gradient.SetColorAt(255, NColor(kSpaceRGB, 3, white), 0);
    const std::vector<uint8_t> g = Bytes(gradient.GetColorAt(255 - 100), 3);
    const NInkLevels partial = Levels({{"1", "100"}});
    scheme.MixInkLevels(out, &partial, 0);
    std::vector<uint8_t> expected(3);
    // This repeats the multiplication over white, using the same rounding as the mixer. Since
    // white leaves a byte unchanged, the expected values equal those of the gradient.
    for (int c = 0; c < 3; ++c)
        expected[static_cast<size_t>(c)] = static_cast<uint8_t>((g[static_cast<size_t>(c)] * 255 + 255) >> 8);
    EXPECT_EQ(Bytes(out, 3), expected);
    // Levels outside 0..255 are held to it.
    const NInkLevels beyond = Levels({{"1", "900"}});
    // Level 900 is held to 255, so the result is the full ink colour again.
    scheme.MixInkLevels(out, &beyond, 0);
    EXPECT_EQ(Bytes(out, 3), std::vector<uint8_t>({200, 10, 30}));

    // An RGB output profile is taken; a CMYK one converts.
    const struct
    {
        const char* alias;
        int32_t space;
    } outputs[] = {{"@sRGB", kSpaceRGB}, {"@EuroscaleCoated", kSpaceCMYK}};
    // The output profile decides the colour space of the result. Exact bytes are compared only for
    // RGB, where the mixed colour is passed on unchanged; for CMYK they depend on the profile's
    // conversion.
    for (const auto& o : outputs) {
        const NInkScheme printer(Parse(std::string("<PrintScheme><OutputProfile Filename=\"") + o.alias +
                                       "\"/><InkSet><Ink ID=\"1\" RGB=\"0,0,255\"/></InkSet></PrintScheme>"),
                                 nullptr, 0);
        ASSERT_NE(printer.GetProfileHandle(false), nullptr) << o.alias;
        printer.MixInkLevels(out, &one, 0);
        EXPECT_EQ(out.GetSpace(), o.space) << o.alias;
        if (o.space == kSpaceRGB) {
            EXPECT_EQ(Bytes(out, 3), std::vector<uint8_t>({0, 0, 255}));
        }
    }
}

TEST_F(InkSchemeTest, LookupsComparisonAndChecksum)
{
    NInkScheme scheme;
    scheme.AddInk(Ink({{"ID", "07"}, {"ShortName", "A"}, {"ChromuxPosition", "4"}}));
    scheme.AddInk(Ink({{"ID", "8"}}));
    EXPECT_EQ(scheme.FindInkByID("7"), nullptr);
    EXPECT_NE(scheme.FindInkByID("07"), nullptr);
    // The -9 values show whether a call wrote anything. With room for one value but two inks, the
    // call must return -1 and leave the array alone, not fill part of it.
    int values[2] = {-9, -9};
    EXPECT_EQ(scheme.GetChromuxPositions(values, 1), -1);
    EXPECT_EQ(values[0], -9);
    EXPECT_EQ(scheme.GetChromuxPositions(values, 2), 0);
    EXPECT_EQ(values[0], 4);
    // Here a missing position is reported as -1, whereas the ink table marks it with 255.
    EXPECT_EQ(values[1], -1);
    EXPECT_EQ(scheme.GetInkIDs(values, 1), -1);
    EXPECT_EQ(scheme.GetInkIDs(values, 2), 0);
    EXPECT_EQ(values[1], 8);
    std::string names[2] = {"keep", "keep"};
    EXPECT_EQ(scheme.GetInkNames(names, 1, true), -1);
    EXPECT_EQ(names[0], "keep");
    // With true as the last argument the short names are returned. The second ink never set one,
    // so its default "K" appears.
    EXPECT_EQ(scheme.GetInkNames(names, 2, true), 0);
    EXPECT_EQ(names[0], "A");
    EXPECT_EQ(names[1], "K");
    EXPECT_FALSE(scheme.IsEmpty()); // inks without an element
    EXPECT_FALSE(scheme.HasRecord());
    EXPECT_TRUE(NInkScheme().IsEmpty());

    // Output profiles are not compared.
    NInkScheme a(Parse(kGenericScheme), nullptr, 0);
    NInkScheme b(a);
    ASSERT_NE(a.GetProfileHandle(false), nullptr);
    // The table has no inks and the profile is null, and b must still equal a after this call.
    b.SetFromTable(InkSchemeTable{}, nullptr);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_NE(a.GetChecksum(), 0u);
    NInkScheme c(a);
    c.Clear();
    EXPECT_FALSE(a.Equals(c));

    // The checksum's order: description, path, profile checksum as signed decimal, inks,
    // engine configuration, job settings.
    NChecksum expected(NChecksum::kCRC32);
    // The updates must run in exactly the order of the scheme's own checksum, because CRC32
    // depends on the order of its input.
    expected.Update(std::string("four inks"));
    expected.Update(std::string());
    // The cast comes before the conversion to text, so a profile checksum with its top bit set is
    // fed as a negative number; 0xFFFFFFFF, for example, becomes "-1".
    expected.Update(
        std::to_string(static_cast<int32_t>(colorcmm::ChecksumProfile(a.GetProfileHandle(false)))));
    for (auto it = a.InksBegin(); it != a.InksEnd(); ++it)
        (*it)->UpdateChecksum(expected);
    a.GetChromuxCfgPtr()->UpdateChecksum(expected);
    a.GetJobSettingsPtr()->UpdateChecksum(expected);
    EXPECT_EQ(a.GetChecksum(), expected.GetValue());
}

TEST_F(InkSchemeTest, PrintSchemeDocuments)
{
    NInkScheme scheme(Parse(kGenericScheme), nullptr, 0);
    ASSERT_EQ(scheme.GetInkCount(), 4);
    NString id;
    EXPECT_TRUE(scheme.GetInk(0).GetString("ID", id)); // "Id" reads as "ID"
    EXPECT_EQ(id.GetStdString(), "1");
    EXPECT_EQ(scheme.GetChromuxCfg().GetInputColorspace(), kSpaceRGB);
    EXPECT_TRUE(scheme.HasRecord());
    const std::string written = Text(scheme.GetXML());
    // The list covers known elements as well as the attribute of an unknown one, which must
    // survive the round trip. For the profile only the presence of Filename is checked, not its
    // value.
    for (const char* part :
         {"Name=\"Generic RGB Inkset\"", "<DriverName>Generic</DriverName>", "keep=\"yes\"",
          "NumChannels=\"4\"", "Filename=\"", "BaseConfig=\"HUE_PARAM_CMYK\""})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    const NInkScheme again(scheme.GetXML(), nullptr, 0);
    EXPECT_TRUE(again.Equals(scheme));

    // Lower-case "ink" is no ink; NumChannels is never read; handled children leave the store.
    NInkScheme lower(
        Parse("<PrintScheme><InkSet NumChannels=\"9\"><ink ID=\"1\"/><Ink ID=\"2\"/></InkSet>"
              "<JobSettings><ProcessingOptions><RunEngine>yes</RunEngine></ProcessingOptions></JobSettings>"
              "</PrintScheme>"),
        nullptr, 0);
    // The document claims nine channels, but only the child spelled "Ink" counts. The number
    // written afterwards is the real count, 1.
    EXPECT_EQ(lower.GetInkCount(), 1);
    EXPECT_NE(Text(lower.GetXML()).find("NumChannels=\"1\""), std::string::npos);
    EXPECT_FALSE(lower.GetJobSettings().IsEmpty());

    // No inks: no "InkSet", even when the document had an empty one.
    const NInkScheme empty(Parse("<PrintScheme Name=\"e\"><InkSet/></PrintScheme>"), nullptr, 0);
    EXPECT_EQ(Text(empty.GetXML()).find("InkSet"), std::string::npos);

    // SetXML replaces the inks.
    NInkScheme replaced(scheme);
    // The four inks of the copied scheme must be gone, leaving just the one from the new document.
    replaced.SetXML(Parse("<PrintScheme><InkSet><Ink ID=\"5\"/></InkSet></PrintScheme>"));
    EXPECT_EQ(replaced.GetInkCount(), 1);
}

TEST_F(InkSchemeTest, AssigningReplacesTheEngineConfiguration)
{
    // A scheme without an engine configuration, assigned over one that has one, leaves
    // none behind: the copy must neither run nor write the old engine.
    const NInkScheme withEngine(Parse(kGenericScheme), nullptr, 0);
    const NInkScheme plain(
        Parse("<PrintScheme Name=\"plain\"><InkSet><Ink ID=\"5\"/></InkSet></PrintScheme>"), nullptr, 0);
    NInkScheme assigned(withEngine);
    // Without this check the test could pass for the wrong reason, since the copy must have a
    // configuration before the assignment can remove it.
    ASSERT_FALSE(assigned.GetChromuxCfg().IsEmpty());
    assigned = plain;
    EXPECT_TRUE(assigned.GetChromuxCfg().IsEmpty());
    EXPECT_EQ(Text(assigned.GetXML()).find("Chromux"), std::string::npos) << Text(assigned.GetXML());
    EXPECT_TRUE(assigned.Equals(plain));
    // And the other way round: the configuration is taken over whole.
    NInkScheme back(plain);
    back = withEngine;
    EXPECT_TRUE(back.Equals(withEngine));
}

TEST_F(InkSchemeTest, OutputProfileWithoutAFile)
{
    // An output profile whose path cannot be read: "OutputProfile" without "Filename".
    const std::vector<unsigned char> bytes = colortest::CustomProfileBytes("Scheme Output");
    // The library keeps a profile read from memory in its cache: warm it first.
    ProfileHandle first = colorcmm::LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    colorcmm::CloseProfile(&first);
    Warm("@sRGB");
    ProfileHandle buffered =
        colorcmm::LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(buffered, nullptr);
    // The scheme keeps its own reference, so the handle can be closed before the XML is written.
    NInkScheme fromBuffer(InkSchemeTable{}, buffered);
    colorcmm::CloseProfile(&buffered);
    // A profile loaded from memory has no file to name, but the scheme must still record that it
    // has an output profile.
    const std::string noFile = Text(fromBuffer.GetXML());
    EXPECT_NE(noFile.find("OutputProfile"), std::string::npos) << noFile;
    EXPECT_EQ(noFile.find("Filename"), std::string::npos) << noFile;
}

TEST_F(InkSchemeTest, OutputProfilesBesideTheFile)
{
    const std::filesystem::path folder = std::filesystem::path(colortest::TempRoot()) / "schemes";
    std::filesystem::create_directories(folder);
    colortest::WriteFile((folder / "printer.icc").string(),
                         colortest::CustomProfileBytes("Beside The Scheme"));
    const std::string text = "<PrintScheme Name=\"Printer\"><OutputProfile "
                             "Filename=\"printer.icc\"/><InkSet><Ink ID=\"1\"/></InkSet>"
                             "</PrintScheme>";
    colortest::WriteFile((folder / "printer.xml").string(),
                         std::vector<unsigned char>(text.begin(), text.end()));
    Warm((folder / "printer.icc").string());

    // The document names just "printer.icc", which is looked up in the folder of the scheme file.
    // Passing that file's location along with parsed text, as done below, gives the same lookup.
    const NInkScheme fromFile(NPath((folder / "printer.xml").string().c_str()), 0);
    EXPECT_EQ(fromFile.GetInkCount(), 1);
    ASSERT_NE(fromFile.GetProfileHandle(false), nullptr);
    EXPECT_EQ(colortest::PathOf(fromFile.GetProfileHandle(false)), (folder / "printer.icc").string());
    const NString location((folder / "printer.xml").string());
    const NInkScheme located(Parse(text), &location, 0);
    EXPECT_NE(located.GetProfileHandle(false), nullptr);
    // Without a location the bare file name is opened (and is not found here).
    const NInkScheme bare(Parse(text), nullptr, 0);
    EXPECT_EQ(bare.GetProfileHandle(false), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(InkSchemeTableTest, ResetEmptiesEveryFieldAndKeepsTheMode)
{
    InkSchemeTable table;
    // The table starts with a nonzero byte everywhere, so any field that the reset misses shows up
    // in the loops below.
    std::memset(&table, 0x5A, sizeof table);
    ResetInkTable(table, 4);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.kind, 4);
    // Reading the table as raw bytes covers the ids, names and colours in one loop, along with any
    // padding between them.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    // Everything before the positions is zero (ids, names, colours), every position 255.
    for (size_t i = offsetof(InkSchemeTable, ids); i < offsetof(InkSchemeTable, positions); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    for (uint8_t p : table.positions)
        ASSERT_EQ(p, InkSchemeTable::kNoPosition);
}
