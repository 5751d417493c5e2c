/*
 * Checks the binary coloration readers against records made by the fixture writer. A test fills a
 * struct, turns it into bytes, passes them to a reader with an empty target, then compares the
 * status, the bytes consumed and the XML values now in the target. The single records come first,
 * then records cut short or claiming too much, and last whole chunked files, from memory and from
 * disk. Some byte vectors are also kept as fuzz seeds on request.
 */
#include "framework/extensions/records/BinaryColorations.h"
#include "framework/extensions/records/tests/BinaryColorationWriter.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NIData.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// A missing key gives "(none)", so a failed comparison tells a value that was never set from one
// that is empty.
std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetStdString() : std::string("(none)");
}

std::string Info(const NInformation& data, const char* key, int32_t* kind = nullptr)
{
    NString value;
    return data.GetInfo(NString(key), value, kind) ? value.GetStdString() : std::string("(none)");
}

// Fixtures for the fuzz targets, written when asked.
void KeepAsSeed(const char* target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* folder = std::getenv("TVRK_BINARY_SEEDS");
    if (folder == nullptr)
        return;
    // The folder has to exist before the stream opens, because an output stream creates a file but
    // no directories.
    std::filesystem::create_directories(std::string(folder) + "/" + target);
    std::ofstream(std::string(folder) + "/" + target + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 0x10000 channel of kind 0 with stops at both ends of the table, red at level 0 and white at
// 255, so a successful read gives two stops.
Channel Named(const std::string& name, int16_t number)
{
    Channel c;
    c.name = name;
    c.number = number;
    c.stops = {{0, {255, 0, 0, 0}}, {255, {255, 255, 255, 0}}};
    return c;
}

TEST(BinaryColorations, AColorationRecordFillsItsSettingsAndChannels)
{
    Coloration c;
    c.name = "Summer";
    c.comments = "two tones";
    c.channels = {Named("Cyan", 0), Named("Magenta", 1), Named("Gold", 4)};
    c.channels[1].method = 1;
    c.channels[1].visible = 0;
    // The third channel alone is 0x20000, so channels of different lengths follow each other in
    // one record, and a misjudged length would show in the fields after them.
    c.channels[2].version = 0x20000;
    c.channels[2].locked = 1;
    // Both entries hold text behind a length byte, but their types differ: the checks below expect
    // 10 to be taken as text and 19 to leave no value, without failing the read.
    c.channels[2].library = LibBlock({{10, "Book", PascalData("Pantone")}, {19, "Color", PascalData("x")}});
    // "Client" has an odd name part and odd data and so gets two pads; the empty name gets one.
    // The entries take 24 and 20 bytes, and the block's length says 44.
    c.information = IDataBlock({{"Client", "Vero"}, {"", "unnamed"}});
    c.predominance = {1, 2, 3, 4, 5};
    c.simulation = 1;
    c.darkMode = 7;
    // 0xA0 is 1010 0000, so the bits for the first three channels are 1, 0, 1 and LockEdit is
    // expected as Y, N, Y. The first channel's record has no lock byte of its own, so its Y has to
    // come from here.
    c.locks[0] = 0xA0;
    c.location = 2;
    const std::vector<uint8_t> bytes = ColorationRecord(c);
    KeepAsSeed("ColorationRecordFuzz", "coloration-v2", bytes);

    NColoration coloration(0, nullptr);
    size_t consumed = 0;
    ASSERT_EQ(ReadColorationRecord(bytes.data(), bytes.size(), coloration, consumed), 0);
    // The record ends in fixed fields that follow the channels and the information block, so a
    // full count shows that the variable parts before them were measured exactly.
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(Text(coloration, "Name"), "Summer");
    EXPECT_EQ(Text(coloration, "Comments"), "two tones");
    EXPECT_EQ(Text(coloration, "SimulationType"), "Production");
    EXPECT_EQ(Text(coloration, "DarkMode"), "7");
    // Of the five predominance values 1 to 5, the last is the one expected as MaxInk.
    EXPECT_EQ(Text(coloration, "MaxInk"), "5");
    EXPECT_EQ(Text(coloration, "Location"), "Remote");
    EXPECT_EQ(Info(coloration.GetIData(), "Client"), "Vero");
    EXPECT_EQ(Info(coloration.GetIData(), ""), "unnamed") << "an empty resource name keeps the layout";
    // This must stop the test on failure, since the loop below dereferences three items.
    ASSERT_EQ(coloration.GetItemCount(), 3u);
    const char* locks[] = {"Y", "N", "Y"};
    const char* names[] = {"Cyan", "Magenta", "Gold"};
    const char* methods[] = {"Multiply", "Disable", "Multiply"};
    for (int i = 0; i < 3; ++i) {
        NColorationItem& item = *coloration.GetItemAt(i);
        EXPECT_EQ(Text(item, "LockEdit"), locks[i]) << "lock bits from the most significant bit: " << i;
        EXPECT_EQ(Text(item, "ChannelName"), names[i]);
        EXPECT_EQ(Text(item, "Method"), methods[i]);
        EXPECT_EQ(Text(item, "HSB2LCH"), "N");
        EXPECT_EQ(item.GetGradient().GetStops().size(), 2u);
    }
    EXPECT_EQ(Text(*coloration.GetItemAt(1), "Visible"), "N");
    EXPECT_EQ(Text(*coloration.GetItemAt(2), "ChannelNo"), "4");
    int32_t kind = 0;
    EXPECT_EQ(Info(coloration.GetItemAt(2)->GetColorLibData(), "Book", &kind), "Pantone");
    EXPECT_EQ(kind, 19) << "old type 10 is text";
    EXPECT_EQ(Info(coloration.GetItemAt(2)->GetColorLibData(), "Color"), "(none)");
}

// Runs one channel record per case, then reads the record with numbers once more to look at its
// library values. A case gives the expected status and stop count; its first list is compared just
// as far as it goes, so an empty one checks no components.
TEST(BinaryColorations, ChannelTablesAndTheirFaults)
{
    struct Case
    {
        const char* what;
        Channel channel;
        int32_t status;
        size_t stops;
        std::vector<double> first; // components of the first stop
    };
    Channel cmyk = Named("Black", 3);
    cmyk.kind = 2;
    // For kind 2 a component is expected as 1 minus byte / 255, so the first stop's 0, 0, 0, 255
    // comes back as 1, 1, 1, 0. In the RGB cases 255 comes back as 1.
    cmyk.stops = {{0, {0, 0, 0, 255}}, {128, {0, 0, 0, 0}}, {255, {255, 255, 255, 255}}};
    Channel badKind = Named("Odd", 0);
    badKind.kind = 1;
    Channel unknownType = Named("Odd", 0);
    unknownType.library = LibBlock({{50, "Weight", {1, 2}}});
    Channel oldVersion = Named("Old", 0);
    oldVersion.version = 3;
    Channel numbers = Named("Numbers", 0);
    // Lowest byte first, these are 0x00011170 = 70000, the signed 16-bit 0xFFFE = -2, and the
    // double 0x3FF8000000000000 = 1.5, which is expected as the text "1.50".
    numbers.library = LibBlock({{6, "Count", {0x70, 0x11, 0x01, 0x00}},
                                {4, "Level", {0xFE, 0xFF}},
                                {13, "Density", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}}});
    const Case cases[] = {
        {"a two-stop RGB table", Named("Red", 0), 0, 2, {1, 0, 0}},
        {"CMYK entries are inverted", cmyk, 0, 3, {1, 1, 1, 0}},
        {"an unknown colour kind", badKind, -1, 0, {}},
        {"an unknown value type ends the read", unknownType, -3, 0, {}},
        {"another version takes four bytes", oldVersion, 0, 0, {}},
        {"numbers inside the library block are little-endian", numbers, 0, 2, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = ChannelRecord(c.channel);
        NColorationItem item;
        size_t consumed = 0;
        EXPECT_EQ(ReadColorationChannel(bytes.data(), bytes.size(), item, consumed), c.status);
        // Checked before the cases part, because the value is expected after a failed read and
        // after a record of another version too.
        EXPECT_EQ(Text(item, "HSB2LCH"), "N");
        // A failed read promises nothing here about length or stops, and a record of another
        // version has no table to compare.
        if (c.status != 0 || c.stops == 0)
            continue;
        EXPECT_EQ(consumed, bytes.size());
        const auto& stops = item.GetGradient().GetStops();
        ASSERT_EQ(stops.size(), c.stops);
        for (size_t k = 0; k < c.first.size(); ++k)
            EXPECT_NEAR(stops[0].GetValue(uint32_t(k)), c.first[k], 0.01) << k;
    }
    const std::vector<uint8_t> bytes = ChannelRecord(numbers);
    NColorationItem item;
    size_t consumed = 0;
    ASSERT_EQ(ReadColorationChannel(bytes.data(), bytes.size(), item, consumed), 0);
    int32_t kind = 0;
    EXPECT_EQ(Info(item.GetColorLibData(), "Count", &kind), "70000");
    // The entry was written with type 6 and comes back as kind 8, so the reader reports renumbered
    // types, as for type 10 above.
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(Info(item.GetColorLibData(), "Level"), "-2");
    EXPECT_EQ(Info(item.GetColorLibData(), "Density"), "1.50");
    // With 8 as the first argument, 10 becomes 19 and 27 becomes 10; with 3 or 4 the given type
    // comes back unchanged.
    EXPECT_EQ(RenumberOldValueType(3, 6), 6);
    EXPECT_EQ(RenumberOldValueType(8, 10), 19);
    EXPECT_EQ(RenumberOldValueType(8, 27), 10);
    EXPECT_EQ(RenumberOldValueType(4, 27), 27);
}

// Reads one extension record into a coloration without channels, where items are created, and a
// second into one that has two, where the existing items are filled. The first record is 2192
// bytes, two channel extensions of 2161 and a tail of 1024, 7538 in all.
TEST(BinaryColorations, AnExtensionRecordFillsProfilesTexturesAndInks)
{
    Extension x;
    x.name = "Summer";
    x.profile.intent = 2;
    x.profile.space = 2;
    x.profile.blackPoint = 0;
    x.profile.preserve = 1;
    x.proofing.gamutSpace = 2;
    x.proofing.gamutColor = {1, 2, 3, 4};
    x.proofing.showGamut = 255;
    x.password = std::string(32, 'p'); // fills its field without a terminator
    x.hasInkSetting = true;
    x.inkSetting = "Six colours";
    ChannelExtension textured;
    textured.number = 4;
    textured.name = "Gold";
    textured.texture = "/textures/linen.tif";
    textured.repeatMode = 1;
    textured.originH = 12.5;
    textured.unitH = 4;
    textured.originV = 3;
    // 9 stands for no known unit, so the origin is expected as the bare number, while 4 above
    // gives "centimeter".
    textured.unitV = 9;
    textured.scale = 0;
    textured.transparency = 55;
    textured.inks = {{3, 200}, {7, 10}};
    textured.comments = "metallic";
    ChannelExtension plain;
    plain.number = 5;
    plain.name = "Silver";
    x.channels = {textured, plain};
    const std::vector<uint8_t> bytes = ExtensionRecord(x);
    KeepAsSeed("ColorationRecordFuzz", "extension", bytes);

    NColoration coloration(0, nullptr);
    size_t consumed = 0;
    ASSERT_EQ(ReadColorationExtension(bytes.data(), bytes.size(), coloration, consumed), 0);
    EXPECT_EQ(consumed, bytes.size());
    // The field has no NUL to stop at, so a reader that ran on would add the ink setting flag and
    // name that follow.
    EXPECT_EQ(Text(coloration, "Password"), std::string(32, 'p'));
    EXPECT_EQ(Text(coloration.GetInkSetting(), "Name"), "Six colours");
    EXPECT_EQ(Text(coloration.GetProfile(), "Intent"), "Relative");
    EXPECT_EQ(Text(coloration.GetProfile(), "Space"), "CMYK");
    EXPECT_EQ(Text(coloration.GetProfile(), "BlackPoint"), "N");
    EXPECT_EQ(Text(coloration.GetProfile(), "PreserveColors"), "Y");
    EXPECT_EQ(Text(coloration.GetProofing(), "GammutColor"), "1,2,3,4");
    EXPECT_EQ(Text(coloration.GetProofing(), "GammutSpace"), "CMYK");
    EXPECT_EQ(Text(coloration.GetProofing(), "ShowGammut"), "Y");
    // The coloration began empty, so both items were made from the channel extensions.
    ASSERT_EQ(coloration.GetItemCount(), 2u);
    NColorationItem& gold = *coloration.GetItemAt(0);
    EXPECT_EQ(Text(gold, "ChannelName"), "Gold");
    EXPECT_EQ(Text(gold, "Comments"), "metallic");
    EXPECT_EQ(Text(gold.GetTexture(), "Path"), "/textures/linen.tif");
    EXPECT_EQ(Text(gold.GetTexture(), "RepeatMode"), "Repeatsize");
    EXPECT_EQ(Text(gold.GetTexture(), "OriginH"), "12.5 centimeter");
    EXPECT_EQ(Text(gold.GetTexture(), "OriginV"), "3") << "no word for an unknown unit";
    EXPECT_EQ(NString(Text(gold.GetTexture(), "Scale")).ToDouble(), 100.0) << "scale 0 counts as 1";
    // The stored 55 is turned round: 255 - 55 = 200.
    EXPECT_EQ(Text(gold.GetTexture(), "Transparency"), "200");
    ASSERT_EQ(gold.GetInkLevels().GetCount(), 2);
    EXPECT_EQ(Text(gold.GetInkLevels().GetAt(1), "ID"), "7");
    EXPECT_EQ(Text(gold.GetInkLevels().GetAt(1), "Level"), "10");
    NColorationItem& silver = *coloration.GetItemAt(1);
    EXPECT_EQ(Text(silver.GetTexture(), "OriginH"), "0.0 millimeter") << "no path: the texture stays";

    // A coloration that has channels takes one extension per channel, whatever the count.
    NColoration two(0, nullptr);
    for (int i = 0; i < 2; ++i)
        two.AddItem(new NColorationItem(0, nullptr), false);
    Extension fewer = x;
    // The colour bytes are still 1, 2, 3, 4, so the 255,0,0 expected below cannot have come from
    // the record.
    fewer.proofing.gamutSpace = 5;
    const std::vector<uint8_t> again = ExtensionRecord(fewer);
    ASSERT_EQ(ReadColorationExtension(again.data(), again.size(), two, consumed), 0);
    EXPECT_EQ(Text(*two.GetItemAt(1), "ChannelName"), "Silver");
    EXPECT_EQ(Text(two.GetProofing(), "GammutColor"), "255,0,0") << "an unknown gamut space takes no colour";
}

// Counts and lengths larger than the data must end in -1 without consuming past the end, and what
// was read before that point stays in the coloration.
TEST(BinaryColorations, RecordsThatClaimMoreThanRemainEndWithWhatWasRead)
{
    Coloration c;
    c.name = "Cut";
    c.channels = {Named("A", 0)};
    // The record holds one channel, so a reader that trusts the count runs into the comments and
    // the fields after them.
    c.count = 100;
    const std::vector<uint8_t> claims = ColorationRecord(c);
    Coloration negative;
    negative.count = 0;
    std::vector<uint8_t> minus = ColorationRecord(negative);
    // The count of 0 becomes 0xFF00, which is -256 as a signed 16-bit number.
    minus[4 + 33 + 4] = 0xFF; // the channel count's high byte
    Coloration information;
    // A big-endian length of 0x7F000000, over two thousand million bytes, with a single byte of
    // content behind it.
    information.information = {0x7F, 0, 0, 0, 1};
    const std::vector<uint8_t> idata = ColorationRecord(information);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // The least number of items expected, not the exact one: a channel that broke off may also
        // have left an item.
        size_t channels;
    };
    const Case cases[] = {
        {"a channel count beyond the data", claims, 1},
        {"a negative channel count", minus, 0},
        {"an information block beyond the data", idata, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // k is a reference into the array, so the pointer difference is the case's index and the
        // seeds are named broken-0 to broken-2. A loop by value would break this.
        KeepAsSeed("ColorationRecordFuzz", std::string("broken-") + std::to_string(&k - cases), k.bytes);
        NColoration coloration(0, nullptr);
        size_t consumed = 0;
        EXPECT_EQ(ReadColorationRecord(k.bytes.data(), k.bytes.size(), coloration, consumed), -1);
        EXPECT_LE(consumed, k.bytes.size());
        ASSERT_GE(coloration.GetItemCount(), k.channels);
        if (k.channels > 0) {
            EXPECT_EQ(Text(*coloration.GetItemAt(0), "ChannelName"), "A") << "what was read stays";
        }
    }
    const std::vector<uint8_t> whole = ColorationRecord(c);
    // The record is 2406 bytes, so steps of 97 make 25 cuts, from 0 to 2328, that fall at
    // scattered places in the fields.
    for (size_t cut = 0; cut < whole.size(); cut += 97) {
        NColoration coloration(0, nullptr);
        size_t consumed = 0;
        EXPECT_NE(ReadColorationRecord(whole.data(), cut, coloration, consumed), 0) << cut;
    }
    const std::vector<uint8_t> later = HeaderRecord("Set", true, 0x30000);
    NColorations set(0);
    size_t consumed = 0;
    EXPECT_EQ(ReadColorationsHeader(later.data(), later.size(), set, consumed), 0);
    EXPECT_EQ(consumed, 4u) << "another version takes four bytes";

    // A length byte that counts NUL padding: the name ends at its first NUL, so that the
    // set can be written as XML again.
    std::vector<uint8_t> padded = HeaderRecord("O", true);
    // Index 4 is the name's length byte, right behind the version. It now covers the "O" and six
    // NULs of padding.
    padded[4] = 7;
    NColorations named(0);
    ASSERT_EQ(ReadColorationsHeader(padded.data(), padded.size(), named, consumed), 0);
    NString name;
    ASSERT_TRUE(named.GetString("Name", name));
    EXPECT_EQ(name.GetUtf8(), "O");
}

// Nothing is put between the parts, so the lengths in the chunks are all that separates them.
std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a file of two colorations with an extension each, plus a third extension that belongs to
// neither, and reads it whole, by index and without its end. After that it tries the cuts of a
// smaller file and the reader that takes a path.
TEST(BinaryColorations, AChunkedFileReadsItsColorationsAndNeedsItsEndChunk)
{
    Coloration first;
    first.name = "First";
    first.channels = {Named("A", 0)};
    Coloration second = first;
    second.name = "Second";
    Extension x;
    x.password = "secret";
    ChannelExtension e;
    e.name = "A renamed";
    x.channels = {e};
    // Copied before the names are set, so the three extensions share the password and the renamed
    // channel and differ by name alone.
    Extension x2 = x, x3 = x;
    x.name = "First";
    x2.name = "Second";
    x3.name = "Third"; // the set has no third coloration
    Bytes xolo;
    xolo.U32(0x10000).Zeros(33 + 256);
    const std::vector<uint8_t> file =
        Joined({Chunk("Colo", HeaderRecord("Set", true)), Chunk("Xolo", xolo.Get()),
                Chunk("Clrt", ColorationRecord(first)), Chunk("Xlrt", ExtensionRecord(x)),
                Chunk("Clrt", ColorationRecord(second)), Chunk("CCnt", {0, 2}),
                Chunk("Xlrt", ExtensionRecord(x2)), Chunk("Xlrt", ExtensionRecord(x3)), Chunk("XCL ", {})});
    KeepAsSeed("ColorationChunksFuzz", "file", file);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t index;
        int32_t status;
        std::vector<std::string> names;
    };
    // The end chunk has no data, so its type and length, 8 bytes, are what is taken off. Both
    // colorations are still complete, yet the status is -1.
    const std::vector<uint8_t> unfinished(file.begin(), file.end() - 8);
    KeepAsSeed("ColorationChunksFuzz", "unfinished", unfinished);
    const Case cases[] = {
        {"every coloration", file, -1, 0, {"First", "Second"}},
        {"only the second", file, 1, 0, {"Second"}},
        {"no end chunk", unfinished, -1, -1, {"First", "Second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColorations set(0);
        size_t consumed = 0;
        EXPECT_EQ(ReadColorationsChunks(c.bytes.data(), c.bytes.size(), set, consumed, c.index), c.status);
        EXPECT_EQ(Text(set, "Name"), "Set");
        EXPECT_EQ(Text(set, "UseCompositeChannels"), "Y");
        // This stops the test before GetColorationAt is used on a set that came out with fewer
        // colorations.
        ASSERT_EQ(set.GetColorationCount(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(Text(*set.GetColorationAt(int32_t(i)), "Name"), c.names[i]);
        // At index 1 the set's first coloration is "Second", so this case checks that the second
        // extension reached it.
        EXPECT_EQ(Text(*set.GetColorationAt(0), "Password"), "secret");
        EXPECT_EQ(Text(*set.GetColorationAt(0)->GetItemAt(0), "ChannelName"), "A renamed");
    }
    // Every cut of a small file fails and keeps what was read; nothing is read past the cut.
    Coloration bare;
    bare.version = 0x10000;
    bare.name = "Bare";
    const std::vector<uint8_t> small = Joined({Chunk("Colo", HeaderRecord("Set", false)),
                                               Chunk("Clrt", ColorationRecord(bare)), Chunk("XCL ", {})});
    for (size_t cut = 0; cut < small.size(); ++cut) {
        // A copy of just the bytes before the cut, so that a memory checker can notice a read past
        // them; a pointer into small would still have valid bytes there. At cut 0 the data pointer
        // may be null.
        std::vector<uint8_t> bytes(small.begin(), small.begin() + std::ptrdiff_t(cut));
        NColorations set(0);
        size_t consumed = 0;
        ASSERT_EQ(ReadColorationsChunks(bytes.data(), bytes.size(), set, consumed, -1), -1) << cut;
    }

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tvrk-binary-colorations";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "set.clr";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    NColorations fromFile(0);
    EXPECT_EQ(ReadColorationsFile(path.string(), fromFile, -1), 0);
    EXPECT_EQ(fromFile.GetColorationCount(), 2u);
    NColorations missing(0);
    // A file that cannot be found has its own status, -43, apart from the -1 of broken data.
    EXPECT_EQ(ReadColorationsFile((folder / "none.clr").string(), missing, -1), -43);
    std::filesystem::remove_all(folder);
}

} // namespace
