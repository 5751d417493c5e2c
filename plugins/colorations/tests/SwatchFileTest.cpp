// Swatch files: sections of both versions, scaled components, names through the 8-bit
// table into UTF-8, and files whose counts and lengths lie.
#include "plugins/colorations/library/SwatchFile.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using SwatchTest = colorlibtest::LibraryTest;

// Imports swatch files from the test data into a library table and reads the result back field by
// field. Records is the common way back: it finds the colour and name fields, steps through the
// records and returns their code, name and raw colour bytes. The first test checks the scaling and
// name helpers alone; the others check whole imports, where the depth and kind of the target
// fields decide how a swatch is stored. Files that are cut short or hold a wrong count are checked
// for both the error code and the records that remain.
NPath Data(const std::string& name)
{
    return NPath(std::string(TVRK_TEST_DATA) + "/swatches/" + name);
}

struct Swatch
{
    int32_t code = 0;
    std::string name;
    std::vector<uint8_t> color;
};

// put_RecID makes a record the current one, and VDBReadField then reads from it, so the reads must
// follow it inside the loop.
std::vector<Swatch> Records(const VDBTableRef& table)
{
    SwatchFieldPair fields;
    FindSwatchTargetFields(table.get(), fields);
    // The index is negative when it names a gradient field, so the sign is dropped before it is
    // used as a field number.
    const uint16_t color = static_cast<uint16_t>(std::abs(fields.colorField));
    const int32_t type = VDBGetFieldType(table, color);
    // Four channels of depth / 8 bytes make depth / 2 bytes: 4 at 8 bits, 8 at 16 and 16 at 32.
    const size_t size = static_cast<size_t>(ColorFieldTypeBitDepth(type) / 2);
    std::vector<Swatch> out;
    for (const fbl::REC_ID id : table->SelectAllRecords()->Ids()) {
        EXPECT_TRUE(table->put_RecID(id));
        Swatch s;
        VDBReadField(table, VDBGetCodeFieldIndex(table), &s.code, 0);
        char name[300] = {};
        VDBReadField(table, static_cast<uint16_t>(fields.nameField), name, sizeof name);
        s.name = std::strncmp(name, "\xEF\xBB\xBF", 3) == 0 ? name + 3 : name;
        // The buffer has room for the deepest colour, 16 bytes, during the read, and is cut to the
        // field's own size afterwards.
        s.color.resize(16);
        EXPECT_EQ(VDBReadField(table, color, s.color.data(), 0), 1);
        s.color.resize(size);
        out.push_back(s);
    }
    return out;
}

TEST(SwatchFile, ComponentsAndNamesAsTheFormatGivesThem)
{
    // L runs to 10000, so 5000 gives 5000 x 65535 / 10000 = 32767.5, cut to 32767. The other two
    // run from -12800 to 12700: 0 gives 128 x 256 = 32768, -12800 gives 0 and 12700 gives 255 x
    // 256 = 65280.
    const uint16_t lab[4] = {5000, 0, 0, 0}, low[4] = {0, static_cast<uint16_t>(-12800), 12700, 0};
    uint16_t out[4];
    ScaleSwatchComponents(7, lab, out);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{32767, 32768, 32768}));
    ScaleSwatchComponents(7, low, out);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{0, 0, 65280}));
    const uint16_t gray[4] = {10000, 7, 7, 7};
    ScaleSwatchComponents(8, gray, out);
    EXPECT_EQ(out[0], 65535);

    EXPECT_EQ(SwatchNameBytes(u"Caf\u00E9"), "\x43\x61\x66\x8E");
    // The length 5 is passed on purpose; without it the string would already end at the zero and
    // the test would show nothing.
    EXPECT_EQ(SwatchNameBytes(std::u16string(u"Ab\0cd", 5)), "Ab") << "the zero unit ends the name";
    EXPECT_EQ(SwatchNameBytes(u"\u00C6\u00D7"), "..") << "letters the table lacks";
    // 255 is the most that a single length byte can count.
    EXPECT_EQ(SwatchNameBytes(std::u16string(300, u'x')).size(), 255u);
    EXPECT_EQ(MacRomanToUtf8("\x43\x61\x66\x8E"), "Caf\xC3\xA9");

    // The numbers of the file differ from the library's: the file's 7 is Lab, which the library
    // calls 3, while the file's own 3 has no counterpart and gives -1.
    EXPECT_EQ(SwatchLibrarySpace(7), 3);
    EXPECT_EQ(SwatchLibrarySpace(3), -1);
}

