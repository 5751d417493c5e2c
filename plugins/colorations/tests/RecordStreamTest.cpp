// One library record as a keyed record stream: the records and their order, the size
// asked for and a buffer too short, and the stream read into libraries of other kinds
// and depths: colours converted, companions filling gradient fields, texts of another
// type left alone; the type codes of older streams.
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBRecordStream.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "framework/cms/CStRipSettingsList.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/geometric/CStreamData.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using colorlibtest::P;
using colorlibtest::Pascal;

// Drives one record through VDBWriteRecordToStream and VDBReadRecordFromStream, using real
// libraries made in the test's folder. Source fills a table, Stream turns its record into bytes,
// and Entries cuts those bytes into Entry values that can be compared; ReadInto carries the same
// bytes into a table with other fields. Two tests build their streams by hand with CStreamData, to
// present records that the writer would not produce from Source. The fixture holds the databases,
// tables and colour-management objects, since the tests work on raw table pointers. The last test
// needs no library and checks how a type code is chosen from a value's size.
struct Entry
{
    std::string name;
    int type;
    int length;
    std::vector<unsigned char> data;
    // The data is left out of the comparison, so an expected list can give empty data and a test
    // checks the bytes it cares about one by one.
    bool operator==(const Entry& o) const { return name == o.name && type == o.type && length == o.length; }
};

// Searching backwards from position 0 can match at the start alone, so this is a test for a
// prefix. A text without the three mark bytes comes back whole.
std::string Unmarked(const char* text)
{
    const std::string s(text);
    return s.rfind("\xEF\xBB\xBF", 0) == 0 ? s.substr(3) : s;
}

// Walks the buffer until ReadRecord returns null. The name arrives as a length byte followed by
// its characters, so name[0] gives the length and the text starts at name + 1.
std::vector<Entry> Entries(std::vector<unsigned char>& buffer)
{
    CStreamData stream(static_cast<int>(buffer.size()));
    std::vector<Entry> out;
    char type = 0;
    unsigned char name[256];
    int length = 0;
    // The type passes through uint8_t because char may be signed, and a code of 128 or more would
    // then come out negative. The value is copied, so an Entry does not depend on the buffer
    // afterwards.
    while (unsigned char* data = stream.ReadRecord(type, name, length, buffer.data()))
        out.push_back({std::string(reinterpret_cast<char*>(name + 1), name[0]), static_cast<uint8_t>(type),
                       length, std::vector<unsigned char>(data, data + length)});
    return out;
}

class RecordStream : public colorlibtest::FolderTest
{
protected:
    // The tables are released before their databases, and both before the base class's TearDown
    // runs. m_infos is not cleared here: it goes with the fixture itself, after the databases that
    // were given pointers into it.
    void TearDown() override
    {
        m_tables.clear();
        m_dbs.clear();
        FolderTest::TearDown();
    }
    // Makes a new database file and its table. The references kept in m_tables and m_dbs are what
    // keep the returned raw pointer valid until TearDown. The name becomes the file name, so
    // libraries within one test need different names.
    fbl::I_Table* Library(const std::string& name)
    {
        auto db = fbl::CreateDatabase(1, false);
        db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(Path(name + ".vdb"))));
        db->Create();
        m_tables.push_back(db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1));
        m_dbs.push_back(db);
        EXPECT_TRUE(VDBSetProfileName(db, ""));
        return m_tables.back().get();
    }
    // The source: "Color" (8-bit RGB), "Name" (text of 64) and the system fields, one
    // record of (10, 200, 30) named "Rojo".
    fbl::I_Table* Source()
    {
        fbl::I_Table* table = Library("source");
        const VDBTableRef ref(table);
        m_color = VDBCreateField(ref, "Color", 100, 0, 0);
        m_name = VDBCreateField(ref, "Name", 19, 0, 64);
        EXPECT_TRUE(VDBEnsureSystemFields(ref));
        // The values go into a blank record, and AddRecord then adds it to the table; the field
        // writes have to stand between these two calls.
        table->SetBlank(2);
        const uint8_t rgb[4] = {10, 200, 30, 0};
        EXPECT_EQ(VDBWriteField(ref, m_color, 1, rgb, 0), 1);
        EXPECT_EQ(VDBWriteField(ref, m_name, 1, "Rojo", 0), 1);
        table->AddRecord();
        return table;
    }
    std::vector<unsigned char> Stream(fbl::I_Table* table)
    {
        // The buffer has exactly the size VDBRecordStreamSize asks for, so the write returning 0
        // also shows that this size is enough.
        std::vector<unsigned char> buffer(static_cast<size_t>(VDBRecordStreamSize(table, nullptr)));
        EXPECT_EQ(VDBWriteRecordToStream(table, buffer.data(), static_cast<int32_t>(buffer.size()), nullptr),
                  0);
        return buffer;
    }
    // Stands for an import of one record: the stream is read into the blank record, which is then
    // added. Fields that no stream record reaches keep what SetBlank gave them.
    static void ReadInto(fbl::I_Table* table, std::vector<unsigned char>& stream)
    {
        table->SetBlank(2);
        EXPECT_EQ(
            VDBReadRecordFromStream(table, stream.data(), static_cast<int32_t>(stream.size()), 1, nullptr),
            0);
        table->AddRecord();
    }
    // A text field's value without the mark texts are read with.
    static std::string Text(fbl::I_Table* table, uint16_t index)
    {
        char text[300] = {};
        VDBReadField(VDBTableRef(table), index, text, sizeof text);
        return Unmarked(text);
    }

    std::vector<std::unique_ptr<CVDBColorManagementInfo>> m_infos;
    std::vector<fbl::smart_ptr<fbl::I_Database>> m_dbs;
    std::vector<fbl::smart_ptr<fbl::I_Table>> m_tables;
    uint16_t m_color = 0, m_name = 0;
};

} // namespace