TEST_F(SwatchTest, SectionsOfBothVersions)
{
    ASSERT_EQ(ImportSwatchFile(m_table.get(), Data("version1.aco"), false, nullptr, nullptr), 0);
    auto records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "");
    EXPECT_EQ(VDBGetFieldType(m_table, VDBFindFieldByName(m_table, "Color", false)), ColorTypeCode(0, 32));
    float sky[4];
    std::memcpy(sky, records[1].color.data(), 16);
    EXPECT_FLOAT_EQ(sky[1], 32896.0f / 65535);
    EXPECT_EQ(records[1].code, 2);

    // Both sections: the named swatches, once; the Lab and CMYK ones converted to RGB.
    ASSERT_EQ(ImportSwatchFile(m_table.get(), Data("both-sections.aco"), false, nullptr, nullptr), 0);
    // False in the import call replaces the records, so the two from the file before are gone and
    // three remain, not five.
    records = Records(m_table);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "Red");
    EXPECT_EQ(records[1].name, "Caf\xC3\xA9");
    EXPECT_EQ(records[2].name, "Cyan");
    EXPECT_EQ(records[2].code, 3);
}

TEST_F(SwatchTest, LabSwatchesAtEveryDepth)
{
    for (const int32_t depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        // Fields are numbered from 1 and dropped from the last one down, so the numbers still to
        // be visited do not shift.
        for (uint16_t i = m_table->get_FieldCount(); i > 0; --i)
            m_table->DropField(m_table->get_Field(i));
        SwatchFieldPair fields;
        ASSERT_EQ(EnsureSwatchColorFields(m_table.get(), 3, fields, depth), 0);
        ASSERT_EQ(ImportSwatchFile(m_table.get(), Data("lab.aco"), false, &fields, nullptr), 0);
        const auto records = Records(m_table);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].name, "Mid grey");
        const std::vector<uint8_t>& c = records[0].color;
        if (depth == 8) {
            // These are the high bytes of the 16-bit components: 32767 gives 127 and 32768 gives
            // 128.
            EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 3), (std::vector<uint8_t>{127, 128, 128}));
        } else if (depth == 16) {
            uint16_t w[3];
            std::memcpy(w, c.data(), 6);
            // The scale runs to 32768, with zero for the other two components at its middle,
            // 16384. L was already cut from 32767.5 to 32767, hence the margin of 1.
            EXPECT_NEAR(w[0], 16384, 1) << "L 50 on the host's scale";
            EXPECT_EQ(w[1], 16384);
        } else {
            float f[3];
            std::memcpy(f, c.data(), 12);
            // 32767 / 65535 x 100 is about 49.9992, which the margin of 0.001 just covers.
            EXPECT_NEAR(f[0], 50.0f, 0.001f);
            EXPECT_EQ(f[1], 0.0f);
        }
    }
    // A gradient library gets a ramp from the swatch to white.
    for (uint16_t i = m_table->get_FieldCount(); i > 0; --i)
        m_table->DropField(m_table->get_Field(i));
    SwatchFieldPair fields;
    ASSERT_EQ(EnsureGradientNameFields(m_table.get(), 3, fields, 8), 0);
    // A negative index tells the import that the target is a gradient field and not a plain
    // colour.
    EXPECT_LT(fields.colorField, 0);
    ASSERT_EQ(ImportSwatchFile(m_table.get(), Data("lab.aco"), false, &fields, nullptr), 0);
    EXPECT_EQ(m_table->get_RecordCount(), 1u);
}

TEST_F(SwatchTest, FilesThatLieLoseNothingBeforeTheLie)
{
    // This import has to come first, while the table has no fields, so that the count of 0 below
    // shows the refusal came before any field was made.
    EXPECT_EQ(ImportSwatchFile(m_table.get(), Data("space3-first.aco"), false, nullptr, nullptr), -150);
    EXPECT_EQ(m_table->get_FieldCount(), 0) << "nothing is written";
    EXPECT_EQ(m_table->get_RecordCount(), 0u);

    EXPECT_EQ(ImportSwatchFile(m_table.get(), Data("cut-in-name.aco"), false, nullptr, nullptr), -36);
    const auto records = Records(m_table);
    ASSERT_EQ(records.size(), 1u) << "the swatch before the cut stays";
    EXPECT_EQ(records[0].name, "Red");

    // Appending leaves the record of the import before in place, so a count of 1 shows that
    // nothing was added or removed.
    EXPECT_EQ(ImportSwatchFile(m_table.get(), Data("count-65535.aco"), true, nullptr, nullptr), -36);
    EXPECT_EQ(m_table->get_RecordCount(), 1u) << "a count the file cannot hold is refused first";
    EXPECT_EQ(ImportSwatchFile(m_table.get(), Data("missing.aco"), true, nullptr, nullptr), -43);
}

} // namespace