TEST_F(RecordStream, RecordsInOrderAndTheSizeTheyNeed)
{
    fbl::I_Table* table = Source();
    // After the 4 bytes at the head, each record takes its value, its name and 6 bytes more.
    // "Library" and "Profile" take 256 + 7 + 6 = 269 each, "Color" 4 + 5 + 6 = 15, "Gradient" 1504
    // + 8 + 6 = 1518 and "Name" 64 + 4 + 6 = 74, which makes 2149.
    EXPECT_EQ(VDBRecordStreamSize(table, nullptr), 4 + 269 + 269 + 15 + 1518 + 74);
    VDBFieldList list;
    ASSERT_EQ(VDBGetFieldList(VDBTableRef(table), list), 0);
    EXPECT_EQ(VDBRecordStreamSize(table, &list), 2149) << "the same from a field list";

    std::vector<unsigned char> buffer = Stream(table);
    const std::vector<Entry> entries = Entries(buffer);
    // Source creates no field called "Gradient": that record is derived from "Color" and follows
    // it directly. "Library" and "Profile" come ahead of the fields that Source names itself.
    const std::vector<Entry> expected = {{"Library", 19, 256, {}},
                                         {"Profile", 90, 256, {}},
                                         {"Color", 100, 4, {}},
                                         {"Gradient", 107, 1504, {}},
                                         {"Name", 19, 64, {}}};
    ASSERT_EQ(entries, expected);
    // Text values carry the UTF-8 mark in the stream, which is why Unmarked is applied to "Name"
    // below.
    EXPECT_EQ(std::vector<unsigned char>(entries[0].data.begin(), entries[0].data.begin() + 3),
              (std::vector<unsigned char>{0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(std::vector<unsigned char>(entries[2].data.begin(), entries[2].data.begin() + 3),
              (std::vector<unsigned char>{10, 200, 30}));
    // The companion: a flat ramp of the colour, stops at both ends.
    EXPECT_EQ(std::vector<unsigned char>(entries[3].data.begin(), entries[3].data.begin() + 3),
              (std::vector<unsigned char>{10, 200, 30}));
    // The value starts with 256 colours of 4 bytes, 1024 in all, and then has one mark byte for
    // each of the 256 positions. Index 1024 is the mark of the first position and 1024 + 255 that
    // of the last.
    EXPECT_EQ(entries[3].data[1024], 255);
    EXPECT_EQ(entries[3].data[1024 + 255], 255);
    EXPECT_EQ(Unmarked(reinterpret_cast<const char*>(entries[4].data.data())), "Rojo");

    // One byte short: -108, the records before "Name" kept, none for "Name".
    std::vector<unsigned char> shortBuffer(2148, 0xCC);
    EXPECT_EQ(VDBWriteRecordToStream(table, shortBuffer.data(), 2148, &list), -108);
    // The first four records and the head take 2149 - 74 = 2075 bytes, so 73 are left where "Name"
    // needs 74. The rest of the buffer still holds the 0xCC filler, and Entries must not take it
    // for a fifth record.
    const std::vector<Entry> kept = Entries(shortBuffer);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.back().name, "Gradient");
    VDBFreeFieldList(VDBTableRef(table), list);
}

TEST_F(RecordStream, ReadIntoLibrariesOfOtherKindsAndDepths)
{
    // One stream serves both targets below, so any difference between the results comes from the
    // fields of the target library.
    std::vector<unsigned char> stream = Stream(Source());

    // A 16-bit Lab library: "Color" converted into its code 117, "Name" as it is.
    fbl::I_Table* lab = Library("lab16");
    const uint16_t labColor = VDBCreateField(VDBTableRef(lab), "Color", 117, 0, 0);
    const uint16_t labName = VDBCreateField(VDBTableRef(lab), "Name", 19, 0, 64);
    ReadInto(lab, stream);
    NColor read;
    ASSERT_TRUE(VDBReadColor(VDBTableRef(lab), labColor, read));
    EXPECT_EQ(read.GetSpace(), kSpaceLab);
    const uint8_t rgb[3] = {10, 200, 30};
    NColor expected(kSpaceRGB, 3, rgb);
    ASSERT_EQ(expected.ConvertToSpace(kSpaceLab), 0);
    // The expected colour comes from the same RGB bytes through NColor's own conversion. The
    // tolerance of 0.5 leaves room for rounding to the field's 16 bits.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(read.GetValue(i), expected.GetValue(i), 0.5) << i;
    EXPECT_EQ(Text(lab, labName), "Rojo");

    // A gradient library: its "Gradient" from the companion.
    fbl::I_Table* ramps = Library("ramps");
    // This library has no "Color" field, so its ramp can come from the "Gradient" record alone.
    const uint16_t gradient = VDBCreateField(VDBTableRef(ramps), "Gradient", 107, 0, 0);
    ReadInto(ramps, stream);
    NGradient ramp;
    ASSERT_TRUE(VDBReadGradient(VDBTableRef(ramps), gradient, ramp));
    uint8_t first[3];
    ramp.GetColorAt(0).GetBytes(3, first);
    EXPECT_EQ(std::vector<uint8_t>(first, first + 3), std::vector<uint8_t>(rgb, rgb + 3));
}

TEST_F(RecordStream, OnlyMatchingRecordsReachTheirFields)
{
    fbl::I_Table* target = Library("target");
    const uint16_t name = VDBCreateField(VDBTableRef(target), "Name", 19, 0, 64);
    const uint16_t colour = VDBCreateField(VDBTableRef(target), "Color", 100, 0, 0);
    // A stream written by hand: "Name" under another type byte, "Name" of the right type
    // but a length that is not the field's, a colour record cut short, an unknown name.
    std::vector<unsigned char> stream(1024, 0);
    // The first four bytes hold the stream's total length, high byte first. A total of 4 is the
    // head alone, so setting byte 3 describes a stream without records, and WriteRecord can then
    // add to it.
    CStreamData writer(1024);
    stream[3] = 4;
    // WriteRecord returns the place where the value belongs, and put copies the value there. An
    // ASSERT inside a lambda leaves just the lambda, so after a failure the copy is skipped but
    // the test goes on.
    auto put = [&](int type, const std::string& pascal, const std::vector<unsigned char>& data) {
        unsigned char* out = writer.WriteRecord(static_cast<char>(type), P(pascal),
                                                static_cast<int>(data.size()), stream.data());
        ASSERT_NE(out, nullptr);
        std::memcpy(out, data.data(), data.size());
    };
    std::vector<unsigned char> other(64, 0);
    // Five bytes take the closing zero along with "Otro". The value is 64 bytes long like the
    // field, which leaves the type byte 20 as the one thing that does not match.
    std::memcpy(other.data(), "Otro", 5);
    put(20, Pascal("Name"), other);
    put(19, Pascal("Name"), std::vector<unsigned char>(10, 'x'));
    put(102, Pascal("Color"), std::vector<unsigned char>{1, 2});
    put(19, Pascal("Nothing"), other);

    target->SetBlank(2);
    // Both fields get known values first. A record wrongly accepted would replace them, and a read
    // that cleared its target would show as well.
    ASSERT_EQ(VDBWriteField(VDBTableRef(target), name, 1, "Antes", 0), 1);
    const uint8_t white[4] = {255, 255, 255, 0};
    ASSERT_EQ(VDBWriteField(VDBTableRef(target), colour, 1, white, 0), 1);
    // Records that fit no field are passed over without an error, so the result is 0 although none
    // of the four is stored.
    EXPECT_EQ(VDBReadRecordFromStream(target, stream.data(), static_cast<int32_t>(stream.size()), 1, nullptr),
              0);
    target->AddRecord();
    EXPECT_EQ(Text(target, name), "Antes");
    uint8_t kept[16] = {};
    ASSERT_EQ(VDBReadField(VDBTableRef(target), colour, kept, 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(kept, kept + 3), (std::vector<uint8_t>{255, 255, 255}));

    // A total length that claims more than the buffer reads only the buffer.
    std::vector<unsigned char> lying(stream.begin(), stream.begin() + 40);
    // This is the high byte of the total, so the stream now claims more than two billion bytes.
    // The first record alone needs 6 + 4 + 64 = 74 bytes, so the 40 byte buffer ends inside it.
    lying[0] = 0x7F;
    EXPECT_EQ(VDBReadRecordFromStream(target, lying.data(), static_cast<int32_t>(lying.size()), 2, nullptr),
              0);
}

TEST_F(RecordStream, InkLevelsOverRgbInksGiveThePreviewColour)
{
    const CStRipSettingsList schemes;
    struct Case
    {
        const char* scheme;
        // Whether the ink levels are expected to give a colour under this scheme. The text of the
        // levels must be stored in either case.
        bool mixed;
    };
    const Case cases[] = {{"Generic RGB Inkset", true}, {"Generic CMYK Inkset", false}, {"", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        // The running number gives each case a library file of its own, since the earlier ones
        // stay open until TearDown.
        fbl::I_Table* table = Library("inks" + std::to_string(n++));
        const VDBTableRef ref(table);
        const uint16_t colour = VDBCreateField(ref, "Color", 100, 0, 0);
        const uint16_t inks = VDBCreateField(ref, "InkLevels", 92, 0, 0);
        ASSERT_NE(inks, 0);
        // The library's colour-management object, as an opened library has it.
        m_infos.push_back(std::make_unique<CVDBColorManagementInfo>(nullptr, nullptr, 0));
        m_infos.back()->SetRipSettingsName(c.scheme);
        m_infos.back()->SetRipSettingsEnable(1);
        // The database gets a plain pointer. m_infos owns the object and outlives the database
        // reference, which TearDown releases first.
        VDBSetForeignPluginObject(m_dbs.back(), m_infos.back().get());
        std::vector<unsigned char> stream(512, 0);
        stream[3] = 4;
        CStreamData writer(512);
        unsigned char* data = writer.WriteRecord(92, P(Pascal("InkLevels")), 256, stream.data());
        ASSERT_NE(data, nullptr);
        const std::string levels = "C=128|M=255";
        // The value is a length byte followed by the text, here 11 and "C=128|M=255", within a
        // record of 256 bytes whose remainder stays zero.
        data[0] = static_cast<unsigned char>(levels.size());
        std::memcpy(data + 1, levels.data(), levels.size());

        table->SetBlank(2);
        // White is the value to be kept where nothing is mixed, and it differs clearly from the
        // mixed colour of about (127, 0, 255).
        const uint8_t white[4] = {255, 255, 255, 0};
        ASSERT_EQ(VDBWriteField(ref, colour, 1, white, 0), 1);
        EXPECT_EQ(VDBReadRecordFromStream(table, stream.data(), 512, 1, nullptr), 0);
        table->AddRecord();
        unsigned char text[256] = {};
        ASSERT_EQ(VDBReadField(ref, inks, text, 256), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), levels) << "stored as it came";
        uint8_t stored[16] = {};
        ASSERT_EQ(VDBReadField(ref, colour, stored, 0), 1);
        // For red, cyan's 0 at level 128 leaves 255 - 128 = 127 and magenta's 255 takes nothing
        // away. For green, magenta's 0 at full level gives 0 whatever cyan left. Blue is 255 in
        // both inks and stays. The margin of 2 absorbs rounding.
        if (c.mixed) {
            // Cyan (0, 181, 255) at 128 and magenta (255, 0, 255) at 255 over white.
            EXPECT_NEAR(stored[0], 127, 2);
            EXPECT_NEAR(stored[1], 0, 2);
            EXPECT_NEAR(stored[2], 255, 2);
        } else {
            EXPECT_EQ(std::vector<uint8_t>(stored, stored + 3), (std::vector<uint8_t>{255, 255, 255}))
                << "no colour mixed, none stored";
        }
    }
}

TEST(StreamFieldType, OlderCodesByValueSize)
{
    struct Case
    {
        // The size of the value in bytes, the type code found in the stream, and the code it must
        // be read as.
        int32_t size, type, read;
    };
    const Case cases[] = {{3, 6, 6},   {4, 6, 8},    {3, 7, 7},    {8, 7, 9},   {4, 9, 9},   {8, 9, 13},
                          {8, 10, 10}, {4, 10, 19},  {2, 12, 16},  {8, 13, 13}, {4, 13, 17}, {10, 14, 14},
                          {8, 14, 18}, {10, 15, 18}, {4, 21, 23},  {8, 27, 10}, {4, 27, 27}, {8, 28, 11},
                          {4, 28, 28}, {64, 19, 19}, {4, 100, 100}};
    // One code can stand for two layouts, and the size tells them apart: type 6 with 3 bytes stays
    // 6, but with 4 bytes it is read as 8. Codes 27 and 28 keep their number with 4 bytes and
    // become 10 and 11 with 8. Codes 19 and 100 pass unchanged here.
    for (const Case& c : cases)
        EXPECT_EQ(AdjustStreamFieldType(c.size, c.type), c.read) << c.size << " " << c.type;
}
